// The user's settings: one in-memory copy of settings.json, loaded at first use and written
// back whole on every change. Members the program does not know are kept as they are.
#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

using Value = nlohmann::ordered_json;

inline constexpr std::string_view PATHS = "paths";
inline constexpr std::string_view AUTO_BACKUP = "auto_backup";
inline constexpr std::string_view LEGACY_ASKED = "legacy_asked";
// Object: kind of file (last_folders.h) → the folder its file dialog last chose.
inline constexpr std::string_view LAST_FOLDERS = "last_folders";
// Object: the main window's normal "x", "y", "width", "height" and whether it was "maximized".
inline constexpr std::string_view WINDOW = "window";
// Boolean: a running session shows in a small window above all others while the main window is
// behind another program or minimised; absent means on.
inline constexpr std::string_view SESSION_ON_TOP = "session_on_top";
// Object: "x" and "y" of that small window, where the user last moved it.
inline constexpr std::string_view SESSION_WINDOW = "session_window";
// Text: the key combination that brings the window to the front ("Ctrl+Alt+W" form); empty for
// none.
inline constexpr std::string_view HOTKEY = "hotkey";

class Store {
public:
    explicit Store(std::filesystem::path file);

    // The stored value, or nothing when the key is absent.
    std::optional<Value> get(std::string_view key);
    // Puts the value into the copy, then replaces the file by a complete new one. A file that
    // could not be read is first moved aside as "settings.json.invalid" (replacing an older
    // one), and a warning names it in the log. A write failure throws, with the copy already
    // holding the new value.
    void set(std::string_view key, Value value);
    // Takes the key out of the copy and the file, as set writes it; nothing when it is absent.
    void remove(std::string_view key);

    // A boolean setting; absent or of another type gives the default.
    bool get_bool(std::string_view key, bool fallback);
    // The program paths by connection-type key; anything but an object of texts counts as empty.
    std::map<std::string, std::string> get_paths();

    // Where an unreadable file is kept: the file's name with ".invalid" added.
    std::filesystem::path invalid_copy() const;

private:
    void load();
    void keep_unreadable_file();

    std::filesystem::path file_;
    bool loaded_ = false;
    // A file was there that gave no settings (invalid JSON, nested too deep, not an object).
    bool unreadable_ = false;
    Value copy_ = Value::object();
};

// The file's text exactly as written: two-space indent, CR LF lines, no final line break.
std::string serialize(const Value& copy);

// The store of this run, over settings_path() of the data folder.
Store& store();

std::optional<Value> get(std::string_view key);
void set(std::string_view key, Value value);

} // namespace settings
