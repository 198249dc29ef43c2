#include "app/sessions/session_timer_bar.h"

#include "app/common/block_balance.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "app/common/time_stamps.h"
#include "app/sessions/assign_customer_dialog.h"
#include "app/sessions/others_running.h"
#include "app/sessions/session_caption.h"
#include "app/widgets/elided_label.h"
#include "core/billing_settings.h"
#include "core/db/database.h"
#include "core/db/sessions.h"
#include "core/hour_blocks.h"
#include "core/session_edit.h"
#include "core/settings.h"
#include "core/store/data_store.h"
#include "core/store/end_kept.h"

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
constexpr int KEEP_NOTE_MS = 500;
// The note stays wide enough to type a few words into, however narrow the window.
constexpr int NOTE_MIN_WIDTH = 180;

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
    label_ = new ElidedLabel([](const QFont&, int) { return QString(); }, {}, Qt::RichText);
    label_->setObjectName("timerLabel");
    time_ = new QLabel;
    time_->setObjectName("timerTime");
    time_->setTextFormat(Qt::PlainText);
    time_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    block_ = new QLabel;
    block_->setObjectName("timerBlock");
    block_->setTextFormat(Qt::RichText);
    block_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    block_->hide();
    others_ = new QLabel;
    others_->setObjectName("othersRunning");
    others_->setTextFormat(Qt::PlainText);
    others_->hide();
    note_ = new QLineEdit;
    note_->setObjectName("timerNote");
    note_->setPlaceholderText(QStringLiteral("Was wird gemacht? (für den Rapport)"));
    note_->setAccessibleName(QStringLiteral("Notiz zur Sitzung"));
    // Only for a session without a customer, a quick connect.
    assign_ = new QPushButton(QStringLiteral("Kunde zuordnen …"));
    assign_->setObjectName("assignCustomer");
    assign_->hide();
    connect(assign_, &QPushButton::clicked, this, &SessionTimerBar::assign_customer);
    note_->setMinimumWidth(NOTE_MIN_WIDTH);
    stop_button_ = new QPushButton(QStringLiteral("Sitzung beenden"));
    stop_button_->setObjectName("primary");
    stop_button_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    stop_button_->setToolTip(QStringLiteral("Sitzung beenden (Strg+E)"));
    connect(stop_button_, &QPushButton::clicked, this, &SessionTimerBar::stop);
    // Active while the bar shows.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this), &QShortcut::activated, this,
            &SessionTimerBar::stop);
    layout->addWidget(label_);
    layout->addWidget(time_);
    layout->addWidget(block_);
    layout->addWidget(others_);
    layout->addWidget(assign_);
    layout->addWidget(note_, 1);
    layout->addWidget(stop_button_);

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

    // What is typed is kept in the session's row soon after, and at once when the field loses
    // the focus (as it does when another program is used to end this one), so that a killed
    // program loses none of the note.
    keep_note_ = new QTimer(this);
    keep_note_->setSingleShot(true);
    keep_note_->setInterval(KEEP_NOTE_MS);
    connect(keep_note_, &QTimer::timeout, this, &SessionTimerBar::_keep_note);
    connect(note_, &QLineEdit::textEdited, keep_note_, qOverload<>(&QTimer::start));
    connect(note_, &QLineEdit::editingFinished, this, &SessionTimerBar::_keep_note);

    tick_ = new QTimer(this);
    tick_->setObjectName("sessionTick");
    tick_->setInterval(TICK_MS);
    connect(tick_, &QTimer::timeout, this, &SessionTimerBar::_tick);

    others_timer_ = new QTimer(this);
    others_timer_->setInterval(app::OTHERS_RUNNING_MS);
    connect(others_timer_, &QTimer::timeout, this, &SessionTimerBar::reread_others);
}

void SessionTimerBar::start(qint64 sid, const QString& customer_name) {
    if (session_id_) {
        stop();
    }
    session_id_ = sid;
    row_.reset();
    started_ = QDateTime::currentDateTime();
    customer_name_ = customer_name;
    std::optional<db::Session> row;
    try {
        row = store::current().get_session(sid);
    } catch (const std::exception&) {
        // Without its row the end cannot be told from another session's: the end tells so.
    }
    if (row) {
        row_ = SessionRow{row->customer_id, row->started};
    }
    _show_caption(row);
    reread_blocks();
    assign_->setVisible(row_ && !row_->customer_id);
    note_->clear();
    kept_note_.clear();
    long_running_asked_ = false;
    long_running_->hide();
    _mark_long_running(false);
    show();
    _tick();
    tick_->start();
    reread_others();
    others_timer_->start();
}

void SessionTimerBar::_show_caption(const std::optional<db::Session>& row) {
    const QString name = customer_name_;
    const QString connection = row ? app::session_connection(*row) : QString();
    label_->set_content(
        [name, connection](const QFont& font, int width) {
            return app::session_caption_html(name, connection, font, width);
        },
        app::session_caption_text(name, connection));
}

bool SessionTimerBar::stop() {
    return _end(std::nullopt);
}

void SessionTimerBar::stop_at() {
    if (!session_id_) {
        return;
    }
    const time_stamp::Stamp now = time_stamp::Stamp::now();
    const std::optional<QString> typed = prompts::get_text(
        this, QStringLiteral("Beenden um"),
        QStringLiteral("Ende der Sitzung (%1):").arg(to_qstring(session_edit::TYPED_FORM)),
        to_qstring(session_edit::typed_text(now)));
    if (!typed) {
        return;
    }
    const session_edit::Reading end =
        session_edit::read_end(to_utf8(*typed), app::to_stamp(started_), now.moment());
    if (!end.stamp) {
        prompts::warning(this, QStringLiteral("Beenden um"), to_qstring(end.problem));
        return;
    }
    _end(end.stamp);
}

bool SessionTimerBar::running() const {
    return session_id_.has_value();
}

std::optional<qint64> SessionTimerBar::session_id() const {
    return session_id_;
}

void SessionTimerBar::assign_customer() {
    if (!session_id_ || !row_) {
        return;
    }
    if (::assign_customer(this, *session_id_)) {
        follow_assignment();
    }
}

void SessionTimerBar::follow_assignment() {
    if (!session_id_ || !row_ || row_->customer_id) {
        return;
    }
    std::optional<db::Session> row;
    try {
        row = store::current().get_session(*session_id_);
    } catch (const std::exception&) {
        return; // read again at the next change
    }
    if (!row || !row->customer_id) {
        return;
    }
    row_->customer_id = row->customer_id;
    customer_name_ = to_qstring(row->customer);
    assign_->hide();
    _show_caption(row);
    reread_blocks();
    reread_others();
    _tick();
}

void SessionTimerBar::reread_blocks() {
    blocks_.reset();
    if (session_id_ && row_ && row_->customer_id) {
        try {
            blocks_ = app::read_block_account(*row_->customer_id);
        } catch (const std::exception&) {
            // Read again at the next change; the bar goes on without the balance.
        }
    }
    if (!blocks_) {
        block_->hide();
    }
}

void SessionTimerBar::reread_others() {
    const QString text = session_id_ && row_ && row_->customer_id
                             ? app::others_running_of(*row_->customer_id)
                             : QString();
    others_->setText(text);
    others_->setVisible(!text.isEmpty());
}

bool SessionTimerBar::runs_session_of(qint64 customer_id) const {
    return session_id_ && row_ && row_->customer_id == customer_id;
}

void SessionTimerBar::set_started(const QDateTime& moment) {
    started_ = moment;
}

bool SessionTimerBar::_end(const std::optional<time_stamp::Stamp>& end) {
    if (!session_id_) {
        return false;
    }
    const QString note = note_->text().trimmed();
    bool stored = false;
    QString stored_text = QStringLiteral("Sitzung gespeichert");
    try {
        const time_stamp::Stamp stamp = end.value_or(time_stamp::Stamp::now());
        stored = row_ && store::current().end_same_session(*session_id_, row_->started, stamp,
                                                           to_utf8(note));
    } catch (const store::EndKept& kept) {
        // The team server is away: the end waits in the data folder and the session is over.
        stored = true;
        stored_text = to_qstring(kept.what());
    } catch (const std::exception& error) {
        // The session stays running, so the end can be stored by pressing the button again.
        prompts::critical(this, QStringLiteral("Sitzung"),
                          QStringLiteral("Die Sitzung konnte nicht gespeichert werden:\n%1")
                              .arg(app::failure_text(error)));
        return false;
    }
    session_id_.reset();
    row_.reset();
    blocks_.reset();
    block_->hide();
    assign_->hide();
    keep_note_->stop();
    tick_->stop();
    others_timer_->stop();
    others_->hide();
    long_running_->hide();
    hide();
    emit ended();
    if (stored) {
        emit notice(stored_text);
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

void SessionTimerBar::_keep_note() {
    keep_note_->stop();
    const QString note = note_->text().trimmed();
    if (!session_id_ || !row_ || note == kept_note_) {
        return;
    }
    try {
        store::current().keep_note(*session_id_, row_->started, to_utf8(note));
        kept_note_ = note;
    } catch (const std::exception&) {
        // The next edit tries again, and the end stores the note in any case.
    }
}

void SessionTimerBar::_mark_long_running(bool on) {
    // The style sheet gives the bar its warning colour by this property.
    setProperty("longRunning", on);
    style()->unpolish(this);
    style()->polish(this);
}

void SessionTimerBar::_tick() {
    const qint64 elapsed = std::max<qint64>(0, started_.secsTo(QDateTime::currentDateTime()));
    const QString shown = QStringLiteral("%1:%2:%3")
                              .arg(two_digits(elapsed / 3600), two_digits(elapsed % 3600 / 60),
                                   two_digits(elapsed % 60));
    time_->setText(shown);
    emit ticked(customer_name_, shown);
    const billing::Settings billing_settings = billing::load(settings::store());
    _show_blocks(elapsed, billing_settings.rules);
    const int limit_hours = billing_settings.long_running_hours;
    if (!long_running_asked_ && elapsed >= qint64{limit_hours} * 3600) {
        long_running_asked_ = true;
        _mark_long_running(true);
        long_running_->show();
    }
}

void SessionTimerBar::_show_blocks(qint64 elapsed_seconds, const billing::Rules& rules) {
    const std::optional<std::int64_t> left =
        blocks_ ? reports::left_on(*blocks_, app::today_text(),
                                   billing::billable_minutes(elapsed_seconds, rules))
                : std::nullopt;
    if (!left) {
        block_->hide();
        return;
    }
    block_->setText(app::block_balance_html(*left));
    block_->setAccessibleName(to_qstring(hour_blocks::left_text(*left)));
    block_->show();
}
