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

Id TeamStore::start_session(Id cid, std::optional<Id> conn_id, const std::string& conn_type) {
    not_yet("start_session");
}

Id TeamStore::start_quick_session(const std::string& conn_type, const std::string& address) {
    not_yet("start_quick_session");
}

bool TeamStore::assign_session(Id sid, Id cid, std::optional<Id> conn_id) {
    not_yet("assign_session");
}

void TeamStore::end_session(Id sid, const std::string& note) {
    not_yet("end_session");
}

void TeamStore::end_session_at(Id sid, const time_stamp::Stamp& ended, const std::string& note) {
    not_yet("end_session_at");
}

bool TeamStore::end_same_session(Id sid, const std::string& started, const time_stamp::Stamp& ended,
                                 const std::string& note) {
    not_yet("end_same_session");
}

Id TeamStore::record_session(Id cid, const std::string& conn_type, const time_stamp::Stamp& started,
                             const time_stamp::Stamp& ended, const std::string& note) {
    not_yet("record_session");
}

bool TeamStore::keep_note(Id sid, const std::string& started, const std::string& note) {
    not_yet("keep_note");
}

std::optional<db::Session> TeamStore::get_session(Id sid) {
    not_yet("get_session");
}

std::vector<db::Session> TeamStore::list_sessions(const std::string& date_from,
                                                  const std::string& date_to,
                                                  std::optional<Id> cid) {
    not_yet("list_sessions");
}

std::vector<db::Session> TeamStore::list_sessions_without_customer(const std::string& date_from,
                                                                   const std::string& date_to) {
    not_yet("list_sessions_without_customer");
}

bool TeamStore::has_sessions_without_customer() {
    not_yet("has_sessions_without_customer");
}

std::vector<db::Session> TeamStore::list_running_sessions() {
    not_yet("list_running_sessions");
}

std::vector<db::Session> TeamStore::others_running_sessions() {
    not_yet("others_running_sessions");
}

int TeamStore::set_invoiced(const std::vector<Id>& sids, bool invoiced) {
    not_yet("set_invoiced");
}

void TeamStore::correct_session(Id sid, const time_stamp::Stamp& started,
                                const time_stamp::Stamp& ended, const std::string& note) {
    not_yet("correct_session");
}

void TeamStore::update_session_note(Id sid, const std::string& note) {
    not_yet("update_session_note");
}

void TeamStore::delete_session(Id sid) {
    not_yet("delete_session");
}

void TeamStore::delete_sessions(const std::vector<Id>& sids) {
    not_yet("delete_sessions");
}

int TeamStore::export_csv(const std::filesystem::path& path) {
    not_yet("export_csv");
}

int TeamStore::import_csv(const std::filesystem::path& path) {
    not_yet("import_csv");
}

int TeamStore::export_all(const std::filesystem::path& path) {
    not_yet("export_all");
}

db::ImportOutcome TeamStore::write_import(const importing::Form& form,
                                          db::ExistingCustomers existing,
                                          const std::filesystem::path& backup_folder) {
    not_yet("write_import");
}

} // namespace team
