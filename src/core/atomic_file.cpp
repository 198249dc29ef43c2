#include "core/atomic_file.h"

#include "platform/platform.h"

#include <system_error>

namespace atomic_file {

namespace {

// Makes the temporary file with `make`, which leaves it on the disk, and renames it over the
// target; removes it on any failure.
template <class Make> void made_then_renamed(const std::filesystem::path& target, Make&& make) {
    const std::filesystem::path temporary = temporary_for(target);
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored); // left by a write that was killed
    try {
        make(temporary);
        platform::replace_file(temporary, target);
    } catch (const platform::OsError& error) {
        std::filesystem::remove(temporary, ignored);
        // Named by the file the user knows, not by its temporary name.
        throw platform::OsError(error.code(), std::string(error.what()) + ": '" +
                                                  platform::path_to_utf8(target) + "'");
    } catch (...) {
        std::filesystem::remove(temporary, ignored);
        throw;
    }
}

} // namespace

std::filesystem::path temporary_for(const std::filesystem::path& target) {
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    return temporary;
}

void write(const std::filesystem::path& target, std::string_view bytes) {
    made_then_renamed(target, [bytes](const std::filesystem::path& temporary) {
        platform::write_file_synced(temporary, bytes);
    });
}

void replace(const std::filesystem::path& target,
             const std::function<void(const std::filesystem::path& temporary)>& make) {
    made_then_renamed(target, [&make](const std::filesystem::path& temporary) {
        make(temporary);
        platform::sync_file(temporary);
    });
}

} // namespace atomic_file
