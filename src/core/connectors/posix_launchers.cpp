#include "core/connectors/posix_launchers.h"

#include "core/connectors/argument_policy.h"
#include "core/connectors/command.h"
#include "core/connectors/connectors.h"
#include "core/connectors/missing_program.h"
#include "core/connectors/ssh_command.h"
#include "core/connectors/vnc_password.h"
#include "core/text.h"
#include "core/text_case.h"
#include "platform/platform.h"

#include <cstdio>

namespace connectors {

namespace {

std::string program_of(const std::string& kind) {
    const auto exe = find_exe(kind);
    if (!exe) {
        throw kind_program_missing(kind);
    }
    return *exe;
}

bool is_remmina(const std::string& program) {
    const std::string name = platform::path_to_utf8(platform::path_from_utf8(program).filename());
    return text_case::to_lower(name).find("remmina") != std::string::npos;
}

// The user name inside a URI: every byte but letters, digits and - . _ ~ as %XX.
std::string percent_encoded(std::string_view text) {
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            encoded += escape;
        }
    }
    return encoded;
}

// FreeRDP: the password through standard input (/from-stdin), never on the command line. It
// reads there what it lacks, so the domain is given too ("DOMAIN\user" split, else empty).
Command freerdp_command(const std::string& program, const std::string& target,
                        const std::string& username, const std::string& password) {
    Command command{program, {"/v:" + target}, {}};
    if (username.empty()) {
        return command;
    }
    refuse(command_line_problem(username));
    const size_t backslash = username.find('\\');
    if (backslash == std::string::npos) {
        command.args.push_back("/u:" + username);
    } else {
        command.args.push_back("/u:" + username.substr(backslash + 1));
    }
    if (!password.empty()) {
        refuse(password_argument_problem(password));
        command.args.push_back("/d:" + (backslash == std::string::npos
                                            ? std::string()
                                            : username.substr(0, backslash)));
        command.args.push_back("/from-stdin");
        command.options.input.emplace();
        command.options.input->reserve(password.size() + 1);
        command.options.input->append(password).push_back('\n');
    }
    return command;
}

} // namespace

void _rdp_posix(const std::string& address, const std::string& username,
                const std::string& password) {
    const std::string target(text::trimmed(address));
    refuse(rdp_address_problem(target));
    const std::string program = program_of("rdp");
    // Remmina takes no password from outside; it asks for it itself.
    Command command =
        is_remmina(program)
            ? Command{program,
                      {"-c", "rdp://" + (username.empty() ? "" : percent_encoded(username) + "@") +
                                 target},
                      {}}
            : freerdp_command(program, target, username, password);
    start(command);
}

void _ssh_posix(const std::string& address, const std::string& username, const std::string&) {
    Command command = terminal_ssh_command(address, username, program_of("ssh"));
    start(command);
}

void _vnc_posix(const std::string& address, const std::string&, const std::string& password) {
    const auto exe = find_exe("vnc");
    const std::string target(text::trimmed(address));
    if (!exe) {
        refuse(uri_host_problem(target));
        open_link("vnc", "vnc://" + target);
        return;
    }
    Command command{*exe, {}, {}};
    if (!password.empty()) {
        command.args = {"-passwd", platform::DESCRIPTOR_FILE};
        command.options.descriptor_file = vnc_password_file(password);
    }
    command.args.push_back(positional(target));
    start(command);
}

} // namespace connectors
