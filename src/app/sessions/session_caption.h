// What a running session is shown as: the customer in bold and the connection after it,
// shortened to the width there is, the customer's name first.
#pragma once

#include "core/db/records.h"

#include <QString>

class QFont;

namespace app {

// The connection of a session as "AnyDesk 123 456 789": the kind and the address (the one typed
// for a quick connect), the kind alone when the connection is gone, nothing without a kind.
QString session_connection(const db::Session& session);

// "⏱  <b>{customer}</b> · {connection}" as rich text for the width: the name is shortened until
// about a dozen characters are left, then the connection.
QString session_caption_html(const QString& customer, const QString& connection, const QFont& font,
                             int width);

// The same as plain text, whole.
QString session_caption_text(const QString& customer, const QString& connection);

} // namespace app
