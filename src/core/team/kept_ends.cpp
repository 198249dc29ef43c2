#include "core/team/kept_ends.h"

#include "core/atomic_file.h"
#include "core/paths.h"
#include "platform/platform.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace team {

namespace {

using nlohmann::ordered_json;

// Two stores of one program may keep ends at once; a second program stays off the folder.
std::mutex file_mutex;

std::runtime_error unreadable(const std::string& reason) {
    return std::runtime_error("Die aufbewahrten Sitzungsenden in „" +
                              platform::path_to_utf8(kept_ends_path()) +
                              "“ sind nicht lesbar: " + reason);
}

KeptEnd end_of(const ordered_json& item) {
    KeptEnd end;
    end.team = item.at("team").get<std::string>();
    end.session = item.at("session").get<db::Id>();
    if (!item.at("started").is_null()) {
        end.started = item.at("started").get<std::string>();
    }
    end.ended = item.at("ended").get<std::string>();
    end.ended_offset = item.at("ended_offset").get<int>();
    end.note = item.at("note").get<std::string>();
    return end;
}

ordered_json item_of(const KeptEnd& end) {
    return {{"team", end.team},
            {"session", end.session},
            {"started", end.started ? ordered_json(*end.started) : ordered_json(nullptr)},
            {"ended", end.ended},
            {"ended_offset", end.ended_offset},
            {"note", end.note}};
}

std::vector<KeptEnd> read_file() {
    std::ifstream file(kept_ends_path(), std::ios::binary);
    if (!file) {
        return {};
    }
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    try {
        const ordered_json kept = ordered_json::parse(bytes);
        std::vector<KeptEnd> ends;
        for (const ordered_json& item : kept.at("ends")) {
            ends.push_back(end_of(item));
        }
        return ends;
    } catch (const ordered_json::exception& error) {
        throw unreadable(error.what());
    }
}

void write_file(const std::vector<KeptEnd>& ends) {
    if (ends.empty()) {
        std::filesystem::remove(kept_ends_path());
        return;
    }
    ordered_json items = ordered_json::array();
    for (const KeptEnd& end : ends) {
        items.push_back(item_of(end));
    }
    atomic_file::write(kept_ends_path(), ordered_json{{"ends", items}}.dump(2) + "\n");
}

} // namespace

std::filesystem::path kept_ends_path() {
    return paths::user_data_dir() / "kept_session_ends.json";
}

std::vector<KeptEnd> read_kept_ends() {
    std::lock_guard lock(file_mutex);
    return read_file();
}

void keep_end(const KeptEnd& end) {
    std::lock_guard lock(file_mutex);
    std::vector<KeptEnd> ends = read_file();
    std::erase_if(ends, [&](const KeptEnd& kept) {
        return kept.team == end.team && kept.session == end.session;
    });
    ends.push_back(end);
    write_file(ends);
}

void forget_end(const KeptEnd& end) {
    std::lock_guard lock(file_mutex);
    std::vector<KeptEnd> ends = read_file();
    const auto before = ends.size();
    std::erase(ends, end);
    if (ends.size() != before) {
        write_file(ends);
    }
}

} // namespace team
