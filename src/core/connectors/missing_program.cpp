#include "core/connectors/missing_program.h"

#include "core/connectors/connection_kinds.h"
#include "core/connectors/discovery.h"
#include "core/constants.h"
#include "platform/platform.h"

#include <vector>

namespace connectors {

namespace {

std::string listed(const std::vector<std::string>& places) {
    std::string text = "Gesucht:";
    for (const auto& place : places) {
        text += "\n• " + place;
    }
    return text;
}

// POSIX: the program names in the folders, since every name is tried in every folder.
std::string searched_by_name(const std::string& kind) {
    std::vector<std::string> places;
    if (const std::string stored = stored_program_path(kind); !stored.empty()) {
        places.push_back(stored + " (in den Einstellungen hinterlegt)");
    }
    if (const InstalledProgram* program = installed_program(kind)) {
        std::string names;
        for (const std::string_view name : program->relative_paths) {
            names += (names.empty() ? "„" : ", „") + std::string(name) + "“";
        }
        const std::vector<std::string> folders = usual_program_folders();
        names += " in den Ordnern des Suchpfads (PATH)";
        for (size_t i = 0; i < folders.size(); ++i) {
            names += (i + 1 == folders.size() ? " und " : ", ") + folders[i];
        }
        places.push_back(names);
        places.insert(places.end(), program->fixed_paths.begin(), program->fixed_paths.end());
    }
    return listed(places);
}

// The stored path first, marked as such, then the known locations.
std::string searched_for(const std::string& kind) {
    if (platform::running_system() != platform::System::windows) {
        return searched_by_name(kind);
    }
    std::vector<std::string> places = known_locations(kind);
    if (const std::string stored = stored_program_path(kind); !stored.empty()) {
        places.insert(places.begin(), stored + " (in den Einstellungen hinterlegt)");
    }
    if (places.empty()) {
        return "Gesucht wurde nirgends: Die Umgebungsvariablen ProgramFiles, ProgramFiles(x86) "
               "und LOCALAPPDATA sind leer.";
    }
    return listed(places);
}

std::string system_says(const platform::OsError& error) {
    return std::string("\n\nMeldung des Systems: ") + error.what();
}

} // namespace

ProgramNotFound kind_program_missing(const std::string& kind) {
    return {constants::type_label(kind) + " wurde nicht gefunden.\n" + searched_for(kind),
            constants::type_label(kind)};
}

ProgramNotFound link_handler_missing(const std::string& kind, const std::string& scheme,
                                     const platform::OsError& error) {
    return {constants::type_label(kind) + " wurde nicht gefunden, und für „" + scheme +
                "“-Links ist kein Programm eingetragen.\n" + searched_for(kind) +
                system_says(error),
            "Link " + scheme};
}

ProgramNotFound started_program_missing(const std::string& program,
                                        const platform::OsError& error) {
    const std::filesystem::path path = platform::path_from_utf8(program);
    const std::string where = path.has_parent_path()
                                  ? listed({program})
                                  : std::string("Gesucht: in den Ordnern des Suchpfads (PATH)");
    return {"Das Programm „" + platform::path_to_utf8(path.filename()) +
                "“ wurde nicht gefunden.\n" + where + system_says(error),
            program};
}

} // namespace connectors
