#include "app/startup/daily_backup.h"

#include "app/common/qt_text.h"
#include "core/backup_place.h"
#include "core/db/backup.h"
#include "core/db/database_failure.h"
#include "core/logfile.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/store/data_store.h"
#include "core/team/team_stand.h"
#include "core/team/team_store.h"
#include "core/wall_clock.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <exception>
#include <filesystem>
#include <optional>

namespace {
constexpr int DAY_CHECK_MS = 60 * 1000;
constexpr int UNPAINTED_WAIT_MS = 3000;

// What the log shows of a failure in place of a stack trace: its type and its description.
// The failures a backup meets are named by their kind; any other by its text alone.
std::string describe_current_exception() {
    try {
        throw;
    } catch (const db::DamagedDatabase& error) {
        return std::string("db::DamagedDatabase, kein Backup gemacht und keines gelöscht\n") +
               error.what();
    } catch (const std::filesystem::filesystem_error& error) {
        return std::string("std::filesystem::filesystem_error\n") + error.what();
    } catch (const std::exception& error) {
        if (const std::optional<std::string> kind = db::database_failure_kind(error)) {
            return *kind + "\n" + error.what();
        }
        return error.what();
    } catch (...) {
        return "unbekannte Ausnahme";
    }
}

// The local date as YYYY-MM-DD.
std::string today() {
    return wall_clock::format(wall_clock::now(), "%Y-%m-%d");
}
} // namespace

DailyBackup::DailyBackup(QObject* parent) : QObject(parent) {
    // A program left open over night makes the new day's backup too.
    day_check_ = new QTimer(this);
    day_check_->setObjectName("dailyBackup");
    day_check_->setInterval(DAY_CHECK_MS);
    connect(day_check_, &QTimer::timeout, this, &DailyBackup::_check_day);
}

DailyBackup::~DailyBackup() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

void DailyBackup::start_after_first_paint(QWidget& painted) {
    painted_ = &painted;
    painted.installEventFilter(this);
    // A window started minimized paints later: the backup does not wait for it.
    QTimer::singleShot(UNPAINTED_WAIT_MS, this, &DailyBackup::_begin);
}

bool DailyBackup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == painted_ && event->type() == QEvent::Paint) {
        // Once this paint is done.
        QTimer::singleShot(0, this, &DailyBackup::_begin);
    }
    return QObject::eventFilter(watched, event);
}

void DailyBackup::_begin() {
    if (started_) {
        return;
    }
    started_ = true;
    if (painted_) {
        painted_->removeEventFilter(this);
    }
    _run(true);
    day_check_->start();
}

void DailyBackup::retry() {
    _run(false);
}

void DailyBackup::_run(bool at_start) {
    if (busy_) {
        return;
    }
    const auto nothing_to_check = [this, at_start] {
        if (at_start) {
            QTimer::singleShot(0, this, [this] { emit checked_at_start({}); });
        }
    };
    // In team mode the day's backup is a snapshot of the server's data; a start without the
    // server reads a snapshot and has nothing new to keep.
    const auto* team_store = dynamic_cast<const team::TeamStore*>(&store::current());
    const std::optional<team::Server> team_server =
        team_store ? std::optional(team_store->server()) : std::nullopt;
    if (!settings::store().get_bool(settings::AUTO_BACKUP, true) ||
        (store::current().is_team() && !team_server)) {
        nothing_to_check();
        return;
    }
    backup_day_ = today();
    std::filesystem::path folder;
    try {
        const backup_place::Place place = backup_place::current(settings::store());
        if (place.unreachable) {
            const std::string told = backup_place::fallback_message(place);
            logfile::warning(told);
            emit notice(to_qstring(told));
        }
        folder = place.folder;
        if (db::daily_backup_exists(folder)) {
            nothing_to_check();
            return;
        }
    } catch (...) {
        logfile::error("Backup fehlgeschlagen", describe_current_exception());
        nothing_to_check();
        return;
    }
    if (worker_.joinable()) {
        worker_.join();
    }
    busy_ = true;
    worker_ = std::thread([this, folder, at_start, team_server] {
        Outcome outcome;
        try {
            if (team_server) {
                team::backup_day(*team_server, folder, paths::user_data_dir());
            } else {
                db::backup(folder);
            }
        } catch (const db::DamagedDatabase& damage) {
            outcome.damage = damage.problems();
            outcome.failure = describe_current_exception();
        } catch (...) {
            outcome.failure = describe_current_exception();
        }
        // The window's thread takes it from here; the destructor waits for this call to be
        // posted, and an event for a destroyed object is dropped.
        QMetaObject::invokeMethod(
            this, [this, outcome, at_start] { _finish(outcome, at_start); }, Qt::QueuedConnection);
    });
}

void DailyBackup::_finish(const Outcome& outcome, bool at_start) {
    busy_ = false;
    if (outcome.failure) {
        logfile::error("Backup fehlgeschlagen", *outcome.failure);
    }
    if (at_start) {
        emit checked_at_start(outcome.damage ? to_qstring(*outcome.damage) : QString());
    }
    emit finished();
}

void DailyBackup::_check_day() {
    if (today() != backup_day_) {
        _run(false);
    }
}
