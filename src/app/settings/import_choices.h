// What every import preview ends with: the choice about customers already there, and the
// buttons "Importieren" and "Abbrechen".
#pragma once

#include "core/db/import_store.h"

class QBoxLayout;
class QCheckBox;
class QDialog;
class QPushButton;

namespace import_choices {

// "immer neu anlegen" with its explanation, added to `layout`.
QCheckBox* add_always_new(QBoxLayout& layout);
// The buttons of `dialog`, added to `layout`; returns "Importieren".
QPushButton* add_buttons(QDialog& dialog, QBoxLayout& layout);
db::ExistingCustomers existing(const QCheckBox& always_new);

} // namespace import_choices
