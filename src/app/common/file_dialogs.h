// The file dialogs of the pages with their start folders: a kind of file starts in the folder
// its dialog last chose, else in Documents; a program starts in the programs folder. Never in
// the working folder, which for the installed program is its install folder.
#pragma once

#include <QString>
#include <QStringList>
#include <string_view>

class QWidget;

namespace file_dialogs {

// The folder to start in for the kind (last_folders.h): the one last chosen, else Documents.
QString start_folder(std::string_view kind);

// Opens a file of the kind, starting in its folder, or at `start_file` when one is given (the
// dialog then selects it). The chosen file's folder is remembered; "" when cancelled.
QString open_file(QWidget* parent, std::string_view kind, const QString& title,
                  const QString& filter, const QString& start_file = {});

// Several files of the kind at once, as open_file; the folder of the first is remembered;
// none when cancelled.
QStringList open_files(QWidget* parent, std::string_view kind, const QString& title,
                       const QString& filter);

// Saves a file of the kind under the proposed name in its folder; as open_file otherwise.
QString save_file(QWidget* parent, std::string_view kind, const QString& title,
                  const QString& proposed_name, const QString& filter);

// Chooses a program, starting where programs are installed.
QString open_program(QWidget* parent, const QString& title, const QString& filter);

} // namespace file_dialogs
