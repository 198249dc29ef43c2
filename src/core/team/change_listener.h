// Hears the team's changes as the server commits them: a connection of its own listens on the
// schema's channel, and a thread of its own waits on it, following the server away and back.
#pragma once

#include "core/team/connection.h"
#include "core/team/server.h"
#include "platform/platform.h"

#include <functional>
#include <thread>

namespace team {

class ChangeListener {
public:
    // Runs `heard` on the listener's thread each time it begins to listen (at first, and when
    // the server is back after it was gone: what changed before was announced to no one), and
    // once for each batch of notices that arrive together. `heard` must not throw.
    ChangeListener(Server server, std::function<void()> heard);
    // Stops at once while the thread waits; a connection attempt under way ends first.
    ~ChangeListener();
    ChangeListener(const ChangeListener&) = delete;
    ChangeListener& operator=(const ChangeListener&) = delete;

private:
    void _run();

    Connection connection_;
    std::function<void()> heard_;
    platform::SocketWait wait_;
    // Started last, once everything it uses is there.
    std::thread thread_;
};

} // namespace team
