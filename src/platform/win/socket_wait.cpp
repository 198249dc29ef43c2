#include "platform/platform.h"
#include "win/win_error.h"

// winsock2.h before anything that brings windows.h.
#include <winsock2.h>

namespace platform {

namespace {

SOCKET socket_of(std::intptr_t native) {
    return static_cast<SOCKET>(native);
}

} // namespace

// select waits on sockets alone: a cancel is a datagram that a loopback socket, connected to
// itself, sends to itself and never reads.
SocketWait::SocketWait() {
    WSADATA data;
    if (const int failed = WSAStartup(MAKEWORD(2, 2), &data)) {
        throw win::windows_error(static_cast<unsigned long>(failed));
    }
    const SOCKET wake = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    auto* any = reinterpret_cast<sockaddr*>(&address);
    if (wake == INVALID_SOCKET || ::bind(wake, any, sizeof address) != 0 ||
        ::getsockname(wake, any, &size) != 0 || ::connect(wake, any, sizeof address) != 0) {
        const auto error = static_cast<unsigned long>(WSAGetLastError());
        if (wake != INVALID_SOCKET) {
            ::closesocket(wake);
        }
        WSACleanup();
        throw win::windows_error(error);
    }
    wake_read_ = static_cast<std::intptr_t>(wake);
    wake_write_ = wake_read_;
}

SocketWait::~SocketWait() {
    ::closesocket(socket_of(wake_read_));
    WSACleanup();
}

SocketWait::Outcome SocketWait::wait(std::intptr_t socket, int timeout_ms) {
    fd_set readable;
    fd_set failed;
    FD_ZERO(&readable);
    FD_ZERO(&failed);
    FD_SET(socket_of(wake_read_), &readable);
    if (socket >= 0) {
        FD_SET(socket_of(socket), &readable);
        FD_SET(socket_of(socket), &failed);
    }
    timeval timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    const int ready = ::select(0, &readable, nullptr, &failed, &timeout);
    if (ready == SOCKET_ERROR) {
        throw win::windows_error(static_cast<unsigned long>(WSAGetLastError()));
    }
    if (FD_ISSET(socket_of(wake_read_), &readable)) {
        return Outcome::cancelled;
    }
    return ready > 0 ? Outcome::readable : Outcome::timed_out;
}

void SocketWait::cancel() {
    const char byte = 1;
    ::send(socket_of(wake_write_), &byte, 1, 0);
}

} // namespace platform
