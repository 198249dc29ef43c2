// The day's backup, when switched on: at start-up and when a day begins while the program runs;
// in team mode a snapshot of the server's data, kept as the newest one too
// (core/team/team_stand.h). The database check and the copy run beside the window, on a thread of
// their own, and start once the window has shown its data.
#pragma once

#include <QObject>
#include <optional>
#include <string>
#include <thread>

class QTimer;
class QWidget;

class DailyBackup : public QObject {
    Q_OBJECT

public:
    explicit DailyBackup(QObject* parent = nullptr);
    // Waits for a backup under way.
    ~DailyBackup() override;

    // Makes the day's backup once `painted` has first been painted, and watches for the next
    // day; `checked_at_start` follows.
    void start_after_first_paint(QWidget& painted);
    bool started() const { return started_; }
    // The day's backup once more, after a restore has replaced the data it found damaged.
    void retry();
    // Whether a check or copy is under way.
    bool busy() const { return busy_; }

signals:
    // A chosen backup folder that cannot be reached, for the status bar.
    void notice(const QString& text);
    // The start's check is done; `damage` names what it found, empty when it found nothing or
    // none was due.
    void checked_at_start(const QString& damage);
    // A backup has finished, made or not.
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Outcome {
        // What the check found, when it found the database damaged.
        std::optional<std::string> damage;
        // A failure for the log.
        std::optional<std::string> failure;
    };

    void _begin();
    // A failure is logged; the backup goes to the fallback folder when the chosen one is gone.
    void _run(bool at_start);
    void _finish(const Outcome& outcome, bool at_start);
    void _check_day();

    QTimer* day_check_ = nullptr;
    // The day (YYYY-MM-DD) whose backup was made or tried.
    std::string backup_day_;
    std::thread worker_;
    bool busy_ = false;
    QWidget* painted_ = nullptr;
    bool started_ = false;
};
