#include "core/settings.h"

#include "core/atomic_file.h"
#include "core/logfile.h"
#include "core/paths.h"
#include "platform/platform.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace settings {

namespace {

// Deeper than any settings file the program writes, shallow enough for the parser and the
// writer, which descend one level per nesting.
constexpr int MAX_NESTING = 100;

// Whether objects and arrays nest deeper than `limit` anywhere in the JSON text.
bool nests_deeper_than(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) {
                return true;
            }
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

} // namespace

Store::Store(std::filesystem::path file) : file_(std::move(file)) {}

void Store::load() {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    std::error_code not_there;
    if (!std::filesystem::is_regular_file(file_, not_there)) {
        return;
    }
    // From here on a file is there: unless it reads as an object, it is the user's and is
    // kept aside before the first write replaces it.
    unreadable_ = true;
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        return;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = std::move(bytes).str();
    if (in.bad() || nests_deeper_than(text, MAX_NESTING)) {
        return;
    }
    Value parsed = Value::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_object()) {
        copy_ = std::move(parsed);
        unreadable_ = false;
    }
}

std::filesystem::path Store::invalid_copy() const {
    std::filesystem::path aside = file_;
    aside += ".invalid";
    return aside;
}

void Store::keep_unreadable_file() {
    platform::replace_file(file_, invalid_copy());
    unreadable_ = false;
    logfile::warning("Unlesbare Einstellungen aufbewahrt als " +
                     platform::path_to_utf8(invalid_copy()));
}

std::optional<Value> Store::get(std::string_view key) {
    load();
    auto it = copy_.find(std::string(key));
    if (it == copy_.end()) {
        return std::nullopt;
    }
    return *it;
}

void Store::set(std::string_view key, Value value) {
    load();
    copy_[std::string(key)] = std::move(value);
    if (unreadable_) {
        keep_unreadable_file();
    }
    atomic_file::write(file_, serialize(copy_));
}

void Store::remove(std::string_view key) {
    load();
    // An unreadable file gave an empty copy: nothing to take out, and the file stays as it is.
    if (copy_.erase(std::string(key)) > 0) {
        atomic_file::write(file_, serialize(copy_));
    }
}

bool Store::get_bool(std::string_view key, bool fallback) {
    auto value = get(key);
    return value && value->is_boolean() ? value->get<bool>() : fallback;
}

std::map<std::string, std::string> Store::get_paths() {
    std::map<std::string, std::string> result;
    auto value = get(PATHS);
    if (!value || !value->is_object()) {
        return result;
    }
    for (const auto& [kind, path] : value->items()) {
        if (path.is_string()) {
            result[kind] = path.get<std::string>();
        }
    }
    return result;
}

std::string serialize(const Value& copy) {
    // The library indents with LF; line breaks inside strings are escaped, so every raw LF
    // is a line end.
    const std::string text =
        copy.dump(2, ' ', /*ensure_ascii=*/false, Value::error_handler_t::replace);
    std::string result;
    result.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') {
            result += '\r';
        }
        result += c;
    }
    return result;
}

Store& store() {
    static Store instance(paths::settings_path());
    return instance;
}

std::optional<Value> get(std::string_view key) {
    return store().get(key);
}
void set(std::string_view key, Value value) {
    store().set(key, std::move(value));
}

} // namespace settings
