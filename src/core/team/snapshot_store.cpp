#include "core/team/snapshot_store.h"

#include "core/db/csv.h"
#include "core/db/database.h"
#include "core/db/full_export.h"
#include "core/team/connection.h"
#include "core/team/team_stand.h"
#include "core/team/team_vault.h"

#include <SQLiteCpp/Database.h>
#include <utility>

namespace team {

SnapshotStore::SnapshotStore(std::filesystem::path file, std::string stand)
    : file_(std::move(file)), stand_(std::move(stand)) {}

std::string SnapshotStore::open_password(const db::Connection& connection) {
    return open_row_password(key_, CONNECTIONS_TABLE, connection.id, connection.password_enc);
}

std::string SnapshotStore::open_password(const db::Credential& credential) {
    return open_row_password(key_, CREDENTIALS_TABLE, credential.id, credential.password_enc);
}

void SnapshotStore::_refuse() const {
    throw TeamError(TeamError::Kind::unreachable, "",
                    "Der Team-Server ist nicht erreichbar: nur Lesen (Stand vom " + stand_ + ")");
}

template <class Read> auto SnapshotStore::_read(Read&& read) const {
    const db::ReadingFile reading(file_);
    return std::forward<Read>(read)();
}

std::vector<db::Customer> SnapshotStore::list_customers(const std::string& search,
                                                        const std::string& tag,
                                                        bool favorites_only) {
    return _read([&] { return db::list_customers(search, tag, favorites_only); });
}

std::vector<db::CustomerName> SnapshotStore::list_customer_names() {
    return _read([&] { return db::list_customer_names(); });
}

std::optional<db::Customer> SnapshotStore::get_customer(Id cid) {
    return _read([&] { return db::get_customer(cid); });
}

Id SnapshotStore::save_customer(const db::CustomerData&, std::optional<Id>) {
    _refuse();
}

void SnapshotStore::set_hourly_rate(Id, std::optional<std::int64_t>) {
    _refuse();
}

void SnapshotStore::set_address(Id, const db::CustomerAddress&) {
    _refuse();
}

void SnapshotStore::set_favorite(Id, bool) {
    _refuse();
}

void SnapshotStore::delete_customer(Id, std::optional<std::int64_t>) {
    _refuse();
}

std::vector<std::string> SnapshotStore::all_tags() {
    return _read([&] { return db::all_tags(); });
}

int SnapshotStore::count_customers() {
    return _read([&] { return db::count_customers(); });
}

std::vector<db::Connection> SnapshotStore::list_connections(Id cid) {
    return _read([&] { return db::list_connections(cid); });
}

std::optional<db::Connection> SnapshotStore::get_connection(Id conn_id) {
    return _read([&] { return db::get_connection(conn_id); });
}

Id SnapshotStore::save_connection(Id, const db::ConnectionData&, std::optional<Id>) {
    _refuse();
}

void SnapshotStore::delete_connection(Id, std::optional<std::int64_t>) {
    _refuse();
}

bool SnapshotStore::has_stored_passwords(std::optional<Id> apart_from) {
    return _read([&] { return db::has_stored_passwords(apart_from); });
}

std::vector<db::Credential> SnapshotStore::list_credentials(Id cid) {
    return _read([&] { return db::list_credentials(cid); });
}

std::vector<db::Credential> SnapshotStore::list_global_credentials() {
    return _read([] { return db::list_global_credentials(); });
}

std::optional<db::Credential> SnapshotStore::get_credential(Id credential_id) {
    return _read([&] { return db::get_credential(credential_id); });
}

Id SnapshotStore::save_credential(const db::CredentialData&, std::optional<Id>) {
    _refuse();
}

void SnapshotStore::delete_credential(Id, std::optional<std::int64_t>) {
    _refuse();
}

std::vector<db::CredentialUse> SnapshotStore::credential_uses(Id credential_id) {
    return _read([&] { return db::credential_uses(credential_id); });
}

Id SnapshotStore::start_session(Id, std::optional<Id>, const std::string&) {
    _refuse();
}

Id SnapshotStore::start_quick_session(const std::string&, const std::string&) {
    _refuse();
}

bool SnapshotStore::assign_session(Id, Id, std::optional<Id>) {
    _refuse();
}

void SnapshotStore::end_session(Id, const std::string&) {
    _refuse();
}

void SnapshotStore::end_session_at(Id, const time_stamp::Stamp&, const std::string&) {
    _refuse();
}

bool SnapshotStore::end_same_session(Id, const std::string&, const time_stamp::Stamp&,
                                     const std::string&) {
    _refuse();
}

Id SnapshotStore::record_session(Id, const std::string&, const time_stamp::Stamp&,
                                 const time_stamp::Stamp&, const std::string&) {
    _refuse();
}

bool SnapshotStore::keep_note(Id, const std::string&, const std::string&) {
    _refuse();
}

std::optional<db::Session> SnapshotStore::get_session(Id sid) {
    return _read([&] { return db::get_session(sid); });
}

std::vector<db::Session> SnapshotStore::list_sessions(const std::string& date_from,
                                                      const std::string& date_to,
                                                      std::optional<Id> cid) {
    return _read([&] { return db::list_sessions(date_from, date_to, cid); });
}

std::vector<db::Session> SnapshotStore::list_sessions_without_customer(const std::string& date_from,
                                                                       const std::string& date_to) {
    return _read([&] { return db::list_sessions_without_customer(date_from, date_to); });
}

bool SnapshotStore::has_sessions_without_customer() {
    return _read([&] { return db::has_sessions_without_customer(); });
}

int SnapshotStore::set_invoiced(const std::vector<Id>&, bool) {
    _refuse();
}

void SnapshotStore::correct_session(Id, const time_stamp::Stamp&, const time_stamp::Stamp&,
                                    const std::string&) {
    _refuse();
}

void SnapshotStore::update_session_note(Id, const std::string&) {
    _refuse();
}

void SnapshotStore::delete_session(Id) {
    _refuse();
}

void SnapshotStore::delete_sessions(const std::vector<Id>&) {
    _refuse();
}

db::Invoice SnapshotStore::create_invoice(Id, const std::string&, const std::string&,
                                          const std::vector<Id>&, const billing::Settings&,
                                          const billing::InvoiceSettings&, const std::string&,
                                          const billing::Sender&) {
    _refuse();
}

billing::InvoiceAmounts
SnapshotStore::invoice_amounts_for(Id customer, const std::vector<Id>& sids,
                                   const billing::Settings& billing,
                                   const billing::InvoiceSettings& invoicing) {
    return _read([&] { return db::invoice_amounts_for(customer, sids, billing, invoicing); });
}

std::string SnapshotStore::next_invoice_number(const billing::InvoiceSettings& invoicing,
                                               const std::string& day) {
    return _read([&] { return db::next_invoice_number(invoicing, day); });
}

void SnapshotStore::cancel_invoice(Id) {
    _refuse();
}

void SnapshotStore::mark_paid(Id, const std::string&) {
    _refuse();
}

std::vector<db::Invoice> SnapshotStore::list_invoices(const db::InvoiceFilter& filter) {
    return _read([&] { return db::list_invoices(filter); });
}

std::optional<db::Invoice> SnapshotStore::get_invoice(Id invoice_id) {
    return _read([&] { return db::get_invoice(invoice_id); });
}

std::vector<db::HourBlock> SnapshotStore::list_hour_blocks(Id cid) {
    return _read([&] { return db::list_hour_blocks(cid); });
}

db::BlockHistory SnapshotStore::block_history(Id cid) {
    return _read([&] { return db::block_history(cid); });
}

Id SnapshotStore::save_hour_block(Id, const db::HourBlockData&, std::optional<Id>) {
    _refuse();
}

void SnapshotStore::delete_hour_block(Id) {
    _refuse();
}

int SnapshotStore::export_csv(const std::filesystem::path& path) {
    return _read([&] { return db::export_csv(path); });
}

int SnapshotStore::import_csv(const std::filesystem::path&) {
    _refuse();
}

int SnapshotStore::export_all(const std::filesystem::path& path) {
    return _read([&] { return db::export_all(path); });
}

db::ImportOutcome SnapshotStore::write_import(const importing::Form&, db::ExistingCustomers,
                                              const std::filesystem::path&) {
    _refuse();
}

std::unique_ptr<SnapshotStore> open_snapshot_store(const std::filesystem::path& data_folder) {
    const std::optional<std::string> stand = stand_of(data_folder);
    if (!stand) {
        return nullptr;
    }
    {
        // A stand kept by an earlier version gains the tables and columns this one reads.
        SQLite::Database file = db::open_database(stand_path(data_folder), SQLite::OPEN_READWRITE);
        db::create_schema(file);
    }
    return std::make_unique<SnapshotStore>(stand_path(data_folder), *stand);
}

} // namespace team
