#include "app/startup/start_offers.h"

#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "app/sessions/missed_ends_dialog.h"
#include "core/db/customers.h"
#include "core/db/legacy.h"
#include "core/db/sessions.h"
#include "core/legacy_search.h"
#include "core/settings.h"
#include "core/store/data_store.h"

#include <QDir>
#include <exception>
#include <filesystem>
#include <string>

namespace {
// Takes the legacy file over; a failure is told in a box, and the customers taken over before
// it stay (the data store tells the pages that they changed).
std::optional<QString> take_over(QWidget* parent, const std::filesystem::path& file) {
    try {
        const db::LegacyTakeover takeover = db::import_legacy(file);
        QString told = QStringLiteral("%1 Kunden übernommen").arg(takeover.created);
        const std::string notes = db::takeover_notes(takeover);
        if (!notes.empty()) {
            told += QStringLiteral(". ") + QString::fromStdString(notes);
        }
        return told;
    } catch (const std::exception& error) {
        prompts::critical(parent, QStringLiteral("Import"),
                          QStringLiteral("Altes Wartorium konnte nicht übernommen werden:\n%1")
                              .arg(app::failure_text(error)));
        return std::nullopt;
    }
}
} // namespace

namespace app {

std::optional<QString> offer_legacy_takeover(QWidget* parent) {
    // Runs from a timer, so no failure may leave it: each one is told in a box.
    try {
        if (store::current().count_customers() > 0 ||
            settings::store().get_bool(settings::LEGACY_ASKED, false)) {
            return std::nullopt;
        }
        try {
            settings::store().set(settings::LEGACY_ASKED, true);
        } catch (const std::exception&) {
            // A settings file that cannot be written ends the offer quietly, as every other
            // failed setting does; asking without remembering would ask at every start.
            return std::nullopt;
        }
        const auto candidates = legacy_search::find_legacy_dbs();
        if (candidates.empty()) {
            return std::nullopt;
        }
        const QString path = QDir::toNativeSeparators(path_to_qstring(candidates.front()));
        if (prompts::ask_yes_no(parent, QStringLiteral("Altes Wartorium gefunden"),
                                QStringLiteral("Es wurde ein altes Wartorium gefunden:\n%1\n\n"
                                               "Kunden jetzt übernehmen?")
                                    .arg(path))) {
            return take_over(parent, candidates.front());
        }
    } catch (const std::exception& error) {
        prompts::critical(parent, QStringLiteral("Altes Wartorium"), app::failure_text(error));
    }
    return std::nullopt;
}

void ask_missed_ends(QWidget* parent, std::optional<qint64> running_session) {
    std::vector<db::Session> missed;
    if (!run_reported(parent, QStringLiteral("Sitzungen ohne Ende"),
                      QStringLiteral("Die Sitzungen konnten nicht gelesen werden"),
                      [&] { missed = store::current().list_running_sessions(); })) {
        return;
    }
    // The session of this run's timer bar has its end still to come.
    std::erase_if(missed, [running_session](const db::Session& session) {
        return session.id == running_session;
    });
    if (missed.empty()) {
        return;
    }
    MissedEndsDialog dialog(parent, std::move(missed));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    run_reported(parent, QStringLiteral("Sitzungen ohne Ende"),
                 QStringLiteral("Die Sitzungen konnten nicht gespeichert werden"),
                 [&] { dialog.apply(); });
}

} // namespace app
