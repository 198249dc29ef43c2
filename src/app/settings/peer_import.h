// The import of other connection managers' files from the window: read, a master password
// asked where a file needs one, the preview, then the import with its report.
#pragma once

#include "core/importing/peers/peer_file.h"

#include <filesystem>
#include <string>
#include <vector>

class QWidget;

struct PeerSource {
    std::filesystem::path file;
    std::string bytes;
    importing::PeerKind kind;
};

// Returns whether the address book was written.
bool import_peer_files(QWidget* parent, const std::vector<PeerSource>& sources);
