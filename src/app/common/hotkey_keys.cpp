#include "app/common/hotkey_keys.h"

#include <array>
#include <utility>

namespace app {

namespace {
// Windows virtual-key codes of the keys that are neither letters, digits nor function keys.
constexpr std::array<std::pair<Qt::Key, unsigned>, 11> OTHER_KEYS{{
    {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},
    {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
}};
constexpr unsigned VK_F1 = 0x70;

std::optional<unsigned> virtual_key(Qt::Key key) {
    // Letters and digits have their upper-case character as their code.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return static_cast<unsigned>(key);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return VK_F1 + static_cast<unsigned>(key - Qt::Key_F1);
    }
    for (const auto& [qt_key, code] : OTHER_KEYS) {
        if (qt_key == key) {
            return code;
        }
    }
    return std::nullopt;
}
} // namespace

std::optional<platform::Hotkey> to_hotkey(const QKeySequence& keys) {
    if (keys.count() != 1) {
        return std::nullopt;
    }
    const QKeyCombination combination = keys[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    if (modifiers & Qt::KeypadModifier) {
        return std::nullopt;
    }
    const std::optional<unsigned> key = virtual_key(combination.key());
    if (!key) {
        return std::nullopt;
    }
    platform::Hotkey hotkey{0, *key};
    const std::pair<Qt::KeyboardModifier, unsigned> flags[] = {
        {Qt::AltModifier, platform::Hotkey::ALT},
        {Qt::ControlModifier, platform::Hotkey::CONTROL},
        {Qt::ShiftModifier, platform::Hotkey::SHIFT},
        {Qt::MetaModifier, platform::Hotkey::WIN},
    };
    for (const auto& [modifier, flag] : flags) {
        if (modifiers & modifier) {
            hotkey.modifiers |= flag;
        }
    }
    if (!(hotkey.modifiers & ~unsigned{platform::Hotkey::SHIFT})) {
        return std::nullopt;
    }
    return hotkey;
}

} // namespace app
