#include "core/password_lock.h"

#include <utility>

PasswordLock::PasswordLock(Clock clock) : clock_(std::move(clock)), last_input_(clock_()) {}

void PasswordLock::configure(bool on, std::chrono::minutes idle_limit) {
    on_ = on;
    idle_limit_ = idle_limit;
}

bool PasswordLock::idle_over() const {
    const auto idle = clock_() - last_input_;
    return idle < idle.zero() || idle >= idle_limit_;
}

void PasswordLock::note_input() {
    if (idle_over()) {
        open_ = false;
    }
    last_input_ = clock_();
}

bool PasswordLock::locked() const {
    return on_ && (!open_ || idle_over());
}

void PasswordLock::unlock() {
    open_ = true;
    last_input_ = clock_();
}
