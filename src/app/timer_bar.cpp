// The session timer bar of the main window: shows the running session and ends it.
#include "app/customers_page.h"
#include "app/html.h"
#include "app/main_window.h"
#include "app/prompts.h"
#include "app/qt_text.h"
#include "app/reported_action.h"
#include "core/db/sessions.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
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
    auto* layout = new QHBoxLayout(bar);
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
    session_start = QDateTime::currentDateTime();
    _session_name = name;
    timer_note->clear();
    timer_bar->show();
    _tick();
    tick->start();
}

void MainWindow::stop_session() {
    if (!session_id) {
        return;
    }
    try {
        db::end_session(*session_id, to_utf8(timer_note->text().trimmed()));
    } catch (const std::exception& error) {
        // The session stays running, so the end can be stored by pressing the button again.
        prompts::critical(this, QStringLiteral("Sitzung"),
                          QStringLiteral("Die Sitzung konnte nicht gespeichert werden:\n%1")
                              .arg(app::failure_text(error)));
        return;
    }
    session_id.reset();
    tick->stop();
    timer_bar->hide();
    customers->refresh();
    toast(QStringLiteral("Sitzung gespeichert"));
}

void MainWindow::_tick() {
    const qint64 elapsed = std::max<qint64>(0, session_start->secsTo(QDateTime::currentDateTime()));
    timer_lbl->setText(QStringLiteral("⏱  <b>%1</b>  %2:%3:%4")
                           .arg(html_escape(_session_name), two_digits(elapsed / 3600),
                                two_digits(elapsed % 3600 / 60), two_digits(elapsed % 60)));
}
