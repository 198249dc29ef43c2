#include "app/common/dialog_helpers.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace dialogs {

void repolish(QDialogButtonBox* box) {
    for (QAbstractButton* button : box->buttons()) {
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

QDialogButtonBox* save_cancel_box() {
    auto* box = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    QPushButton* save = box->button(QDialogButtonBox::Save);
    save->setText(QStringLiteral("Speichern"));
    save->setObjectName("primary");
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    repolish(box);
    return box;
}

ListActions add_list_actions(QDialog* dialog, QVBoxLayout* layout, bool changes) {
    auto* actions = new QHBoxLayout;
    ListActions made{new QPushButton(QStringLiteral("Hinzufügen …")),
                     new QPushButton(QStringLiteral("Bearbeiten …")),
                     new QPushButton(QStringLiteral("Löschen"))};
    made.remove->setObjectName("danger");
    for (QPushButton* change : {made.add, made.edit, made.remove}) {
        actions->addWidget(change);
        change->setVisible(changes);
    }
    actions->addStretch();
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close);
    close->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schliessen"));
    QObject::connect(close, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    actions->addWidget(close);
    layout->addLayout(actions);
    return made;
}

} // namespace dialogs
