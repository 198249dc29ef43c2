// Operations of the team store still being written; each moves to its own file when done.
#include "core/team/team_store.h"

#include <stdexcept>

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace team {

namespace {
[[noreturn]] void not_yet(const char* operation) {
    throw std::logic_error(std::string("TeamStore::") + operation + " is not written yet");
}
} // namespace

std::vector<db::Customer> TeamStore::list_customers(const std::string& search,
                                                    const std::string& tag, bool favorites_only) {
    not_yet("list_customers");
}

std::vector<db::CustomerName> TeamStore::list_customer_names() {
    not_yet("list_customer_names");
}

std::optional<db::Customer> TeamStore::get_customer(Id cid) {
    not_yet("get_customer");
}

Id TeamStore::save_customer(const db::CustomerData& data, std::optional<Id> cid) {
    not_yet("save_customer");
}

void TeamStore::set_hourly_rate(Id cid, std::optional<std::int64_t> cents) {
    not_yet("set_hourly_rate");
}

void TeamStore::set_address(Id cid, const db::CustomerAddress& address) {
    not_yet("set_address");
}

void TeamStore::set_favorite(Id cid, bool favorite) {
    not_yet("set_favorite");
}

void TeamStore::delete_customer(Id cid, std::optional<std::int64_t> version) {
    not_yet("delete_customer");
}

std::vector<std::string> TeamStore::all_tags() {
    not_yet("all_tags");
}

int TeamStore::count_customers() {
    not_yet("count_customers");
}

std::vector<db::Connection> TeamStore::list_connections(Id cid) {
    not_yet("list_connections");
}

std::optional<db::Connection> TeamStore::get_connection(Id conn_id) {
    not_yet("get_connection");
}

Id TeamStore::save_connection(Id cid, const db::ConnectionData& data, std::optional<Id> conn_id) {
    not_yet("save_connection");
}

void TeamStore::delete_connection(Id conn_id, std::optional<std::int64_t> version) {
    not_yet("delete_connection");
}

bool TeamStore::has_stored_passwords(std::optional<Id> apart_from) {
    not_yet("has_stored_passwords");
}

} // namespace team
