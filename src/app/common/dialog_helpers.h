// Pieces shared by the customer and the connection dialog.
#pragma once

#include <QFormLayout>
#include <QString>

class QDialogButtonBox;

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

} // namespace dialogs
