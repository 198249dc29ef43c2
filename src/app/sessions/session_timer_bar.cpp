#include "app/sessions/session_timer_bar.h"

#include "app/common/html.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "app/common/time_stamps.h"
#include "core/billing_settings.h"
#include "core/db/database.h"
#include "core/db/sessions.h"
#include "core/settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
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

SessionTimerBar::SessionTimerBar(QWidget* parent) : QFrame(parent) {
    setObjectName("timerBar");
    // The question about a long-running session gets a line of its own under the bar's line.
    auto* lines = new QVBoxLayout(this);
    auto* layout = new QHBoxLayout;
    lines->addLayout(layout);
    label_ = new QLabel;
    label_->setObjectName("timerLabel");
    label_->setTextFormat(Qt::RichText);
    note_ = new QLineEdit;
    note_->setObjectName("timerNote");
    note_->setPlaceholderText(QStringLiteral("Was wird gemacht? (für den Rapport)"));
    note_->setAccessibleName(QStringLiteral("Notiz zur Sitzung"));
    auto* stop_button = new QPushButton(QStringLiteral("Sitzung beenden"));
    stop_button->setObjectName("primary");
    stop_button->setToolTip(QStringLiteral("Sitzung beenden (Strg+E)"));
    connect(stop_button, &QPushButton::clicked, this, &SessionTimerBar::stop);
    // Active while the bar shows.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this), &QShortcut::activated, this,
            &SessionTimerBar::stop);
    layout->addWidget(label_);
    layout->addWidget(note_, 1);
    layout->addWidget(stop_button);

    // Shown inside the bar, not as a box: it must not take the focus from another program.
    long_running_ = new QFrame;
    long_running_->setObjectName("longRunning");
    auto* ask = new QHBoxLayout(long_running_);
    ask->setContentsMargins(0, 0, 0, 0);
    auto* question = new QLabel(QStringLiteral("Läuft die Sitzung noch?"));
    auto* still = new QPushButton(QStringLiteral("Läuft noch"));
    auto* end_now = new QPushButton(QStringLiteral("Beenden"));
    auto* end_at = new QPushButton(QStringLiteral("Beenden um …"));
    for (QPushButton* button : {still, end_now, end_at}) {
        button->setFocusPolicy(Qt::TabFocus);
    }
    connect(still, &QPushButton::clicked, long_running_, &QWidget::hide);
    connect(end_now, &QPushButton::clicked, this, &SessionTimerBar::stop);
    connect(end_at, &QPushButton::clicked, this, &SessionTimerBar::stop_at);
    ask->addWidget(question);
    ask->addWidget(still);
    ask->addWidget(end_now);
    ask->addWidget(end_at);
    ask->addStretch();
    long_running_->hide();
    lines->addWidget(long_running_);
    hide();

    tick_ = new QTimer(this);
    tick_->setObjectName("sessionTick");
    tick_->setInterval(TICK_MS);
    connect(tick_, &QTimer::timeout, this, &SessionTimerBar::_tick);
}

void SessionTimerBar::start(qint64 sid, const QString& customer_name) {
    if (session_id_) {
        stop();
    }
    session_id_ = sid;
    row_.reset();
    try {
        if (const std::optional<db::Session> row = db::get_session(sid)) {
            row_ = SessionRow{row->customer_id, row->started};
        }
    } catch (const std::exception&) {
        // Without its row the end cannot be told from another session's: the end tells so.
    }
    started_ = QDateTime::currentDateTime();
    customer_name_ = customer_name;
    note_->clear();
    long_running_asked_ = false;
    long_running_->hide();
    _mark_long_running(false);
    show();
    _tick();
    tick_->start();
}

bool SessionTimerBar::stop() {
    return _end(std::nullopt);
}

void SessionTimerBar::stop_at() {
    if (!session_id_) {
        return;
    }
    const QString shown = app::date_time_format();
    const QDateTime now = QDateTime::currentDateTime();
    const std::optional<QString> typed = prompts::get_text(
        this, QStringLiteral("Beenden um"),
        QStringLiteral("Ende der Sitzung (%1):").arg(QStringLiteral("TT.MM.JJJJ HH:MM")),
        now.toString(shown));
    if (!typed) {
        return;
    }
    const QDateTime ended = QDateTime::fromString(typed->trimmed(), shown);
    if (!ended.isValid() || ended < started_.addSecs(-59) || ended > now) {
        prompts::warning(this, QStringLiteral("Beenden um"),
                         QStringLiteral("„%1“ ist keine Zeit zwischen dem Start der Sitzung "
                                        "(%2) und jetzt. Bitte als TT.MM.JJJJ HH:MM eingeben.")
                             .arg(typed->trimmed(), started_.toString(shown)));
        return;
    }
    _end(std::max(ended, started_));
}

bool SessionTimerBar::running() const {
    return session_id_.has_value();
}

std::optional<qint64> SessionTimerBar::session_id() const {
    return session_id_;
}

bool SessionTimerBar::runs_session_of(qint64 customer_id) const {
    return session_id_ && row_ && row_->customer_id == customer_id;
}

void SessionTimerBar::set_started(const QDateTime& moment) {
    started_ = moment;
}

bool SessionTimerBar::_end(const std::optional<QDateTime>& end) {
    if (!session_id_) {
        return false;
    }
    const QString note = note_->text().trimmed();
    bool stored = false;
    try {
        const time_stamp::Stamp stamp = end ? app::to_stamp(*end) : time_stamp::Stamp::now();
        stored = row_ && db::end_same_session(*session_id_, row_->started, stamp, to_utf8(note));
    } catch (const std::exception& error) {
        // The session stays running, so the end can be stored by pressing the button again.
        prompts::critical(this, QStringLiteral("Sitzung"),
                          QStringLiteral("Die Sitzung konnte nicht gespeichert werden:\n%1")
                              .arg(app::failure_text(error)));
        return false;
    }
    session_id_.reset();
    row_.reset();
    tick_->stop();
    long_running_->hide();
    hide();
    emit ended();
    if (stored) {
        emit notice(QStringLiteral("Sitzung gespeichert"));
        return true;
    }
    // Its id may belong to another session now: nothing is written, and the note is shown.
    QString told = QStringLiteral("Die Sitzung von „%1“ gibt es nicht mehr: Sie wurde gelöscht, "
                                  "oder die Daten wurden durch ein Backup ersetzt. Ihr Ende "
                                  "wurde nicht gespeichert.")
                       .arg(customer_name_);
    if (!note.isEmpty()) {
        told += QStringLiteral("\n\nDie Notiz war: %1").arg(note);
    }
    prompts::warning(this, QStringLiteral("Sitzung"), told);
    return false;
}

void SessionTimerBar::_mark_long_running(bool on) {
    // The style sheet gives the bar its warning colour by this property.
    setProperty("longRunning", on);
    style()->unpolish(this);
    style()->polish(this);
}

void SessionTimerBar::_tick() {
    const qint64 elapsed = std::max<qint64>(0, started_.secsTo(QDateTime::currentDateTime()));
    label_->setText(QStringLiteral("⏱  <b>%1</b>  %2:%3:%4")
                        .arg(html_escape(customer_name_), two_digits(elapsed / 3600),
                             two_digits(elapsed % 3600 / 60), two_digits(elapsed % 60)));
    const int limit_hours = billing::load(settings::store()).long_running_hours;
    if (!long_running_asked_ && elapsed >= qint64{limit_hours} * 3600) {
        long_running_asked_ = true;
        _mark_long_running(true);
        long_running_->show();
    }
}
