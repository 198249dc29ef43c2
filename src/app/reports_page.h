// The reports page: sessions by date range, totals and the CSV and PDF reports. A placeholder until
// the page is built.
#pragma once

#include <QWidget>

class MainWindow;

class ReportsPage : public QWidget {
    Q_OBJECT

public:
    explicit ReportsPage(MainWindow* window);

private:
    MainWindow* window_;
};
