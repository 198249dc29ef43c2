#include "app/startup/command_line_import.h"

#include "app/common/qt_text.h"
#include "core/failure_text.h"
#include "core/importing/command_line.h"
#include "core/logfile.h"
#include "core/paths.h"

#include <QCoreApplication>
#include <QStringList>
#include <exception>
#include <iostream>
#include <optional>
#include <string_view>

namespace app {

bool asks_for_import(int argc, char* argv[]) {
    return argc >= 2 && std::string_view(argv[1]) == importing::IMPORT_OPTION;
}

int import_from_command_line(int argc, char* argv[]) {
    // The arguments as the system hands them over, on Windows in UTF-16, not in the code page.
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool password_file =
        arguments.size() == 5 &&
        arguments[3] == QString::fromUtf8(importing::PASSWORD_FILE_OPTION.data(),
                                          importing::PASSWORD_FILE_OPTION.size());
    if (arguments.size() != 3 && !password_file) {
        std::cout << "Aufruf: wartorium --import DATEI [--password-file DATEI]\n";
        return 1;
    }
    try {
        paths::user_data_dir();
        logfile::setup(paths::log_path());
    } catch (const std::exception& error) {
        std::cout << "Der Datenordner oder die Logdatei app.log kann nicht geöffnet werden: "
                  << failure_text::for_user(error) << "\n";
        return 1;
    }
    return importing::run_command(to_path(arguments[2]), std::cout,
                                  password_file ? std::optional(to_path(arguments[4]))
                                                : std::nullopt);
}

} // namespace app
