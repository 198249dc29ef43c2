// One running program per data folder: a lock file in the folder, held while the program runs.
#pragma once

#include <QLockFile>
#include <memory>

namespace app {

// Takes the lock file "wartorium.lock" in the data folder; a lock left by a program that ended
// without releasing it (a crash, a kill) is taken over. When another running program holds it,
// tells the user "Wartorium läuft bereits.", brings that program's window to the front and
// returns nothing. When no lock file can be made at all, the program runs without one.
std::unique_ptr<QLockFile> claim_data_folder();

} // namespace app
