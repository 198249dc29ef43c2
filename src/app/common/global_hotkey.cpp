#include "app/common/global_hotkey.h"

#include "app/common/hotkey_keys.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "core/settings.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <exception>

namespace {
// The program holds one combination, under this id.
constexpr int HOTKEY_ID = 1;
constexpr const char* DEFAULT_KEYS = "Ctrl+Alt+W";

QString shown(const QKeySequence& keys) {
    return keys.toString(QKeySequence::NativeText);
}
} // namespace

GlobalHotkey::GlobalHotkey(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

GlobalHotkey::~GlobalHotkey() {
    _give_back();
}

bool GlobalHotkey::available() {
    return platform::hotkeys_available();
}

QKeySequence GlobalHotkey::stored() {
    const std::optional<settings::Value> value = settings::get(settings::HOTKEY);
    const QString text = value && value->is_string() ? to_qstring(value->get<std::string>())
                                                     : QString::fromLatin1(DEFAULT_KEYS);
    return QKeySequence::fromString(text, QKeySequence::PortableText);
}

QKeySequence GlobalHotkey::held() const {
    return held_;
}

std::optional<QString> GlobalHotkey::take_stored() {
    const QKeySequence keys = stored();
    if (!available() || keys.isEmpty()) {
        return std::nullopt;
    }
    return _take(keys);
}

std::optional<QString> GlobalHotkey::change(const QKeySequence& keys) {
    if (keys == held_) {
        return std::nullopt;
    }
    const QKeySequence before = held_;
    _give_back();
    if (!keys.isEmpty()) {
        if (std::optional<QString> told = _take(keys)) {
            if (!before.isEmpty()) {
                _take(before);
            }
            return told;
        }
    }
    try {
        settings::set(settings::HOTKEY, to_utf8(keys.toString(QKeySequence::PortableText)));
    } catch (const std::exception& error) {
        return QStringLiteral("Das Tastenkürzel gilt bis zum Ende des Programms; gespeichert "
                              "werden konnte es nicht:\n%1")
            .arg(app::failure_text(error));
    }
    return std::nullopt;
}

std::optional<QString> GlobalHotkey::_take(const QKeySequence& keys) {
    const std::optional<platform::Hotkey> hotkey = app::to_hotkey(keys);
    if (!hotkey) {
        return QStringLiteral("„%1“ geht nicht als Tastenkürzel: Es braucht Strg, Alt oder die "
                              "Windows-Taste zusammen mit einem Buchstaben, einer Ziffer oder "
                              "einer Funktionstaste.")
            .arg(shown(keys));
    }
    try {
        platform::register_hotkey(HOTKEY_ID, *hotkey);
    } catch (const platform::OsError& error) {
        if (error.code() == platform::ERROR_CODE_HOTKEY_TAKEN) {
            return QStringLiteral("Die Tastenkombination %1 ist schon von einem anderen Programm "
                                  "belegt. Wähle unter Einstellungen → Tastenkürzel eine andere.")
                .arg(shown(keys));
        }
        return QStringLiteral("Die Tastenkombination %1 konnte nicht belegt werden:\n%2")
            .arg(shown(keys), app::failure_text(error));
    }
    held_ = keys;
    return std::nullopt;
}

void GlobalHotkey::_give_back() {
    if (!held_.isEmpty()) {
        platform::unregister_hotkey(HOTKEY_ID);
        held_ = QKeySequence();
    }
}

bool GlobalHotkey::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    // Only the messages of Windows are of the kind that the system's check reads.
    if (held_.isEmpty() || !type.startsWith("windows_") ||
        !platform::is_hotkey_message(message, HOTKEY_ID)) {
        return false;
    }
    emit pressed();
    return true;
}
