// The questions the program asks once after its start: the sessions an earlier run left without
// an end, and the one-time offer to take over the predecessor program's customers.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

class QWidget;

namespace app {

// Asks about the sessions left without an end by an earlier run, if there are any; the session
// of this run's timer bar is not one of them.
void ask_missed_ends(QWidget* parent, std::optional<qint64> running_session);

// Offers once, while there are no customers, to take over the predecessor's database when one
// is found. Returns what the status bar tells after a takeover; a failure is told in a box.
std::optional<QString> offer_legacy_takeover(QWidget* parent);

} // namespace app
