// The lock over the stored passwords in the windows: every use of one asks
// unlock_stored_passwords first, and input into any window of the program keeps the lock open.
#pragma once

#include "platform/platform.h"

#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace app {

// Whether a stored password may be used now. While the lock is closed it asks first: the
// account's password on Windows, else the team passphrase in team mode, else the master
// password. A wrong answer is told, and it and Cancel give false; a right one opens the lock
// until the next idle period.
bool unlock_stored_passwords(QWidget* parent);

// The check of the team passphrase that team mode unlocks with; none leaves team mode to the
// master password.
void set_team_passphrase_check(std::function<bool(const std::string&)> check);

// Whether the lock can be on here, that is whether anything can open it again.
bool password_lock_possible();
// What opens the lock here, or why it cannot be on, as one sentence for the settings.
QString unlock_description();

// Key presses and mouse clicks in any window of the program start the idle time anew; the
// main window calls this, once is enough.
void watch_program_input();

// Answers in place of the system's account dialog; a null function gives it back. For tests.
using AccountPrompt = std::function<platform::AccountAnswer(QWidget* parent)>;
void set_account_prompt(AccountPrompt prompt);

} // namespace app
