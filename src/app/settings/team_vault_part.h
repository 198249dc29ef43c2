// The team vault in the settings' "Team" section, for the team store of this run: "Team-
// Passphrase festlegen" while the server has none, else "Passphrase eingeben"; "Passphrase
// ändern" (the key stays); "Techniker entfernen" (takes a login out of the team's groups and
// makes a new team key, which the removed technician's kept key cannot open).
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace team {
class TeamStore;
}

class TeamVaultPart : public QWidget {
    Q_OBJECT

public:
    // `result`: the section's line for what the last action said.
    TeamVaultPart(QLabel* result, QWidget* parent = nullptr);

    QLabel* state = nullptr;
    QPushButton* passphrase = nullptr;
    QPushButton* change = nullptr;
    QComboBox* login = nullptr;
    QPushButton* remove = nullptr;

    // Right after "Team einrichten": offers to set the passphrase when the server has none.
    void offer_after_set_up();
    // Reads the server's vault and the team's logins again.
    void refresh();

private:
    team::TeamStore* _store() const;
    void _passphrase();
    void _set_passphrase();
    void _change();
    void _remove();

    QLabel* result_;
};
