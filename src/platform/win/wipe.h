// Clear-text secrets in this layer are wiped before their buffers are freed.
#pragma once

#include <string>
#include <windows.h>

namespace platform::win {

template <typename Text> void wipe(Text& text) {
    SecureZeroMemory(text.data(), text.size() * sizeof(typename Text::value_type));
}

// Wipes the text when the scope ends, also by an exception.
template <typename Text> class WipedOnExit {
public:
    explicit WipedOnExit(Text& text) : text_(text) {}
    ~WipedOnExit() { wipe(text_); }
    WipedOnExit(const WipedOnExit&) = delete;
    WipedOnExit& operator=(const WipedOnExit&) = delete;

private:
    Text& text_;
};

} // namespace platform::win
