#include "app/startup/store_choice.h"

#include "app/common/passphrase_dialog.h"
#include "app/common/password_unlock.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "app/common/vault_failure.h"
#include "core/logfile.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/store/data_store.h"
#include "core/team/server.h"
#include "core/team/snapshot_store.h"
#include "core/team/team_store.h"
#include "platform/platform.h"

#include <memory>
#include <optional>

namespace app {

namespace {

void stay_local(QWidget* parent, const QString& why) {
    logfile::warning("Team-Modus nicht möglich, dieser Start arbeitet lokal: " + to_utf8(why));
    prompts::warning(parent, QStringLiteral("Team-Modus"),
                     why + QStringLiteral("\n\nWartorium arbeitet bei diesem Start lokal, mit "
                                          "der Datei auf diesem PC. Prüf den Server oder die "
                                          "Einstellungen unter „Team“ und starte neu."));
}

// The server does not answer: the team's newest stand, read-only, when the data folder holds
// one; else the local file for this run.
void work_without_server(QWidget* parent, const team::TeamError& error) {
    std::unique_ptr<team::SnapshotStore> stand = team::open_snapshot_store(paths::user_data_dir());
    if (!stand) {
        stay_local(parent, QString::fromUtf8(error.what()));
        return;
    }
    if (const std::optional<team::Server> server = team::load_server(settings::store())) {
        stand->use_key(team::kept_key_or_none(settings::store(), *server));
    }
    const QString when = QString::fromStdString(stand->stand());
    logfile::warning("Team-Server nicht erreichbar, dieser Start zeigt den Stand vom " +
                     stand->stand() + " nur zum Lesen: " + error.what());
    store::use(std::move(stand));
    prompts::warning(parent, QStringLiteral("Team-Modus"),
                     QString::fromUtf8(error.what()) +
                         QStringLiteral("\n\nWartorium zeigt den Stand vom %1 nur zum Lesen. "
                                        "Änderungen und neue Sitzungen gehen erst wieder, wenn "
                                        "der Server erreichbar ist und du Wartorium neu startest.")
                             .arg(when));
}

// The lock over the stored passwords opens with the passphrase of the team in use.
bool is_team_passphrase(const std::string& typed) {
    auto* team_store = dynamic_cast<team::TeamStore*>(&store::current());
    if (!team_store) {
        return false;
    }
    try {
        team_store->unlock(typed);
        return true;
    } catch (const team::WrongPassphrase&) {
        return false;
    } catch (const std::exception& error) {
        logfile::warning(std::string("Team-Passphrase nicht geprüft: ") + error.what());
        return false;
    }
}

} // namespace

void choose_store_at_start(QWidget* parent) {
    try {
        if (std::unique_ptr<team::TeamStore> team_store =
                team::open_configured_store(settings::store())) {
            team::TeamStore& in_use = *team_store;
            store::use(std::move(team_store));
            set_team_passphrase_check(is_team_passphrase);
            ask_missing_team_key(parent, in_use);
        }
    } catch (const team::TeamError& error) {
        if (error.kind() == team::TeamError::Kind::unreachable) {
            work_without_server(parent, error);
        } else {
            stay_local(parent, QString::fromUtf8(error.what()));
        }
    } catch (const platform::OsError& error) {
        stay_local(parent, undecryptable_team_password(error));
    } catch (const std::exception& error) {
        stay_local(parent, failure_text(error));
    }
}

} // namespace app
