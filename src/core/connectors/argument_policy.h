// What may be handed to an interpreter or a program as literal text. Each function gives the
// user's message when the text would be read as something else, or nothing when it is safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace connectors {

// A text inside the unquoted command line that cmd /k runs: cmd expands %NAME% and !NAME!
// even inside quotes, treats & | < > ^ ( ) as operators or escapes, ends the command at a line
// break and splits at blanks , ; =. Letters, digits and a few inert signs only.
std::optional<std::string> cmd_problem(std::string_view text);

// A text on the command line of Windows Terminal (wt): it splits at every ";", quoted or not,
// and rebuilds the command line of the tab's program without escaping quotes, so blanks and
// quotes cannot be passed; "%" is refused because environment references may be expanded.
std::optional<std::string> wt_problem(std::string_view text);

// A remote-support ID inside a URI that the shell hands to the registered handler: letters,
// digits and @ . _ - only, so that nothing can add a parameter or an argument.
std::optional<std::string> uri_id_problem(std::string_view text);

// The "host[:port]" of a vnc:// URI, an IPv6 address in brackets included: letters, digits and
// . : _ [ ] - only.
std::optional<std::string> uri_host_problem(std::string_view text);

// A positional argument, ID, host, target or address, that a program would take for an option.
std::optional<std::string> option_like_problem(std::string_view text);

// Host and user name as ssh splits its target "{user}@{host}" at the last "@".
std::optional<std::string> ssh_target_problem(std::string_view host, std::string_view user);

// Throws ConnectError with the message of a problem that one of the checks found.
void refuse(const std::optional<std::string>& problem);

} // namespace connectors
