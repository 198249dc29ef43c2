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

// The classes whose "open" the shell looks up for the targets the program hands it, and the
// file type that names the document class.
constexpr const char* DOCUMENT_CLASS = "Wartorium.TestDocument";
constexpr const char* OPENED_CLASSES[] = {"anydesk",   "teamviewer10", "vnc",          "http",
                                          "https",     "ftp",          "mailto",       "tel",
                                          "Directory", "Folder",       DOCUMENT_CLASS, ".pdf"};
// Where the machine's own keys of a class wait while the opener has taken it over.
constexpr const wchar_t* SAVED_CLASSES = L"Software\\Wartorium test saved classes";

std::wstring classes_key(const std::string& name) {
    return L"Software\\Classes\\" + platform::path_from_utf8(name).wstring();
}

std::wstring saved_key(const std::string& name) {
    return SAVED_CLASSES + (L"\\" + platform::path_from_utf8(name).wstring());
}

void set_default_value(HKEY root, const std::wstring& key, const std::wstring& value) {
    RegSetKeyValueW(root, key.c_str(), nullptr, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

std::optional<std::wstring> default_value(HKEY root, const std::wstring& key) {
    wchar_t value[1024];
    DWORD size = sizeof value;
    if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(value);
}

bool key_exists(HKEY root, const std::wstring& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(handle);
    return true;
}

void copy_key(HKEY root, const std::wstring& from, const std::wstring& to) {
    HKEY source = nullptr;
    HKEY target = nullptr;
    RegOpenKeyExW(root, from.c_str(), 0, KEY_READ, &source);
    RegCreateKeyExW(root, to.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &target, nullptr);
    RegCopyTreeW(source, nullptr, target);
    RegCloseKey(source);
    RegCloseKey(target);
}

// The key under the classes, relative to their root, that decides where "open" of the class
// leads, and the value it must have for the opener.
std::pair<std::wstring, std::wstring> deciding_value(const std::string& name,
                                                     const std::wstring& command) {
    const std::wstring wide_name = platform::path_from_utf8(name).wstring();
    if (name.starts_with('.')) {
        return {wide_name, platform::path_from_utf8(DOCUMENT_CLASS).wstring()};
    }
    return {wide_name + L"\\shell\\open\\command", command};
}

// Makes the opener the handler of the class in the classes of the user or the machine.
void register_class(HKEY root, const std::string& name, const std::wstring& command) {
    const auto [key, value] = deciding_value(name, command);
    if (!name.starts_with('.')) {
        set_default_value(root, classes_key(name),
                          L"URL:" + platform::path_from_utf8(name).wstring());
        RegSetKeyValueW(root, classes_key(name).c_str(), L"URL Protocol", REG_SZ, L"",
                        sizeof(wchar_t));
    }
    set_default_value(root, L"Software\\Classes\\" + key, value);
}

// Whether the shell, which reads the merged classes, sees the opener as the class's handler.
bool shell_sees(const std::string& name, const std::wstring& command) {
    const auto [key, value] = deciding_value(name, command);
    return default_value(HKEY_CLASSES_ROOT, key) == value;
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
        } else if (tag == "fd3") {
            record.descriptor_file = bytes;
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
        return std::tie(a.program, a.args, a.input, a.descriptor_file) <
               std::tie(b.program, b.args, b.input, b.descriptor_file);
    });
    return records;
}

} // namespace

#ifdef _WIN32
const char* const OPENER = "explorer";
#else
const char* const OPENER = "xdg-open";
#endif

namespace {

// Whether the file is one of the recorders, left in a shared place by a program that ended
// while the recorder it had started still ran.
bool is_recorder(const std::filesystem::path& file) {
    const std::string bytes = read_file(file);
    for (const char* variant : {"recorder", "ansi_recorder"}) {
        const auto recorder = platform::executable_dir() / (std::string(variant) + EXE_SUFFIX);
        if (std::filesystem::exists(recorder) && read_file(recorder) == bytes) {
            return true;
        }
    }
    return false;
}

// Removes a file that a program started from it may still hold for a moment.
void remove_when_free(const std::filesystem::path& file) {
    for (int attempt = 0; attempt < 400 && std::filesystem::exists(file); ++attempt) {
        std::error_code busy;
        if (!std::filesystem::remove(file, busy)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
}

} // namespace

bool system_brings(const std::string& name) {
    const auto path = platform::path_from_utf8(platform::system_program(name));
    return path.is_absolute() && std::filesystem::exists(path) && !is_recorder(path);
}

void PrintTo(const Record& record, std::ostream* out) {
    *out << record.program << " [";
    for (size_t i = 0; i < record.args.size(); ++i) {
        *out << (i == 0 ? "" : ", ") << '"' << record.args[i] << '"';
    }
    *out << "] input \"" << record.input << '"';
    if (record.descriptor_file) {
        *out << " descriptor file of " << record.descriptor_file->size() << " bytes";
    }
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
    for (const auto& name : machine_keys_) {
        const std::wstring saved = saved_key(name);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, classes_key(name).c_str());
        if (key_exists(HKEY_LOCAL_MACHINE, saved)) {
            copy_key(HKEY_LOCAL_MACHINE, saved, classes_key(name));
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, saved.c_str());
        }
    }
    if (!machine_keys_.empty()) {
        // Gone only once empty: another object may keep keys there.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, SAVED_CLASSES);
    }
    for (const auto& program : system_programs_) {
        remove_when_free(program);
    }
    if (!saved_current_dir_.empty()) {
        std::error_code ignored;
        std::filesystem::current_path(saved_current_dir_, ignored);
    }
    if (shared_places_lock_ != nullptr) {
        ReleaseMutex(shared_places_lock_);
        CloseHandle(shared_places_lock_);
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

std::optional<std::filesystem::path> Recorders::install_system_program(const std::string& name,
                                                                       Reads reads) {
    const auto path = platform::path_from_utf8(platform::system_program(name));
    if (!path.is_absolute()) {
        return install(name, reads);
    }
    hold_shared_places();
    if (system_brings(name)) {
        return std::nullopt;
    }
    remove_when_free(path);
    system_programs_.push_back(path);
    return install_at(path, reads);
}

void Recorders::hold_shared_places() {
#ifdef _WIN32
    if (shared_places_lock_ == nullptr) {
        // A lock of the Wine prefix: every test program running there sees the same mutex.
        shared_places_lock_ = CreateMutexW(nullptr, FALSE, L"wartorium-test-shared-places");
        // An owner that ended without giving it back leaves the lock to this one all the same.
        WaitForSingleObject(shared_places_lock_, INFINITE);
    }
#endif
}

void Recorders::install_opener() {
    const auto opener = install(OPENER);
#ifdef _WIN32
    hold_shared_places();
    // Wine's shell opens folders by starting explorer.exe, which is looked for in the current
    // folder before the system's.
    saved_current_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(bin_);
    // Only classes the user has no handler of their own for, so that none is lost.
    const std::wstring command = L"\"" + opener.wstring() + L"\" \"%1\"";
    for (const std::string name : OPENED_CLASSES) {
        if (key_exists(HKEY_CURRENT_USER, classes_key(name))) {
            continue;
        }
        registered_keys_.push_back(name);
        register_class(HKEY_CURRENT_USER, name, command);
    }
    // Wine's shell reads the machine's classes only, never the user's: there the opener takes
    // the class over, the machine's own keys of it kept aside until this object ends. Folders
    // Wine opens with explorer.exe (above).
    for (const auto& name : registered_keys_) {
        if (name == "Directory" || name == "Folder" || shell_sees(name, command)) {
            continue;
        }
        const std::wstring saved = saved_key(name);
        if (key_exists(HKEY_LOCAL_MACHINE, classes_key(name))) {
            copy_key(HKEY_LOCAL_MACHINE, classes_key(name), saved);
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, classes_key(name).c_str());
        }
        machine_keys_.push_back(name);
        register_class(HKEY_LOCAL_MACHINE, name, command);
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
    // Wine on a loaded machine now and then fails a process start with an internal error
    // (1359); the probe only marks a moment, so it tries again.
    constexpr unsigned long INTERNAL_ERROR = 1359;
    for (int attempt = 1;; ++attempt) {
        try {
            platform::spawn(platform::path_to_utf8(last), {}, options);
            break;
        } catch (const platform::OsError& error) {
            if (error.code() != INTERNAL_ERROR || attempt == 5) {
                throw;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    std::vector<Record> records = wait_for(1);
    std::erase(records, Record{"last", {}, ""});
    return records;
}

} // namespace testing_support
