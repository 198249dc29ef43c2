// Wrong team passphrases in a row, counted per program run: after three the next try waits.
#pragma once

#include <chrono>

namespace team {

class PassphraseTries {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int FREE_TRIES = 3;
    static constexpr std::chrono::seconds PAUSE{30};

    void wrong(Clock::time_point now);
    void right();
    // How long the next try must still wait; zero when it may go now.
    std::chrono::seconds wait_left(Clock::time_point now) const;

private:
    int wrong_in_a_row_ = 0;
    Clock::time_point last_wrong_{};
};

// The count of this program run.
PassphraseTries& passphrase_tries();

} // namespace team
