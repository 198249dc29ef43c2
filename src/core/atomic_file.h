// Files replaced only by complete new ones: written under a temporary name beside the target,
// put on the disk, then renamed over it. A kill or a full disk leaves the old file or the new
// one, never a mix.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace atomic_file {

// The name under which the new file is made: the target's name with ".tmp" added.
std::filesystem::path temporary_for(const std::filesystem::path& target);

// Replaces the target by a file of exactly these bytes. A failure leaves the target as it was
// and removes the temporary file.
void write(const std::filesystem::path& target, std::string_view bytes);

// The same for a file that `make` creates under the name it is handed.
void replace(const std::filesystem::path& target,
             const std::function<void(const std::filesystem::path& temporary)>& make);

} // namespace atomic_file
