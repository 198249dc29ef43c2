#include "app/startup/database_start.h"

#include "app/startup/restore_offer.h"
#include "core/db/database.h"
#include "core/db/database_failure.h"
#include "core/logfile.h"

#include <QString>

namespace app {

std::exception_ptr open_database_at_start() {
    try {
        db::init();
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
