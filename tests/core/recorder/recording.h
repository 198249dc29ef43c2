// Recording programs for the tests: copies of the recorder under the names of the programs
// that the system starts, alone on PATH while a Recorders object lives, and what they recorded.
#pragma once

#include "support/temp_data_dir.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

struct Record {
    std::string program;
    std::vector<std::string> args;
    std::string input;
    // POSIX: the bytes of the file handed as descriptor 3, when there was one.
    std::optional<std::string> descriptor_file = {};

    bool operator==(const Record&) const = default;
};

// The program name of the records of the desktop's opener (see Recorders::install_opener).
extern const char* const OPENER;

// How a record shows in a failed expectation.
void PrintTo(const Record& record, std::ostream* out);

// Whether the system brings its own program of that name (on Windows in the system folder),
// which a recording program never replaces.
bool system_brings(const std::string& name);

// How a recording program reads its arguments: as the system hands them over, or, on Windows,
// from its ANSI command line.
enum class Reads { arguments, ansi_command_line };

class Recorders {
public:
    // Also gives this process the null device as standard input, which the programs it starts
    // without a pipe inherit.
    Recorders();
    ~Recorders();
    Recorders(const Recorders&) = delete;
    Recorders& operator=(const Recorders&) = delete;

    // Puts a recording program of that name into the folder on PATH ("name.exe" on Windows).
    std::filesystem::path install(const std::string& name, Reads reads = Reads::arguments);
    // Puts a recording program at that path, for a program found elsewhere than on PATH.
    std::filesystem::path install_at(const std::filesystem::path& file,
                                     Reads reads = Reads::arguments);
    // Puts a recording program where platform::system_program looks for the system's own
    // program of that name: on PATH, on Windows into the system folder (until this object
    // ends). Nothing when the system brings its own (see system_brings).
    std::optional<std::filesystem::path> install_system_program(const std::string& name,
                                                                Reads reads = Reads::arguments);
    // Makes a recording program the desktop's opener of URIs, folders and PDF files: xdg-open
    // on PATH on Linux; on Windows the handler registered for the current user (under Wine,
    // whose shell reads only the machine's classes, for the machine) and, for folders, the
    // explorer found first (until this object ends).
    void install_opener();
    // Keeps every other test program from changing what all programs of the system share (on
    // Windows the user's registry and the system folder, which are the Wine prefix's) until
    // this object ends. install_opener and install_system_program take it themselves.
    void hold_shared_places();

    // The records, sorted, once `count` of them are there; after a generous wait whatever is
    // there, so that a missing start fails the comparison instead of hanging the test.
    std::vector<Record> wait_for(size_t count) const;
    // The records of the programs started so far, once one more program has run to its end: a
    // program started before it has by then all but certainly left its record.
    std::vector<Record> once_settled();

    // A scratch folder beside the one on PATH.
    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& bin() const { return bin_; }

private:
    std::filesystem::path root_;
    std::filesystem::path bin_;
    std::filesystem::path log_;
    std::optional<std::string> saved_path_;
    std::vector<std::string> registered_keys_;
    std::vector<std::string> machine_keys_;
    std::filesystem::path saved_current_dir_;
    std::vector<std::filesystem::path> system_programs_;
    void* shared_places_lock_ = nullptr;
};

} // namespace testing_support
