#include "core/team/result_row.h"

namespace team {

int Columns::operator()(std::string_view name) const {
    for (const auto& [known, place] : found_) {
        if (known == name) {
            return place;
        }
    }
    const int place = result_.column(name);
    found_.emplace_back(name, place);
    return place;
}

db::Customer customer_at(const ResultRow& row) {
    db::Customer customer = db::customer_from(row);
    customer.version = row.integer("version");
    customer.updated_by = row.text("updated_by");
    return customer;
}

db::Connection connection_at(const ResultRow& row) {
    db::Connection connection = db::connection_from(row);
    connection.version = row.integer("version");
    connection.updated_by = row.text("updated_by");
    return connection;
}

} // namespace team
