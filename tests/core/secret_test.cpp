// Clear-text passwords wiped from their whole buffer, also when a scope ends by an exception.
#include "core/secret.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Whether the buffer, as far as the text owns it, holds zeros only; the text's buffer stays
// allocated after the wipe, so it can be read.
bool zeroed(const char* buffer, size_t capacity) {
    return std::all_of(buffer, buffer + capacity, [](char c) { return c == '\0'; });
}

std::string cut_short() {
    std::string text(200, 'x');
    text.resize(3);
    return text;
}

TEST(SecretTest, TheWholeBufferIsZeroedAlsoBeyondAShortenedText) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Inside the string object, on the heap, and an earlier longer content behind a short one.
    Case cases[] = {{"short", "geheim"}, {"long", std::string(200, 'x')}, {"cut", cut_short()}};
    for (auto& c : cases) {
        const char* buffer = c.text.data();
        const size_t capacity = c.text.capacity();
        secret::wipe(c.text);
        EXPECT_TRUE(c.text.empty());
        ASSERT_EQ(c.text.data(), buffer) << c.name;
        EXPECT_TRUE(zeroed(buffer, capacity)) << c.name;
    }
}

TEST(SecretTest, TextsAreWipedWhenTheScopeEndsByAnException) {
    std::string password(100, 'p');
    std::vector<std::string> args{"-i", "123", "--Password", std::string(100, 'p')};
    const char* buffer = password.data();
    const char* arg_buffer = args[3].data();
    try {
        const secret::WipedOnExit wiped_password(password);
        const secret::WipedOnExit wiped_args(args);
        throw std::runtime_error("start failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(zeroed(buffer, 100));
    EXPECT_TRUE(zeroed(arg_buffer, 100));
    EXPECT_EQ(args.size(), 4U);
    EXPECT_TRUE(std::all_of(args.begin(), args.end(), [](const auto& arg) { return arg.empty(); }));
}

} // namespace
