#include "core/team/team_stand.h"

#include "core/atomic_file.h"
#include "core/db/backup.h"
#include "core/team/connection.h"
#include "core/team/snapshot.h"
#include "core/team/team_store.h"
#include "core/wall_clock.h"
#include "platform/platform.h"

#include <chrono>
#include <system_error>

namespace team {

std::filesystem::path stand_path(const std::filesystem::path& data_folder) {
    return data_folder / platform::path_from_utf8(std::string(STAND_FILE));
}

void keep_stand(const std::filesystem::path& snapshot, const std::filesystem::path& data_folder) {
    atomic_file::replace(stand_path(data_folder), [&snapshot](const std::filesystem::path& copy) {
        std::filesystem::copy_file(snapshot, copy);
        std::filesystem::last_write_time(copy, std::filesystem::last_write_time(snapshot));
    });
}

void keep_stand_of(store::DataStore& store, const std::filesystem::path& data_folder) {
    if (const auto* team = dynamic_cast<const TeamStore*>(&store)) {
        Connection own(team->server());
        write_snapshot(own, stand_path(data_folder));
    }
}

std::optional<std::filesystem::path> backup_day(const Server& server,
                                                const std::filesystem::path& folder,
                                                const std::filesystem::path& data_folder) {
    const std::optional<std::filesystem::path> made = db::backup_written_by(
        [&server](const std::filesystem::path& target) {
            Connection own(server);
            write_snapshot(own, target);
        },
        folder);
    if (made) {
        keep_stand(*made, data_folder);
    }
    return made;
}

std::filesystem::path backup_now(const Server& server, const std::filesystem::path& folder,
                                 const std::filesystem::path& data_folder) {
    const std::filesystem::path made = db::backup_now_written_by(
        [&server](const std::filesystem::path& target) {
            Connection own(server);
            write_snapshot(own, target);
        },
        folder);
    keep_stand(made, data_folder);
    return made;
}

std::optional<std::string> stand_of(const std::filesystem::path& data_folder) {
    std::error_code missing;
    const auto written = std::filesystem::last_write_time(stand_path(data_folder), missing);
    if (missing) {
        return std::nullopt;
    }
    return wall_clock::format(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                                  std::chrono::file_clock::to_sys(written)),
                              "%d.%m.%Y %H:%M");
}

} // namespace team
