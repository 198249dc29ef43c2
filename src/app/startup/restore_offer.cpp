#include "app/startup/restore_offer.h"

#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "core/backup_place.h"
#include "core/db/backup.h"
#include "core/settings.h"

#include <QStringList>
#include <filesystem>
#include <optional>

namespace app {

namespace {
const QString TITLE = QStringLiteral("Datenbank beschädigt");
// SQLite lists up to a hundred problems; the first few tell the kind.
constexpr qsizetype SHOWN_LINES = 5;

QString first_lines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > SHOWN_LINES) {
        lines = lines.mid(0, SHOWN_LINES);
        lines << QStringLiteral("…");
    }
    return lines.join(QLatin1Char('\n'));
}
} // namespace

bool offer_restore(QWidget* parent, const QString& damage) {
    std::optional<std::filesystem::path> newest;
    if (!run_reported(
            parent, TITLE, QStringLiteral("Der Ordner „Backups“ ist nicht erreichbar"), [&] {
                // Without one in the chosen folder, the data folder's, which stands in for it.
                newest = db::newest_backup(backup_place::current(settings::store()).folder);
                if (!newest) {
                    newest = db::newest_backup();
                }
            })) {
        return false;
    }
    if (!newest) {
        prompts::critical(parent, TITLE,
                          QStringLiteral("Die Datenbank ist beschädigt, und es gibt kein Backup, "
                                         "das sie ersetzen könnte. Lösche die Datei wartorium.db "
                                         "im Datenordner nicht; vielleicht lassen sich ihre Daten "
                                         "noch retten.\n\nMeldung des Systems: %1")
                              .arg(first_lines(damage)));
        return false;
    }
    if (!prompts::ask_yes_no(
            parent, TITLE,
            QStringLiteral("Die Datenbank ist beschädigt. Das neueste Backup ist „%1“.\n\nJetzt "
                           "wiederherstellen? Die beschädigte Datei bleibt als "
                           "„wartorium.db.before-restore“ erhalten.\n\nMeldung des Systems: %2")
                .arg(path_to_qstring(newest->filename()), first_lines(damage)))) {
        return false;
    }
    return run_reported(parent, QStringLiteral("Wiederherstellen"),
                        QStringLiteral("Das Backup konnte nicht wiederhergestellt werden"),
                        [&] { db::restore(*newest); });
}

} // namespace app
