#include "platform/platform.h"
#include "win/wide.h"

#include <windows.h>

namespace platform {

unsigned long process_id() {
    return GetCurrentProcessId();
}

std::string computer_name() {
    DWORD size = 0;
    GetComputerNameExW(ComputerNameDnsHostname, nullptr, &size);
    std::wstring name(size, L'\0');
    if (size == 0 || !GetComputerNameExW(ComputerNameDnsHostname, name.data(), &size)) {
        return {};
    }
    name.resize(size);
    return win::narrow(name);
}

} // namespace platform
