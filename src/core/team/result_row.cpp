#include "core/team/result_row.h"

namespace team {

db::Customer customer_at(const Result& result, int row) {
    const ResultRow read{result, row};
    db::Customer customer = db::customer_from(read);
    customer.version = read.integer("version");
    customer.updated_by = read.text("updated_by");
    return customer;
}

db::Connection connection_at(const Result& result, int row) {
    const ResultRow read{result, row};
    db::Connection connection = db::connection_from(read);
    connection.version = read.integer("version");
    connection.updated_by = read.text("updated_by");
    return connection;
}

} // namespace team
