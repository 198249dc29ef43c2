#include "core/team/passphrase_tries.h"

namespace team {

void PassphraseTries::wrong(Clock::time_point now) {
    ++wrong_in_a_row_;
    last_wrong_ = now;
}

void PassphraseTries::right() {
    wrong_in_a_row_ = 0;
}

std::chrono::seconds PassphraseTries::wait_left(Clock::time_point now) const {
    if (wrong_in_a_row_ < FREE_TRIES) {
        return std::chrono::seconds(0);
    }
    const auto left = last_wrong_ + PAUSE - now;
    if (left <= Clock::duration::zero()) {
        return std::chrono::seconds(0);
    }
    // Rounded up: "1 s" until the very end.
    return std::chrono::ceil<std::chrono::seconds>(left);
}

PassphraseTries& passphrase_tries() {
    static PassphraseTries tries;
    return tries;
}

} // namespace team
