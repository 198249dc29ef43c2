#include "app/settings/hotkey_group.h"

#include "app/common/global_hotkey.h"
#include "app/common/prompts.h"

#include <QFormLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QVBoxLayout>

HotkeyGroup::HotkeyGroup(GlobalHotkey& hotkey, QWidget* parent)
    : QGroupBox(QStringLiteral("Tastenkürzel"), parent), hotkey_(hotkey) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    edit = new QKeySequenceEdit(hotkey.held());
    edit->setObjectName("hotkeyEdit");
    edit->setClearButtonEnabled(true);
    edit->setAccessibleName(QStringLiteral("Tastenkürzel: Wartorium nach vorne holen"));
    form->addRow(QStringLiteral("Wartorium nach vorne holen"), edit);

    hint = new QLabel;
    hint->setObjectName("subtle");
    hint->setWordWrap(true);
    layout->addWidget(hint);

    if (!GlobalHotkey::available()) {
        edit->setEnabled(false);
        hint->setText(QStringLiteral(
            "Unter Linux belegt Wartorium keine Tastenkombination für die ganze Arbeitsfläche: "
            "Qt bietet dafür keinen Weg, der auf jeder Arbeitsfläche geht, und Wayland lässt es "
            "keinem Programm zu. Unter X11 kann ein Kürzel aus den Tastatur-Einstellungen der "
            "Arbeitsfläche das Fenster mit dem Befehl „wmctrl -a Wartorium“ nach vorne holen. Im "
            "Fenster führt Strg+F in die Suche."));
        return;
    }
    hint->setText(QStringLiteral("Holt Wartorium aus jedem Programm nach vorne, mit dem Cursor "
                                 "in der Suche. Leer: kein Tastenkürzel."));
    connect(edit, &QKeySequenceEdit::editingFinished, this, &HotkeyGroup::_apply);
    // The clear button ends no editing.
    connect(edit, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& keys) {
        if (keys.isEmpty()) {
            _apply();
        }
    });
}

void HotkeyGroup::_apply() {
    const QKeySequence typed = edit->keySequence();
    const QKeySequence first = typed.isEmpty() ? QKeySequence() : QKeySequence(typed[0]);
    if (const std::optional<QString> told = hotkey_.change(first)) {
        prompts::warning(this, QStringLiteral("Tastenkürzel"), *told);
    }
    if (edit->keySequence() != hotkey_.held()) {
        edit->setKeySequence(hotkey_.held());
    }
}
