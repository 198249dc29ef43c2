#include "app/reports/session_dialog.h"

#include "app/common/accessible_names.h"
#include "app/common/dialog_helpers.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "core/db/sessions.h"
#include "core/session_edit.h"
#include "core/store/data_store.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <limits>
#include <utility>

namespace {
// The time a recorded session is first proposed to have lasted.
constexpr time_stamp::Moment PROPOSED_SECONDS = 30 * 60;

QString typed(const std::optional<time_stamp::Stamp>& stamp) {
    return stamp ? to_qstring(session_edit::typed_text(*stamp)) : QString();
}

QLineEdit* time_field(const QString& text, const char* name) {
    auto* field = new QLineEdit(text);
    field->setObjectName(name);
    field->setPlaceholderText(to_qstring(session_edit::TYPED_FORM));
    return field;
}
} // namespace

SessionDialog::SessionDialog(QWidget* parent, db::Session session)
    : QDialog(parent), session_(std::move(session)) {
    setWindowTitle(QStringLiteral("Sitzung bearbeiten"));
    filled_start_ = time_stamp::Stamp::read(session_->started, session_->started_offset);
    if (session_->ended && filled_start_) {
        filled_end_ =
            session_->ended_offset
                ? time_stamp::Stamp::read(*session_->ended, session_->ended_offset)
                : time_stamp::Stamp::read_after(*session_->ended, filled_start_->moment());
    }
    auto* form = new QFormLayout(this);
    auto* name = new QLabel(to_qstring(session_->customer));
    name->setTextFormat(Qt::PlainText);
    form->addRow(QStringLiteral("Kunde"), name);
    // A time that cannot be read shows as stored, so that it can be typed anew.
    _add_times(form, filled_start_ ? typed(filled_start_) : to_qstring(session_->started),
               filled_end_ ? typed(filled_end_) : to_qstring(session_->ended.value_or("")),
               to_qstring(session_->note));
}

SessionDialog::SessionDialog(QWidget* parent, const std::vector<db::Customer>& customers,
                             std::optional<db::Id> chosen)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Sitzung erfassen"));
    auto* form = new QFormLayout(this);
    customer = dialogs::form_row(form, QStringLiteral("Kunde"), new QComboBox);
    customer->setObjectName("sessionCustomer");
    app::name_combo(customer, QStringLiteral("Kunde"));
    for (const db::Customer& entry : customers) {
        customer->addItem(to_qstring(entry.name), QVariant::fromValue<qint64>(entry.id));
    }
    if (chosen) {
        customer->setCurrentIndex(
            std::max(0, customer->findData(QVariant::fromValue<qint64>(*chosen))));
    }
    kind = dialogs::form_row(form, QStringLiteral("Art"), new QComboBox);
    kind->setObjectName("sessionKind");
    app::name_combo(kind, QStringLiteral("Art"));
    kind->addItem(to_qstring(session_edit::PHONE), to_qstring(session_edit::PHONE));
    kind->addItem(QStringLiteral("Keine"), QString());
    const time_stamp::Stamp now = time_stamp::Stamp::now();
    _add_times(form, typed(time_stamp::Stamp::at(now.moment() - PROPOSED_SECONDS)), typed(now), {});
}

void SessionDialog::_add_times(QFormLayout* form, const QString& started, const QString& ended,
                               const QString& note_text) {
    start = dialogs::form_row(form, QStringLiteral("Start"), time_field(started, "sessionStart"));
    end = dialogs::form_row(form, QStringLiteral("Ende"), time_field(ended, "sessionEnd"));
    note = dialogs::form_row(form, QStringLiteral("Notiz"), new QLineEdit(note_text));
    note->setObjectName("sessionNote");
    note->setPlaceholderText(QStringLiteral("Was wurde gemacht? (für den Rapport)"));
    QDialogButtonBox* buttons = dialogs::save_cancel_box();
    connect(buttons, &QDialogButtonBox::accepted, this, &SessionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 50);
}

std::optional<time_stamp::Stamp>
SessionDialog::_read(const QLineEdit* field, const std::optional<time_stamp::Stamp>& filled,
                     time_stamp::Moment not_before) {
    if (filled && field->text().trimmed() == typed(filled)) {
        return filled;
    }
    const session_edit::Reading reading =
        session_edit::read_time(to_utf8(field->text()), not_before);
    if (!reading.stamp) {
        prompts::warning(this, windowTitle(), to_qstring(reading.problem));
    }
    return reading.stamp;
}

void SessionDialog::accept() {
    const std::optional<time_stamp::Stamp> started =
        _read(start, filled_start_, std::numeric_limits<time_stamp::Moment>::min());
    if (!started) {
        return;
    }
    const std::optional<time_stamp::Stamp> ended = _read(end, filled_end_, started->moment());
    if (!ended) {
        return;
    }
    // Times left as they were stand, even a session shorter than its first minute.
    const bool unchanged = filled_start_ && filled_end_ &&
                           started->moment() == filled_start_->moment() &&
                           ended->moment() == filled_end_->moment();
    if (!unchanged) {
        const std::string problem =
            session_edit::end_problem(*started, *ended, time_stamp::Stamp::now().moment());
        if (!problem.empty()) {
            prompts::warning(this, windowTitle(), to_qstring(problem));
            return;
        }
    }
    const std::string note_text = to_utf8(note->text().trimmed());
    const bool stored = app::run_reported(
        this, windowTitle(), QStringLiteral("Die Sitzung konnte nicht gespeichert werden"), [&] {
            if (session_) {
                store::current().correct_session(session_->id, *started, *ended, note_text);
            } else {
                store::current().record_session(customer->currentData().value<qint64>(),
                                                to_utf8(kind->currentData().toString()), *started,
                                                *ended, note_text);
            }
        });
    if (stored) {
        QDialog::accept();
    }
}
