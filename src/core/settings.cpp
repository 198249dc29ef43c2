#include "core/settings.h"

#include "core/paths.h"
#include "platform/platform.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace settings {

Store::Store(std::filesystem::path file) : file_(std::move(file)) {}

void Store::load() {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    Value parsed = Value::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_object()) {
        copy_ = std::move(parsed);
    }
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
    const std::string text = serialize(copy_);
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        throw std::runtime_error("Einstellungen konnten nicht gespeichert werden: " +
                                 platform::path_to_utf8(file_));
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
