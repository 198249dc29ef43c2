#include "app/data_folder_lock.h"

#include "app/prompts.h"
#include "app/qt_text.h"
#include "core/constants.h"
#include "core/logfile.h"
#include "core/paths.h"
#include "platform/platform.h"

namespace app {

std::unique_ptr<QLockFile> claim_data_folder() {
    auto lock =
        std::make_unique<QLockFile>(path_to_qstring(paths::user_data_dir() / "wartorium.lock"));
    // Held for the whole run: only a lock whose program is gone counts as stale, never an
    // old one.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        return lock;
    }
    if (lock->error() != QLockFile::LockFailedError) {
        logfile::warning("Sperrdatei wartorium.lock kann nicht angelegt werden; das Programm "
                         "läuft ohne sie");
        return lock;
    }
    prompts::information(nullptr, to_qstring(constants::APP_TITLE),
                         QStringLiteral("Wartorium läuft bereits."));
    platform::bring_window_to_front(constants::APP_TITLE);
    return nullptr;
}

} // namespace app
