// The customers page: list, filters and detail pane. A placeholder until the page is built.
#pragma once

#include <QWidget>

class MainWindow;

class CustomersPage : public QWidget {
    Q_OBJECT

public:
    explicit CustomersPage(MainWindow* window);

    void reload_tags();
    void refresh();

signals:
    void session_started(qint64 session_id, const QString& customer_name);

private:
    MainWindow* window_;
};
