#include "app/common/enter_presses_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace {
// Sees the key presses that reach the window because no widget under it took them: a push
// button outside a dialog leaves Enter and Return to its parents.
class EnterPressesButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || key->isAutoRepeat() ||
            (key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier))) {
            return false;
        }
        auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        if (!button || button->window() != watched || !button->isEnabled()) {
            return false;
        }
        button->click();
        return true;
    }
};
} // namespace

namespace app {
void press_focused_button_on_enter(QWidget& window) {
    window.installEventFilter(new EnterPressesButton(&window));
}
} // namespace app
