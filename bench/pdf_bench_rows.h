// What both PDF benchmark programs draw: the sessions of a range in the database that APPDATA
// names (make_large_db writes one), newest first, optionally only the newest, billed at a rate.
// Arguments: report|invoice FIRST_DATE LAST_DATE NEWEST OUT.pdf, NEWEST 0 for all.
#pragma once

#include "core/billing_settings.h"
#include "core/db/database.h"
#include "core/db/sessions.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace pdf_bench {

struct Request {
    bool invoice = false;
    std::string first;
    std::string last;
    std::size_t newest = 0;
    std::string out;
};

// The request of the command line; nothing and a usage line when it is not one.
inline bool read_request(int argc, char** argv, Request& request) {
    if (argc != 6 || (std::string(argv[1]) != "report" && std::string(argv[1]) != "invoice")) {
        std::fprintf(stderr, "usage: APPDATA=FOLDER %s report|invoice FIRST LAST NEWEST OUT.pdf\n",
                     argv[0]);
        return false;
    }
    request = {std::string(argv[1]) == "invoice", argv[2], argv[3],
               static_cast<std::size_t>(std::strtoull(argv[4], nullptr, 10)), argv[5]};
    return true;
}

inline std::vector<db::Session> sessions(const Request& request) {
    db::init();
    std::vector<db::Session> rows = db::list_sessions(request.first, request.last);
    if (request.newest > 0 && rows.size() > request.newest) {
        rows.resize(request.newest);
    }
    return rows;
}

inline billing::Settings rules() {
    billing::Settings settings;
    settings.hourly_rate = 120'00;
    settings.rules.step_minutes = 15;
    return settings;
}

} // namespace pdf_bench
