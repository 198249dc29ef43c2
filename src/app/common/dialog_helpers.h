// Pieces shared by the dialogs.
#pragma once

#include <QFormLayout>
#include <QString>

class QDialog;
class QDialogButtonBox;
class QPushButton;
class QVBoxLayout;

namespace dialogs {

// Adds the row (label, widget) to the form and hands the widget back, so that a field is
// created, placed and kept in one step.
template <class Widget> Widget* form_row(QFormLayout* form, const QString& label, Widget* widget) {
    form->addRow(label, widget);
    return widget;
}

// Re-applies the style to every button of the box, so that an object name given after the box
// created its buttons takes effect.
void repolish(QDialogButtonBox* box);

// The Save and Cancel box of both dialogs: "Speichern" as the primary button, "Abbrechen".
QDialogButtonBox* save_cancel_box();

// The buttons under the list of a dialog that keeps a list of rows: "Hinzufügen …",
// "Bearbeiten …" and "Löschen", shown only when `changes`, then "Schliessen", which rejects.
struct ListActions {
    QPushButton* add = nullptr;
    QPushButton* edit = nullptr;
    QPushButton* remove = nullptr;
};
ListActions add_list_actions(QDialog* dialog, QVBoxLayout* layout, bool changes);

} // namespace dialogs
