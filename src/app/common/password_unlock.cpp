#include "app/common/password_unlock.h"

#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "core/constants.h"
#include "core/password_lock.h"
#include "core/password_lock_settings.h"
#include "core/secret.h"
#include "core/settings.h"
#include "core/store/data_store.h"
#include "core/wall_clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <optional>

namespace app {

namespace {

const QString TITLE = QStringLiteral("Gespeicherte Passwörter");

// The lock of this run, on the wall clock.
PasswordLock& stored_passwords_lock() {
    static PasswordLock lock(wall_clock::now);
    return lock;
}

enum class Method { account, team_passphrase, master_password, none };

std::function<bool(const std::string&)>& team_check() {
    static std::function<bool(const std::string&)> check;
    return check;
}

AccountPrompt& account_prompt() {
    static AccountPrompt prompt;
    return prompt;
}

Method unlock_method() {
    if (platform::account_check_available()) {
        return Method::account;
    }
    if (store::current().is_team() && team_check()) {
        return Method::team_passphrase;
    }
    if (password_lock::has_master_password(settings::store())) {
        return Method::master_password;
    }
    return Method::none;
}

platform::AccountAnswer ask_account(QWidget* parent) {
    if (account_prompt()) {
        return account_prompt()(parent);
    }
    QWidget* window = parent != nullptr ? parent->window() : nullptr;
    return platform::ask_account_password(
        window != nullptr ? static_cast<std::intptr_t>(window->winId()) : 0,
        std::string(constants::APP_TITLE),
        "Gib das Passwort deines Windows-Kontos ein, um die gespeicherten "
        "Passwörter zu entsperren.");
}

// Whether the typed password is right; nothing when the user cancelled.
std::optional<bool> ask_typed(QWidget* parent, Method method) {
    const bool team = method == Method::team_passphrase;
    std::optional<QString> typed = prompts::get_password(parent, TITLE,
                                                         team ? QStringLiteral("Team-Passphrase:")
                                                              : QStringLiteral("Master-Passwort:"));
    if (!typed) {
        return std::nullopt;
    }
    std::string plain = to_utf8(*typed);
    const secret::WipedOnExit wiped(plain);
    typed->fill(QChar(u'\0'));
    return team ? team_check()(plain) : password_lock::is_master_password(settings::store(), plain);
}

// Whether the answer was right; nothing when the user cancelled or the check failed, which is
// told.
std::optional<bool> ask(QWidget* parent, Method method) {
    if (method != Method::account) {
        return ask_typed(parent, method);
    }
    std::optional<platform::AccountAnswer> answer;
    if (!run_reported(parent, TITLE,
                      QStringLiteral("Das Passwort des Kontos konnte nicht geprüft werden"),
                      [&] { answer = ask_account(parent); }) ||
        *answer == platform::AccountAnswer::cancelled) {
        return std::nullopt;
    }
    return *answer == platform::AccountAnswer::right;
}

class InputWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            stored_passwords_lock().note_input();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool unlock_stored_passwords(QWidget* parent) {
    const Method method = unlock_method();
    const password_lock::Setting setting =
        password_lock::load(settings::store(), store::current().is_team());
    PasswordLock& lock = stored_passwords_lock();
    lock.configure(setting.on && method != Method::none, std::chrono::minutes(setting.minutes));
    if (!lock.locked()) {
        return true;
    }
    const std::optional<bool> right = ask(parent, method);
    if (!right) {
        return false;
    }
    if (!*right) {
        prompts::warning(parent, TITLE, QStringLiteral("Das Passwort stimmt nicht."));
        return false;
    }
    lock.unlock();
    return true;
}

void set_team_passphrase_check(std::function<bool(const std::string&)> check) {
    team_check() = std::move(check);
}

bool password_lock_possible() {
    return unlock_method() != Method::none;
}

QString unlock_description() {
    switch (unlock_method()) {
    case Method::account:
        return QStringLiteral("Entsperrt wird mit dem Passwort deines Windows-Kontos.");
    case Method::team_passphrase:
        return QStringLiteral("Entsperrt wird mit der Team-Passphrase.");
    case Method::master_password:
        return QStringLiteral("Entsperrt wird mit dem Master-Passwort.");
    case Method::none:
        break;
    }
    return QStringLiteral("Die Sperre braucht hier ein Master-Passwort, mit dem sie sich wieder "
                          "öffnen lässt: setze zuerst eines.");
}

void watch_program_input() {
    static InputWatch* watch = nullptr;
    if (watch == nullptr) {
        watch = new InputWatch(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watch);
    }
}

void set_account_prompt(AccountPrompt prompt) {
    account_prompt() = std::move(prompt);
}

} // namespace app
