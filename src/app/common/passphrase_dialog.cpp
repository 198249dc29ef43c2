#include "app/common/passphrase_dialog.h"

#include "app/common/busy_cursor.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "core/db/customers.h"
#include "core/logfile.h"
#include "core/secret.h"
#include "core/settings.h"
#include "core/team/passphrase_tries.h"
#include "core/team/team_key_keeping.h"
#include "core/team/team_store.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* hidden_field(const QString& name) {
    auto* field = new QLineEdit;
    field->setEchoMode(QLineEdit::Password);
    field->setAccessibleName(name);
    return field;
}

} // namespace

PassphraseDialog::PassphraseDialog(Kind kind, const QString& title, const QString& intro,
                                   QWidget* parent)
    : QDialog(parent), kind_(kind) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(intro);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    if (kind == Kind::change) {
        old_passphrase = hidden_field(QStringLiteral("Bisherige Passphrase"));
        form->addRow(QStringLiteral("Bisherige Passphrase"), old_passphrase);
    }
    const bool chosen = kind != Kind::enter;
    passphrase = hidden_field(chosen ? QStringLiteral("Neue Passphrase")
                                     : QStringLiteral("Team-Passphrase"));
    form->addRow(passphrase->accessibleName(), passphrase);
    if (chosen) {
        repeated = hidden_field(QStringLiteral("Neue Passphrase wiederholen"));
        form->addRow(QStringLiteral("Wiederholen"), repeated);
    }
    problem = new QLabel;
    problem->setObjectName("dialogProblem");
    problem->setWordWrap(true);
    problem->setTextFormat(Qt::PlainText);
    layout->addWidget(problem);

    auto* box = new QDialogButtonBox;
    ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    later =
        box->addButton(kind == Kind::enter ? QStringLiteral("Später") : QStringLiteral("Abbrechen"),
                       QDialogButtonBox::RejectRole);
    layout->addWidget(box);
    connect(ok, &QPushButton::clicked, this, &PassphraseDialog::_try);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
}

void PassphraseDialog::_try() {
    if (kind_ != Kind::enter) {
        if (passphrase->text().size() < SHORTEST) {
            problem->setText(
                QStringLiteral("Die Passphrase braucht mindestens %1 Zeichen.").arg(SHORTEST));
            return;
        }
        if (passphrase->text() != repeated->text()) {
            problem->setText(QStringLiteral("Die beiden Eingaben der neuen Passphrase sind "
                                            "nicht gleich."));
            return;
        }
    }
    std::string old = old_passphrase ? to_utf8(old_passphrase->text()) : std::string();
    std::string typed = to_utf8(passphrase->text());
    const secret::WipedOnExit wipe_old(old);
    const secret::WipedOnExit wipe_typed(typed);
    QString answer;
    {
        const BusyCursor busy;
        try {
            answer = check ? check(old, typed) : QString();
        } catch (const std::exception& error) {
            answer = app::failure_text(error);
        }
    }
    if (!answer.isEmpty()) {
        problem->setText(answer);
        return;
    }
    accept();
}

QString try_passphrase(const std::function<void()>& attempt) {
    team::PassphraseTries& tries = team::passphrase_tries();
    const auto wait = tries.wait_left(team::PassphraseTries::Clock::now());
    if (wait.count() > 0) {
        return QStringLiteral("Zu viele falsche Versuche: warte noch %1 s.").arg(wait.count());
    }
    try {
        attempt();
    } catch (const team::WrongPassphrase& wrong) {
        tries.wrong(team::PassphraseTries::Clock::now());
        const auto pause = tries.wait_left(team::PassphraseTries::Clock::now());
        const QString text = QString::fromUtf8(wrong.what());
        return pause.count() > 0
                   ? text + QStringLiteral(" Der nächste Versuch geht in %1 s.").arg(pause.count())
                   : text;
    }
    tries.right();
    return {};
}

bool enter_team_passphrase(QWidget* parent, team::TeamStore& store) {
    PassphraseDialog dialog(
        PassphraseDialog::Kind::enter, QStringLiteral("Team-Passphrase"),
        QStringLiteral("Die Passwörter des Teams auf %1 sind mit dem Team-Schlüssel verschlüsselt. "
                       "Gib die Team-Passphrase ein, damit dieser PC sie öffnen und neue "
                       "speichern kann. Mit „Später“ arbeitest du ohne die gespeicherten "
                       "Passwörter weiter.")
            .arg(to_qstring(team::key_owner(store.server()))),
        parent);
    dialog.check = [&store](const std::string&, const std::string& typed) {
        return try_passphrase([&] {
            team::keep_key(settings::store(), store.server(), store.unlock(typed),
                           db::has_stored_passwords());
        });
    };
    return dialog.exec() == QDialog::Accepted;
}

void ask_missing_team_key(QWidget* parent, team::TeamStore& store) {
    try {
        if (!store.vault_key_id() || store.has_current_key()) {
            return;
        }
    } catch (const team::TeamError& error) {
        logfile::warning(std::string("Team-Tresor nicht gelesen: ") + error.what());
        return;
    }
    enter_team_passphrase(parent, store);
}
