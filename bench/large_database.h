// Fills the live database with large, realistic content for the benchmarks.
#pragma once

namespace bench_data {

struct Size {
    int customers = 1000;
    int connections_per_customer = 3;
    int sessions = 0;
    // Of the sessions, the last ones written are left without an end, as a killed program
    // leaves them.
    int running = 0;
};

// Adds the customers, each with its connections, and sessions spread over the last two years,
// to the database of the current data folder, in one transaction. The same size always gives
// the same content: names, companies, tags, notes with line breaks, ";" and quotes, the
// connection types of the catalogue.
void fill_database(const Size& size);

} // namespace bench_data
