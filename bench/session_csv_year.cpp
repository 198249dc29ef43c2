// The session report CSV of the year 2025 as the reports page writes it: the sessions listed,
// then written into the file. Time and peak memory are measured from outside; the FILE "-" lists
// the sessions only, for the memory of the rows alone. It prints the peak of its own memory apart
// from mapped files (Linux), which the system's peak counts too: the database pages that SQLite
// reads through its memory map.
// Usage: APPDATA=FOLDER session_csv_year FILE
#include "core/db/sessions.h"
#include "core/reports/report.h"
#include "core/reports/session_csv.h"
#include "platform/platform.h"
#include "private_memory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string_view>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: APPDATA=FOLDER session_csv_year FILE\n");
        return 2;
    }
    std::atomic<bool> done = false;
    long peak_kb = 0;
    std::thread watch([&] {
        while (!done) {
            peak_kb = std::max(peak_kb, private_memory_kb());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    int status = 0;
    try {
        const reports::Report report(db::list_sessions("2025-01-01", "2025-12-31"));
        if (std::string_view(argv[1]) != "-") {
            reports::export_sessions_csv(report, platform::path_from_utf8(argv[1]));
        }
        std::printf("%zu sessions\n", report.rows().size());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        status = 1;
    }
    done = true;
    watch.join();
    std::printf("peak private memory %ld kB\n", peak_kb);
    return status;
}
