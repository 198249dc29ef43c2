// The session report CSV of the year 2025 as the reports page writes it: the sessions listed,
// then written into the file. Time and peak memory are measured from outside; the FILE "-" lists
// the sessions only, for the memory of the rows alone.
// Usage: APPDATA=FOLDER session_csv_year FILE
#include "core/db/sessions.h"
#include "core/reports/report.h"
#include "core/reports/session_csv.h"
#include "platform/platform.h"

#include <cstdio>
#include <exception>
#include <string_view>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: APPDATA=FOLDER session_csv_year FILE\n");
        return 2;
    }
    try {
        const reports::Report report(db::list_sessions("2025-01-01", "2025-12-31"));
        if (std::string_view(argv[1]) != "-") {
            reports::export_sessions_csv(report, platform::path_from_utf8(argv[1]));
        }
        std::printf("%zu sessions\n", report.rows().size());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
