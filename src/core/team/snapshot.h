// The team's data as a database file of the program's own local schema: every row with its id,
// without what only a team keeps (the sessions' technicians, row versions, who wrote a row
// last). Such a file is a backup that the local restore takes, and what a start without the
// server reads.
#pragma once

#include <filesystem>

namespace team {

class Connection;

// Reads the team's data in one view of the server (a REPEATABLE READ transaction) into a new
// file at `path`, which replaces what was there only once it is complete.
void write_snapshot(Connection& connection, const std::filesystem::path& path);

// A snapshot in a temporary folder of its own, removed with the object.
class TemporarySnapshot {
public:
    explicit TemporarySnapshot(Connection& connection);
    ~TemporarySnapshot();
    TemporarySnapshot(const TemporarySnapshot&) = delete;
    TemporarySnapshot& operator=(const TemporarySnapshot&) = delete;

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path file_;
};

} // namespace team
