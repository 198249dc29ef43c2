// Connecting: the program of a connection started with its password, and the session recorded;
// and a connection's password handed over through the clipboard.
#pragma once

#include "core/db/records.h"

#include <optional>
#include <string>

class QWidget;

namespace connect_flow {

// Starts the connection's program and records a session of it. What fails is logged (never the
// password) and told in a box; returns the session recorded, nothing after a failure.
std::optional<db::Id> launch(QWidget* parent, const db::Customer& customer,
                             const db::Connection& connection);

// The same for a quick connect to a typed ID or address, recorded without a customer.
std::optional<db::Id> launch_quick(QWidget* parent, const std::string& kind,
                                   const std::string& address);

// Starts the program only, for a login that may not change data: no session is recorded.
// Whether it started; what fails is told as by launch. A stored password first asks the lock
// (password_unlock.h), and nothing starts without its answer.
bool start_unrecorded(QWidget* parent, const db::Customer& customer,
                      const db::Connection& connection);
bool start_quick_unrecorded(QWidget* parent, const std::string& kind, const std::string& address);

// Puts the connection's password on the clipboard for 30 s, once the lock lets it. A password
// made under another account is told in a box; returns whether it was copied.
bool copy_password(QWidget* parent, const db::Connection& connection);

} // namespace connect_flow
