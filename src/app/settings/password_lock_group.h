// The settings of the lock over the stored passwords: on or off, the minutes without input after
// which it closes, and the master password that opens it where nothing else can.
#pragma once

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class PasswordLockGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit PasswordLockGroup(QWidget* parent = nullptr);

    QCheckBox* on = nullptr;
    QSpinBox* minutes = nullptr;
    // What opens the lock, or why it cannot be on.
    QLabel* hint = nullptr;
    // Where the system checks no account password: the master password and its button.
    QLineEdit* master_password = nullptr;
    QPushButton* set_master = nullptr;

private:
    // Turning the lock off or giving it longer waits for the lock to open, so that nobody at an
    // unattended computer can lift it; a refusal puts the controls back.
    void _save();
    void _set_master_password();
    void _show_stored();
};
