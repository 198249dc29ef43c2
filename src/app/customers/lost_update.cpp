#include "app/customers/lost_update.h"

#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/customers/customer_dialog.h"
#include "app/customers/customer_store.h"
#include "app/customers/row_differences.h"
#include "core/store/data_store.h"

namespace lost_update {

namespace {
const QString DELETE_TITLE = QStringLiteral("Löschen");

QString changed_text(const QString& name, const std::string& by) {
    return QStringLiteral("„%1“ wurde inzwischen von %2 geändert.").arg(name, to_qstring(by));
}

QString deleted_text(const QString& name, const std::string& by) {
    return QStringLiteral("„%1“ wurde inzwischen von %2 gelöscht.").arg(name, to_qstring(by));
}

QString listed(const QString& heading, const QStringList& differences) {
    return differences.isEmpty()
               ? QString()
               : QStringLiteral("\n\n%1\n%2").arg(heading, differences.join('\n'));
}

// Asks about a save that met a change: true to save mine over it.
bool keep_mine(QWidget* parent, const QString& title, const QString& name, const std::string& by,
               const QStringList& differences) {
    return prompts::choose(
        parent, title,
        changed_text(name, by) +
            listed(QStringLiteral("Werte von %1 → deine:").arg(to_qstring(by)), differences),
        QStringLiteral("Meine Änderung übernehmen"), QStringLiteral("Verwerfen"));
}

bool save_as_new(QWidget* parent, const QString& title, const QString& name,
                 const std::string& by) {
    return prompts::choose(parent, title, deleted_text(name, by),
                           QStringLiteral("Als neu speichern"), QStringLiteral("Verwerfen"));
}

// Asks about a delete of a row changed since it was shown: true to delete it still.
bool delete_still(QWidget* parent, const QString& name, const std::string& by,
                  const QStringList& differences) {
    return prompts::confirm_destructive(parent, DELETE_TITLE,
                                        changed_text(name, by) +
                                            listed(QStringLiteral("Vorher → jetzt:"), differences) +
                                            QStringLiteral("\n\nTrotzdem löschen?"));
}

// Deletes the row (a customer or a connection) at the version shown; asks first when another
// technician changed it since.
template <class Row>
bool delete_asking(QWidget* parent, const Row& shown, const QString& name,
                   void (store::DataStore::*remove)(db::Id, std::optional<std::int64_t>),
                   const std::optional<Row>& (store::ChangedMeanwhile::*now)() const,
                   QStringList (*differences)(const Row&, const Row&)) {
    std::optional<std::int64_t> version = shown.version;
    while (true) {
        try {
            (store::current().*remove)(shown.id, version);
            return true;
        } catch (const store::ChangedMeanwhile& change) {
            const std::optional<Row>& theirs = (change.*now)();
            if (!theirs) {
                prompts::information(parent, DELETE_TITLE, deleted_text(name, change.by()));
                return true;
            }
            if (!delete_still(parent, name, change.by(), differences(shown, *theirs))) {
                return false;
            }
            version = theirs->version;
        }
    }
}

// The customer as the dialog would save it.
db::Customer as_edited(const CustomerDialog& dialog, db::Customer customer) {
    const db::CustomerData fields = dialog.values();
    customer.name = fields.name.value_or(std::string());
    customer.company = fields.company;
    customer.phone = fields.phone;
    customer.email = fields.email;
    customer.tags = fields.tags;
    customer.notes = fields.notes;
    customer.favorite = fields.favorite;
    customer.hourly_rate = dialog.hourly_rate();
    const db::CustomerAddress address = dialog.address();
    customer.street = address.street;
    customer.postal_code = address.postal_code;
    customer.town = address.town;
    customer.country = address.country;
    return customer;
}

db::Connection as_edited(const db::ConnectionData& fields, db::Connection connection) {
    connection.type = fields.type;
    connection.address = fields.address.value_or(std::string());
    connection.label = fields.label;
    connection.username = fields.username;
    connection.password_enc = fields.password_enc;
    connection.credential_id = fields.credential_id;
    return connection;
}
} // namespace

std::optional<db::Id> save_customer(QWidget* parent, const CustomerDialog& dialog,
                                    const db::Customer& loaded) {
    const QString title = QStringLiteral("Kunde speichern");
    const QString name = to_qstring(loaded.name);
    const db::Customer mine = as_edited(dialog, loaded);
    std::optional<db::Id> cid = loaded.id;
    std::optional<std::int64_t> version = loaded.version;
    while (true) {
        try {
            return store_customer(dialog, cid, version);
        } catch (const store::ChangedMeanwhile& change) {
            if (!change.customer()) {
                if (!save_as_new(parent, title, name, change.by())) {
                    return std::nullopt;
                }
                cid.reset();
                version.reset();
            } else if (keep_mine(parent, title, name, change.by(),
                                 app::customer_differences(*change.customer(), mine))) {
                version = change.customer()->version;
            } else {
                return std::nullopt;
            }
        }
    }
}

std::optional<db::Id> save_connection(QWidget* parent, db::Id cid, db::ConnectionData fields,
                                      const db::Connection& loaded) {
    const QString title = QStringLiteral("Verbindung speichern");
    const QString name = to_qstring(loaded.address);
    const db::Connection mine = as_edited(fields, loaded);
    std::optional<db::Id> conn_id = loaded.id;
    fields.version = loaded.version;
    while (true) {
        try {
            return store::current().save_connection(cid, fields, conn_id);
        } catch (const store::ChangedMeanwhile& change) {
            if (!change.connection()) {
                if (!save_as_new(parent, title, name, change.by())) {
                    return std::nullopt;
                }
                conn_id.reset();
                fields.version.reset();
            } else if (keep_mine(parent, title, name, change.by(),
                                 app::connection_differences(*change.connection(), mine))) {
                fields.version = change.connection()->version;
            } else {
                return std::nullopt;
            }
        }
    }
}

bool delete_customer(QWidget* parent, const db::Customer& shown) {
    return delete_asking(parent, shown, to_qstring(shown.name), &store::DataStore::delete_customer,
                         &store::ChangedMeanwhile::customer, app::customer_differences);
}

bool delete_connection(QWidget* parent, const db::Connection& shown) {
    return delete_asking(parent, shown, to_qstring(shown.address),
                         &store::DataStore::delete_connection, &store::ChangedMeanwhile::connection,
                         app::connection_differences);
}

} // namespace lost_update
