// The vault's key in the desktop's keyring, against a stand-in Secret Service on a private
// session bus: a new key goes to the keyring, a key file of before keeps working, and without
// a keyring, or with one that takes nothing, the key file keeps the key.
#include "app/linux/secret_service.h"
#include "core/vault.h"
#include "platform/platform.h"
#include "ui_test_support.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QTest>
#include <memory>

class PosixKeyringTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;
    QProcess bus_daemon;
    QString address;
    std::unique_ptr<QProcess> keyring;

    QDBusConnection bus() const {
        return QDBusConnection::connectToBus(address, QStringLiteral("private"));
    }

    // The stand-in on the private bus, until stop_keyring.
    void start_keyring(const QStringList& args = {}) {
        keyring = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        keyring->setProcessEnvironment(environment);
        keyring->start(QCoreApplication::applicationDirPath() + "/secret_service_standin", args);
        QVERIFY(keyring->waitForReadyRead(10000));
        QCOMPARE(keyring->readLine().trimmed(), QByteArray("ready"));
    }

    void stop_keyring() {
        if (keyring) {
            keyring->kill();
            keyring->waitForFinished();
            keyring.reset();
        }
    }

    std::shared_ptr<SecretServiceKeeper> use_keeper() {
        auto keeper = std::make_shared<SecretServiceKeeper>(bus());
        platform::set_key_keeper(keeper);
        return keeper;
    }

    bool hint_names_the_key_file() const {
        return platform::protection_description().find(env.vault_key().string()) !=
               std::string::npos;
    }

private slots:
    void initTestCase() {
        bus_daemon.start(QStringLiteral("dbus-daemon"),
                         {QStringLiteral("--session"), QStringLiteral("--nofork"),
                          QStringLiteral("--print-address")});
        if (!bus_daemon.waitForStarted(5000) || !bus_daemon.waitForReadyRead(10000)) {
            QSKIP("No dbus-daemon to run a private session bus.");
        }
        address = QString::fromUtf8(bus_daemon.readLine().trimmed());
        QVERIFY(bus().isConnected());
    }

    void cleanupTestCase() {
        platform::set_key_keeper(nullptr);
        QDBusConnection::disconnectFromBus(QStringLiteral("private"));
        bus_daemon.kill();
        bus_daemon.waitForFinished();
    }

    void init() { std::filesystem::remove(env.vault_key()); }

    void cleanup() {
        stop_keyring();
        platform::set_key_keeper(nullptr);
    }

    void without_a_keyring_the_key_file_keeps_the_key() {
        use_keeper();
        const std::string token = vault::encrypt("Geheim 1ä", false);
        QVERIFY(std::filesystem::exists(env.vault_key()));
        QCOMPARE(vault::decrypt(token), std::string("Geheim 1ä"));
        QVERIFY(hint_names_the_key_file());
    }

    void a_running_keyring_keeps_a_new_key() {
        start_keyring();
        const auto keeper = use_keeper();
        QVERIFY(!keeper->read_key());
        QVERIFY(platform::protection_description().find("Secret Service") != std::string::npos);

        const std::string token = vault::encrypt("Geheim 1ä", false);
        QVERIFY(!std::filesystem::exists(env.vault_key()));
        const std::optional<std::string> key = keeper->read_key();
        QVERIFY(key);
        QCOMPARE(key->size(), size_t(32));
        QCOMPARE(vault::decrypt(token), std::string("Geheim 1ä"));
        // Without the keyring the password cannot be opened, and no key is made in its place.
        stop_keyring();
        QVERIFY_THROWS_EXCEPTION(platform::OsError, vault::decrypt(token));
        QVERIFY_THROWS_EXCEPTION(platform::OsError, vault::encrypt("neu", true));
        QVERIFY(!std::filesystem::exists(env.vault_key()));
    }

    void a_key_file_of_before_keeps_working_beside_a_keyring() {
        const std::string token = vault::encrypt("Alt 2ö", false);
        QVERIFY(std::filesystem::exists(env.vault_key()));
        start_keyring();
        const auto keeper = use_keeper();
        QCOMPARE(vault::decrypt(token), std::string("Alt 2ö"));
        const std::string second = vault::encrypt("Neu 3ü", true);
        QCOMPARE(vault::decrypt(second), std::string("Neu 3ü"));
        QVERIFY(!keeper->read_key());
        QVERIFY(hint_names_the_key_file());
    }

    void a_keyring_that_takes_nothing_leaves_the_key_in_the_file() {
        start_keyring({QStringLiteral("refuse")});
        const auto keeper = use_keeper();
        const std::string token = vault::encrypt("Geheim 1ä", false);
        QVERIFY(std::filesystem::exists(env.vault_key()));
        QVERIFY(!keeper->read_key());
        QCOMPARE(vault::decrypt(token), std::string("Geheim 1ä"));
    }
};

QTEST_MAIN(PosixKeyringTest)
#include "posix_keyring_test.moc"
