#include "core/team/roles.h"

#include "core/team/connection.h"
#include "core/team/schema.h"

#include <string>

namespace team {

namespace {

constexpr const char* TABLES =
    "customers, connections, sessions, invoices, hour_blocks, credentials, team_vault, "
    "moved_rows";

std::string group(Access access) {
    return std::string(access == Access::change ? WRITERS : READERS);
}

// Whether it was missing.
bool create_group(Connection& connection, std::string_view name) {
    const Result found =
        connection.exec("SELECT count(*) AS found FROM pg_roles WHERE rolname = $1", {name});
    if (found.integer(0, "found") != 0) {
        return false;
    }
    connection.exec("CREATE ROLE " + connection.identifier(name) + " NOLOGIN");
    return true;
}

// A grant by anyone else would only warn and grant nothing.
void require_owner(Connection& connection) {
    const Result owner = connection.exec(
        "SELECT r.rolsuper OR pg_has_role(current_user, d.datdba, 'MEMBER') AS allowed "
        "FROM pg_roles r, pg_database d "
        "WHERE r.rolname = current_user AND d.datname = current_database()");
    if (!owner.boolean(0, "allowed")) {
        throw TeamError(TeamError::Kind::not_allowed, "",
                        "Der Team-Server " + connection.server_name() + " erlaubt „" +
                            connection.user() +
                            "“ das Einrichten nicht: das darf nur der Besitzer der Datenbank");
    }
}

} // namespace

SetUp set_up_team(Connection& connection) {
    require_owner(connection);
    SetUp made;
    made.schema_created = !schema_version(connection);
    ensure_schema(connection);
    connection.transaction([&made](Connection& owner) {
        const std::string writers = owner.identifier(WRITERS);
        const std::string readers = owner.identifier(READERS);
        for (const std::string_view name : {WRITERS, READERS}) {
            if (create_group(owner, name)) {
                made.groups_created.emplace_back(name);
            }
        }
        const std::string both = writers + ", " + readers;
        owner.exec("DO $$ BEGIN EXECUTE format('GRANT CONNECT ON DATABASE %I TO " + both +
                   "', current_database()); END $$");
        owner.exec("GRANT USAGE ON SCHEMA public TO " + both);
        owner.exec(std::string("GRANT SELECT ON schema_version, ") + TABLES + " TO " + both);
        owner.exec(std::string("GRANT INSERT, UPDATE, DELETE ON ") + TABLES + " TO " + writers);
        owner.exec("GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO " + writers);
    });
    return made;
}

void admit_technician(Connection& connection, std::string_view login_role, Access access) {
    const Result found = connection.exec(
        "SELECT count(*) AS found FROM pg_roles WHERE rolname = $1 AND rolcanlogin", {login_role});
    if (found.integer(0, "found") == 0) {
        throw TeamError(TeamError::Kind::failed, "",
                        "Auf dem Team-Server " + connection.server_name() +
                            " gibt es keinen Benutzer „" + std::string(login_role) +
                            "“, der sich anmelden darf");
    }
    const std::string technician = connection.identifier(login_role);
    const Access other = access == Access::change ? Access::read : Access::change;
    connection.transaction([&](Connection& owner) {
        owner.exec("GRANT " + owner.identifier(group(access)) + " TO " + technician);
        owner.exec("REVOKE " + owner.identifier(group(other)) + " FROM " + technician);
    });
}

bool can_change(Connection& connection) {
    return connection.exec("SELECT has_table_privilege('customers', 'UPDATE') AS allowed")
        .boolean(0, "allowed");
}

} // namespace team
