#include "app/customers/customer_store.h"

#include "app/customers/customer_dialog.h"
#include "core/db/customers.h"

db::Id store_customer(const CustomerDialog& dialog, std::optional<db::Id> cid) {
    const db::Id stored = db::save_customer(dialog.values(), cid);
    db::set_hourly_rate(stored, dialog.hourly_rate());
    db::set_address(stored, dialog.address());
    return stored;
}
