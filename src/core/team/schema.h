// The team schema on the server: the local tables with the same columns and meanings, plus
// what several technicians need: sessions.technician (who worked), a row `version` on
// customers and connections that the server raises on every update, `updated_by` (the login
// role that last wrote the row, set by the server), the table schema_version, and the notice
// of every change to the programs listening.
#pragma once

#include <optional>

namespace team {

class Connection;

inline constexpr int SCHEMA_VERSION = 2;

// The channel on which the schema's triggers name each table that a committed transaction
// changed.
inline constexpr const char* CHANGES_CHANNEL = "wartorium_changes";

// The version the database's schema has, or nothing when it has none yet.
std::optional<int> schema_version(Connection& connection);

// Creates the schema in a database without one, as the first start in team mode does, and
// brings an older one up to this version (only its owner may); a database that has it is only
// read. Two programs starting at once create it once. A schema of a newer program throws.
void ensure_schema(Connection& connection);

} // namespace team
