// The program's one top-level window: sidebar with navigation, page stack and status bar.
#pragma once

#include <QMainWindow>

class QButtonGroup;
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
    ReportsPage* reports = nullptr;
    SettingsPage* settings_page = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void _nav(int idx);
};
