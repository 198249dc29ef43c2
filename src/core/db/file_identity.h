// The local file's identity: a random text kept in the file, by which a team knows the rows it
// took from this file before. Made the first time it is asked for; a backup carries it along.
#pragma once

#include <SQLiteCpp/Database.h>
#include <string>

namespace db {

// The table that keeps it, as create_schema_like adds it to a copy of a file that has it.
inline constexpr const char* FILE_IDENTITY_TABLE =
    "CREATE TABLE IF NOT EXISTS file_identity (identity TEXT NOT NULL)";

// The identity of the database's file, made and kept on the first call.
std::string file_identity(SQLite::Database& database);

} // namespace db
