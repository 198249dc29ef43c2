#include "core/store/local_store.h"

#include "core/db/csv.h"
#include "core/db/full_export.h"

namespace store {

std::vector<db::Customer> LocalStore::list_customers(const std::string& search,
                                                     const std::string& tag, bool favorites_only) {
    return db::list_customers(search, tag, favorites_only);
}

std::vector<db::CustomerName> LocalStore::list_customer_names() {
    return db::list_customer_names();
}

std::optional<db::Customer> LocalStore::get_customer(Id cid) {
    return db::get_customer(cid);
}

Id LocalStore::save_customer(const db::CustomerData& data, std::optional<Id> cid) {
    return db::save_customer(data, cid);
}

void LocalStore::set_hourly_rate(Id cid, std::optional<std::int64_t> cents) {
    db::set_hourly_rate(cid, cents);
}

void LocalStore::set_address(Id cid, const db::CustomerAddress& address) {
    db::set_address(cid, address);
}

void LocalStore::set_favorite(Id cid, bool favorite) {
    db::set_favorite(cid, favorite);
}

// The local file has no row versions: one technician cannot race himself.
void LocalStore::delete_customer(Id cid, std::optional<std::int64_t>) {
    db::delete_customer(cid);
}

std::vector<std::string> LocalStore::all_tags() {
    return db::all_tags();
}

int LocalStore::count_customers() {
    return db::count_customers();
}

std::vector<db::Connection> LocalStore::list_connections(Id cid) {
    return db::list_connections(cid);
}

std::optional<db::Connection> LocalStore::get_connection(Id conn_id) {
    return db::get_connection(conn_id);
}

Id LocalStore::save_connection(Id cid, const db::ConnectionData& data, std::optional<Id> conn_id) {
    return db::save_connection(cid, data, conn_id);
}

void LocalStore::delete_connection(Id conn_id, std::optional<std::int64_t>) {
    db::delete_connection(conn_id);
}

bool LocalStore::has_stored_passwords(std::optional<Id> apart_from) {
    return db::has_stored_passwords(apart_from);
}

std::vector<db::Credential> LocalStore::list_credentials(Id cid) {
    return db::list_credentials(cid);
}

std::vector<db::Credential> LocalStore::list_global_credentials() {
    return db::list_global_credentials();
}

std::optional<db::Credential> LocalStore::get_credential(Id credential_id) {
    return db::get_credential(credential_id);
}

Id LocalStore::save_credential(const db::CredentialData& data, std::optional<Id> credential_id) {
    return db::save_credential(data, credential_id);
}

void LocalStore::delete_credential(Id credential_id, std::optional<std::int64_t>) {
    db::delete_credential(credential_id);
}

std::vector<db::CredentialUse> LocalStore::credential_uses(Id credential_id) {
    return db::credential_uses(credential_id);
}

Id LocalStore::start_session(Id cid, std::optional<Id> conn_id, const std::string& conn_type) {
    return db::start_session(cid, conn_id, conn_type);
}

Id LocalStore::start_quick_session(const std::string& conn_type, const std::string& address) {
    return db::start_quick_session(conn_type, address);
}

bool LocalStore::assign_session(Id sid, Id cid, std::optional<Id> conn_id) {
    return db::assign_session(sid, cid, conn_id);
}

void LocalStore::end_session(Id sid, const std::string& note) {
    db::end_session(sid, note);
}

void LocalStore::end_session_at(Id sid, const time_stamp::Stamp& ended, const std::string& note) {
    db::end_session_at(sid, ended, note);
}

bool LocalStore::end_same_session(Id sid, const std::string& started,
                                  const time_stamp::Stamp& ended, const std::string& note) {
    return db::end_same_session(sid, started, ended, note);
}

Id LocalStore::record_session(Id cid, const std::string& conn_type,
                              const time_stamp::Stamp& started, const time_stamp::Stamp& ended,
                              const std::string& note) {
    return db::record_session(cid, conn_type, started, ended, note);
}

bool LocalStore::keep_note(Id sid, const std::string& started, const std::string& note) {
    return db::keep_note(sid, started, note);
}

std::optional<db::Session> LocalStore::get_session(Id sid) {
    return db::get_session(sid);
}

std::vector<db::Session> LocalStore::list_sessions(const std::string& date_from,
                                                   const std::string& date_to,
                                                   std::optional<Id> cid) {
    return db::list_sessions(date_from, date_to, cid);
}

std::vector<db::Session> LocalStore::list_sessions_without_customer(const std::string& date_from,
                                                                    const std::string& date_to) {
    return db::list_sessions_without_customer(date_from, date_to);
}

bool LocalStore::has_sessions_without_customer() {
    return db::has_sessions_without_customer();
}

std::vector<db::Session> LocalStore::list_running_sessions() {
    return db::list_running_sessions();
}

int LocalStore::set_invoiced(const std::vector<Id>& sids, bool invoiced) {
    return db::set_invoiced(sids, invoiced);
}

void LocalStore::correct_session(Id sid, const time_stamp::Stamp& started,
                                 const time_stamp::Stamp& ended, const std::string& note) {
    db::correct_session(sid, started, ended, note);
}

void LocalStore::update_session_note(Id sid, const std::string& note) {
    db::update_session_note(sid, note);
}

void LocalStore::delete_session(Id sid) {
    db::delete_session(sid);
}

void LocalStore::delete_sessions(const std::vector<Id>& sids) {
    db::delete_sessions(sids);
}

db::Invoice LocalStore::create_invoice(Id customer, const std::string& from, const std::string& to,
                                       const std::vector<Id>& sids,
                                       const billing::Settings& billing,
                                       const billing::InvoiceSettings& invoicing,
                                       const std::string& created, const billing::Sender& sender) {
    return db::create_invoice(customer, from, to, sids, billing, invoicing, created, sender);
}

billing::InvoiceAmounts LocalStore::invoice_amounts_for(Id customer, const std::vector<Id>& sids,
                                                        const billing::Settings& billing,
                                                        const billing::InvoiceSettings& invoicing) {
    return db::invoice_amounts_for(customer, sids, billing, invoicing);
}

std::string LocalStore::next_invoice_number(const billing::InvoiceSettings& invoicing,
                                            const std::string& day) {
    return db::next_invoice_number(invoicing, day);
}

void LocalStore::cancel_invoice(Id invoice_id) {
    db::cancel_invoice(invoice_id);
}

void LocalStore::mark_paid(Id invoice_id, const std::string& day) {
    db::mark_paid(invoice_id, day);
}

std::vector<db::Invoice> LocalStore::list_invoices(const db::InvoiceFilter& filter) {
    return db::list_invoices(filter);
}

std::optional<db::Invoice> LocalStore::get_invoice(Id invoice_id) {
    return db::get_invoice(invoice_id);
}

std::vector<db::HourBlock> LocalStore::list_hour_blocks(Id cid) {
    return db::list_hour_blocks(cid);
}

db::BlockHistory LocalStore::block_history(Id cid) {
    return db::block_history(cid);
}

Id LocalStore::save_hour_block(Id cid, const db::HourBlockData& data, std::optional<Id> bid) {
    return db::save_hour_block(cid, data, bid);
}

void LocalStore::delete_hour_block(Id bid) {
    db::delete_hour_block(bid);
}

int LocalStore::export_csv(const std::filesystem::path& path) {
    return db::export_csv(path);
}

int LocalStore::import_csv(const std::filesystem::path& path) {
    return db::import_csv(path);
}

int LocalStore::export_all(const std::filesystem::path& path) {
    return db::export_all(path);
}

db::ImportOutcome LocalStore::write_import(const importing::Form& form,
                                           db::ExistingCustomers existing,
                                           const std::filesystem::path& backup_folder) {
    return db::write_import(form, existing, backup_folder);
}

} // namespace store
