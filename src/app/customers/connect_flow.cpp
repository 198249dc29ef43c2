#include "app/customers/connect_flow.h"

#include "app/common/password_clipboard.h"
#include "app/common/password_unlock.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "app/common/vault_failure.h"
#include "core/connectors/connection_kinds.h"
#include "core/connectors/connectors.h"
#include "core/constants.h"
#include "core/db/sessions.h"
#include "core/logfile.h"
#include "core/secret.h"
#include "core/store/connection_login.h"
#include "core/store/data_store.h"
#include "platform/platform.h"

#include <exception>
#include <functional>

namespace {
// Where the program of the kind can be set, for the kinds whose path can be set at all.
QString path_hint(const std::string& kind) {
    if (connectors::installed_program(kind) == nullptr) {
        return {};
    }
    return QStringLiteral("\n\nDen Programmpfad kannst du unter Einstellungen › Programme › %1 "
                          "festlegen.")
        .arg(to_qstring(constants::type_label(kind)));
}

// Starts the program of the kind; a failure is logged with what was to be started (never the
// password) and told in a box. `whom` names the call in the log. Returns whether it started.
bool start_program(QWidget* parent, const std::string& whom, const std::string& kind,
                   const std::string& address, const std::string& username,
                   const std::string& password) {
    std::string started;
    QString failure;
    try {
        connectors::connect(kind, address, username, password);
    } catch (const connectors::ProgramNotFound& error) {
        started = error.program();
        failure = QString::fromUtf8(error.what()) + path_hint(kind);
    } catch (const connectors::ConnectError& error) {
        // An unknown kind, or a refusal of the connection's own values: no program path helps.
        failure = QString::fromUtf8(error.what());
    } catch (const std::exception& error) {
        // Operating-system errors, and anything unforeseen, which must not end the program.
        if (const auto* refused = dynamic_cast<const connectors::StartFailed*>(&error)) {
            started = refused->program();
        }
        failure =
            QStringLiteral("Programm konnte nicht gestartet werden:\n") + app::failure_text(error);
    }
    if (!failure.isEmpty()) {
        logfile::warning("Verbindung fehlgeschlagen: " + kind + " " + whom + ", gestartet: " +
                         (started.empty() ? "nichts" : started) + ": " + to_utf8(failure));
        prompts::critical(parent, QStringLiteral("Verbindung"), failure);
        return false;
    }
    logfile::info("Verbindung " + kind + " " + whom);
    return true;
}

// Whom a quick connect reaches, as the log names it.
std::string quick_whom(const std::string& address) {
    return std::string(db::NO_CUSTOMER) + " " + address;
}

// Records the session of a started program; a failure is logged and told in a box.
std::optional<db::Id> record(QWidget* parent, const std::string& whom, const std::string& kind,
                             const std::function<db::Id()>& start_session) {
    try {
        return start_session();
    } catch (const std::exception& error) {
        const QString told = QStringLiteral("Das Programm wurde gestartet, die Sitzung konnte "
                                            "aber nicht erfasst werden:\n") +
                             app::failure_text(error);
        logfile::warning("Sitzung nicht erfasst: " + kind + " " + whom + ": " + to_utf8(told));
        prompts::critical(parent, QStringLiteral("Verbindung"), told);
        return std::nullopt;
    }
}
} // namespace

namespace connect_flow {

bool start_unrecorded(QWidget* parent, const db::Customer& customer,
                      const db::Connection& connection) {
    store::DataStore& data = store::current();
    const store::Login login = store::login_of(data, connection);
    // The stored password waits for the lock; without the right answer nothing starts.
    if (store::has_stored_password(connection, login) && !app::unlock_stored_passwords(parent)) {
        return false;
    }
    std::string password;
    const secret::WipedOnExit wiped(password);
    try {
        password = store::open_password(data, connection, login);
    } catch (const platform::OsError&) {
        // A password made under another account: the program starts without it.
    }
    return start_program(parent, customer.name, connection.type, connection.address, login.username,
                         password);
}

bool start_quick_unrecorded(QWidget* parent, const std::string& kind, const std::string& address) {
    return start_program(parent, quick_whom(address), kind, address, {}, {});
}

std::optional<db::Id> launch(QWidget* parent, const db::Customer& customer,
                             const db::Connection& connection) {
    if (!start_unrecorded(parent, customer, connection)) {
        return std::nullopt;
    }
    return record(parent, customer.name, connection.type, [&] {
        return store::current().start_session(customer.id, connection.id, connection.type);
    });
}

std::optional<db::Id> launch_quick(QWidget* parent, const std::string& kind,
                                   const std::string& address) {
    if (!start_quick_unrecorded(parent, kind, address)) {
        return std::nullopt;
    }
    return record(parent, quick_whom(address), kind,
                  [&] { return store::current().start_quick_session(kind, address); });
}

bool copy_password(QWidget* parent, const db::Connection& connection) {
    if (!app::unlock_stored_passwords(parent)) {
        return false;
    }
    QString password;
    try {
        store::DataStore& data = store::current();
        std::string plain =
            store::open_password(data, connection, store::login_of(data, connection));
        const secret::WipedOnExit wiped(plain);
        password = to_qstring(plain);
    } catch (const platform::OsError& error) {
        prompts::warning(parent, QStringLiteral("Tresor"), app::undecryptable_text(error));
        return false;
    }
    password_clipboard::copy(password);
    return true;
}

} // namespace connect_flow
