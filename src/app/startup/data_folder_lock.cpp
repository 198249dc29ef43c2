#include "app/startup/data_folder_lock.h"

#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/time_stamps.h"
#include "core/constants.h"
#include "core/logfile.h"
#include "core/paths.h"

#include <QDateTime>
#include <QFile>

namespace app {

namespace {

// Who holds the lock file, as its lines "key=value" tell; what they do not tell is empty.
struct Holder {
    QString computer;
    QString started;
};

QString record_of_this_program() {
    return QStringLiteral("computer=%1\nprocess=%2\nstarted=%3\n")
        .arg(to_qstring(platform::computer_name()), QString::number(platform::process_id()),
             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
}

Holder holder_in(const std::filesystem::path& file) {
    Holder holder;
    QFile in(path_to_qstring(file));
    if (!in.open(QIODevice::ReadOnly)) {
        return holder;
    }
    // A record of ours is a few lines; what lies beyond is none.
    for (const QByteArray& line : in.read(4096).split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        const qsizetype equals = text.indexOf('=');
        const QString key = text.left(equals);
        const QString value = text.mid(equals + 1);
        if (equals > 0 && key == QStringLiteral("computer")) {
            holder.computer = value;
        } else if (equals > 0 && key == QStringLiteral("started")) {
            holder.started = value;
        }
    }
    return holder;
}

bool of_another_computer(const Holder& holder) {
    return !holder.computer.isEmpty() &&
           holder.computer.compare(to_qstring(platform::computer_name()), Qt::CaseInsensitive) != 0;
}

// " seit DD.MM.YYYY HH:MM", or nothing when the record tells no valid start.
QString since(const Holder& holder) {
    const std::optional<QDateTime> started = read_stamp(to_utf8(holder.started));
    return started ? " seit " + started->toString(date_time_format()) : QString();
}

QString lock_file_line(const std::filesystem::path& file) {
    return QStringLiteral("Sperrdatei: ") + path_to_qstring(file);
}

void tell_it_runs(const std::filesystem::path& file, const Holder& holder) {
    QString text = QStringLiteral("Wartorium läuft bereits.\n\n");
    if (of_another_computer(holder)) {
        text += "Es läuft auf dem Computer „" + holder.computer + "“" + since(holder) + ".\n\n";
    }
    prompts::information(nullptr, to_qstring(constants::APP_TITLE), text + lock_file_line(file));
    if (!of_another_computer(holder)) {
        platform::bring_window_to_front(constants::APP_TITLE);
    }
}

bool may_take_over_from(const std::filesystem::path& file, const Holder& holder) {
    return prompts::confirm_destructive(
        nullptr, QStringLiteral("Datenordner gesperrt"),
        "Laut der Sperrdatei „" + path_to_qstring(file) +
            "“ arbeitet Wartorium auf dem Computer „" + holder.computer + "“" + since(holder) +
            " mit diesem Datenordner.\n\nLäuft es dort noch, arbeiten zwei Programme zugleich "
            "mit denselben Daten, und Änderungen können verloren gehen. Ist es dort beendet "
            "oder der Computer abgestürzt, kannst du die Sperre übernehmen.\n\nSperre "
            "übernehmen und Wartorium hier starten?");
}

void tell_folder_in_the_way(const std::filesystem::path& file) {
    prompts::critical(nullptr, to_qstring(constants::APP_TITLE),
                      "Wartorium kann nicht starten: „" + path_to_qstring(file) +
                          "“ ist ein Ordner. Dort legt Wartorium seine Sperrdatei an, die einen "
                          "zweiten Start mit denselben Daten verhindert.\n\nPrüfe bitte den "
                          "Inhalt des Ordners, verschiebe ihn oder benenne ihn um, und starte "
                          "Wartorium dann neu.");
}

} // namespace

DataFolderClaim claim_data_folder() {
    const std::filesystem::path file = paths::lock_path();
    DataFolderClaim claim;
    try {
        claim.lock = platform::try_lock_file(file);
    } catch (const platform::OsError&) {
        std::error_code ignored;
        if (std::filesystem::is_directory(file, ignored)) {
            tell_folder_in_the_way(file);
            return claim;
        }
        logfile::warning("Sperrdatei wartorium.lock kann nicht angelegt werden; das Programm "
                         "läuft ohne sie");
        claim.may_start = true;
        return claim;
    }
    const Holder holder = holder_in(file);
    if (!claim.lock) {
        tell_it_runs(file, holder);
        return claim;
    }
    // The system's lock is free, so no program on this computer holds the file. Over a network
    // share a program on another computer may still, where the lock does not reach it.
    if (of_another_computer(holder) && !may_take_over_from(file, holder)) {
        claim.lock.reset();
        return claim;
    }
    try {
        claim.lock->write(to_utf8(record_of_this_program()));
    } catch (const platform::OsError&) {
        logfile::warning("Sperrdatei wartorium.lock kann nicht beschrieben werden");
    }
    claim.may_start = true;
    return claim;
}

} // namespace app
