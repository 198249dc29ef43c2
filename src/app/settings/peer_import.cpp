#include "app/settings/peer_import.h"

#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "app/settings/peer_import_dialog.h"
#include "core/backup_place.h"
#include "core/db/customers.h"
#include "core/db/import_store.h"
#include "core/importing/import_report.h"
#include "core/settings.h"
#include "core/store/data_store.h"
#include "core/vault.h"
#include "platform/platform.h"

#include <optional>
#include <set>

namespace {

const QString TITLE = QStringLiteral("Import");

// "mRemoteNG: confCons.xml", "RDP-Datei: 3 Dateien".
QString source_line(const std::vector<PeerSource>& sources) {
    std::set<std::string_view> kinds;
    for (const PeerSource& source : sources) {
        kinds.insert(importing::peer_kind_name(source.kind));
    }
    QStringList names;
    for (const std::string_view kind : kinds) {
        names << to_qstring(kind);
    }
    return names.join(QStringLiteral(", ")) + QStringLiteral(": ") +
           (sources.size() == 1 ? path_to_qstring(sources.front().file.filename())
                                : QStringLiteral("%1 Dateien").arg(sources.size()));
}

// Reads one file, asking for its master password as long as one is needed and not cancelled.
std::optional<importing::PeerFile> read_source(QWidget* parent, const PeerSource& source,
                                               importing::PeerSecrets& secrets) {
    const std::string name = platform::path_to_utf8(source.file.filename());
    while (true) {
        std::optional<importing::PeerFile> read;
        QString needed;
        const bool done = app::run_reported(
            parent, TITLE, QStringLiteral("„%1“ konnte nicht gelesen werden").arg(to_qstring(name)),
            [&] {
                try {
                    read = importing::read_peer(source.kind, source.bytes, name, secrets);
                } catch (const importing::MasterPasswordNeeded& error) {
                    needed = to_qstring(error.what());
                }
            });
        if (!done || read) {
            return read;
        }
        const std::optional<QString> typed = prompts::get_password(
            parent, QStringLiteral("Master-Passwort"),
            QStringLiteral("%1: %2\nMaster-Passwort der Datei:").arg(to_qstring(name), needed));
        if (!typed) {
            return std::nullopt;
        }
        secrets.master_password = typed->toStdString();
    }
}

} // namespace

bool import_peer_files(QWidget* parent, const std::vector<PeerSource>& sources) {
    bool others_stored = false;
    if (!app::run_reported(parent, TITLE,
                           QStringLiteral("Die gespeicherten Passwörter sind nicht lesbar"),
                           [&] { others_stored = store::current().has_stored_passwords(); })) {
        return false;
    }
    importing::PeerSecrets secrets;
    secrets.protect = [others_stored](const std::string& plain) {
        return vault::encrypt(plain, others_stored);
    };
    importing::PeerFile all;
    for (const PeerSource& source : sources) {
        std::optional<importing::PeerFile> read = read_source(parent, source, secrets);
        if (!read) {
            return false;
        }
        all.entries.insert(all.entries.end(), read->entries.begin(), read->entries.end());
        all.skipped.insert(all.skipped.end(), read->skipped.begin(), read->skipped.end());
    }
    const std::filesystem::path& first = sources.front().file;
    // One file names its loose connections' customer, several files their folder.
    const std::filesystem::path named =
        sources.size() == 1 ? first.stem() : first.parent_path().filename();
    PeerImportDialog preview(std::move(all), source_line(sources), path_to_qstring(named), parent);
    if (preview.exec() != QDialog::Accepted) {
        return false;
    }
    db::ImportOutcome outcome;
    if (!app::run_reported(parent, TITLE, QStringLiteral("Der Import ist fehlgeschlagen"), [&] {
            outcome =
                store::current().write_import(preview.form(), preview.existing(),
                                              backup_place::current(settings::store()).folder);
        })) {
        return false;
    }
    importing::log_outcome(sources.size() == 1 ? first : first.parent_path(), outcome);
    prompts::information(parent, TITLE, to_qstring(importing::report_text(outcome)));
    return true;
}
