#include "core/legacy_search.h"

#include "core/text_case.h"
#include "platform/platform.h"

#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace legacy_search {

namespace {

constexpr std::string_view LEGACY_NAME = "fernliste.db";

using Filter = std::function<bool(const std::filesystem::directory_entry&, const std::string&)>;

// The entries of a folder that pass the filter, which gets the entry and its lower-cased
// name; in listing order. A folder that is missing or cannot be read has none.
std::vector<std::filesystem::path> entries(const std::filesystem::path& folder,
                                           const Filter& filter) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = text_case::to_lower(platform::path_to_utf8(it->path().filename()));
        if (filter(*it, name)) {
            found.push_back(it->path());
        }
    }
    return found;
}

bool is_folder(const std::filesystem::directory_entry& entry) {
    std::error_code error;
    return entry.is_directory(error);
}

bool is_file(const std::filesystem::directory_entry& entry) {
    std::error_code error;
    return entry.is_regular_file(error);
}

Filter folder_named(std::string_view lower_name) {
    return [lower_name](const auto& entry, const std::string& name) {
        return name == lower_name && is_folder(entry);
    };
}

Filter file_named(std::string_view lower_name) {
    return [lower_name](const auto& entry, const std::string& name) {
        return name == lower_name && is_file(entry);
    };
}

void append(std::vector<std::filesystem::path>& list, std::vector<std::filesystem::path> more) {
    list.insert(list.end(), std::make_move_iterator(more.begin()),
                std::make_move_iterator(more.end()));
}

// The matches of "*/fernliste.db", then of "*/dist/fernliste.db" on one desktop.
void search_desktop(const std::filesystem::path& desktop,
                    std::vector<std::filesystem::path>& found) {
    const std::vector<std::filesystem::path> folders =
        entries(desktop, [](const auto& entry, const std::string&) { return is_folder(entry); });
    for (const auto& folder : folders) {
        append(found, entries(folder, file_named(LEGACY_NAME)));
    }
    for (const auto& folder : folders) {
        for (const auto& dist : entries(folder, folder_named("dist"))) {
            append(found, entries(dist, file_named(LEGACY_NAME)));
        }
    }
}

} // namespace

std::vector<std::filesystem::path> find_legacy_dbs(const std::filesystem::path& program_dir,
                                                   const std::filesystem::path& home) {
    std::vector<std::filesystem::path> found = entries(program_dir, file_named(LEGACY_NAME));
    std::vector<std::filesystem::path> desktops = entries(home, folder_named("desktop"));
    const auto one_drives = entries(home, [](const auto& entry, const std::string& name) {
        return name.starts_with("onedrive") && is_folder(entry);
    });
    for (const auto& one_drive : one_drives) {
        append(desktops, entries(one_drive, folder_named("desktop")));
    }
    for (const auto& desktop : desktops) {
        search_desktop(desktop, found);
    }
    return found;
}

std::vector<std::filesystem::path> find_legacy_dbs() {
    return find_legacy_dbs(platform::executable_dir(), platform::home_dir());
}

} // namespace legacy_search
