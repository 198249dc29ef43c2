// The command line of a new process, built so that the C runtime's parser gives back every
// argument as it was: blanks, quotes and backslashes included.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::win {

// The program as its first word, quoted when it holds a blank, then the quoted arguments.
// The result is sized once, so that no copy of a secret argument is left behind unwiped.
std::wstring command_line(std::wstring_view program, const std::vector<std::wstring>& args);

// Whether cmd would run the program: batch files get their command line read by cmd. The name
// is compared as Windows opens it: without trailing dots and blanks, case disregarded.
bool is_batch_file(std::wstring_view program);

// Whether cmd could read a character of the argument as something else than text, quoted or
// not: % and ! expand variables, ^ & | < > ( ) are operators, quotes and line breaks end
// arguments and commands.
bool cmd_would_interpret(std::wstring_view arg);

} // namespace platform::win
