// The settings of the key combination that brings the window to the front from any program.
#pragma once

#include <QGroupBox>

class GlobalHotkey;
class QKeySequenceEdit;
class QLabel;

class HotkeyGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit HotkeyGroup(GlobalHotkey& hotkey, QWidget* parent = nullptr);

    QKeySequenceEdit* edit = nullptr;
    // What the combination does, or why this system has none.
    QLabel* hint = nullptr;

private:
    // Takes the first combination typed; the one held stays when it cannot be taken.
    void _apply();

    GlobalHotkey& hotkey_;
};
