// What may be handed to an interpreter, a program or a URI handler as literal text. Each
// function gives the user's message when the text would be read as something else, or nothing
// when it is safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace connectors {

// A value on a program's command line: printable ASCII only. A program that reads its ANSI
// command line gets look-alikes mapped by the code page (fullwidth "－" becomes "-", "＂" a
// quote, U+3000 a blank), and a tab, line break or NUL would split or cut the argument.
std::optional<std::string> command_line_problem(std::string_view text);

// A password on a program's command line: anything but control characters, which would split
// or cut the argument.
std::optional<std::string> password_argument_problem(std::string_view password);

// A host or user name for ssh, inside cmd or inside Windows Terminal: letters, digits and
// . _ - : @ \ only. cmd expands % and ! and reads & | < > ^ ( ) as operators, Windows
// Terminal splits at ";", and older OpenSSH expands host and user into ProxyCommand and
// Match exec through a shell, which reads $ ` ' and the rest.
std::optional<std::string> ssh_name_problem(std::string_view text);

// A remote-support ID inside a URI that the shell hands to the registered handler: letters,
// digits and @ . _ - only, so that nothing can add a parameter or an argument.
std::optional<std::string> uri_id_problem(std::string_view text);

// The "host[:port]" of a vnc:// URI, an IPv6 address in brackets included: letters, digits and
// . : _ [ ] - only.
std::optional<std::string> uri_host_problem(std::string_view text);

// The address of the Remote Desktop client, which it gets as "/v:{address}": a host name or
// IPv4 address with an optional ":port", an IPv6 address in brackets with an optional ":port",
// or a bare IPv6 address; so letters, digits and . - _ : [ ] only.
std::optional<std::string> rdp_address_problem(std::string_view address);

// The URL for the browser: http or https only, since the shell would run a file:// address or
// a program path; no control characters and no quotes, which no URL holds.
std::optional<std::string> web_address_problem(std::string_view url);

// A positional argument, ID, host, target or address, that a program would take for an
// option: a leading "-", or a leading "/" as many Windows programs read it.
std::optional<std::string> option_like_problem(std::string_view text);

// Host and user name as ssh splits its target "{user}@{host}" at the last "@".
std::optional<std::string> ssh_target_problem(std::string_view host, std::string_view user);

// Throws RefusedInput with the message of a problem that one of the checks found.
void refuse(const std::optional<std::string>& problem);

// The text, once it may stand on a command line as a positional argument: one text that no
// program takes for an option. Throws RefusedInput otherwise.
const std::string& positional(const std::string& text);

} // namespace connectors
