#include "core/connectors/command.h"

#include "core/connectors/connectors.h"
#include "core/connectors/missing_program.h"
#include "core/secret.h"

namespace connectors {

namespace {

// Windows cuts a longer command line or refuses to start it.
void refuse_longer_than_limit(size_t length) {
    if (length > platform::COMMAND_LINE_LIMIT) {
        throw RefusedInput("Adresse, Benutzername oder Passwort sind zu lang: die Befehlszeile "
                           "hätte " +
                           std::to_string(length) + " Zeichen, Windows erlaubt höchstens " +
                           std::to_string(platform::COMMAND_LINE_LIMIT) + ".");
    }
}

} // namespace

void start(Command& command) {
    struct Wiped {
        Command& command;
        ~Wiped() {
            secret::wipe(command.args);
            if (command.options.input) {
                secret::wipe(*command.options.input);
            }
            if (command.options.descriptor_file) {
                secret::wipe(*command.options.descriptor_file);
            }
        }
    } wiped{command};
    refuse_longer_than_limit(platform::command_line_length(command.program, command.args));
    try {
        platform::spawn(command.program, command.args, command.options);
    } catch (const platform::OsError& error) {
        if (error.is_file_not_found()) {
            throw started_program_missing(command.program, error);
        }
        throw StartFailed(error, command.program);
    }
}

void open_link(const std::string& kind, const std::string& uri) {
    refuse_longer_than_limit(uri.size());
    try {
        platform::shell_open(uri);
    } catch (const platform::OsError& error) {
        const std::string scheme = uri.substr(0, uri.find(':') + 1);
        if (error.is_file_not_found()) {
            throw link_handler_missing(kind, scheme, error);
        }
        throw StartFailed(error, "Link " + scheme);
    }
}

void open_web(const std::string& url) {
    refuse_longer_than_limit(url.size());
    // The web kind never fails: whether a browser opened is not examined.
    platform::open_browser(url);
}

} // namespace connectors
