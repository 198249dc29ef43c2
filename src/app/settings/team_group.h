// The settings of team mode: this PC's own file or one PostgreSQL server shared by the team,
// its address and login, the password sealed by the vault, the check of the connection, and
// for the database's owner "Team einrichten" and "Techniker aufnehmen"; in team mode the moves
// of the data between the local file and the team. A change of mode or server takes effect at
// the next start.
#pragma once

#include "core/team/server.h"

#include <QGroupBox>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TeamVaultPart;

namespace team {
class Connection;
}

class TeamGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit TeamGroup(QWidget* parent = nullptr);

    QRadioButton* local_mode = nullptr;
    QRadioButton* team_mode = nullptr;
    QLineEdit* host = nullptr;
    // 0: libpq's default.
    QSpinBox* port = nullptr;
    QLineEdit* database = nullptr;
    QLineEdit* user = nullptr;
    QComboBox* sslmode = nullptr;
    // Empty: the stored one, else libpq's password file.
    QLineEdit* password = nullptr;
    QPushButton* forget_password = nullptr;
    QPushButton* check = nullptr;
    QPushButton* apply = nullptr;
    QPushButton* set_up = nullptr;
    // The login role to admit, and "darf ändern" or "nur lesen".
    QLineEdit* technician = nullptr;
    QComboBox* access = nullptr;
    QPushButton* admit = nullptr;
    // The team vault of this run's team store.
    TeamVaultPart* vault = nullptr;
    // Only while this start works with the team's server: the local file's data into the team
    // (for a technician who may change), and the team's data into a new local file.
    QPushButton* move_in = nullptr;
    QPushButton* save_locally = nullptr;
    // What the last action said.
    QLabel* result = nullptr;

private:
    void _load();
    // The fields as a server; the password typed, else the stored one (which may throw).
    team::Server _typed_server(bool with_password) const;
    void _apply();
    void _forget_password();
    void _show_password_state();
    void _check();
    void _set_up();
    void _admit();
    void _move_in();
    void _save_locally();
    // Runs the action and shows its answer, or the failure, in the result line.
    void _show(const std::function<QString()>& action);
    // The same on a new connection to the typed server.
    void _on_server(const std::function<QString(team::Connection&)>& action);
};
