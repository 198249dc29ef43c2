// Clear-text passwords are overwritten before their memory is given back.
#pragma once

#include <string>
#include <vector>

namespace secret {

// Overwrites the whole buffer of the text with zeros and empties it.
void wipe(std::string& text);
void wipe(std::vector<std::string>& texts);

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

} // namespace secret
