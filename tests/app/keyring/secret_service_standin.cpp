// A stand-in for the desktop's keyring: the parts of the Secret Service interface that the
// program uses (a plain session, searching, reading and creating items in the default
// collection), kept in memory, on the session bus it is started on. Prints "ready" once its
// name is taken. With the argument "refuse", it takes no item.
#include "app/linux/secret_value.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMap>
#include <cstdio>

namespace {

using Attributes = QMap<QString, QString>;

struct Item {
    Attributes attributes;
    QByteArray value;
};

class Keyring : public QDBusVirtualObject {
public:
    explicit Keyring(bool refuse) : refuse_(refuse) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();
        QList<QVariant> reply;
        if (member == "OpenSession") {
            reply = {QVariant::fromValue(QDBusVariant(QString())),
                     QVariant::fromValue(QDBusObjectPath("/org/freedesktop/secrets/session/1"))};
        } else if (member == "SearchItems") {
            const auto wanted = qdbus_cast<Attributes>(args.value(0));
            QList<QDBusObjectPath> found;
            for (auto it = items_.begin(); it != items_.end(); ++it) {
                if (matches(it.value().attributes, wanted)) {
                    found << QDBusObjectPath(it.key());
                }
            }
            reply = {QVariant::fromValue(found), QVariant::fromValue(QList<QDBusObjectPath>{})};
        } else if (member == "GetSecrets") {
            QMap<QDBusObjectPath, SecretValue> secrets;
            for (const QDBusObjectPath& item : qdbus_cast<QList<QDBusObjectPath>>(args.value(0))) {
                if (items_.contains(item.path())) {
                    secrets.insert(item, SecretValue{qdbus_cast<QDBusObjectPath>(args.value(1)),
                                                     {},
                                                     items_[item.path()].value,
                                                     "application/octet-stream"});
                }
            }
            reply = {QVariant::fromValue(secrets)};
        } else if (member == "CreateItem" &&
                   message.path() == "/org/freedesktop/secrets/aliases/default") {
            const QVariantMap properties = qdbus_cast<QVariantMap>(args.value(0));
            const auto secret = qdbus_cast<SecretValue>(args.value(1));
            const QString path = QStringLiteral("/org/freedesktop/secrets/collection/login/%1")
                                     .arg(items_.size() + 1);
            if (!refuse_) {
                items_.insert(path, {qdbus_cast<Attributes>(properties.value(
                                         "org.freedesktop.Secret.Item.Attributes")),
                                     secret.value});
            }
            reply = {QVariant::fromValue(QDBusObjectPath(path)),
                     QVariant::fromValue(QDBusObjectPath("/"))};
        } else {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, member));
            return true;
        }
        connection.send(message.createReply(reply));
        return true;
    }

private:
    static bool matches(const Attributes& have, const Attributes& wanted) {
        for (auto it = wanted.begin(); it != wanted.end(); ++it) {
            if (have.value(it.key()) != it.value()) {
                return false;
            }
        }
        return true;
    }

    bool refuse_;
    QMap<QString, Item> items_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<SecretValue>();
    qDBusRegisterMetaType<QMap<QDBusObjectPath, SecretValue>>();
    qDBusRegisterMetaType<Attributes>();
    Keyring keyring(app.arguments().contains("refuse"));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject("/org/freedesktop/secrets", &keyring,
                                   QDBusConnection::SubPath) ||
        !bus.registerService("org.freedesktop.secrets")) {
        std::fprintf(stderr, "no session bus\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
