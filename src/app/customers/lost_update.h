// Saves and deletes of a customer or connection as loaded, which another technician may have
// changed or deleted since: the question what to keep, then the save or delete it asks for.
// A failure of the data store throws, as the store's own operations do.
#pragma once

#include "core/db/customers.h"

#include <optional>

class CustomerDialog;
class QWidget;

namespace lost_update {

// Saves the dialog over the customer as loaded. Changed meanwhile: shows what differs and saves
// again over the new version when "Meine Änderung übernehmen" is chosen; deleted meanwhile:
// saves it as a new customer when asked to. The id stored; nothing when the other's was kept.
std::optional<db::Id> save_customer(QWidget* parent, const CustomerDialog& dialog,
                                    const db::Customer& loaded);
// The same for the fields of a connection of customer `cid`.
std::optional<db::Id> save_connection(QWidget* parent, db::Id cid, db::ConnectionData fields,
                                      const db::Connection& loaded);

// Deletes the row as shown; changed since, it shows what changed and deletes only when told
// to. Whether the row is gone.
bool delete_customer(QWidget* parent, const db::Customer& shown);
bool delete_connection(QWidget* parent, const db::Connection& shown);

} // namespace lost_update
