// A stand-in of a team store for the window tests: the local file beneath, with what only a
// team has added by the test (a technician, read-only rights, other technicians' running
// sessions, sessions of several technicians) and saves or deletes that meet another
// technician's change. Put in use for the life of the object, the local store after it.
#pragma once

#include "core/store/data_store.h"
#include "core/store/local_store.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class TeamDouble : public store::LocalStore {
public:
    // The version rows are read at, and the one another technician's change leaves them at.
    static constexpr std::int64_t LOADED_VERSION = 3;
    static constexpr std::int64_t THEIR_VERSION = 7;

    bool is_team() const override { return true; }
    bool can_change() override { return may_change; }
    std::string technician() override { return me; }
    std::vector<db::Session> others_running_sessions() override { return others_running; }

    std::vector<db::Session> list_sessions(const std::string& date_from, const std::string& date_to,
                                           std::optional<db::Id> cid) override {
        return named(LocalStore::list_sessions(date_from, date_to, cid));
    }
    std::optional<db::Session> get_session(db::Id sid) override {
        std::optional<db::Session> session = LocalStore::get_session(sid);
        if (session) {
            session->technician = technician_of(session->id);
        }
        return session;
    }

    std::optional<db::Customer> get_customer(db::Id cid) override {
        return _at(LocalStore::get_customer(cid), LOADED_VERSION);
    }
    std::optional<db::Connection> get_connection(db::Id conn_id) override {
        return _at(LocalStore::get_connection(conn_id), LOADED_VERSION);
    }
    std::vector<db::Connection> list_connections(db::Id cid) override {
        std::vector<db::Connection> connections = LocalStore::list_connections(cid);
        for (db::Connection& connection : connections) {
            connection.version = LOADED_VERSION;
        }
        return connections;
    }

    db::Id save_customer(const db::CustomerData& data, std::optional<db::Id> cid) override {
        versions_named.push_back(data.version);
        if (cid && _meets_change()) {
            throw store::ChangedMeanwhile(changed_by, _theirs(LocalStore::get_customer(*cid)), {});
        }
        return LocalStore::save_customer(data, cid);
    }
    void delete_customer(db::Id cid, std::optional<std::int64_t> version) override {
        versions_named.push_back(version);
        if (_meets_change()) {
            throw store::ChangedMeanwhile(changed_by, _theirs(LocalStore::get_customer(cid)), {});
        }
        LocalStore::delete_customer(cid, version);
    }
    db::Id save_connection(db::Id cid, const db::ConnectionData& data,
                           std::optional<db::Id> conn_id) override {
        versions_named.push_back(data.version);
        if (conn_id && _meets_change()) {
            throw store::ChangedMeanwhile(changed_by, {},
                                          _theirs(LocalStore::get_connection(*conn_id)));
        }
        return LocalStore::save_connection(cid, data, conn_id);
    }
    void delete_connection(db::Id conn_id, std::optional<std::int64_t> version) override {
        versions_named.push_back(version);
        if (_meets_change()) {
            throw store::ChangedMeanwhile(changed_by, {},
                                          _theirs(LocalStore::get_connection(conn_id)));
        }
        LocalStore::delete_connection(conn_id, version);
    }

    std::string technician_of(db::Id sid) const {
        const auto found = technicians.find(sid);
        return found == technicians.end() ? me : found->second;
    }

    std::string me = "Bea";
    bool may_change = true;
    std::vector<db::Session> others_running;
    // The technician of a session; the others are this technician's.
    std::map<db::Id, std::string> technicians;
    // How many of the next saves and deletes of a stored row meet a change by `changed_by`,
    // made in the local file by the test beforehand (a row it deleted: deleted meanwhile).
    int changes_met = 0;
    std::string changed_by = "Anna";
    // The version each save and delete named, in order.
    std::vector<std::optional<std::int64_t>> versions_named;

private:
    bool _meets_change() {
        if (changes_met == 0) {
            return false;
        }
        --changes_met;
        return true;
    }
    template <class Row>
    static std::optional<Row> _at(std::optional<Row> row, std::int64_t version) {
        if (row) {
            row->version = version;
        }
        return row;
    }
    template <class Row> static std::optional<Row> _theirs(std::optional<Row> row) {
        return _at(std::move(row), THEIR_VERSION);
    }
    std::vector<db::Session> named(std::vector<db::Session> sessions) const {
        for (db::Session& session : sessions) {
            session.technician = technician_of(session.id);
        }
        return sessions;
    }
};

// Puts a team double in use and gives it back to the test; the local store again at the end.
class TeamDoubleInUse {
public:
    TeamDoubleInUse() {
        auto made = std::make_unique<TeamDouble>();
        double_ = made.get();
        store::use(std::move(made));
    }
    ~TeamDoubleInUse() { store::use(std::make_unique<store::LocalStore>()); }
    TeamDoubleInUse(const TeamDoubleInUse&) = delete;
    TeamDoubleInUse& operator=(const TeamDoubleInUse&) = delete;

    TeamDouble& operator*() const { return *double_; }
    TeamDouble* operator->() const { return double_; }

private:
    TeamDouble* double_ = nullptr;
};

} // namespace testing_support
