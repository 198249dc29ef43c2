// The team's store: the PostgreSQL server of the team schema (core/team/schema.h), through
// one libpq connection that follows the server away and back. Sessions carry the login role as
// their technician; saves of customers and connections check the row version they name.
#pragma once

#include "core/store/data_store.h"
#include "core/team/connection.h"
#include "core/team/customer_list.h"
#include "core/team/local_into_team.h"
#include "core/team/server.h"
#include "core/team/team_vault.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace team {

using store::Id;

class TeamStore final : public store::DataStore {
public:
    // Connects, creating the team schema in a database without one.
    explicit TeamStore(Server server);

    bool is_team() const override { return true; }
    bool can_change() override;
    std::string technician() override;
    // While another call holds the connection, the answer of the last look.
    bool server_answers() override;

    std::vector<db::Customer> list_customers(const std::string& search, const std::string& tag,
                                             bool favorites_only) override;
    std::vector<db::CustomerName> list_customer_names() override;
    std::optional<db::Customer> get_customer(Id cid) override;
    Id save_customer(const db::CustomerData& data, std::optional<Id> cid) override;
    void set_hourly_rate(Id cid, std::optional<std::int64_t> cents) override;
    void set_address(Id cid, const db::CustomerAddress& address) override;
    void set_favorite(Id cid, bool favorite) override;
    void delete_customer(Id cid, std::optional<std::int64_t> version) override;
    std::vector<std::string> all_tags() override;
    int count_customers() override;
    std::vector<db::Connection> list_connections(Id cid) override;
    std::optional<db::Connection> get_connection(Id conn_id) override;
    Id save_connection(Id cid, const db::ConnectionData& data, std::optional<Id> conn_id) override;
    void delete_connection(Id conn_id, std::optional<std::int64_t> version) override;
    bool has_stored_passwords(std::optional<Id> apart_from) override;

    // Credential entries (team_credentials.cpp); saves check the row version as connections do.
    std::vector<db::Credential> list_credentials(Id cid) override;
    std::vector<db::Credential> list_global_credentials() override;
    std::optional<db::Credential> get_credential(Id credential_id) override;
    Id save_credential(const db::CredentialData& data, std::optional<Id> credential_id) override;
    void delete_credential(Id credential_id, std::optional<std::int64_t> version) override;
    std::vector<db::CredentialUse> credential_uses(Id credential_id) override;

    // A running session's end (end_session, end_session_at, end_same_session) that cannot reach
    // the server is kept in the data folder (core/team/kept_ends.h) and the call throws
    // store::EndKept. It is written when the server is back, by the first call that finds it
    // back or by write_kept_ends, and only into the session that still has no end (and, for
    // end_same_session, that start): never twice.
    Id start_session(Id cid, std::optional<Id> conn_id, const std::string& conn_type) override;
    Id start_quick_session(const std::string& conn_type, const std::string& address) override;
    bool assign_session(Id sid, Id cid, std::optional<Id> conn_id) override;
    void end_session(Id sid, const std::string& note) override;
    void end_session_at(Id sid, const time_stamp::Stamp& ended, const std::string& note) override;
    bool end_same_session(Id sid, const std::string& started, const time_stamp::Stamp& ended,
                          const std::string& note) override;
    Id record_session(Id cid, const std::string& conn_type, const time_stamp::Stamp& started,
                      const time_stamp::Stamp& ended, const std::string& note) override;
    bool keep_note(Id sid, const std::string& started, const std::string& note) override;
    std::optional<db::Session> get_session(Id sid) override;
    std::vector<db::Session> list_sessions(const std::string& date_from, const std::string& date_to,
                                           std::optional<Id> cid) override;
    std::vector<db::Session> list_sessions_without_customer(const std::string& date_from,
                                                            const std::string& date_to) override;
    bool has_sessions_without_customer() override;
    std::vector<db::Session> list_running_sessions() override;
    std::vector<db::Session> others_running_sessions() override;
    int set_invoiced(const std::vector<Id>& sids, bool invoiced) override;
    void correct_session(Id sid, const time_stamp::Stamp& started, const time_stamp::Stamp& ended,
                         const std::string& note) override;
    void update_session_note(Id sid, const std::string& note) override;
    void delete_session(Id sid) override;
    void delete_sessions(const std::vector<Id>& sids) override;

    db::Invoice create_invoice(Id customer, const std::string& from, const std::string& to,
                               const std::vector<Id>& sids, const billing::Settings& billing,
                               const billing::InvoiceSettings& invoicing,
                               const std::string& created, const billing::Sender& sender) override;
    billing::InvoiceAmounts invoice_amounts_for(Id customer, const std::vector<Id>& sids,
                                                const billing::Settings& billing,
                                                const billing::InvoiceSettings& invoicing) override;
    std::string next_invoice_number(const billing::InvoiceSettings& invoicing,
                                    const std::string& day) override;
    void cancel_invoice(Id invoice_id) override;
    void mark_paid(Id invoice_id, const std::string& day) override;
    std::vector<db::Invoice> list_invoices(const db::InvoiceFilter& filter) override;
    std::optional<db::Invoice> get_invoice(Id invoice_id) override;

    std::vector<db::HourBlock> list_hour_blocks(Id cid) override;
    db::BlockHistory block_history(Id cid) override;
    Id save_hour_block(Id cid, const db::HourBlockData& data, std::optional<Id> bid) override;
    void delete_hour_block(Id bid) override;

    int export_csv(const std::filesystem::path& path) override;
    int import_csv(const std::filesystem::path& path) override;
    int export_all(const std::filesystem::path& path) override;
    db::ImportOutcome write_import(const importing::Form& form, db::ExistingCustomers existing,
                                   const std::filesystem::path& backup_folder) override;
    // "Lokale Daten ins Team übernehmen" (core/team/local_into_team.h), sealed with this
    // store's team key.
    MovedIntoTeam move_local_into_team(SQLite::Database& local);

    // The server, for what connects on its own beside the store (the snapshots of the daily
    // backup on its thread, core/team/team_stand.h; the live changes, core/team/change_listener.h).
    const Server& server() const { return server_; }
    // Writes the session ends kept while the server was away; throws TeamError while it still
    // is, and a German message for a kept file that cannot be read.
    void write_kept_ends();

    // Customers and connections (team_customers.cpp). The store keeps the customer list it read
    // for the searches that follow, until the data changes: each committed write of its own
    // forgets it (the connection's change hook), and another technician's notice must too.
    // Safe from any thread.
    void forget_cached();

    // The team vault (team_store_vault.cpp). The team key this PC keeps seals every password
    // written and opens the team tokens read; without it they stay shut.
    void use_key(std::optional<KeptKey> key);
    // The id of the server's team key; nothing while the server has no vault.
    std::optional<std::string> vault_key_id();
    // Whether this store holds the server's current key.
    bool has_current_key();
    std::string open_password(const db::Connection& connection) override;
    std::string open_password(const db::Credential& credential) override;
    // "Team-Passphrase festlegen"; the new key is used from then on.
    VaultMade create_vault(const std::string& passphrase,
                           team_key::Limits limits = team_key::standard_limits());
    // "Passphrase eingeben": the server's key, used from then on; throws WrongPassphrase.
    KeptKey unlock(const std::string& passphrase);
    void change_passphrase(const std::string& old_passphrase, const std::string& new_passphrase,
                           team_key::Limits limits = team_key::standard_limits());
    // "Techniker entfernen": takes the login out of the team's groups, then makes a new key
    // under the new passphrase and seals every password anew.
    Rotated remove_technician(const std::string& login, const std::string& new_passphrase,
                              team_key::Limits limits = team_key::standard_limits());
    std::vector<std::string> team_logins();

private:
    // The team vault (team_store_vault.cpp): the kept key, guarded by mutex_.
    std::optional<KeptKey> key_;
    // The key held, or a German failure naming why not.
    const KeptKey& _current_key();

    // Customers and connections (team_customers.cpp): the list kept, and the count of
    // forget_cached at its read, which a later forget_cached makes stale.
    std::optional<CustomerList> customers_;
    std::uint64_t customers_read_at_ = 0;
    std::atomic<std::uint64_t> forgotten_{0};

    // The session ends kept while the server is away (team_sessions.cpp).
    void _start_keeping_ends();
    void _write_kept_ends();
    // This store's name in the file of kept ends: login, server and database.
    std::string kept_team_;

    // One call at a time on the connection, whatever thread asks.
    std::mutex mutex_;
    Connection connection_;
    std::string technician_;
    std::optional<bool> can_change_;

    // Snapshots and moving in and out (team_moving.cpp).
    Server server_;
    // Runs a local export over a temporary snapshot of the team's data.
    int _export_from_snapshot(int (*local_export)(const std::filesystem::path&),
                              const std::filesystem::path& path);
    // The state the status bar shows.
    std::atomic<bool> answered_{true};
};

// The team store of the server settings.json names (its password opened by the vault), or
// nothing in local mode; throws SettingError, TeamError or OsError (a seal the vault cannot
// open) when it cannot be used.
std::unique_ptr<TeamStore> open_configured_store(settings::Store& settings);

} // namespace team
