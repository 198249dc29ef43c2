// The one place where the program asks the user something or tells of a failure in a box,
// and where it picks files. Tests install a responder instead of showing modal boxes.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace prompts {

enum class Kind { Question, Information, Warning, Critical, OpenFile, SaveFile, Text, Folder };

struct Request {
    Kind kind;
    QString title;
    QString text;    // the message, the input's label, or the file dialog's start folder or file
    QString filter;  // file dialogs only
    QString value{}; // text inputs only: the prefilled text
    bool destructive = false; // questions only: "Nein" is the default and the Escape answer
    // A choice's two buttons; "yes" answers the first, anything else the second.
    QStringList buttons{};
};

// Answers a request in place of the user: "yes"/"no" for questions, a path or "" for file
// dialogs, the entered text or a null QString (cancel) for a text input, anything for the
// message boxes.
using Responder = std::function<QString(const Request&)>;
void set_responder(Responder responder);

bool ask_yes_no(QWidget* parent, const QString& title, const QString& text);
// A question whose "Ja" destroys or replaces data: Enter and Escape answer "Nein".
bool confirm_destructive(QWidget* parent, const QString& title, const QString& text);
// A question answered by one of two named buttons; whether the first was chosen. Escape and
// closing the box choose the second.
bool choose(QWidget* parent, const QString& title, const QString& text, const QString& first,
            const QString& second);
void information(QWidget* parent, const QString& title, const QString& text);
void warning(QWidget* parent, const QString& title, const QString& text);
void critical(QWidget* parent, const QString& title, const QString& text);
// The chosen file, or the empty text when the user cancelled.
QString open_file(QWidget* parent, const QString& title, const QString& start,
                  const QString& filter);
// Several files chosen at once; a responder answers them one per line.
QStringList open_files(QWidget* parent, const QString& title, const QString& start,
                       const QString& filter);
QString save_file(QWidget* parent, const QString& title, const QString& start,
                  const QString& filter);
// The chosen folder, or the empty text when the user cancelled.
QString choose_folder(QWidget* parent, const QString& title, const QString& start);
// A one-line text input prefilled with `value`; nothing when the user cancelled.
std::optional<QString> get_text(QWidget* parent, const QString& title, const QString& label,
                                const QString& value);
// A password input that shows dots for what is typed; nothing when the user cancelled.
std::optional<QString> get_password(QWidget* parent, const QString& title, const QString& label);

} // namespace prompts
