// The team vault in the "Team" section and its passphrase dialog, against the test server:
// setting the passphrase (too short, typed differently, then kept), entering it with wrong
// ones first (three in a row make the next try wait).
#include "app/common/passphrase_dialog.h"
#include "app/settings/team_vault_part.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/store/local_store.h"
#include "core/team/connection.h"
#include "core/team/roles.h"
#include "core/team/team_key_keeping.h"
#include "core/team/team_store.h"
#include "core/team/team_vault.h"
#include "support/team_database.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

constexpr team_key::Limits QUICK{1, 8192};
const std::string PASSPHRASE = "Passphrase des Teams";

// Plays the dialog that the next click opens: each step types, presses OK and notes the answer
// ("zu" once it closed); a dialog still open at the end is closed by its second button.
struct DialogSteps {
    struct Step {
        QString old_one;
        QString typed;
        QString repeated;
    };
    std::vector<Step> steps;
    QStringList answers;

    void arm() {
        QTimer::singleShot(10, [this] {
            PassphraseDialog* dialog = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* found = qobject_cast<PassphraseDialog*>(widget);
                    found && found->isVisible()) {
                    dialog = found;
                }
            }
            if (!dialog) {
                arm();
                return;
            }
            for (const Step& step : steps) {
                if (dialog->old_passphrase) {
                    dialog->old_passphrase->setText(step.old_one);
                }
                dialog->passphrase->setText(step.typed);
                if (dialog->repeated) {
                    dialog->repeated->setText(step.repeated);
                }
                dialog->ok->click();
                answers << (dialog->isVisible() ? dialog->problem->text() : QStringLiteral("zu"));
            }
            if (dialog->isVisible()) {
                dialog->later->click();
            }
        });
    }
};

team::TeamStore& team_store() {
    return dynamic_cast<team::TeamStore&>(store::current());
}

} // namespace

class TeamVaultPartTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;
    std::unique_ptr<testing_support::TeamDatabase> database;
    std::unique_ptr<team::Connection> owner;

private slots:
    void init() {
        env.reset();
        UI_TEST_NEED_TEAM_SERVER();
        settings::store().remove(team::KEY_SETTING);
        database = std::make_unique<testing_support::TeamDatabase>();
        owner = std::make_unique<team::Connection>(database->server());
        team::set_up_team(*owner);
        const std::string anna = database->add_login_role("anna");
        team::admit_technician(*owner, anna, team::Access::change);
        store::use(std::make_unique<team::TeamStore>(database->server(anna)));
    }
    void cleanup() {
        store::use(std::make_unique<store::LocalStore>());
        owner.reset();
        database.reset();
    }

    void the_passphrase_is_set_once_typed_twice_alike_and_kept_sealed() {
        QLabel result;
        TeamVaultPart part(&result);
        QCOMPARE(part.passphrase->text(), QStringLiteral("Team-Passphrase festlegen"));
        QVERIFY(part.passphrase->isEnabled());
        QVERIFY(!part.change->isEnabled());

        DialogSteps dialog;
        dialog.steps = {{"", "kurz", "kurz"},
                        {"", "Lange Passphrase 1", "Lange Passphrase 2"},
                        {"", "Lange Passphrase 1", "Lange Passphrase 1"}};
        dialog.arm();
        part.passphrase->click();
        QCOMPARE(dialog.answers,
                 (QStringList{QStringLiteral("Die Passphrase braucht mindestens 8 Zeichen."),
                              QStringLiteral("Die beiden Eingaben der neuen Passphrase sind "
                                             "nicht gleich."),
                              QStringLiteral("zu")}));
        QVERIFY2(result.text().contains(QStringLiteral("festgelegt")), qPrintable(result.text()));
        QVERIFY(team_store().has_current_key());
        QVERIFY(team::read_vault(*owner));
        QCOMPARE(part.passphrase->text(), QStringLiteral("Passphrase eingeben"));
        QVERIFY(part.change->isEnabled());

        const std::string file = testing_support::read_file(paths::settings_path());
        QVERIFY(file.find("Lange Passphrase") == std::string::npos);
        const std::optional<team::KeptKey> kept =
            team::kept_key(settings::store(), team_store().server());
        QVERIFY(kept);
        QCOMPARE(kept->id, team_store().vault_key_id().value());
    }

    // Runs last of the cases that count wrong tries: the count lasts the program's run.
    void wrong_passphrases_are_answered_and_the_fourth_try_waits() {
        team::create_vault(*owner, PASSPHRASE, QUICK);
        QLabel result;
        TeamVaultPart part(&result);
        QCOMPARE(part.passphrase->text(), QStringLiteral("Passphrase eingeben"));
        QVERIFY(part.state->text().contains(QStringLiteral("noch nicht eingegeben")));

        DialogSteps dialog;
        dialog.steps = {{"", "falsch 1", ""},
                        {"", "falsch 2", ""},
                        {"", "falsch 3", ""},
                        {"", QString::fromStdString(PASSPHRASE), ""}};
        dialog.arm();
        part.passphrase->click();
        QCOMPARE(dialog.answers.size(), 4);
        QCOMPARE(dialog.answers[0], QStringLiteral("Die Passphrase stimmt nicht."));
        QCOMPARE(dialog.answers[1], QStringLiteral("Die Passphrase stimmt nicht."));
        QCOMPARE(dialog.answers[2],
                 QStringLiteral("Die Passphrase stimmt nicht. Der nächste Versuch geht in 30 s."));
        QVERIFY2(dialog.answers[3].startsWith(QStringLiteral("Zu viele falsche Versuche: warte "
                                                             "noch ")),
                 qPrintable(dialog.answers[3]));
        // "Später": the program goes on without the key.
        QVERIFY(!team_store().has_current_key());
        QVERIFY(!team::kept_key(settings::store(), team_store().server()));
    }
};

QTEST_MAIN(TeamVaultPartTest)
#include "team_vault_part_test.moc"
