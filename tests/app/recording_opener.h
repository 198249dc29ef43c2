// A stand-in for the desktop's opener (xdg-open) on PATH that writes the target it was handed
// to a file, so a test sees what the program asked the shell to open.
#pragma once

#include "support/temp_data_dir.h"

#include <QByteArray>
#include <filesystem>
#include <string>

class RecordingOpener {
public:
    explicit RecordingOpener(const std::filesystem::path& folder)
        : bin_(folder / "opener-bin"), record_(folder / "opened.txt"), path_(qgetenv("PATH")) {
        std::filesystem::create_directories(bin_);
        testing_support::write_file(bin_ / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" +
                                                           record_.string() + ".part' && mv '" +
                                                           record_.string() + ".part' '" +
                                                           record_.string() + "'\n");
        std::filesystem::permissions(bin_ / "xdg-open", std::filesystem::perms::owner_all);
        qputenv("PATH", QByteArray::fromStdString(bin_.string()) + ":" + path_);
    }
    ~RecordingOpener() { qputenv("PATH", path_); }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    // Whether the opener has run and written its record.
    bool ran() const { return std::filesystem::exists(record_); }
    // The target it was handed.
    std::string target() const { return testing_support::read_file(record_); }

private:
    std::filesystem::path bin_;
    std::filesystem::path record_;
    QByteArray path_;
};
