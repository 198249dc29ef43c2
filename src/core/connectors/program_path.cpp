#include "core/connectors/program_path.h"

#include "core/text.h"
#include "platform/platform.h"

#include <filesystem>
#include <system_error>

namespace connectors {

std::string clean_program_path(std::string_view typed) {
    std::string_view path = text::trimmed(typed);
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') {
        path = text::trimmed(path.substr(1, path.size() - 2));
    }
    return std::string(path);
}

std::optional<std::string> program_path_problem(const std::string& path) {
    const std::filesystem::path file = platform::path_from_utf8(path);
    if (!file.is_absolute()) {
        return "Kein vollständiger Pfad: Gib den ganzen Pfad der Programmdatei an.";
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (!std::filesystem::exists(status)) {
        return "Hier gibt es keine Datei.";
    }
    if (std::filesystem::is_directory(status)) {
        return "Das ist ein Ordner: Wähle die Programmdatei darin.";
    }
    if (!platform::is_program(file)) {
        return "Das ist keine Programmdatei.";
    }
    return std::nullopt;
}

} // namespace connectors
