// The session timer bar of the main window: shows the running session and ends it.
#include "app/customers_page.h"
#include "app/html.h"
#include "app/main_window.h"
#include "app/prompts.h"
#include "app/qt_text.h"
#include "app/reported_action.h"
#include "app/time_stamps.h"
#include "core/billing_settings.h"
#include "core/db/database.h"
#include "core/db/sessions.h"
#include "core/settings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace {
constexpr int TICK_MS = 1000;

QString two_digits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
} // namespace

QFrame* MainWindow::build_timer_bar() {
    auto* bar = new QFrame;
    bar->setObjectName("timerBar");
    // The question about a long-running session gets a line of its own under the bar's line.
    auto* lines = new QVBoxLayout(bar);
    auto* layout = new QHBoxLayout;
    lines->addLayout(layout);
    timer_lbl = new QLabel;
    timer_lbl->setTextFormat(Qt::RichText);
    timer_note = new QLineEdit;
    timer_note->setPlaceholderText(QStringLiteral("Was wird gemacht? (für den Rapport)"));
    timer_note->setAccessibleName(QStringLiteral("Notiz zur Sitzung"));
    auto* stop = new QPushButton(QStringLiteral("Sitzung beenden"));
    stop->setObjectName("primary");
    connect(stop, &QPushButton::clicked, this, &MainWindow::stop_session);
    layout->addWidget(timer_lbl);
    layout->addWidget(timer_note, 1);
    layout->addWidget(stop);

    // Shown inside the bar, not as a box: it must not take the focus from another program.
    long_running = new QFrame;
    long_running->setObjectName("longRunning");
    auto* ask = new QHBoxLayout(long_running);
    ask->setContentsMargins(0, 0, 0, 0);
    auto* question = new QLabel(QStringLiteral("Läuft die Sitzung noch?"));
    auto* still = new QPushButton(QStringLiteral("Läuft noch"));
    auto* end_now = new QPushButton(QStringLiteral("Beenden"));
    auto* end_at = new QPushButton(QStringLiteral("Beenden um …"));
    for (QPushButton* button : {still, end_now, end_at}) {
        button->setFocusPolicy(Qt::TabFocus);
    }
    connect(still, &QPushButton::clicked, long_running, &QWidget::hide);
    connect(end_now, &QPushButton::clicked, this, &MainWindow::stop_session);
    connect(end_at, &QPushButton::clicked, this, &MainWindow::stop_session_at);
    ask->addWidget(question);
    ask->addWidget(still);
    ask->addWidget(end_now);
    ask->addWidget(end_at);
    ask->addStretch();
    long_running->hide();
    lines->addWidget(long_running);
    bar->hide();

    tick = new QTimer(this);
    tick->setInterval(TICK_MS);
    connect(tick, &QTimer::timeout, this, &MainWindow::_tick);
    return bar;
}

void MainWindow::start_session(qint64 sid, const QString& name) {
    if (session_id) {
        stop_session();
    }
    session_id = sid;
    _session_row.reset();
    try {
        if (const std::optional<db::Session> row = db::get_session(sid)) {
            _session_row = SessionRow{row->customer_id, row->started};
        }
    } catch (const std::exception&) {
        // Without its row the end cannot be told from another session's: the end tells so.
    }
    session_start = QDateTime::currentDateTime();
    _session_name = name;
    timer_note->clear();
    _long_running_asked = false;
    long_running->hide();
    _mark_long_running(false);
    timer_bar->show();
    _tick();
    tick->start();
}

void MainWindow::stop_session() {
    _end_session(std::nullopt);
}

void MainWindow::stop_session_at() {
    if (!session_id) {
        return;
    }
    const QString shown = app::date_format() + QStringLiteral(" HH:mm");
    const QDateTime now = QDateTime::currentDateTime();
    const std::optional<QString> typed = prompts::get_text(
        this, QStringLiteral("Beenden um"),
        QStringLiteral("Ende der Sitzung (%1):").arg(QStringLiteral("TT.MM.JJJJ HH:MM")),
        now.toString(shown));
    if (!typed) {
        return;
    }
    const QDateTime ended = QDateTime::fromString(typed->trimmed(), shown);
    if (!ended.isValid() || ended < session_start->addSecs(-59) || ended > now) {
        prompts::warning(this, QStringLiteral("Beenden um"),
                         QStringLiteral("„%1“ ist keine Zeit zwischen dem Start der Sitzung "
                                        "(%2) und jetzt. Bitte als TT.MM.JJJJ HH:MM eingeben.")
                             .arg(typed->trimmed(), session_start->toString(shown)));
        return;
    }
    _end_session(std::max(ended, *session_start));
}

void MainWindow::_end_session(const std::optional<QDateTime>& ended) {
    if (!session_id) {
        return;
    }
    const QString note = timer_note->text().trimmed();
    bool stored = false;
    try {
        const time_stamp::Stamp end = ended ? app::to_stamp(*ended) : time_stamp::Stamp::now();
        stored = _session_row &&
                 db::end_same_session(*session_id, _session_row->started, end, to_utf8(note));
    } catch (const std::exception& error) {
        // The session stays running, so the end can be stored by pressing the button again.
        prompts::critical(this, QStringLiteral("Sitzung"),
                          QStringLiteral("Die Sitzung konnte nicht gespeichert werden:\n%1")
                              .arg(app::failure_text(error)));
        return;
    }
    session_id.reset();
    _session_row.reset();
    tick->stop();
    long_running->hide();
    timer_bar->hide();
    customers->refresh();
    if (stored) {
        toast(QStringLiteral("Sitzung gespeichert"));
        return;
    }
    // Its id may belong to another session now: nothing is written, and the note is shown.
    QString told = QStringLiteral("Die Sitzung von „%1“ gibt es nicht mehr: Sie wurde gelöscht, "
                                  "oder die Daten wurden durch ein Backup ersetzt. Ihr Ende "
                                  "wurde nicht gespeichert.")
                       .arg(_session_name);
    if (!note.isEmpty()) {
        told += QStringLiteral("\n\nDie Notiz war: %1").arg(note);
    }
    prompts::warning(this, QStringLiteral("Sitzung"), told);
}

bool MainWindow::runs_session_of(qint64 customer_id) const {
    return session_id && _session_row && _session_row->customer_id == customer_id;
}

void MainWindow::_mark_long_running(bool on) {
    // The style sheet gives the bar its warning colour by this property.
    timer_bar->setProperty("longRunning", on);
    timer_bar->style()->unpolish(timer_bar);
    timer_bar->style()->polish(timer_bar);
}

void MainWindow::_tick() {
    const qint64 elapsed = std::max<qint64>(0, session_start->secsTo(QDateTime::currentDateTime()));
    timer_lbl->setText(QStringLiteral("⏱  <b>%1</b>  %2:%3:%4")
                           .arg(html_escape(_session_name), two_digits(elapsed / 3600),
                                two_digits(elapsed % 3600 / 60), two_digits(elapsed % 60)));
    const int limit_hours = billing::load(settings::store()).long_running_hours;
    if (!_long_running_asked && elapsed >= qint64{limit_hours} * 3600) {
        _long_running_asked = true;
        _mark_long_running(true);
        long_running->show();
    }
}
