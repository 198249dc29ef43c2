// The program's one top-level window: sidebar with navigation, page stack and status bar.
#pragma once

#include <QDateTime>
#include <QMainWindow>
#include <optional>
#include <string>

class QButtonGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QTimer;
class QStackedWidget;
class CustomersPage;
class ReportsPage;
class SettingsPage;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow();

    // Shows a message in the status bar for 4 s, replacing the one showing.
    void toast(const QString& msg);

    QButtonGroup* nav = nullptr;
    QStackedWidget* stack = nullptr;
    CustomersPage* customers = nullptr;
    // The other two pages, built the first time they are shown or asked for.
    ReportsPage* reports();
    SettingsPage* settings_page();

    // The session timer bar above the pages.
    QFrame* timer_bar = nullptr;
    QLabel* timer_lbl = nullptr;
    QLineEdit* timer_note = nullptr;
    QTimer* tick = nullptr;
    std::optional<qint64> session_id;
    std::optional<QDateTime> session_start;

    // Shows session sid of the named customer, ending a running one first.
    void start_session(qint64 sid, const QString& name);
    // Stores the end and the note of the running session, if any, and hides the bar.
    void stop_session();
    // The same with the end chosen by the user, asked in a text input.
    void stop_session_at();
    // Asks once about the sessions left without an end by an earlier run, if there are any.
    void ask_missed_ends();
    // Whether the running session is one of this customer's.
    bool runs_session_of(qint64 customer_id) const;

    // The question in the timer bar once the session runs longer than the set limit.
    QFrame* long_running = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void _nav(int idx);
    QFrame* build_timer_bar();
    void _tick();
    // Ends the running session at the stamp given (now when none) and hides the bar.
    void _end_session(const std::optional<QDateTime>& ended);
    void _mark_long_running(bool on);
    // The day's backup, when switched on: at start-up and when a day begins while the program
    // runs. A failure is logged; a chosen folder that cannot be reached is told in a toast.
    void run_daily_backup();
    void _check_backup_day();
    // The one-time offer to take over the predecessor's database.
    void _first_start();

    // Puts a page built late into its place in the stack, instead of the empty stand-in.
    void _place_page(int idx, QWidget* page);

    ReportsPage* reports_ = nullptr;
    SettingsPage* settings_page_ = nullptr;
    QString _session_name;
    // The running session's row as read at its start: its end goes into that row only.
    struct SessionRow {
        qint64 customer_id = 0;
        std::string started;
    };
    std::optional<SessionRow> _session_row;
    // The limit of the running session was reached and the question shown once.
    bool _long_running_asked = false;
    // The day (YYYY-MM-DD) whose daily backup was made or tried.
    std::string _backup_day;
};
