// The settings page: program paths, CSV, takeover and backups. A placeholder until the page is
// built.
#pragma once

#include <QWidget>

class MainWindow;

class SettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit SettingsPage(MainWindow* window);

private:
    MainWindow* window_;
};
