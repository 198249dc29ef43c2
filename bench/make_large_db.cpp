// Writes a large realistic database into the data folder that APPDATA names, for measuring
// by hand and for the whole-process benchmarks: make_large_db CUSTOMERS SESSIONS [RUNNING], RUNNING
// of the sessions left without an end
#include "core/db/database.h"
#include "core/paths.h"
#include "large_database.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: APPDATA=FOLDER make_large_db CUSTOMERS SESSIONS [RUNNING]\n");
        return 2;
    }
    try {
        db::init();
        bench_data::fill_database(
            {std::atoi(argv[1]), 3, std::atoi(argv[2]), argc == 4 ? std::atoi(argv[3]) : 0});
        std::printf("%s\n", platform::path_to_utf8(paths::db_path()).c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
