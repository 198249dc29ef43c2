// The day's backup, when switched on: at start-up and when a day begins while the program runs.
#pragma once

#include <QObject>
#include <string>

class QTimer;

class DailyBackup : public QObject {
    Q_OBJECT

public:
    explicit DailyBackup(QObject* parent = nullptr);

    // Makes the day's backup and watches for the next day.
    void start();

signals:
    // A chosen backup folder that cannot be reached, for the status bar.
    void notice(const QString& text);

private:
    // A failure is logged; the backup goes to the fallback folder when the chosen one is gone.
    void _run();
    void _check_day();

    QTimer* day_check_ = nullptr;
    // The day (YYYY-MM-DD) whose backup was made or tried.
    std::string backup_day_;
};
