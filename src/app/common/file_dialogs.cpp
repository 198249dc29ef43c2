#include "app/common/file_dialogs.h"

#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "core/last_folders.h"
#include "core/logfile.h"
#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <exception>

namespace file_dialogs {

namespace {
QString documents_folder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// A remembered folder only eases the next choice: when it cannot be stored, the log says so.
QString remembered(std::string_view kind, const QString& chosen) {
    if (chosen.isEmpty()) {
        return chosen;
    }
    try {
        last_folders::remember(settings::store(), kind, to_path(QFileInfo(chosen).absolutePath()));
    } catch (const std::exception& error) {
        logfile::warning(std::string("Ordner des Dateidialogs nicht gespeichert: ") + error.what());
    }
    return chosen;
}
} // namespace

QString start_folder(std::string_view kind) {
    const std::optional<std::filesystem::path> last = last_folders::get(settings::store(), kind);
    return last ? QDir::fromNativeSeparators(path_to_qstring(*last)) : documents_folder();
}

QString open_file(QWidget* parent, std::string_view kind, const QString& title,
                  const QString& filter, const QString& start_file) {
    const QString start = start_file.isEmpty() ? start_folder(kind) : start_file;
    return remembered(kind, prompts::open_file(parent, title, start, filter));
}

QStringList open_files(QWidget* parent, std::string_view kind, const QString& title,
                       const QString& filter) {
    const QStringList chosen = prompts::open_files(parent, title, start_folder(kind), filter);
    if (!chosen.isEmpty()) {
        remembered(kind, chosen.front());
    }
    return chosen;
}

QString save_file(QWidget* parent, std::string_view kind, const QString& title,
                  const QString& proposed_name, const QString& filter) {
    const QString start = QDir(start_folder(kind)).filePath(proposed_name);
    return remembered(kind, prompts::save_file(parent, title, start, filter));
}

QString open_program(QWidget* parent, const QString& title, const QString& filter) {
    const QString programs = QDir::fromNativeSeparators(path_to_qstring(platform::programs_dir()));
    return prompts::open_file(parent, title,
                              QFileInfo(programs).isDir() ? programs : QDir::homePath(), filter);
}

} // namespace file_dialogs
