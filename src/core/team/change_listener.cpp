#include "core/team/change_listener.h"

#include "core/team/schema.h"

#include <exception>
#include <string>
#include <utility>

namespace team {

namespace {
// A connection that died without a word from the server shows only when it is used.
constexpr int CHECK_AFTER_MS = 30'000;
// How long a gone server is left alone before the next try.
constexpr int RETRY_AFTER_MS = 1'000;
} // namespace

ChangeListener::ChangeListener(Server server, std::function<void()> heard)
    : connection_(std::move(server)), heard_(std::move(heard)), thread_([this] { _run(); }) {}

ChangeListener::~ChangeListener() {
    wait_.cancel();
    thread_.join();
}

void ChangeListener::_run() {
    const std::string listen = std::string("LISTEN ") + CHANGES_CHANNEL;
    using Outcome = platform::SocketWait::Outcome;
    bool listening = false;
    for (;;) {
        try {
            if (!listening) {
                connection_.exec(listen);
                listening = true;
                heard_();
            }
            const Outcome outcome = wait_.wait(connection_.socket(), CHECK_AFTER_MS);
            if (outcome == Outcome::cancelled) {
                return;
            }
            if (outcome == Outcome::timed_out) {
                connection_.exec(listen);
            }
            if (!connection_.take_notifications().empty()) {
                heard_();
            }
        } catch (const std::exception&) {
            // The server is gone or failed: listened to anew once it answers again.
            listening = false;
            if (wait_.wait(-1, RETRY_AFTER_MS) == Outcome::cancelled) {
                return;
            }
        }
    }
}

} // namespace team
