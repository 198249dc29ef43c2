// Passwords on the clipboard: marked as secret for clipboard managers and removed again after
// a while, or when the program closes, as long as the clipboard still holds them.
#pragma once

#include <QString>
#include <chrono>

namespace password_clipboard {

// Puts the password on the clipboard and arms its clearing.
void copy(const QString& password);

// Clears the clipboard now when it still holds a password whose clearing is pending; the
// program calls this when its window closes.
void clear_pending();

// The time after which a copied password is cleared: 30 s, shorter in tests.
void set_clear_interval(std::chrono::milliseconds interval);

} // namespace password_clipboard
