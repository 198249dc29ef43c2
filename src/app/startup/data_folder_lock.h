// One running program per data folder: the lock file "wartorium.lock" in it, held under the
// system's lock while the program runs and naming the holder's computer, process and start.
#pragma once

#include "platform/platform.h"

#include <memory>

namespace app {

struct DataFolderClaim {
    bool may_start = false;
    // Held while the program runs; empty when no lock file could be made.
    std::unique_ptr<platform::LockedFile> lock;
};

// Takes the lock file for this program. One that no running program holds is taken over,
// whatever it says (left by a crash, empty, damaged), except that one naming another computer
// is taken over only when the user agrees: over a network share that program may still run.
// When a running program holds it, tells "Wartorium läuft bereits." with the lock file's path
// and brings that program's window to the front. A folder of that name in the way is named,
// with what to do. When no lock file can be made at all, the program runs without one.
DataFolderClaim claim_data_folder();

} // namespace app
