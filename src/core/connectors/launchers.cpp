#include "core/connectors/launchers.h"

#include "core/connectors/argument_policy.h"
#include "core/connectors/command.h"
#include "core/connectors/connectors.h"
#include "core/connectors/missing_program.h"
#include "core/connectors/rdp_credential.h"
#include "core/connectors/ssh_command.h"
#include "core/text.h"
#include "platform/platform.h"

namespace connectors {

namespace {

// The password as the argument after its option, copied straight into the arguments, which
// are wiped after the start.
void add_password(Command& command, const char* option, const std::string& password) {
    refuse(password_argument_problem(password));
    command.args.push_back(option);
    command.args.push_back(password);
}

// RustDesk and HopToDesk: no URI fallback, the program or nothing.
void connect_by_id(const std::string& kind, const std::string& address,
                   const std::string& password) {
    const auto exe = find_exe(kind);
    if (!exe) {
        throw kind_program_missing(kind);
    }
    Command command{*exe, {"--connect", positional(_clean_id(address))}, {}};
    if (!password.empty()) {
        add_password(command, "--password", password);
    }
    start(command);
}

} // namespace

void _anydesk(const std::string& address, const std::string&, const std::string& password) {
    const auto exe = find_exe("anydesk");
    const std::string id = _clean_id(address);
    if (!exe) {
        refuse(uri_id_problem(id));
        open_link("anydesk", "anydesk:" + id);
        return;
    }
    Command command{*exe, {positional(id)}, {}};
    if (!password.empty()) {
        // The password goes through standard input, never onto the command line.
        command.args.push_back("--with-password");
        command.options.input.emplace();
        command.options.input->reserve(password.size() + 1);
        command.options.input->append(password).push_back('\n');
    }
    start(command);
}

void _teamviewer(const std::string& address, const std::string&, const std::string& password) {
    const auto exe = find_exe("teamviewer");
    const std::string id = _clean_id(address);
    if (!exe) {
        refuse(uri_id_problem(id));
        open_link("teamviewer", "teamviewer10://control?device=" + id);
        return;
    }
    Command command{*exe, {"-i", positional(id)}, {}};
    if (!password.empty()) {
        add_password(command, "--Password", password);
    }
    start(command);
}

void _rustdesk(const std::string& address, const std::string&, const std::string& password) {
    connect_by_id("rustdesk", address, password);
}

void _hoptodesk(const std::string& address, const std::string&, const std::string& password) {
    connect_by_id("hoptodesk", address, password);
}

void _rdp(const std::string& address, const std::string& username, const std::string& password) {
    const std::string target(text::trimmed(address));
    refuse(rdp_address_problem(target));
    if (!username.empty() && !password.empty()) {
        try {
            platform::write_generic_credential(*rdp_credential_target(target), username, password);
        } catch (const platform::OsError&) {
            // The client then asks for the password itself.
        }
    }
    Command command{platform::system_program("mstsc"), {"/v:" + target}, {}};
    start(command);
}

void _ssh(const std::string& address, const std::string& username, const std::string&) {
    Command command = ssh_command(address, username, platform::find_on_path("wt"));
    start(command);
}

void _vnc(const std::string& address, const std::string&, const std::string&) {
    const auto exe = find_exe("vnc");
    const std::string target(text::trimmed(address));
    if (!exe) {
        refuse(uri_host_problem(target));
        open_link("vnc", "vnc://" + target);
        return;
    }
    Command command{*exe, {positional(target)}, {}};
    start(command);
}

void _web(const std::string& address, const std::string&, const std::string&) {
    std::string url(text::trimmed(address));
    if (url.find("://") == std::string::npos) {
        url = "https://" + url;
    }
    refuse(web_address_problem(url));
    open_web(url);
}

} // namespace connectors
