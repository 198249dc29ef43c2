// A temporary data folder for one test: APPDATA points into it while the object lives.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

class TempDataDir {
public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    // The temporary folder that APPDATA names.
    const std::filesystem::path& root() const { return root_; }
    // The program's data folder inside it (Korvanel/Wartorium).
    std::filesystem::path data_dir() const;

private:
    std::filesystem::path root_;
    std::optional<std::string> saved_appdata_;
    std::optional<std::string> saved_localappdata_;
};

// Sets or, with nothing, removes an environment variable of this process.
void set_env(const char* name, const std::optional<std::string>& value);

// Writes a file byte for byte; reads one back.
void write_file(const std::filesystem::path& file, const std::string& bytes);
std::string read_file(const std::filesystem::path& file);

} // namespace testing_support
