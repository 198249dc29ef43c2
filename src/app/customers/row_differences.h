// What differs between two states of a customer or a connection, one line per field as the
// dialogs name it: "Telefon: 044 111 22 33 → 044 999 88 77". A password is named, never shown.
#pragma once

#include "core/db/records.h"

#include <QStringList>

namespace app {

QStringList customer_differences(const db::Customer& from, const db::Customer& to);
QStringList connection_differences(const db::Connection& from, const db::Connection& to);

} // namespace app
