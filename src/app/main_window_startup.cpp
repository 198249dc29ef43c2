// The steps of the main window that follow its construction: the daily backup at start-up and
// at each new day, the question about sessions left without an end, and the one-time offer to
// take over the predecessor program's customers.
#include "app/customers_page.h"
#include "app/main_window.h"
#include "app/missed_ends_dialog.h"
#include "app/prompts.h"
#include "app/qt_text.h"
#include "app/reported_action.h"
#include "app/reports_page.h"
#include "app/session_timer_bar.h"
#include "core/backup_place.h"
#include "core/db/backup.h"
#include "core/db/customers.h"
#include "core/db/legacy.h"
#include "core/db/sessions.h"
#include "core/db/sqlite_codes.h"
#include "core/legacy_search.h"
#include "core/logfile.h"
#include "core/settings.h"
#include "core/wall_clock.h"

#include <QDir>
#include <SQLiteCpp/Exception.h>
#include <exception>
#include <filesystem>
#include <string>

namespace {

// What the log shows of a failure in place of a stack trace: its type and its description.
// The failures a backup meets are named by their kind; any other by its text alone.
std::string describe_current_exception() {
    try {
        throw;
    } catch (const db::DamagedDatabase& error) {
        return std::string("db::DamagedDatabase, kein Backup gemacht und keines gelöscht\n") +
               error.what();
    } catch (const SQLite::Exception& error) {
        return "SQLite::Exception, Fehlercode " + std::to_string(db::extended_code(error)) + "\n" +
               error.what();
    } catch (const std::filesystem::filesystem_error& error) {
        return std::string("std::filesystem::filesystem_error\n") + error.what();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unbekannte Ausnahme";
    }
}

// Takes the legacy file over; a failure is told in a box, and the customers taken over before
// it stay and are listed.
void take_over(MainWindow& window, const std::filesystem::path& file) {
    try {
        const db::LegacyTakeover takeover = db::import_legacy(file);
        window.customers->refresh();
        QString told = QStringLiteral("%1 Kunden übernommen").arg(takeover.created);
        const std::string notes = db::takeover_notes(takeover);
        if (!notes.empty()) {
            told += QStringLiteral(". ") + QString::fromStdString(notes);
        }
        window.toast(told);
    } catch (const std::exception& error) {
        window.customers->refresh();
        prompts::critical(&window, QStringLiteral("Import"),
                          QStringLiteral("Altes Wartorium konnte nicht übernommen werden:\n%1")
                              .arg(app::failure_text(error)));
    }
}

// The local date as YYYY-MM-DD.
std::string today() {
    return wall_clock::format(wall_clock::now(), "%Y-%m-%d");
}

} // namespace

void MainWindow::run_daily_backup() {
    if (!settings::store().get_bool(settings::AUTO_BACKUP, true)) {
        return;
    }
    _backup_day = today();
    try {
        const backup_place::Place place = backup_place::current(settings::store());
        if (place.unreachable) {
            const std::string told = backup_place::fallback_message(place);
            logfile::warning(told);
            toast(to_qstring(told));
        }
        db::backup(place.folder);
    } catch (...) {
        logfile::error("Backup fehlgeschlagen", describe_current_exception());
    }
}

void MainWindow::_check_backup_day() {
    if (today() != _backup_day) {
        run_daily_backup();
    }
}

void MainWindow::_first_start() {
    // Runs from a timer, so no failure may leave it: each one is told in a box.
    try {
        if (db::count_customers() > 0 ||
            settings::store().get_bool(settings::LEGACY_ASKED, false)) {
            return;
        }
        try {
            settings::store().set(settings::LEGACY_ASKED, true);
        } catch (const std::exception&) {
            // A settings file that cannot be written ends the offer quietly, as every other
            // failed setting does; asking without remembering would ask at every start.
            return;
        }
        const auto candidates = legacy_search::find_legacy_dbs();
        if (candidates.empty()) {
            return;
        }
        const QString path = QDir::toNativeSeparators(path_to_qstring(candidates.front()));
        if (prompts::ask_yes_no(this, QStringLiteral("Altes Wartorium gefunden"),
                                QStringLiteral("Es wurde ein altes Wartorium gefunden:\n%1\n\n"
                                               "Kunden jetzt übernehmen?")
                                    .arg(path))) {
            take_over(*this, candidates.front());
        }
    } catch (const std::exception& error) {
        prompts::critical(this, QStringLiteral("Altes Wartorium"), app::failure_text(error));
    }
}

void MainWindow::ask_missed_ends() {
    std::vector<db::Session> missed;
    if (!app::run_reported(this, QStringLiteral("Sitzungen ohne Ende"),
                           QStringLiteral("Die Sitzungen konnten nicht gelesen werden"),
                           [&] { missed = db::list_running_sessions(); })) {
        return;
    }
    // The session of this run's timer bar has its end still to come.
    std::erase_if(missed, [this](const db::Session& session) {
        return session.id == timer_bar->session_id();
    });
    if (missed.empty()) {
        return;
    }
    MissedEndsDialog dialog(this, std::move(missed));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    app::run_reported(this, QStringLiteral("Sitzungen ohne Ende"),
                      QStringLiteral("Die Sitzungen konnten nicht gespeichert werden"),
                      [&] { dialog.apply(); });
    customers->refresh();
    // A reports page not built yet loads when it is first shown.
    if (reports_) {
        reports_->refresh();
    }
}
