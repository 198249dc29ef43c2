#include "core/connectors/ssh_command.h"

#include "core/connectors/argument_policy.h"
#include "core/connectors/connectors.h"

namespace connectors {

Command ssh_command(const std::string& address, const std::string& username,
                    const std::optional<std::filesystem::path>& terminal) {
    const auto [host, port] = _split_host(address);
    refuse(ssh_target_problem(host, username));
    refuse(ssh_name_problem(username));
    refuse(ssh_name_problem(host));

    Command command;
    if (terminal) {
        command.program = platform::path_to_utf8(*terminal);
        command.args = {"new-tab", "--title", host};
    } else {
        command.program = platform::system_program("cmd");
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
