// The data store the windows and the connect flow speak to: the local SQLite file (the default)
// or the team's PostgreSQL server. Both give the same results for the same operations; what
// only a team has (technicians, row versions, other technicians' running sessions) is empty in
// the local store.
#pragma once

#include "core/billing_settings.h"
#include "core/db/credentials.h"
#include "core/db/customers.h"
#include "core/db/hour_blocks.h"
#include "core/db/import_store.h"
#include "core/db/invoices.h"
#include "core/db/records.h"
#include "core/db/sessions.h"
#include "core/invoice_amounts.h"
#include "core/invoice_sender.h"
#include "core/invoice_settings.h"
#include "core/time_stamp.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace store {

using db::Id;

// A save or delete of a row that another technician changed (or deleted) since it was loaded;
// nothing was written. The row as it is now, for the question which values to keep.
class ChangedMeanwhile : public std::runtime_error {
public:
    ChangedMeanwhile(std::string by, std::optional<db::Customer> customer,
                     std::optional<db::Connection> connection);
    // The same for a credential entry.
    ChangedMeanwhile(std::string by, std::optional<db::Credential> credential);

    // The technician who changed it last; empty when it was deleted by someone unknown.
    const std::string& by() const { return by_; }
    // The row now; nothing when it was deleted meanwhile. One of the two is the saved kind.
    const std::optional<db::Customer>& customer() const { return customer_; }
    const std::optional<db::Connection>& connection() const { return connection_; }
    const std::optional<db::Credential>& credential() const { return credential_; }

private:
    std::string by_;
    std::optional<db::Customer> customer_;
    std::optional<db::Connection> connection_;
    std::optional<db::Credential> credential_;
};

// The defaults of the arguments are those of the db:: operations.
class DataStore {
public:
    virtual ~DataStore() = default;

    // What the store is: the team's (technicians, versions, live changes) or the local file.
    virtual bool is_team() const = 0;
    // Whether the login may change data; a read-only technician's windows hide every change.
    virtual bool can_change() = 0;
    // The technician's name as the sessions carry it; empty in the local store.
    virtual std::string technician() = 0;
    // Whether the team's server can be used now: a cheap look at the connection while it
    // stands, a new one when it broke. The local store always can. Safe from any thread.
    virtual bool server_answers() = 0;

    // Customers and connections (db/customers.h). A data's `version`, when given, is the one
    // the row was loaded at: a team store saves only over that version, else throws
    // ChangedMeanwhile; the local store has no versions and ignores it.
    virtual std::vector<db::Customer> list_customers(const std::string& search = {},
                                                     const std::string& tag = {},
                                                     bool favorites_only = false) = 0;
    virtual std::vector<db::CustomerName> list_customer_names() = 0;
    virtual std::optional<db::Customer> get_customer(Id cid) = 0;
    virtual Id save_customer(const db::CustomerData& data, std::optional<Id> cid = {}) = 0;
    virtual void set_hourly_rate(Id cid, std::optional<std::int64_t> cents) = 0;
    virtual void set_address(Id cid, const db::CustomerAddress& address) = 0;
    virtual void set_favorite(Id cid, bool favorite) = 0;
    // `version` as in save_customer: a row changed since throws ChangedMeanwhile.
    virtual void delete_customer(Id cid, std::optional<std::int64_t> version = {}) = 0;
    virtual std::vector<std::string> all_tags() = 0;
    virtual int count_customers() = 0;
    virtual std::vector<db::Connection> list_connections(Id cid) = 0;
    virtual std::optional<db::Connection> get_connection(Id conn_id) = 0;
    virtual Id save_connection(Id cid, const db::ConnectionData& data,
                               std::optional<Id> conn_id = {}) = 0;
    virtual void delete_connection(Id conn_id, std::optional<std::int64_t> version = {}) = 0;
    virtual bool has_stored_passwords(std::optional<Id> apart_from = {}) = 0;
    // The clear text of the connection's stored password, the empty text for none. The stores
    // keep it sealed in their own way; throws platform::OsError when this PC cannot open it.
    virtual std::string open_password(const db::Connection& connection);

    // Credential entries (db/credentials.h). `version` as in save_connection. Deleting an
    // entry leaves its connections with their own user name and password.
    virtual std::vector<db::Credential> list_credentials(Id cid) = 0;
    virtual std::vector<db::Credential> list_global_credentials() = 0;
    virtual std::optional<db::Credential> get_credential(Id credential_id) = 0;
    virtual Id save_credential(const db::CredentialData& data,
                               std::optional<Id> credential_id = {}) = 0;
    virtual void delete_credential(Id credential_id, std::optional<std::int64_t> version = {}) = 0;
    virtual std::vector<db::CredentialUse> credential_uses(Id credential_id) = 0;
    // The entry's password as open_password gives a connection's.
    virtual std::string open_password(const db::Credential& credential);

    // The session log (db/sessions.h). Sessions a team store starts carry its technician. A
    // team store that cannot reach its server keeps a running session's end for later and
    // throws store::EndKept (core/store/end_kept.h).
    virtual Id start_session(Id cid, std::optional<Id> conn_id, const std::string& conn_type) = 0;
    virtual Id start_quick_session(const std::string& conn_type, const std::string& address) = 0;
    virtual bool assign_session(Id sid, Id cid, std::optional<Id> conn_id = {}) = 0;
    virtual void end_session(Id sid, const std::string& note = {}) = 0;
    virtual void end_session_at(Id sid, const time_stamp::Stamp& ended,
                                const std::string& note = {}) = 0;
    virtual bool end_same_session(Id sid, const std::string& started,
                                  const time_stamp::Stamp& ended, const std::string& note) = 0;
    virtual Id record_session(Id cid, const std::string& conn_type,
                              const time_stamp::Stamp& started, const time_stamp::Stamp& ended,
                              const std::string& note) = 0;
    virtual bool keep_note(Id sid, const std::string& started, const std::string& note) = 0;
    virtual std::optional<db::Session> get_session(Id sid) = 0;
    virtual std::vector<db::Session> list_sessions(const std::string& date_from,
                                                   const std::string& date_to,
                                                   std::optional<Id> cid = {}) = 0;
    virtual std::vector<db::Session> list_sessions_without_customer(const std::string& date_from,
                                                                    const std::string& date_to) = 0;
    virtual bool has_sessions_without_customer() = 0;
    // This technician's sessions without an end (all of the local file's).
    virtual std::vector<db::Session> list_running_sessions() = 0;
    // Other technicians' sessions without an end, newest first; none in the local store.
    virtual std::vector<db::Session> others_running_sessions() = 0;
    virtual int set_invoiced(const std::vector<Id>& sids, bool invoiced) = 0;
    virtual void correct_session(Id sid, const time_stamp::Stamp& started,
                                 const time_stamp::Stamp& ended, const std::string& note) = 0;
    virtual void update_session_note(Id sid, const std::string& note) = 0;
    virtual void delete_session(Id sid) = 0;
    virtual void delete_sessions(const std::vector<Id>& sids) = 0;

    // Invoices (db/invoices.h). Sessions another technician invoiced first are refused with
    // db::InvoiceRefused naming them and who invoiced them; nothing is invoiced twice.
    virtual db::Invoice create_invoice(Id customer, const std::string& from, const std::string& to,
                                       const std::vector<Id>& sids,
                                       const billing::Settings& billing,
                                       const billing::InvoiceSettings& invoicing,
                                       const std::string& created = {},
                                       const billing::Sender& sender = {}) = 0;
    virtual billing::InvoiceAmounts
    invoice_amounts_for(Id customer, const std::vector<Id>& sids, const billing::Settings& billing,
                        const billing::InvoiceSettings& invoicing) = 0;
    virtual std::string next_invoice_number(const billing::InvoiceSettings& invoicing,
                                            const std::string& day) = 0;
    virtual void cancel_invoice(Id invoice_id) = 0;
    virtual void mark_paid(Id invoice_id, const std::string& day) = 0;
    virtual std::vector<db::Invoice> list_invoices(const db::InvoiceFilter& filter = {}) = 0;
    virtual std::optional<db::Invoice> get_invoice(Id invoice_id) = 0;

    // Hour blocks (db/hour_blocks.h).
    virtual std::vector<db::HourBlock> list_hour_blocks(Id cid) = 0;
    virtual db::BlockHistory block_history(Id cid) = 0;
    virtual Id save_hour_block(Id cid, const db::HourBlockData& data,
                               std::optional<Id> bid = {}) = 0;
    virtual void delete_hour_block(Id bid) = 0;

    // Moving in and out (db/csv.h, db/full_export.h, db/import_store.h): the same files from
    // either store.
    virtual int export_csv(const std::filesystem::path& path) = 0;
    virtual int import_csv(const std::filesystem::path& path) = 0;
    virtual int export_all(const std::filesystem::path& path) = 0;
    virtual db::ImportOutcome write_import(const importing::Form& form,
                                           db::ExistingCustomers existing,
                                           const std::filesystem::path& backup_folder) = 0;
};

// The store in use; the local one until `use` names another.
DataStore& current();
// Makes the store the one in use, the previous one ended.
void use(std::unique_ptr<DataStore> store);

} // namespace store
