#include "app/customers/customer_store.h"

#include "app/customers/customer_dialog.h"
#include "core/db/customers.h"
#include "core/store/data_store.h"

db::Id store_customer(const CustomerDialog& dialog, std::optional<db::Id> cid,
                      std::optional<std::int64_t> version) {
    db::CustomerData fields = dialog.values();
    fields.version = version;
    const db::Id stored = store::current().save_customer(fields, cid);
    store::current().set_hourly_rate(stored, dialog.hourly_rate());
    store::current().set_address(stored, dialog.address());
    return stored;
}
