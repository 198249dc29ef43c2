#include "core/team/server.h"

#include "core/settings.h"

#include <algorithm>

namespace team {

namespace {

constexpr int LARGEST_PORT = 65535;

std::string member_name(std::string_view key) {
    return "„" + std::string(SETTING) + "." + std::string(key) + "“";
}

std::string text_member(const settings::Value& object, std::string_view key) {
    const auto it = object.find(std::string(key));
    if (it == object.end() || it->is_null()) {
        return {};
    }
    if (!it->is_string()) {
        throw SettingError("settings.json: " + member_name(key) + " muss ein Text sein");
    }
    return it->get<std::string>();
}

std::optional<int> port_member(const settings::Value& object) {
    const auto it = object.find("port");
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (it->is_number_integer()) {
        const auto port = it->get<std::int64_t>();
        if (port >= 1 && port <= LARGEST_PORT) {
            return static_cast<int>(port);
        }
    }
    throw SettingError("settings.json: " + member_name("port") +
                       " muss eine Zahl von 1 bis 65535 sein");
}

} // namespace

std::optional<Server> load_server(settings::Store& store) {
    const std::optional<settings::Value> value = store.get(SETTING);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_object()) {
        throw SettingError("settings.json: „" + std::string(SETTING) +
                           "“ muss ein Objekt mit host, port, database, user und sslmode sein");
    }
    Server server;
    server.host = text_member(*value, "host");
    server.port = port_member(*value);
    server.database = text_member(*value, "database");
    server.user = text_member(*value, "user");
    server.sslmode = text_member(*value, "sslmode");
    if (!server.sslmode.empty() &&
        std::find(SSL_MODES.begin(), SSL_MODES.end(), server.sslmode) == SSL_MODES.end()) {
        throw SettingError("settings.json: " + member_name("sslmode") +
                           " muss disable, allow, prefer, require, verify-ca oder verify-full "
                           "sein");
    }
    return server;
}

void store_server(settings::Store& store, const std::optional<Server>& server) {
    if (!server) {
        store.remove(SETTING);
        return;
    }
    settings::Value member = settings::Value::object();
    member["host"] = server->host;
    member["port"] = server->port ? settings::Value(*server->port) : settings::Value();
    member["database"] = server->database;
    member["user"] = server->user;
    member["sslmode"] = server->sslmode;
    store.set(SETTING, std::move(member));
}

} // namespace team
