#include "app/startup/database_start.h"

#include "app/startup/restore_offer.h"
#include "core/backup_place.h"
#include "core/db/backup.h"
#include "core/db/database.h"
#include "core/db/database_failure.h"
#include "core/logfile.h"
#include "core/settings.h"

#include <QString>

namespace app {

namespace {
// The check that the day's backup makes, made before the window shows the data, so that a
// damage is told before any page meets it. Other failures are the backup's to log.
void check_before_the_daily_backup() {
    try {
        if (!settings::store().get_bool(settings::AUTO_BACKUP, true) ||
            db::daily_backup_exists(backup_place::current(settings::store()).folder)) {
            return;
        }
        db::check_live_database();
    } catch (const db::DamagedDatabase& damage) {
        logfile::error("Datenbank beschädigt", damage.what());
        offer_restore(nullptr, QString::fromStdString(damage.problems()));
    } catch (const std::exception&) {
    }
}
} // namespace

std::exception_ptr open_database_at_start() {
    try {
        db::init();
        check_before_the_daily_backup();
        return nullptr;
    } catch (const std::exception& error) {
        if (!db::is_damaged_database(error)) {
            return std::current_exception();
        }
        logfile::error("Datenbank beschädigt", error.what());
        if (!offer_restore(nullptr, QString::fromUtf8(error.what()))) {
            return std::current_exception();
        }
    }
    try {
        db::init();
        return nullptr;
    } catch (const std::exception&) {
        return std::current_exception();
    }
}

} // namespace app
