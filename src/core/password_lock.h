// The lock over the stored passwords: closed until the user proves who they are, open again
// until the program has gone without input for the chosen time. Time comes from a clock given in,
// so that the lock can be judged without waiting.
#pragma once

#include <chrono>
#include <functional>

class PasswordLock {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit PasswordLock(Clock clock);

    // Whether the lock applies at all, and after how long without input it closes.
    void configure(bool on, std::chrono::minutes idle_limit);

    // Input into the program: the idle time starts anew. An idle time already over has closed
    // the lock first, so input cannot reopen it.
    void note_input();

    // Whether a stored password must wait for the user's proof. A clock that went back counts
    // as idle: the lock errs on the closed side.
    bool locked() const;

    // The user proved who they are: open until the next idle period.
    void unlock();

private:
    bool idle_over() const;

    Clock clock_;
    bool on_ = false;
    std::chrono::minutes idle_limit_{15};
    bool open_ = false;
    std::chrono::system_clock::time_point last_input_;
};
