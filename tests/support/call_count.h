// Counts the calls of a callback made on another thread, and lets a test wait for the next.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testing_support {

class CallCount {
public:
    void operator()() {
        const std::lock_guard lock(mutex_);
        ++count_;
        grown_.notify_all();
    }
    int count() {
        const std::lock_guard lock(mutex_);
        return count_;
    }
    // Whether the count passes `seen` within the wait.
    bool passes(int seen, std::chrono::seconds wait) {
        std::unique_lock lock(mutex_);
        return grown_.wait_for(lock, wait, [&] { return count_ > seen; });
    }

private:
    std::mutex mutex_;
    std::condition_variable grown_;
    int count_ = 0;
};

} // namespace testing_support
