// Enter and Return press the focused push button of a window, as Space does, also where the
// button does not sit in a dialog (where Qt gives them to the default button only).
#pragma once

class QWidget;

namespace app {
void press_focused_button_on_enter(QWidget& window);
} // namespace app
