#include "app/linux/secret_service.h"

#include "app/common/desktop_keyring.h"
#include "app/linux/secret_value.h"
#include "platform/common/os_error.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEventLoop>
#include <QMap>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.secrets");
const QString SERVICE_PATH = QStringLiteral("/org/freedesktop/secrets");
const QString SERVICE_INTERFACE = QStringLiteral("org.freedesktop.Secret.Service");
const QString DEFAULT_COLLECTION = QStringLiteral("/org/freedesktop/secrets/aliases/default");
const QString PROMPT_INTERFACE = QStringLiteral("org.freedesktop.Secret.Prompt");
const QString NO_PROMPT = QStringLiteral("/");
constexpr int PROMPT_WAIT_MS = 120000;

using Attributes = QMap<QString, QString>;
using Secrets = QMap<QDBusObjectPath, SecretValue>;

void register_types() {
    static const bool registered = [] {
        qDBusRegisterMetaType<SecretValue>();
        qDBusRegisterMetaType<Secrets>();
        qDBusRegisterMetaType<Attributes>();
        return true;
    }();
    (void)registered;
}

// The attributes that find the vault's key among the user's secrets.
Attributes key_attributes() {
    return {{QStringLiteral("application"), QStringLiteral("Korvanel.Wartorium")},
            {QStringLiteral("purpose"), QStringLiteral("vault-key")}};
}

platform::OsError unavailable(const QString& why) {
    return platform::os_error(platform::ERROR_CODE_NOT_SUPPORTED,
                              "Der Schlüsselbund antwortet nicht: " + why.toStdString());
}

QList<QVariant> call(const QDBusConnection& bus, const QString& path, const QString& interface,
                     const QString& method, const QList<QVariant>& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(SERVICE, path, interface, method);
    message.setArguments(args);
    const QDBusMessage reply = bus.call(message, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        throw unavailable(reply.errorMessage());
    }
    return reply.arguments();
}

QList<QDBusObjectPath> paths_of(const QVariant& value) {
    return qdbus_cast<QList<QDBusObjectPath>>(value);
}

// Lets the desktop ask the user (to unlock the keyring) and waits until the prompt completes;
// whether the user agreed shows in what the keyring holds afterwards.
void run_prompt(const QDBusConnection& bus, const QDBusObjectPath& prompt) {
    if (prompt.path() == NO_PROMPT) {
        return;
    }
    QEventLoop loop;
    QDBusConnection watched(bus);
    if (!watched.connect(SERVICE, prompt.path(), PROMPT_INTERFACE, QStringLiteral("Completed"),
                         &loop, SLOT(quit()))) {
        throw unavailable(QStringLiteral("Prompt"));
    }
    call(bus, prompt.path(), PROMPT_INTERFACE, QStringLiteral("Prompt"), {QString()});
    QTimer::singleShot(PROMPT_WAIT_MS, &loop, [&loop] { loop.exit(1); });
    if (loop.exec() != 0) {
        throw unavailable(QStringLiteral("keine Antwort auf die Abfrage"));
    }
}

QDBusObjectPath open_session(const QDBusConnection& bus) {
    const QList<QVariant> reply =
        call(bus, SERVICE_PATH, SERVICE_INTERFACE, QStringLiteral("OpenSession"),
             {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    if (reply.size() != 2) {
        throw unavailable(QStringLiteral("OpenSession"));
    }
    return qvariant_cast<QDBusObjectPath>(reply[1]);
}

// The key's items, unlocked and locked.
QList<QVariant> search_key(const QDBusConnection& bus) {
    QList<QVariant> found =
        call(bus, SERVICE_PATH, SERVICE_INTERFACE, QStringLiteral("SearchItems"),
             {QVariant::fromValue(key_attributes())});
    if (found.size() != 2) {
        throw unavailable(QStringLiteral("SearchItems"));
    }
    return found;
}

} // namespace

bool SecretServiceKeeper::holds_key() {
    register_types();
    const QList<QVariant> found = search_key(bus_);
    return !paths_of(found[0]).isEmpty() || !paths_of(found[1]).isEmpty();
}

std::optional<std::string> SecretServiceKeeper::read_key() {
    register_types();
    const QDBusObjectPath session = open_session(bus_);
    const QList<QVariant> found = search_key(bus_);
    QList<QDBusObjectPath> items = paths_of(found[0]);
    if (const QList<QDBusObjectPath> locked = paths_of(found[1]);
        items.isEmpty() && !locked.isEmpty()) {
        const QList<QVariant> unlocked =
            call(bus_, SERVICE_PATH, SERVICE_INTERFACE, QStringLiteral("Unlock"),
                 {QVariant::fromValue(locked)});
        if (unlocked.size() != 2) {
            throw unavailable(QStringLiteral("Unlock"));
        }
        run_prompt(bus_, qvariant_cast<QDBusObjectPath>(unlocked[1]));
        items = locked;
    }
    if (items.isEmpty()) {
        return std::nullopt;
    }
    const QList<QVariant> secrets = call(
        bus_, SERVICE_PATH, SERVICE_INTERFACE, QStringLiteral("GetSecrets"),
        {QVariant::fromValue(QList<QDBusObjectPath>{items.first()}), QVariant::fromValue(session)});
    if (secrets.isEmpty()) {
        throw unavailable(QStringLiteral("GetSecrets"));
    }
    Secrets by_item = qdbus_cast<Secrets>(secrets[0]);
    if (by_item.isEmpty()) {
        return std::nullopt;
    }
    QByteArray& value = by_item.first().value;
    std::string key(value.constData(), static_cast<size_t>(value.size()));
    value.fill('\0');
    return key;
}

void SecretServiceKeeper::write_key(const std::string& key) {
    register_types();
    const QDBusObjectPath session = open_session(bus_);
    const QVariantMap properties{{QStringLiteral("org.freedesktop.Secret.Item.Label"),
                                  QStringLiteral("Wartorium: Schlüssel des Tresors")},
                                 {QStringLiteral("org.freedesktop.Secret.Item.Attributes"),
                                  QVariant::fromValue(key_attributes())}};
    SecretValue secret{session,
                       {},
                       QByteArray(key.data(), static_cast<qsizetype>(key.size())),
                       QStringLiteral("application/octet-stream")};
    const QList<QVariant> created =
        call(bus_, DEFAULT_COLLECTION, QStringLiteral("org.freedesktop.Secret.Collection"),
             QStringLiteral("CreateItem"), {properties, QVariant::fromValue(secret), true});
    secret.value.fill('\0');
    if (created.size() != 2) {
        throw unavailable(QStringLiteral("CreateItem"));
    }
    run_prompt(bus_, qvariant_cast<QDBusObjectPath>(created[1]));
    // Taken only when the keyring gives it back: a refused prompt stores nothing.
    std::optional<std::string> kept = read_key();
    const bool taken = kept == key;
    if (kept) {
        std::fill(kept->begin(), kept->end(), '\0');
    }
    if (!taken) {
        throw unavailable(QStringLiteral("der Schlüssel wurde nicht aufgenommen"));
    }
}

std::string SecretServiceKeeper::name() const {
    return "der Schlüsselbund deiner Sitzung (Secret Service)";
}

void use_desktop_keyring() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        platform::set_key_keeper(std::make_shared<SecretServiceKeeper>(bus));
    }
}
