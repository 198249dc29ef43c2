// The fields of one prepaid hour block: hours, the first day, an optional last day and the price.
#pragma once

#include "core/db/hour_blocks.h"

#include <QDialog>
#include <optional>

class DateField;
class QCheckBox;
class QLineEdit;

class HourBlockForm : public QDialog {
    Q_OBJECT

public:
    // Edits the given block, or makes a new one starting today.
    explicit HourBlockForm(QWidget* parent,
                           const std::optional<db::HourBlock>& block = std::nullopt);

    // The fields as save_hour_block takes them; only once accepted are they sure to be valid.
    db::HourBlockData values() const;

    QLineEdit* hours = nullptr;
    DateField* start = nullptr;
    // Checked: the block ends on `end`; otherwise it has no end.
    QCheckBox* has_end = nullptr;
    DateField* end = nullptr;
    QLineEdit* price = nullptr;

private:
    void _accept();
    // Tells what is wrong with a field and puts the focus there.
    void _refuse(QWidget* field, const QString& text);
};
