// The question at start-up about sessions left without an end: each gets an end (proposed from
// the log, typed as in the timer bar) or is deleted; "Später" leaves them running, as the
// reports show them.
#pragma once

#include "core/db/records.h"
#include "core/time_stamp.h"

#include <QDialog>
#include <optional>
#include <vector>

class QCheckBox;
class QLineEdit;

class MissedEndsDialog : public QDialog {
    Q_OBJECT

public:
    MissedEndsDialog(QWidget* parent, std::vector<db::Session> sessions);

    struct Row {
        db::Session session;
        // The start as stored; nothing when it cannot be read.
        std::optional<time_stamp::Stamp> started;
        QLineEdit* end = nullptr;
        QCheckBox* remove = nullptr;
        // The end read from the field when the answer was taken.
        std::optional<time_stamp::Stamp> ended;
    };
    std::vector<Row> rows;

    // Takes the answer once every kept session has an end that can be its end; otherwise says
    // what is wrong and stays open.
    void accept() override;
    // Stores what the rows say: the end of each kept session, the deletion of the others.
    void apply() const;
};
