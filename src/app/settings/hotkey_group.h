// The settings of the key combination that brings the window to the front from any program.
#pragma once

#include <QGroupBox>

class GlobalHotkey;
class QKeySequence;
class QKeySequenceEdit;
class QLabel;
class QPushButton;

class HotkeyGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit HotkeyGroup(GlobalHotkey& hotkey, QWidget* parent = nullptr);

    QKeySequenceEdit* edit = nullptr;
    // Gives the combination back, with none in its place.
    QPushButton* none = nullptr;
    // What the combination does, or why this system has none.
    QLabel* hint = nullptr;

private:
    // Takes the combination (none when empty) in place of the one held, which stays when the new
    // one cannot be taken.
    void _apply(const QKeySequence& keys);

    GlobalHotkey& hotkey_;
};
