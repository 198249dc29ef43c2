#include "app/settings/import_choices.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace import_choices {

QCheckBox* add_always_new(QBoxLayout& layout) {
    auto* always_new = new QCheckBox(QStringLiteral("immer neu anlegen"));
    always_new->setToolTip(QStringLiteral("Ohne Haken bekommen Kunden, die es mit gleichem Namen "
                                          "und gleicher Firma schon gibt, nur die neuen "
                                          "Verbindungen."));
    layout.addWidget(always_new);
    return always_new;
}

QPushButton* add_buttons(QDialog& dialog, QBoxLayout& layout) {
    auto* buttons = new QDialogButtonBox;
    QPushButton* import_btn =
        buttons->addButton(QStringLiteral("Importieren"), QDialogButtonBox::AcceptRole);
    import_btn->setObjectName("primary");
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout.addWidget(buttons);
    return import_btn;
}

db::ExistingCustomers existing(const QCheckBox& always_new) {
    return always_new.isChecked() ? db::ExistingCustomers::AlwaysNew
                                  : db::ExistingCustomers::Complete;
}

} // namespace import_choices
