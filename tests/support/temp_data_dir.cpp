#include "support/temp_data_dir.h"

#include "platform/platform.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testing_support {

void set_env(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
    // The C runtime's copy and the process's environment both; an empty value removes.
    _wputenv_s(platform::path_from_utf8(name).c_str(),
               value ? platform::path_from_utf8(*value).c_str() : L"");
#else
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
#endif
}

TempDataDir::TempDataDir()
    : saved_appdata_(platform::env("APPDATA")), saved_localappdata_(platform::env("LOCALAPPDATA")) {
    std::random_device random;
    root_ = std::filesystem::temp_directory_path() /
            ("wartorium-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(root_);
    set_env("APPDATA", platform::path_to_utf8(root_));
    set_env("LOCALAPPDATA", std::nullopt);
}

TempDataDir::~TempDataDir() {
    set_env("APPDATA", saved_appdata_);
    set_env("LOCALAPPDATA", saved_localappdata_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path TempDataDir::data_dir() const {
    return root_ / "Korvanel" / "Wartorium";
}

void write_file(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace testing_support
