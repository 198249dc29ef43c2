// `wartorium --import FILE [--password-file F]`: the import without a window, its outcome on
// standard output.
#pragma once

namespace app {

// Whether the program was started for it.
bool asks_for_import(int argc, char* argv[]);

// Runs it and returns the exit code: 0 when imported, 1 with the German message otherwise.
int import_from_command_line(int argc, char* argv[]);

} // namespace app
