#include "app/startup/daily_backup.h"

#include "app/common/qt_text.h"
#include "core/backup_place.h"
#include "core/db/backup.h"
#include "core/db/database_failure.h"
#include "core/logfile.h"
#include "core/settings.h"
#include "core/wall_clock.h"

#include <QTimer>
#include <exception>
#include <filesystem>

namespace {
constexpr int DAY_CHECK_MS = 60 * 1000;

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

void DailyBackup::start() {
    _run();
    day_check_->start();
}

void DailyBackup::_run() {
    if (!settings::store().get_bool(settings::AUTO_BACKUP, true)) {
        return;
    }
    backup_day_ = today();
    try {
        const backup_place::Place place = backup_place::current(settings::store());
        if (place.unreachable) {
            const std::string told = backup_place::fallback_message(place);
            logfile::warning(told);
            emit notice(to_qstring(told));
        }
        db::backup(place.folder);
    } catch (...) {
        logfile::error("Backup fehlgeschlagen", describe_current_exception());
    }
}

void DailyBackup::_check_day() {
    if (today() != backup_day_) {
        _run();
    }
}
