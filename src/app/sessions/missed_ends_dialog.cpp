#include "app/sessions/missed_ends_dialog.h"

#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "core/db/sessions.h"
#include "core/logfile.h"
#include "core/missed_end.h"
#include "core/paths.h"
#include "core/session_edit.h"
#include "core/store/data_store.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <optional>

MissedEndsDialog::MissedEndsDialog(QWidget* parent, std::vector<db::Session> sessions)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Sitzungen ohne Ende"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral(
        "Wartorium wurde beendet, während diese Sitzungen liefen; ihr Ende fehlt. "
        "Bitte das Ende setzen oder die Sitzung löschen. Vorgeschlagen ist der "
        "letzte Eintrag im Protokoll während der Sitzung, sonst die Minute nach ihrem Start."));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* grid = new QGridLayout;
    layout->addLayout(grid);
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
        const time_stamp::Stamp proposed =
            started
                ? session_edit::typed_end_from(
                      *started, missed_end::proposed_end(*started, next_start, paths::log_path()))
                : time_stamp::Stamp::now();
        const QString who = QStringLiteral("%1, gestartet %2")
                                .arg(to_qstring(session.customer),
                                     started ? to_qstring(session_edit::typed_text(*started))
                                             : to_qstring(session.started));
        auto* label = new QLabel(who);
        label->setTextFormat(Qt::PlainText);
        auto* end = new QLineEdit(to_qstring(session_edit::typed_text(proposed)));
        end->setPlaceholderText(to_qstring(session_edit::TYPED_FORM));
        end->setAccessibleName(QStringLiteral("Ende: %1").arg(who));
        auto* remove = new QCheckBox(QStringLiteral("Löschen"));
        remove->setAccessibleName(QStringLiteral("Löschen: %1").arg(who));
        connect(remove, &QCheckBox::toggled, end, &QWidget::setDisabled);
        const int line = 2 * static_cast<int>(index);
        grid->addWidget(label, line, 0);
        grid->addWidget(end, line, 1);
        grid->addWidget(remove, line, 2);
        // The note typed in the timer bar until the program ended.
        if (!session.note.empty()) {
            auto* note = new QLabel(QStringLiteral("Notiz: %1").arg(to_qstring(session.note)));
            note->setObjectName("missedNote");
            note->setTextFormat(Qt::PlainText);
            note->setWordWrap(true);
            grid->addWidget(note, line + 1, 0, 1, 3);
        }
        rows.push_back({session, started, end, remove, std::nullopt});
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

void MissedEndsDialog::accept() {
    const time_stamp::Moment now = time_stamp::Stamp::now().moment();
    QStringList problems;
    for (Row& row : rows) {
        row.ended.reset();
        if (row.remove->isChecked()) {
            continue;
        }
        const session_edit::Reading end =
            session_edit::read_end(to_utf8(row.end->text()), row.started, now);
        if (end.stamp) {
            row.ended = end.stamp;
        } else {
            problems << QStringLiteral("%1: %2").arg(to_qstring(row.session.customer),
                                                     to_qstring(end.problem));
        }
    }
    if (!problems.isEmpty()) {
        prompts::warning(this, windowTitle(), problems.join(QLatin1Char('\n')));
        return;
    }
    QDialog::accept();
}

void MissedEndsDialog::apply() const {
    for (const Row& row : rows) {
        if (row.remove->isChecked()) {
            store::current().delete_session(row.session.id);
        } else if (row.ended) {
            store::current().end_session_at(row.session.id, *row.ended);
        }
    }
}
