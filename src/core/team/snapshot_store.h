// The team's data as the newest snapshot holds them, for a start while the server cannot be
// reached: read with the local store's code, never written. Every change is refused with a
// TeamError saying that the server is away and as of when the data are.
#pragma once

#include "core/store/data_store.h"
#include "core/team/team_key_keeping.h"

#include <filesystem>
#include <memory>
#include <string>

namespace team {

using store::Id;

class SnapshotStore final : public store::DataStore {
public:
    // `stand`: when the snapshot was taken, as the message shows it ("21.12.2026 18:05").
    SnapshotStore(std::filesystem::path file, std::string stand);

    const std::string& stand() const { return stand_; }
    // The team key kept on this PC, which opens the snapshot's team tokens.
    void use_key(std::optional<KeptKey> key) { key_ = std::move(key); }
    std::string open_password(const db::Connection& connection) override;
    std::string open_password(const db::Credential& credential) override;

    bool is_team() const override { return true; }
    bool can_change() override { return false; }
    std::string technician() override { return {}; }
    // It serves while the server is away; a start after the server is back uses the server.
    bool server_answers() override { return false; }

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

    std::vector<db::Credential> list_credentials(Id cid) override;
    std::vector<db::Credential> list_global_credentials() override;
    std::optional<db::Credential> get_credential(Id credential_id) override;
    Id save_credential(const db::CredentialData& data, std::optional<Id> credential_id) override;
    void delete_credential(Id credential_id, std::optional<std::int64_t> version) override;
    std::vector<db::CredentialUse> credential_uses(Id credential_id) override;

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
    // None: the snapshot keeps no technicians, and no session could be ended here anyway.
    std::vector<db::Session> list_running_sessions() override { return {}; }
    std::vector<db::Session> others_running_sessions() override { return {}; }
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

private:
    [[noreturn]] void _refuse() const;
    // Runs a db:: operation over the snapshot's file.
    template <class Read> auto _read(Read&& read) const;

    std::filesystem::path file_;
    std::string stand_;
    std::optional<KeptKey> key_;
};

// The store over the newest snapshot in the data folder (team_stand.h), or nothing when there
// is none.
std::unique_ptr<SnapshotStore> open_snapshot_store(const std::filesystem::path& data_folder);

} // namespace team
