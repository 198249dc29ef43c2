// The launchers of the connection kinds (see connection_kinds.h).
#pragma once

#include <string>

namespace connectors {

void _anydesk(const std::string& address, const std::string& username, const std::string& password);
void _teamviewer(const std::string& address, const std::string& username,
                 const std::string& password);
void _rustdesk(const std::string& address, const std::string& username,
               const std::string& password);
void _hoptodesk(const std::string& address, const std::string& username,
                const std::string& password);
void _rdp(const std::string& address, const std::string& username, const std::string& password);
void _ssh(const std::string& address, const std::string& username, const std::string& password);
void _vnc(const std::string& address, const std::string& username, const std::string& password);
void _web(const std::string& address, const std::string& username, const std::string& password);

} // namespace connectors
