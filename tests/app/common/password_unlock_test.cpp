// The lock over the stored passwords in the windows: copying, showing and connecting with a
// stored password wait for the right answer; input keeps the lock open; the settings group.
// Outside Windows the master password is typed through the prompts; on Windows the account's
// dialog is answered in its place.
#include "app/common/password_clipboard.h"
#include "app/common/password_unlock.h"
#include "app/customers/connection_dialog.h"
#include "app/customers/customer_detail_pane.h"
#include "app/customers/customers_page.h"
#include "app/main_window.h"
#include "app/sessions/session_timer_bar.h"
#include "app/settings/password_lock_group.h"
#include "core/db/customers.h"
#include "core/db/sessions.h"
#include "core/password_lock_settings.h"
#include "core/vault.h"
#include "core/wall_clock.h"
#include "platform/platform.h"
#include "recorder/recording.h"
#include "support/db_data.h"
#include "support/team_double.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <chrono>

using prompts::Kind;
using testing_support::connection_to;
using testing_support::customer_named;
using ui_test::button;
using namespace std::chrono_literals;

enum class Answer { right, wrong, cancel };
Q_DECLARE_METATYPE(Answer)

namespace {
const std::string MASTER = "Meister & Schlüssel 7";
const QString LOCKED_OUT = QStringLiteral("Das Passwort stimmt nicht.");

QWidget* pane(const MainWindow& window) {
    return window.customers->detail->content();
}
} // namespace

class PasswordUnlockTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;
    std::chrono::system_clock::time_point now{
        std::chrono::sys_days{std::chrono::year{2030} / 1 / 1}};
    int account_asks = 0;
    platform::AccountAnswer account_answer = platform::AccountAnswer::cancelled;

    const bool by_account = platform::account_check_available();

    void answer_with(Answer answer) {
        account_answer = answer == Answer::right   ? platform::AccountAnswer::right
                         : answer == Answer::wrong ? platform::AccountAnswer::wrong
                                                   : platform::AccountAnswer::cancelled;
        env.answers[Kind::Text] = answer == Answer::right   ? QString::fromStdString(MASTER)
                                  : answer == Answer::wrong ? QStringLiteral("meister")
                                                            : QString();
    }

    // How often the user was asked to unlock.
    int asks() const { return by_account ? account_asks : int(env.boxes(Kind::Text).size()); }

    void pass(std::chrono::seconds time) {
        now += time;
        wall_clock::fix_now(now);
    }

    db::Id stored_connection(const std::string& kind) {
        db::ConnectionData data = connection_to(kind, "anna-pc");
        data.password_enc = vault::encrypt("Geheim 1", false);
        return db::save_connection(db::save_customer(customer_named("Anna Aebi")), data);
    }

private slots:
    void initTestCase() {
        app::set_account_prompt([this](QWidget*) {
            ++account_asks;
            return account_answer;
        });
        if (!by_account) {
            password_lock::set_master_password(settings::store(), MASTER);
        }
    }
    void cleanupTestCase() {
        app::set_account_prompt({});
        wall_clock::fix_now(std::nullopt);
    }

    void init() {
        env.reset();
        account_asks = 0;
        answer_with(Answer::cancel);
        password_lock::save(settings::store(), {true, 15});
        password_clipboard::set_clear_interval(30s);
        // A day later than the test before: whatever it opened has closed.
        pass(24h);
        QGuiApplication::clipboard()->setText("vorher");
    }

    void copying_while_locked_asks_first_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<int>("told");
        QTest::newRow("right") << Answer::right << QStringLiteral("Geheim 1") << 0;
        QTest::newRow("wrong") << Answer::wrong << QStringLiteral("vorher") << 1;
        QTest::newRow("cancel") << Answer::cancel << QStringLiteral("vorher") << 0;
    }
    void copying_while_locked_asks_first() {
        QFETCH(Answer, answer);
        QFETCH(QString, copied);
        QFETCH(int, told);
        stored_connection("anydesk");
        answer_with(answer);
        MainWindow window;
        window.show();

        button(pane(window), "🔑")->click();
        QCOMPARE(asks(), 1);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
        const QList<prompts::Request> warnings = env.boxes(Kind::Warning);
        QCOMPARE(warnings.size(), told);
        if (told > 0) {
            QCOMPARE(warnings[0].text, LOCKED_OUT);
        }
        if (!by_account) {
            QCOMPARE(env.boxes(Kind::Text)[0].text, QStringLiteral("Master-Passwort:"));
        }
    }

    // Open until the program has gone the chosen time without input; key presses and clicks in
    // any of its windows count as input, the passing time alone does not.
    void the_lock_stays_open_while_the_program_is_used() {
        stored_connection("anydesk");
        answer_with(Answer::right);
        MainWindow window;
        window.show();
        QAbstractButton* key = button(pane(window), "🔑");

        QTest::mouseClick(key, Qt::LeftButton);
        QCOMPARE(asks(), 1);
        pass(14min);
        QGuiApplication::clipboard()->setText("vorher");
        QTest::mouseClick(key, Qt::LeftButton);
        QCOMPARE(asks(), 1);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Geheim 1"));

        for (int i = 0; i < 4; ++i) {
            pass(10min);
            if (i % 2 == 0) {
                QTest::keyClick(&window, Qt::Key_Shift);
            } else {
                QTest::mouseClick(window.customers, Qt::LeftButton);
            }
        }
        pass(14min);
        QTest::mouseClick(key, Qt::LeftButton);
        QCOMPARE(asks(), 1);

        pass(15min);
        QTest::keyClick(&window, Qt::Key_Shift);
        QTest::mouseClick(key, Qt::LeftButton);
        QCOMPARE(asks(), 2);
    }

    void off_or_locally_by_default_nothing_is_asked() {
        stored_connection("anydesk");
        MainWindow window;
        window.show();
        password_lock::save(settings::store(), {false, 15});
        button(pane(window), "🔑")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Geheim 1"));

        settings::store().remove(password_lock::ON);
        QGuiApplication::clipboard()->setText("vorher");
        button(pane(window), "🔑")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Geheim 1"));
        QCOMPARE(asks(), 0);
    }

    // In team mode the lock is on unless turned off, and the team passphrase opens it.
    void team_mode_unlocks_with_the_team_passphrase() {
        if (by_account) {
            QSKIP("Windows checks the account's password");
        }
        stored_connection("anydesk");
        settings::store().remove(password_lock::ON);
        testing_support::TeamDoubleInUse team;
        QStringList checked;
        app::set_team_passphrase_check([&](const std::string& typed) {
            checked << QString::fromStdString(typed);
            return typed == "Team-Satz 3";
        });
        MainWindow window;
        window.show();

        env.answers[Kind::Text] = QString::fromStdString(MASTER);
        button(pane(window), "🔑")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));
        env.answers[Kind::Text] = QStringLiteral("Team-Satz 3");
        button(pane(window), "🔑")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Geheim 1"));
        QCOMPARE(checked, (QStringList{QString::fromStdString(MASTER), "Team-Satz 3"}));
        QCOMPARE(env.boxes(Kind::Text).value(0).text, QStringLiteral("Team-Passphrase:"));
        QCOMPARE(env.boxes(Kind::Warning).value(0).text, LOCKED_OUT);
        app::set_team_passphrase_check({});
    }

    void showing_the_stored_password_asks_first() {
        const db::Id conn = stored_connection("anydesk");
        ConnectionDialog dialog(nullptr, db::get_connection(conn));
        answer_with(Answer::wrong);
        dialog.show_pw->click();
        QCOMPARE(asks(), 1);
        QVERIFY(dialog.password->text().isEmpty());
        QVERIFY(!dialog.show_pw->isChecked());
        QCOMPARE(dialog.show_pw->text(), QStringLiteral("anzeigen"));
        QCOMPARE(env.boxes(Kind::Warning).value(0).text, LOCKED_OUT);

        answer_with(Answer::right);
        dialog.show_pw->click();
        QCOMPARE(asks(), 2);
        QCOMPARE(dialog.password->text(), QStringLiteral("Geheim 1"));
        QCOMPARE(dialog.password->echoMode(), QLineEdit::Normal);
    }

    // Nothing starts and no session is recorded without the right answer; a connection without
    // a stored password starts as ever.
    void connecting_with_a_stored_password_asks_first() {
        testing_support::Recorders recorders;
        const std::filesystem::path recorder = recorders.install("fernwartung");
        settings::Value paths = settings::Value::object();
        paths["vnc"] = platform::path_to_utf8(recorder);
        settings::set(settings::PATHS, paths);
        const db::Id with_password = stored_connection("vnc");
        const db::Id cid = db::get_connection(with_password)->customer_id;
        db::save_connection(cid, connection_to("vnc", "bruno-pc"));
        MainWindow window;
        window.show();
        const auto connect_row = [&](int row) {
            ui_test::widgets<QAbstractButton>(
                ui_test::widgets<QFrame>(pane(window), "connRow").value(row), "connectBtn")
                .value(0)
                ->click();
        };

        answer_with(Answer::wrong);
        connect_row(0);
        answer_with(Answer::cancel);
        connect_row(0);
        QCOMPARE(asks(), 2);
        QVERIFY(!window.timer_bar->running());
        const QDate today = QDate::currentDate();
        QVERIFY(db::list_sessions("2000-01-01", today.toString(Qt::ISODate).toStdString(), cid)
                    .empty());

        connect_row(1);
        QCOMPARE(asks(), 2);
        QTRY_VERIFY(window.timer_bar->running());
        const std::vector<testing_support::Record> started = recorders.once_settled();
        QCOMPARE(started.size(), size_t(1));
        QCOMPARE(started[0].args, std::vector<std::string>{"bruno-pc"});
    }

    // Lifting the lock or giving it longer waits for the unlock; a refusal keeps it as it was.
    void the_settings_group_keeps_the_lock_from_being_lifted() {
        PasswordLockGroup group;
        QVERIFY(group.on->isChecked());
        QVERIFY(group.on->isEnabled());
        QCOMPARE(group.minutes->value(), 15);
        QCOMPARE(group.minutes->minimum(), 1);
        QCOMPARE(group.minutes->maximum(), 240);

        answer_with(Answer::wrong);
        group.on->click();
        QCOMPARE(asks(), 1);
        QVERIFY(group.on->isChecked());
        QCOMPARE(password_lock::load(settings::store(), false), (password_lock::Setting{true, 15}));

        // Shorter needs no proof.
        group.minutes->setValue(5);
        emit group.minutes->editingFinished();
        QCOMPARE(asks(), 1);
        QCOMPARE(password_lock::load(settings::store(), false).minutes, 5);

        answer_with(Answer::right);
        group.minutes->setValue(30);
        emit group.minutes->editingFinished();
        group.on->click();
        QCOMPARE(asks(), 2);
        QCOMPARE(password_lock::load(settings::store(), false),
                 (password_lock::Setting{false, 30}));
    }

    // Outside Windows the lock needs a master password; a new one needs the one before.
    void the_master_password_is_needed_and_changed_only_by_who_knows_it() {
        if (by_account) {
            QSKIP("Windows checks the account's password");
        }
        settings::store().remove(password_lock::MASTER_HASH);
        {
            PasswordLockGroup group;
            QVERIFY(!group.on->isChecked());
            QVERIFY(!group.on->isEnabled());
            QVERIFY(group.hint->text().contains("Master-Passwort"));

            group.master_password->setText(QString::fromStdString(MASTER));
            group.set_master->click();
            QVERIFY(group.on->isEnabled());
            QVERIFY(group.on->isChecked());
            QVERIFY(group.master_password->text().isEmpty());
        }
        PasswordLockGroup group;
        group.master_password->setText("Neu");
        env.answers[Kind::Text] = QStringLiteral("falsch");
        group.set_master->click();
        QCOMPARE(env.boxes(Kind::Warning).value(0).text, LOCKED_OUT);
        QVERIFY(password_lock::is_master_password(settings::store(), MASTER));

        env.answers[Kind::Text] = QString::fromStdString(MASTER);
        group.master_password->setText("Neu");
        group.set_master->click();
        QVERIFY(password_lock::is_master_password(settings::store(), "Neu"));
        password_lock::set_master_password(settings::store(), MASTER);
    }
};

QTEST_MAIN(PasswordUnlockTest)
#include "password_unlock_test.moc"
