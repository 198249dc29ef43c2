// What every importer reads a file into before anything is saved: customers with their
// connections, and what was left out and why. The store writes it in one go (db/import_store.h);
// a new file format is a reader that fills it.
#pragma once

#include "core/db/customers.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace importing {

// The reason of a record skipped for want of a name; the summary counts these apart.
inline constexpr std::string_view NO_NAME = "kein Name";

struct Customer {
    db::CustomerData data;
    // In cents; nothing: the default rate.
    std::optional<std::int64_t> hourly_rate;
    db::CustomerAddress address;
    std::vector<db::ConnectionData> connections;
    // The name of the credential entry a connection uses, by its place in connections.
    std::map<std::size_t, std::string> credentials;
    // Where in the file it begins, for messages: "Zeile 4".
    std::string origin;
};

// Something of the file that is not taken over.
struct Skipped {
    std::string origin;
    std::string reason;
};

struct Form {
    std::vector<Customer> customers;
    std::vector<Skipped> skipped;
};

std::size_t connection_count(const Form& form);

// "Zeile 4: kein Name"
std::string skipped_line(const Skipped& skipped);

// What an import of the form will do: "60 Kunden, 112 Verbindungen; 4 Zeilen ohne Namen werden
// übersprungen; 2 weitere Angaben werden nicht übernommen".
std::string summary_line(const Form& form);

} // namespace importing
