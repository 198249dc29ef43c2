// "Team einrichten", run once by whoever owns the team database: the schema, and the two group
// roles that technicians' own login roles are granted, one that may change the team's data and
// one that may only read it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace team {

class Connection;

inline constexpr std::string_view WRITERS = "wartorium_team";
inline constexpr std::string_view READERS = "wartorium_readers";

enum class Access { change, read };

// What set_up_team made; what was there already is left out.
struct SetUp {
    bool schema_created = false;
    std::vector<std::string> groups_created;
};

// Creates the schema when missing and the group roles when missing, and gives them their
// rights on the tables and their sequences. Running it again changes nothing. Only the
// database's owner (or a superuser) may: anyone else is refused before anything is done.
SetUp set_up_team(Connection& connection);

// Grants an existing login role the group of that access, and takes the other one away.
void admit_technician(Connection& connection, std::string_view login_role, Access access);

// Whether the connection's login role may change the team's data.
bool can_change(Connection& connection);

} // namespace team
