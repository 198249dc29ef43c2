// The way out of a damaged live database: the newest backup, offered for restore.
#pragma once

#include <QString>

class QWidget;

namespace app {

// Tells the user that the database is damaged (`damage`: what was found) and offers to restore
// the newest backup, the damaged file staying as the restore's safety copy; without a backup it
// says so. Returns whether a backup was restored.
bool offer_restore(QWidget* parent, const QString& damage);

} // namespace app
