// The launchers of the POSIX desktops where they differ from the Windows ones (launchers.h):
// FreeRDP or Remmina, ssh in the desktop's terminal, a VNC viewer given its password file.
#pragma once

#include <string>

namespace connectors {

void _rdp_posix(const std::string& address, const std::string& username,
                const std::string& password);
void _ssh_posix(const std::string& address, const std::string& username,
                const std::string& password);
void _vnc_posix(const std::string& address, const std::string& username,
                const std::string& password);

} // namespace connectors
