// The program's one top-level window: sidebar with navigation, page stack and status bar.
#pragma once

#include <QMainWindow>
#include <memory>

class QButtonGroup;
class QStackedWidget;
class CustomersPage;
class DailyBackup;
class DataChanges;
class GlobalHotkey;
class InvoicesPage;
class ReportsPage;
class RunningSessionWindow;
class SessionTimerBar;
class SettingsPage;
namespace team {
class ChangeListener;
} // namespace team

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    // Shows a message in the status bar for 4 s, replacing the one showing.
    void toast(const QString& msg);

    QButtonGroup* nav = nullptr;
    QStackedWidget* stack = nullptr;
    CustomersPage* customers = nullptr;
    // The other pages, built the first time they are shown or asked for.
    ReportsPage* reports();
    SettingsPage* settings_page();
    InvoicesPage* invoices();

    // The session timer bar above the pages.
    SessionTimerBar* timer_bar = nullptr;

    // Asks once about the sessions left without an end by an earlier run, if there are any.
    void ask_missed_ends();

signals:
    // The start's database check is done and a damage it found was offered for restore: from
    // now on the data may be written.
    void start_checked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void _nav(int idx);
    // Brings the window to the front with the search field focused, or the dialog open over it.
    void _come_forward();
    // After the start's database check: the offer to restore a damaged database.
    void _after_start_check(const QString& damage);
    void _offer_restore(const QString& damage);
    // The one-time offer to take over the predecessor's database.
    void _first_start();

    // Puts a page built late into its place in the stack, instead of the empty stand-in.
    void _place_page(int idx, QWidget* page);

    ReportsPage* reports_ = nullptr;
    SettingsPage* settings_page_ = nullptr;
    InvoicesPage* invoices_ = nullptr;
    // Tells the pages built so far that the data changed.
    DataChanges* data_changes_ = nullptr;
    // In team mode, what the server announces; stopped before the pages go.
    std::unique_ptr<team::ChangeListener> team_changes_;
    // The running session above other programs; a window of its own, gone before the bar.
    std::unique_ptr<RunningSessionWindow> session_window_;
    GlobalHotkey* hotkey_ = nullptr;
    DailyBackup* daily_backup_ = nullptr;
};
