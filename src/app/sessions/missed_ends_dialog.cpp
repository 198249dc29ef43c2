#include "app/sessions/missed_ends_dialog.h"

#include "app/common/qt_text.h"
#include "app/common/time_stamps.h"
#include "core/db/sessions.h"
#include "core/logfile.h"
#include "core/missed_end.h"
#include "core/paths.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

MissedEndsDialog::MissedEndsDialog(QWidget* parent, std::vector<db::Session> sessions)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Sitzungen ohne Ende"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("Wartorium wurde beendet, während diese Sitzungen liefen; ihr Ende fehlt. "
                       "Bitte das Ende setzen oder die Sitzung löschen. Vorgeschlagen ist der "
                       "letzte Eintrag im Protokoll während der Sitzung, sonst ihr Start."));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    const QDateTime now = QDateTime::currentDateTime();
    for (std::size_t index = 0; index < sessions.size(); ++index) {
        const db::Session& session = sessions[index];
        // A later session of the same data ends the run in which this one was left; the last
        // one's run ended before this run's own records.
        const std::optional<time_stamp::Stamp> next_start =
            index + 1 < sessions.size()
                ? time_stamp::Stamp::read(sessions[index + 1].started,
                                          sessions[index + 1].started_offset)
                : logfile::setup_time();
        const std::optional<time_stamp::Stamp> started =
            time_stamp::Stamp::read(session.started, session.started_offset);
        const QDateTime start = started ? app::local_moment(*started) : now;
        const QDateTime proposed = started ? app::local_moment(missed_end::proposed_end(
                                                 *started, next_start, paths::log_path()))
                                           : start;
        const QString who =
            QStringLiteral("%1, gestartet %2")
                .arg(to_qstring(session.customer), start.toString(app::date_time_format()));
        auto* label = new QLabel(who);
        label->setTextFormat(Qt::PlainText);
        auto* end = new QDateTimeEdit(proposed);
        end->setDisplayFormat(app::date_time_format());
        end->setCalendarPopup(true);
        end->setMinimumDateTime(start);
        end->setMaximumDateTime(std::max(now, start));
        end->setAccessibleName(QStringLiteral("Ende: %1").arg(who));
        auto* remove = new QCheckBox(QStringLiteral("Löschen"));
        remove->setAccessibleName(QStringLiteral("Löschen: %1").arg(who));
        connect(remove, &QCheckBox::toggled, end, &QWidget::setDisabled);
        const int line = static_cast<int>(index);
        grid->addWidget(label, line, 0);
        grid->addWidget(end, line, 1);
        grid->addWidget(remove, line, 2);
        rows.push_back({session, end, remove});
    }

    auto* buttons = new QDialogButtonBox;
    QPushButton* store =
        buttons->addButton(QStringLiteral("Übernehmen"), QDialogButtonBox::AcceptRole);
    store->setObjectName("primary");
    buttons->addButton(QStringLiteral("Später"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void MissedEndsDialog::apply() const {
    for (const Row& row : rows) {
        if (row.remove->isChecked()) {
            db::delete_session(row.session.id);
        } else {
            db::end_session_at(row.session.id, app::to_stamp(row.end->dateTime()));
        }
    }
}
