// A recording program in the system folder of the test's own Wine prefix, for a program of
// Windows that Wine lacks (mstsc); removed again when the object ends.
#pragma once

#include "platform/platform.h"
#include "recorder/recording.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace testing_support {

class SystemFolderRecorder {
public:
    SystemFolderRecorder(Recorders& recorders, const std::string& name,
                         Reads reads = Reads::arguments)
        : path_(platform::path_from_utf8(platform::system_program(name))) {
        // A program that Windows brings along is never replaced.
        EXPECT_FALSE(std::filesystem::exists(path_)) << path_;
        recorders.install_at(path_, reads);
    }
    ~SystemFolderRecorder() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    SystemFolderRecorder(const SystemFolderRecorder&) = delete;
    SystemFolderRecorder& operator=(const SystemFolderRecorder&) = delete;

private:
    std::filesystem::path path_;
};

} // namespace testing_support
