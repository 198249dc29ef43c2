// The question at start-up about sessions left without an end: each gets an end (proposed from
// the log) or is deleted; "Später" leaves them running, as the reports show them.
#pragma once

#include "core/db/records.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QDateTimeEdit;

class MissedEndsDialog : public QDialog {
    Q_OBJECT

public:
    MissedEndsDialog(QWidget* parent, std::vector<db::Session> sessions);

    struct Row {
        db::Session session;
        QDateTimeEdit* end = nullptr;
        QCheckBox* remove = nullptr;
    };
    std::vector<Row> rows;

    // Stores what the rows say: the end of each kept session, the deletion of the others.
    void apply() const;
};
