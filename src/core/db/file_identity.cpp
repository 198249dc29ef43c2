#include "core/db/file_identity.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace db {

std::string file_identity(SQLite::Database& database) {
    SQLite::Transaction making(database);
    database.exec(FILE_IDENTITY_TABLE);
    database.exec("INSERT INTO file_identity (identity) SELECT lower(hex(randomblob(16))) "
                  "WHERE NOT EXISTS (SELECT 1 FROM file_identity)");
    const std::string identity =
        database.execAndGet("SELECT identity FROM file_identity LIMIT 1").getString();
    making.commit();
    return identity;
}

} // namespace db
