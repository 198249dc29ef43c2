// The team passphrase in a dialog of its own: entered to open the team key ("Später" goes on
// without the stored passwords), or chosen anew and typed twice ("Passphrase ändern" asks for
// the old one first). The check behind OK is the caller's: the dialog stays open with its
// answer until the check passes.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace team {
class TeamStore;
}

class PassphraseDialog : public QDialog {
    Q_OBJECT

public:
    enum class Kind { enter, choose, change };
    static constexpr int SHORTEST = 8;

    PassphraseDialog(Kind kind, const QString& title, const QString& intro,
                     QWidget* parent = nullptr);

    // Only for Kind::change.
    QLineEdit* old_passphrase = nullptr;
    QLineEdit* passphrase = nullptr;
    // Only for a new passphrase.
    QLineEdit* repeated = nullptr;
    QLabel* problem = nullptr;
    QPushButton* ok = nullptr;
    // "Später" when entering, else "Abbrechen".
    QPushButton* later = nullptr;

    // Runs on OK with the old passphrase (empty unless changing) and the one typed: the text
    // that keeps the dialog open, or the empty text to close it.
    std::function<QString(const std::string& old, const std::string& typed)> check;

private:
    void _try();

    Kind kind_;
};

// Runs an attempt with a typed passphrase, counting the wrong ones of this run: the text to show
// (the wait left, "Die Passphrase stimmt nicht."), or the empty text when it passed.
QString try_passphrase(const std::function<void()>& attempt);

// Asks for the passphrase of the team store's server until it opens the team key or the user
// chooses "Später"; the key opened is kept in settings.json. Three wrong ones in a row make the
// next try wait (core/team/passphrase_tries.h). Whether the key is here now.
bool enter_team_passphrase(QWidget* parent, team::TeamStore& store);

// At the start in team mode: asks for the passphrase when the server has a vault and this PC
// lacks its key. A server that cannot answer the question is left to the start's own checks.
void ask_missing_team_key(QWidget* parent, team::TeamStore& store);
