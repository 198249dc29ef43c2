// The bar above the pages while a session runs: the customer, its connection and the running
// time, the note for the report, the end, and the question once the session runs longer than the
// set limit. A narrow bar shortens the customer's name; time, note and end keep their room.
#pragma once

#include "core/billing.h"
#include "core/db/records.h"
#include "core/reports/block_billing.h"
#include "core/time_stamp.h"

#include <QDateTime>
#include <QFrame>
#include <optional>
#include <string>

class ElidedLabel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class SessionTimerBar : public QFrame {
    Q_OBJECT

public:
    explicit SessionTimerBar(QWidget* parent = nullptr);

    // Shows session sid of the named customer, ending a running one first.
    void start(qint64 sid, const QString& customer_name);
    // Stores the end and the note of the running session, if any, and hides the bar; whether an
    // end was stored. A failure to store keeps the session running.
    bool stop();
    // The same with the end chosen by the user, asked in a text input.
    void stop_at();
    // Asks for the customer of a running session that has none, and shows it once assigned.
    void assign_customer();
    // Shows the customer of a running session that had none once it has one, however it was
    // assigned.
    void follow_assignment();
    // Reads the hour blocks of the running session's customer anew, as after a change of the
    // data; the bar shows what is left of them while the session runs.
    void reread_blocks();
    // Reads anew which other technicians of the team are connected to the running session's
    // customer; done every 30 s too while a session runs.
    void reread_others();

    bool running() const;
    std::optional<qint64> session_id() const;
    // Whether the running session is one of this customer's.
    bool runs_session_of(qint64 customer_id) const;
    // Moves the moment the running time counts from, as if the session had started then; the
    // tests let time pass this way.
    void set_started(const QDateTime& moment);

signals:
    // A session ended, its end stored or not; the bar is hidden.
    void ended();
    // A short message for the status bar.
    void notice(const QString& text);
    // The running time as shown, at the start and every second after.
    void ticked(const QString& customer_name, const QString& elapsed);

private:
    void _tick();
    // What is left of the blocks with the running session's billable minutes so far.
    void _show_blocks(qint64 elapsed_seconds, const billing::Rules& rules);
    // The customer and the connection of the session, shortened to the room there is.
    void _show_caption(const std::optional<db::Session>& row);
    // Ends the running session at the stamp given (now when none) and hides the bar; whether
    // the end was stored.
    bool _end(const std::optional<time_stamp::Stamp>& end);
    // Writes the note typed so far into the running session's row.
    void _keep_note();
    void _mark_long_running(bool on);

    ElidedLabel* label_ = nullptr;
    QLabel* time_ = nullptr;
    // What is left of the customer's hour blocks; hidden when it has none.
    QLabel* block_ = nullptr;
    // Other technicians' running sessions of the customer; hidden when there are none.
    QLabel* others_ = nullptr;
    QLineEdit* note_ = nullptr;
    QPushButton* assign_ = nullptr;
    QPushButton* stop_button_ = nullptr;
    QTimer* tick_ = nullptr;
    QTimer* keep_note_ = nullptr;
    QTimer* others_timer_ = nullptr;
    // The question about a long-running session.
    QFrame* long_running_ = nullptr;

    std::optional<qint64> session_id_;
    QDateTime started_;
    QString customer_name_;
    // The running session's row as read at its start: its end goes into that row only.
    struct SessionRow {
        // Nothing until a quick connect is assigned to a customer.
        std::optional<qint64> customer_id;
        std::string started;
    };
    std::optional<SessionRow> row_;
    // The hour blocks of its customer and the calls before; nothing when it has none.
    std::optional<reports::BlockAccount> blocks_;
    // The note as last written into that row.
    QString kept_note_;
    // The limit of the running session was reached and the question shown once.
    bool long_running_asked_ = false;
};
