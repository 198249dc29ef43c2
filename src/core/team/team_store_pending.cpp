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

db::Invoice TeamStore::create_invoice(Id customer, const std::string& from, const std::string& to,
                                      const std::vector<Id>& sids, const billing::Settings& billing,
                                      const billing::InvoiceSettings& invoicing,
                                      const std::string& created, const billing::Sender& sender) {
    not_yet("create_invoice");
}

billing::InvoiceAmounts TeamStore::invoice_amounts_for(Id customer, const std::vector<Id>& sids,
                                                       const billing::Settings& billing,
                                                       const billing::InvoiceSettings& invoicing) {
    not_yet("invoice_amounts_for");
}

std::string TeamStore::next_invoice_number(const billing::InvoiceSettings& invoicing,
                                           const std::string& day) {
    not_yet("next_invoice_number");
}

void TeamStore::cancel_invoice(Id invoice_id) {
    not_yet("cancel_invoice");
}

void TeamStore::mark_paid(Id invoice_id, const std::string& day) {
    not_yet("mark_paid");
}

std::vector<db::Invoice> TeamStore::list_invoices(const db::InvoiceFilter& filter) {
    not_yet("list_invoices");
}

std::optional<db::Invoice> TeamStore::get_invoice(Id invoice_id) {
    not_yet("get_invoice");
}

std::vector<db::HourBlock> TeamStore::list_hour_blocks(Id cid) {
    not_yet("list_hour_blocks");
}

db::BlockHistory TeamStore::block_history(Id cid) {
    not_yet("block_history");
}

Id TeamStore::save_hour_block(Id cid, const db::HourBlockData& data, std::optional<Id> bid) {
    not_yet("save_hour_block");
}

void TeamStore::delete_hour_block(Id bid) {
    not_yet("delete_hour_block");
}

} // namespace team
