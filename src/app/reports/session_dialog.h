// Corrects the start, end and note of a session, or records a session typed in by hand for a
// customer (a call, help given without a connection). The times are typed as DD.MM.YYYY HH:MM
// and checked as the timer bar checks its end; a bad value is told and the dialog stays open.
#pragma once

#include "core/db/records.h"
#include "core/time_stamp.h"

#include <QDialog>
#include <optional>
#include <vector>

class QComboBox;
class QFormLayout;
class QLineEdit;

class SessionDialog : public QDialog {
    Q_OBJECT

public:
    // Corrects this session, which is neither invoiced nor running.
    SessionDialog(QWidget* parent, db::Session session);
    // Records a new session of one of these customers; `chosen` is offered first when given.
    SessionDialog(QWidget* parent, const std::vector<db::Customer>& customers,
                  std::optional<db::Id> chosen);

    // Recording only.
    QComboBox* customer = nullptr;
    QComboBox* kind = nullptr;
    QLineEdit* start = nullptr;
    QLineEdit* end = nullptr;
    QLineEdit* note = nullptr;

    // Stores the session and closes once the times can be the session's; otherwise says what
    // is wrong and stays open, as it does when storing fails.
    void accept() override;

private:
    // The start, end and note fields under the rows already in the form, and the buttons.
    void _add_times(QFormLayout* form, const QString& started, const QString& ended,
                    const QString& note_text);
    // The typed time, or the stamp the field was filled with while its text is unchanged (so
    // that an untouched time keeps its seconds); nothing after the problem was told.
    std::optional<time_stamp::Stamp> _read(const QLineEdit* field,
                                           const std::optional<time_stamp::Stamp>& filled,
                                           time_stamp::Moment not_before);

    // The session corrected; nothing while recording.
    std::optional<db::Session> session_;
    std::optional<time_stamp::Stamp> filled_start_;
    std::optional<time_stamp::Stamp> filled_end_;
};
