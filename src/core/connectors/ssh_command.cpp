#include "core/connectors/ssh_command.h"

#include "core/connectors/argument_policy.h"
#include "core/connectors/connectors.h"

namespace connectors {

namespace {
void refuse(const std::optional<std::string>& problem) {
    if (problem) {
        throw ConnectError(*problem);
    }
}
} // namespace

Command ssh_command(const std::string& address, const std::string& username, bool in_terminal) {
    const auto [host, port] = _split_host(address);
    refuse(ssh_target_problem(host, username));
    const auto interpreter_problem = in_terminal ? wt_problem : cmd_problem;
    refuse(interpreter_problem(username));
    refuse(interpreter_problem(host));

    Command command;
    if (in_terminal) {
        command.program = "wt";
        command.args = {"new-tab", "--title", host};
    } else {
        command.program = "cmd";
        command.args = {"/k"};
        command.options.new_console = true;
    }
    command.args.push_back("ssh");
    command.args.push_back(username.empty() ? host : username + "@" + host);
    if (port && *port != 0) {
        command.args.push_back("-p");
        command.args.push_back(std::to_string(*port));
    }
    return command;
}

} // namespace connectors
