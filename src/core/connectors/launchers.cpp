#include "core/connectors/launchers.h"

#include "core/connectors/argument_policy.h"
#include "core/connectors/connectors.h"
#include "core/connectors/ssh_command.h"
#include "core/text.h"
#include "platform/platform.h"

namespace connectors {

namespace {

// A positional argument must not be taken for an option by the program.
const std::string& positional(const std::string& text) {
    refuse(option_like_problem(text));
    return text;
}

// RustDesk and HopToDesk: no URI fallback, the program or nothing.
void connect_by_id(const std::string& kind, const std::string& label, const std::string& address,
                   const std::string& password) {
    const auto exe = find_exe(kind);
    if (!exe) {
        throw ConnectError(label +
                           " wurde nicht gefunden (Pfad in den Einstellungen hinterlegen).");
    }
    std::vector<std::string> args{"--connect", positional(_clean_id(address))};
    if (!password.empty()) {
        args.insert(args.end(), {"--password", password});
    }
    platform::spawn(*exe, args);
}

} // namespace

void _anydesk(const std::string& address, const std::string&, const std::string& password) {
    const auto exe = find_exe("anydesk");
    const std::string id = _clean_id(address);
    if (!exe) {
        refuse(uri_id_problem(id));
        platform::shell_open("anydesk:" + id);
        return;
    }
    if (password.empty()) {
        platform::spawn(*exe, {positional(id)});
        return;
    }
    // The password goes through standard input, never onto the command line.
    platform::SpawnOptions options;
    options.input = password + "\n";
    platform::spawn(*exe, {positional(id), "--with-password"}, options);
}

void _teamviewer(const std::string& address, const std::string&, const std::string& password) {
    const auto exe = find_exe("teamviewer");
    const std::string id = _clean_id(address);
    if (!exe) {
        refuse(uri_id_problem(id));
        platform::shell_open("teamviewer10://control?device=" + id);
        return;
    }
    std::vector<std::string> args{"-i", positional(id)};
    if (!password.empty()) {
        args.insert(args.end(), {"--Password", password});
    }
    platform::spawn(*exe, args);
}

void _rustdesk(const std::string& address, const std::string&, const std::string& password) {
    connect_by_id("rustdesk", "RustDesk", address, password);
}

void _hoptodesk(const std::string& address, const std::string&, const std::string& password) {
    connect_by_id("hoptodesk", "HopToDesk", address, password);
}

void _rdp(const std::string& address, const std::string& username, const std::string& password) {
    if (!username.empty() && !password.empty()) {
        const std::string host = _split_host(address).first;
        try {
            platform::write_generic_credential("TERMSRV/" + host, username, password);
        } catch (const platform::OsError&) {
            // The client then asks for the password itself.
        }
    }
    platform::spawn("mstsc", {"/v:" + std::string(text::trimmed(address))});
}

void _ssh(const std::string& address, const std::string& username, const std::string&) {
    const Command command = ssh_command(address, username, platform::find_on_path("wt"));
    platform::spawn(command.program, command.args, command.options);
}

void _vnc(const std::string& address, const std::string&, const std::string&) {
    const auto exe = find_exe("vnc");
    const std::string target(text::trimmed(address));
    if (!exe) {
        refuse(uri_host_problem(target));
        platform::shell_open("vnc://" + target);
        return;
    }
    platform::spawn(*exe, {positional(target)});
}

void _web(const std::string& address, const std::string&, const std::string&) {
    std::string url(text::trimmed(address));
    if (url.find("://") == std::string::npos) {
        url = "https://" + url;
    }
    // The web kind never fails: whether a browser opened is not examined.
    platform::open_browser(url);
}

} // namespace connectors
