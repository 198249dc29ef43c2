#include "app/settings/hotkey_group.h"

#include "app/common/global_hotkey.h"
#include "app/common/prompts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

HotkeyGroup::HotkeyGroup(GlobalHotkey& hotkey, QWidget* parent)
    : QGroupBox(QStringLiteral("Tastenkürzel"), parent), hotkey_(hotkey) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    edit = new QKeySequenceEdit(hotkey.held());
    edit->setObjectName("hotkeyEdit");
    edit->setAccessibleName(QStringLiteral("Tastenkürzel: Wartorium nach vorne holen"));
    // A button of its own: the edit empties itself also when a new recording begins.
    none = new QPushButton(QStringLiteral("Kein Kürzel"));
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(none);
    form->addRow(QStringLiteral("Wartorium nach vorne holen"), row);

    hint = new QLabel;
    hint->setObjectName("subtle");
    hint->setWordWrap(true);
    layout->addWidget(hint);

    if (!GlobalHotkey::available()) {
        edit->setEnabled(false);
        none->setEnabled(false);
        hint->setText(QStringLiteral(
            "Unter Linux belegt Wartorium keine Tastenkombination für die ganze Arbeitsfläche: "
            "Qt bietet dafür keinen Weg, der auf jeder Arbeitsfläche geht, und Wayland lässt es "
            "keinem Programm zu. Unter X11 kann ein Kürzel aus den Tastatur-Einstellungen der "
            "Arbeitsfläche das Fenster mit dem Befehl „wmctrl -a Wartorium“ nach vorne holen. Im "
            "Fenster führt Strg+F in die Suche."));
        return;
    }
    hint->setText(QStringLiteral("Holt Wartorium aus jedem Programm nach vorne, mit dem Cursor "
                                 "in der Suche. «Kein Kürzel» schaltet es ab."));
    connect(edit, &QKeySequenceEdit::editingFinished, this, [this] {
        const QKeySequence typed = edit->keySequence();
        if (!typed.isEmpty()) {
            _apply(QKeySequence(typed[0]));
        }
    });
    connect(none, &QPushButton::clicked, this, [this] { _apply(QKeySequence()); });
}

void HotkeyGroup::_apply(const QKeySequence& keys) {
    if (const std::optional<QString> told = hotkey_.change(keys)) {
        prompts::warning(this, QStringLiteral("Tastenkürzel"), *told);
    }
    if (edit->keySequence() != hotkey_.held()) {
        edit->setKeySequence(hotkey_.held());
    }
}
