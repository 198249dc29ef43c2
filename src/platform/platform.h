// The operating-system layer. Strings are UTF-8; paths are made from UTF-8 only through
// path_from_utf8, so that on Windows no narrow string reaches a path unconverted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A failure reported by the operating system: the Windows error code (POSIX errno mapped to
// the nearest Windows code) and the system's message, as "[WinError N] message".
class OsError : public std::runtime_error {
public:
    OsError(unsigned long code, const std::string& text) : std::runtime_error(text), code_(code) {}
    unsigned long code() const { return code_; }
    // Whether the error means that a file or path was not found.
    bool is_file_not_found() const;

private:
    unsigned long code_;
};

// The family of the running system, for the few tables that differ between Windows and the
// POSIX desktops: which programs the launchers start, and where they are looked for.
enum class System { windows, posix };
System running_system();

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> env(std::string_view name);

// The user's home folder (the profile folder on Windows).
std::filesystem::path home_dir();

// The folder of the running executable.
std::filesystem::path executable_dir();

// The desktop's per-user data folder, the last fallback of the data folder's base:
// the profile folder on Windows, $XDG_DATA_HOME or ~/.local/share elsewhere.
std::filesystem::path default_data_home();

// Where installed programs lie, as a program file dialog starts: Program Files on Windows,
// /usr/bin elsewhere.
std::filesystem::path programs_dir();

// Sets the process's application user model id; does nothing outside Windows.
void set_app_user_model_id(std::string_view id);

// The calendar fields of the moment in the local time zone, by the rules of the moment's year.
std::tm local_calendar_time(std::time_t moment);
// The local time zone's offset from UTC at the moment, in seconds east of Greenwich. A change
// of the zone while the program runs counts from the next call.
long utc_offset_seconds(std::time_t moment);

std::filesystem::path path_from_utf8(std::string_view utf8);
std::string path_to_utf8(const std::filesystem::path& path);

// Creates the file, or empties one that exists, and writes the bytes into it; when it returns,
// all of them are on the disk. Throws OsError, the file then holding part of them or none.
void write_file_synced(const std::filesystem::path& file, std::string_view bytes);

// Adds the bytes at the end of the file, which is created when missing; they may still wait
// in the system's cache when it returns (sync_file puts them on the disk). Throws OsError.
void append_to_file(const std::filesystem::path& file, std::string_view bytes);

// Forces everything written to the file so far onto the disk. Throws OsError.
void sync_file(const std::filesystem::path& file);

// Gives `from` the name `to` in one step, replacing a file of that name; both lie in the same
// folder. When it returns, the new name survives a power cut. Throws OsError, `to` then being
// the old file or, where there was none, absent.
void replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// A file held under the system's exclusive lock while the object lives. The system releases
// the lock when the process ends in any way, a crash or a kill included, so a lock never
// outlives its holder, whatever the file says. Others may read the file meanwhile; programs
// started by this process do not inherit the lock.
class LockedFile {
public:
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // Replaces the file's content with the bytes, in place, since a new file would not carry
    // the lock; on the disk when it returns. Throws OsError.
    void write(std::string_view bytes);

private:
    friend std::unique_ptr<LockedFile> try_lock_file(const std::filesystem::path& file);
    explicit LockedFile(std::intptr_t native) : native_(native) {}
    std::intptr_t native_; // the file descriptor or handle
};

// Opens the file, creating it when missing, and takes its lock without waiting; nothing when
// another holder has it, another opening of it by this same process included. Throws
// OsError when the file cannot be opened or made, a folder of that name among the causes.
std::unique_ptr<LockedFile> try_lock_file(const std::filesystem::path& file);

// A wait for a network socket to have something to read, which another thread can end at
// once: for a thread that waits on a server's connection and must stop promptly.
class SocketWait {
public:
    // Throws OsError when the system gives no means to end a wait.
    SocketWait();
    ~SocketWait();
    SocketWait(const SocketWait&) = delete;
    SocketWait& operator=(const SocketWait&) = delete;

    enum class Outcome { readable, cancelled, timed_out };
    // Waits for the socket (a descriptor, or a SOCKET on Windows) to be readable or closed, for
    // a cancel, or for the time to pass; a negative socket waits for the other two alone.
    Outcome wait(std::intptr_t socket, int timeout_ms);
    // Ends the wait under way and every later one; safe from any thread.
    void cancel();

private:
    // The read and the write end of what a cancel writes to.
    std::intptr_t wake_read_ = -1;
    std::intptr_t wake_write_ = -1;
};

// The id of this process, and the computer's name in the network (empty when the system
// does not tell it).
unsigned long process_id();
std::string computer_name();

// Brings the top-level window with exactly this title to the front, restoring it when it is
// minimised. False when there is none, or where the system offers no such call.
bool bring_window_to_front(std::string_view title);

// A key combination that the whole desktop hands to this program, whichever program has the
// keyboard: modifier flags and the key as a Windows virtual-key code.
struct Hotkey {
    enum Modifier : unsigned { ALT = 0x1, CONTROL = 0x2, SHIFT = 0x4, WIN = 0x8 };
    unsigned modifiers = 0;
    unsigned key = 0;
    bool operator==(const Hotkey&) const = default;
};

// The code of the failure to take a combination that another program holds.
inline constexpr unsigned long ERROR_CODE_HOTKEY_TAKEN = 1409;

// Whether the system lets a program take a combination for the whole desktop: Windows does;
// the desktops of other systems keep them for their own keyboard settings.
bool hotkeys_available();
// Takes the combination for the calling thread under the id until it is given back; each
// press then arrives in that thread's message queue as a message that is_hotkey_message knows.
// Throws OsError: ERROR_CODE_HOTKEY_TAKEN when another program holds it (or this one under
// another id), code 50 where the system has no such combinations.
void register_hotkey(int id, const Hotkey& hotkey);
// Gives the id's combination back; an id that holds none is no error.
void unregister_hotkey(int id);
// Whether the system's message (a Windows MSG) is a press of the id's combination.
bool is_hotkey_message(const void* message, int id);

struct SpawnOptions {
    // Written whole into the new process's standard input through a pipe, which is then closed.
    std::optional<std::string> input;
    // Windows: the process gets a console window of its own (CREATE_NEW_CONSOLE).
    bool new_console = false;
    // Windows: a console process runs without a window (CREATE_NO_WINDOW).
    bool no_window = false;
    // Waits for the end, with standard output and standard error captured together. The input
    // is written first, so a program that writes much before it reads must get little input.
    bool wait = false;
    // POSIX: written into a new file that only the user may read, in the user's runtime folder
    // ($XDG_RUNTIME_DIR, else a folder of the user's alone in the temporary folder). The new
    // process gets it open as descriptor 3, which it reads as DESCRIPTOR_FILE; the file's name
    // is removed as soon as the process exists, or its start failed. Refused on Windows.
    std::optional<std::string> descriptor_file;
};

// The name under which a process started with a descriptor_file reads it.
inline constexpr const char* DESCRIPTOR_FILE = "/dev/fd/3";

// What a waited-for process left; empty when the call did not wait.
struct SpawnResult {
    unsigned long exit_code = 0;
    std::string output;
};

// Starts a program with an argument vector; every argument reaches it as one argument, blanks,
// quotes and backslashes included. A bare program name is looked up by the system's rules.
// Returns once the process exists (and the input is written), or after its end when asked to
// wait. Throws OsError; an argument holding NUL, which would cut it and every later one, and
// on Windows a command line longer than COMMAND_LINE_LIMIT are refused with code 160. On
// Windows a batch file is refused when an argument holds a character that cmd would read.
SpawnResult spawn(const std::string& program, const std::vector<std::string>& args,
                  const SpawnOptions& options = {});

// The most characters that the command line of a Windows process may hold.
inline constexpr std::size_t COMMAND_LINE_LIMIT = 32767;

// The length of the command line that spawn would give the program: on Windows in UTF-16
// units with the quoting, elsewhere, where arguments travel apart, program and arguments
// joined by blanks, in bytes.
std::size_t command_line_length(const std::string& program, const std::vector<std::string>& args);

// A program of the system itself (cmd, mstsc): on Windows its full path in the system folder,
// so that no program of that name in the current folder or on PATH is started instead;
// elsewhere the name, looked up on PATH.
std::string system_program(std::string_view name);

// The program of that name in the folders of PATH (on Windows with the extensions of PATHEXT).
std::optional<std::filesystem::path> find_on_path(std::string_view name);

// Whether a file that spawn can start is at the path: on Windows a file ending in .exe, .com,
// .bat or .cmd, elsewhere a file that may be executed.
bool is_program(const std::filesystem::path& file);

// Hands a URI, file or folder to its registered handler. Throws OsError.
void shell_open(const std::string& target);

// Asks the default web browser to open the URL; whether one opened is the result.
bool open_browser(const std::string& url);

// Stores a generic credential for the user, as `cmdkey /generic` does, for the user's log-on
// session only: it is not written to the profile and goes at log-off. Where the system has no
// credential store it does nothing. Throws OsError.
void write_generic_credential(const std::string& target, const std::string& user,
                              const std::string& secret);

// Removes the user's generic credential of that name; one that does not exist is no error.
// Throws OsError.
void delete_generic_credential(const std::string& target);

// Sees every write_generic_credential and delete_generic_credential call before it is carried
// out (a deletion with empty user and secret); a null function removes the observer. For the
// tests, which otherwise could not see the calls on a system without a credential store.
enum class CredentialChange { written, deleted };
using CredentialObserver = std::function<void(CredentialChange change, const std::string& target,
                                              const std::string& user, const std::string& secret)>;
void set_credential_observer(CredentialObserver observer);

// Keeps the process from leaving a core dump, which could hold clear-text passwords (POSIX;
// Windows writes none without a configured error report). Whether none can be written now.
bool disable_core_dumps();

// Whether this build can protect data for the user at all.
bool protection_available();

// Protects bytes for the user's account (DPAPI on Windows; elsewhere authenticated encryption
// under a per-user key kept outside the data folder). The same entropy opens them again.
// Throws OsError, unprotect also when the data was made by another user or with other entropy.
// A per-user key that is missing is made anew only when `may_create_key`, that is when no data
// protected under the old one is kept; otherwise, and in unprotect, a missing key is reported
// with code 2.
std::string protect(std::string_view data, std::string_view entropy, bool may_create_key);
std::string unprotect(std::string_view data, std::string_view entropy);

// POSIX: a keeper of the per-user key outside the data folder, such as the desktop's keyring.
// While one is set, a key it holds is used; else the key file is, an existing one first; a new
// key goes to the keeper, and only to a file when the keeper cannot take it. Windows has no use
// for one.
class KeyKeeper {
public:
    virtual ~KeyKeeper() = default;
    // The key it holds, nothing when it holds none. Throws OsError when it cannot be asked.
    virtual std::optional<std::string> read_key() = 0;
    // Whether it holds a key, found without asking the user anything (no unlocking). Throws
    // OsError when it cannot be asked.
    virtual bool holds_key() = 0;
    // Throws OsError when it cannot take the key.
    virtual void write_key(const std::string& key) = 0;
    // What it is, for the user: "der Schlüsselbund deiner Sitzung (Secret Service)".
    virtual std::string name() const = 0;
};
// A null keeper leaves the key file alone in charge.
void set_key_keeper(std::shared_ptr<KeyKeeper> keeper);

// Whether this build can keep a password as a hash (Argon2id) to check it against later.
bool password_hash_available();
// The password as an Argon2id hash in libsodium's string form, salted anew each time. Throws
// OsError where the build cannot hash (code 50) or the system gives too little memory.
std::string hash_password(std::string_view password);
// Whether the password gives the hash; false for a hash that is not of this form.
bool password_matches_hash(std::string_view hash, std::string_view password);

// What the user answered when asked for the password of the account running the program.
enum class AccountAnswer { right, wrong, cancelled };
// Whether the system can ask for and check the account's password (Windows can).
bool account_check_available();
// Asks in the system's own dialog, over the given window (an HWND), with the account's user name
// filled in, and checks the answer as account_answer_check does. Throws OsError when the dialog
// cannot be shown; code 50 where the system has none.
AccountAnswer ask_account_password(std::intptr_t owner_window, const std::string& caption,
                                   const std::string& message);
// Checks an answer packed as the system's credential dialog gives it: right only when its user
// name and password log on as the account running the program. The unpacked password is wiped.
// Throws OsError when the answer cannot be unpacked or the check cannot be made; code 50 where
// the system has no such check.
AccountAnswer account_answer_check(const void* packed, std::size_t size);

// What protects data on this system now, as one sentence for the user.
std::string protection_description();

} // namespace platform
