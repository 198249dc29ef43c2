#include "app/common/dialog_helpers.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStyle>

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

} // namespace dialogs
