// Prints the data folder that the program would use from where this copy lies.
#include "core/paths.h"
#include "platform/platform.h"

#include <cstdio>
#include <string>

int main() {
    const std::string folder = platform::path_to_utf8(paths::user_data_dir());
    std::fwrite(folder.data(), 1, folder.size(), stdout);
    return 0;
}
