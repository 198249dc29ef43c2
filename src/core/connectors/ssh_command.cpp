#include "core/connectors/ssh_command.h"

#include "core/connectors/argument_policy.h"
#include "core/connectors/connectors.h"
#include "platform/platform.h"

namespace connectors {

namespace {

// "ssh", the target and "-p" with the port when there is one that is not 0; the host goes
// into `host`.
std::vector<std::string> ssh_arguments(const std::string& address, const std::string& username,
                                       std::string& host) {
    const auto [split_host, port] = _split_host(address);
    refuse(ssh_target_problem(split_host, username));
    refuse(ssh_name_problem(username));
    refuse(ssh_name_problem(split_host));
    host = split_host;
    std::vector<std::string> args{"ssh", username.empty() ? host : username + "@" + host};
    if (port && *port != 0) {
        args.push_back("-p");
        args.push_back(std::to_string(*port));
    }
    return args;
}

void append(std::vector<std::string>& to, std::vector<std::string>&& from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

} // namespace

Command ssh_command(const std::string& address, const std::string& username,
                    const std::optional<std::filesystem::path>& terminal) {
    std::string host;
    std::vector<std::string> ssh = ssh_arguments(address, username, host);
    Command command;
    if (terminal) {
        command.program = platform::path_to_utf8(*terminal);
        command.args = {"new-tab", "--title", host};
    } else {
        command.program = platform::system_program("cmd");
        command.args = {"/k"};
        command.options.new_console = true;
    }
    append(command.args, std::move(ssh));
    return command;
}

Command terminal_ssh_command(const std::string& address, const std::string& username,
                             const std::string& terminal) {
    std::string host;
    std::vector<std::string> ssh = ssh_arguments(address, username, host);
    const std::string name = platform::path_to_utf8(platform::path_from_utf8(terminal).filename());
    Command command{terminal, {name == "gnome-terminal" ? "--" : "-e"}, {}};
    append(command.args, std::move(ssh));
    return command;
}

} // namespace connectors
