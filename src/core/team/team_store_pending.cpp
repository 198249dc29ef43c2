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
