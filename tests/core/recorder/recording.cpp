#include "recorder/recording.h"

#include "platform/platform.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>
#include <tuple>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace testing_support {

namespace {

#ifdef _WIN32
constexpr const char* EXE_SUFFIX = ".exe";

// The classes whose "open" the shell looks up for the targets the program hands it.
constexpr const char* OPENED_CLASSES[] = {
    "anydesk", "teamviewer10",          "vnc", "http", "https", "ftp", "mailto", "tel", "Directory",
    "Folder",  "Wartorium.TestDocument"};

std::wstring classes_key(const std::string& name) {
    return L"Software\\Classes\\" + platform::path_from_utf8(name).wstring();
}

void set_default_value(const std::wstring& key, const std::wstring& value) {
    RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), nullptr, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

bool key_exists(const std::wstring& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(handle);
    return true;
}
#else
constexpr const char* EXE_SUFFIX = "";
#endif

void use_null_input() {
#ifdef _WIN32
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE null_device = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           &inheritable, OPEN_EXISTING, 0, nullptr);
    SetStdHandle(STD_INPUT_HANDLE, null_device);
#else
    const int null_device = ::open("/dev/null", O_RDONLY);
    ::dup2(null_device, STDIN_FILENO);
    ::close(null_device);
#endif
}

// Reads one "tag n\n<n bytes>\n" field; false at the end of the record.
bool read_field(std::istream& in, std::string& tag, std::string& bytes) {
    size_t size = 0;
    if (!(in >> tag >> size) || in.get() != '\n') {
        return false;
    }
    bytes.assign(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    return in.get() == '\n';
}

Record parse(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    Record record;
    std::string tag;
    std::string bytes;
    while (read_field(in, tag, bytes)) {
        if (tag == "program") {
            record.program = bytes;
        } else if (tag == "arg") {
            record.args.push_back(bytes);
        } else {
            record.input = bytes;
        }
    }
    return record;
}

std::vector<Record> read_records(const std::filesystem::path& log) {
    std::vector<Record> records;
    for (const auto& entry : std::filesystem::directory_iterator(log)) {
        if (entry.path().extension() != ".rec") {
            continue;
        }
        // Every record names its program; one that cannot be read whole yet (seen under Wine)
        // counts at the next look.
        if (Record record = parse(entry.path()); !record.program.empty()) {
            records.push_back(std::move(record));
        }
    }
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return std::tie(a.program, a.args, a.input) < std::tie(b.program, b.args, b.input);
    });
    return records;
}

} // namespace

#ifdef _WIN32
const char* const OPENER = "explorer";
#else
const char* const OPENER = "xdg-open";
#endif

void PrintTo(const Record& record, std::ostream* out) {
    *out << record.program << " [";
    for (size_t i = 0; i < record.args.size(); ++i) {
        *out << (i == 0 ? "" : ", ") << '"' << record.args[i] << '"';
    }
    *out << "] input \"" << record.input << '"';
}

Recorders::Recorders() : saved_path_(platform::env("PATH")) {
    std::random_device random;
    root_ = std::filesystem::temp_directory_path() /
            ("wartorium-recorders-" + std::to_string(random()) + std::to_string(random()));
    bin_ = root_ / "bin";
    log_ = root_ / "log";
    std::filesystem::create_directories(bin_);
    std::filesystem::create_directories(log_);
    set_env("PATH", platform::path_to_utf8(bin_));
    set_env("RECORDER_DIR", platform::path_to_utf8(log_));
    use_null_input();
}

Recorders::~Recorders() {
#ifdef _WIN32
    for (const auto& name : registered_keys_) {
        RegDeleteTreeW(HKEY_CURRENT_USER, classes_key(name).c_str());
    }
    if (!saved_current_dir_.empty()) {
        std::error_code ignored;
        std::filesystem::current_path(saved_current_dir_, ignored);
    }
#endif
    set_env("PATH", saved_path_);
    set_env("RECORDER_DIR", std::nullopt);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path Recorders::install(const std::string& name, Reads reads) {
    return install_at(bin_ / platform::path_from_utf8(name + EXE_SUFFIX), reads);
}

std::filesystem::path Recorders::install_at(const std::filesystem::path& file, Reads reads) {
    std::filesystem::create_directories(file.parent_path());
    const std::string variant = reads == Reads::arguments ? "recorder" : "ansi_recorder";
    const auto recorder = platform::executable_dir() / (variant + EXE_SUFFIX);
    std::filesystem::copy_file(recorder, file, std::filesystem::copy_options::overwrite_existing);
    return file;
}

void Recorders::install_opener() {
    const auto opener = install(OPENER);
#ifdef _WIN32
    // Wine's shell opens folders by starting explorer.exe, which is looked for in the current
    // folder before the system's.
    saved_current_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(bin_);
    // Only classes the user has no handler of their own for, so that none is lost.
    const std::wstring command = L"\"" + opener.wstring() + L"\" \"%1\"";
    for (const std::string name : OPENED_CLASSES) {
        if (key_exists(classes_key(name))) {
            continue;
        }
        registered_keys_.push_back(name);
        set_default_value(classes_key(name), L"URL:" + platform::path_from_utf8(name).wstring());
        RegSetKeyValueW(HKEY_CURRENT_USER, classes_key(name).c_str(), L"URL Protocol", REG_SZ, L"",
                        sizeof(wchar_t));
        set_default_value(classes_key(name) + L"\\shell\\open\\command", command);
    }
    if (!key_exists(classes_key(".pdf"))) {
        registered_keys_.push_back(".pdf");
        set_default_value(classes_key(".pdf"), L"Wartorium.TestDocument");
    }
#endif
}

std::vector<Record> Recorders::wait_for(size_t count) const {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        auto records = read_records(log_);
        if (records.size() >= count || std::chrono::steady_clock::now() > give_up) {
            return records;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<Record> Recorders::once_settled() {
    const auto last = install("last");
    platform::SpawnOptions options;
    options.wait = true;
    platform::spawn(platform::path_to_utf8(last), {}, options);
    std::vector<Record> records = wait_for(1);
    std::erase(records, Record{"last", {}, ""});
    return records;
}

} // namespace testing_support
