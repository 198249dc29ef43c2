#include "app/settings/team_group.h"

#include "app/common/accessible_names.h"
#include "app/common/busy_cursor.h"
#include "app/common/file_dialogs.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "app/common/vault_failure.h"
#include "app/settings/team_vault_part.h"
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/last_folders.h"
#include "core/secret.h"
#include "core/settings.h"
#include "core/store/data_store.h"
#include "core/team/connection.h"
#include "core/team/local_into_team.h"
#include "core/team/roles.h"
#include "core/team/schema.h"
#include "core/team/server_password.h"
#include "core/team/team_into_local.h"
#include "core/team/team_store.h"
#include "platform/platform.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int LARGEST_PORT = 65535;

QLineEdit* text_field(const QString& name, const QString& placeholder) {
    auto* field = new QLineEdit;
    field->setAccessibleName(name);
    field->setPlaceholderText(placeholder);
    return field;
}

QLabel* note(const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName("subtle");
    label->setWordWrap(true);
    return label;
}

QString group_made(std::string_view group, const QString& may, const team::SetUp& made) {
    const bool created = std::find(made.groups_created.begin(), made.groups_created.end(), group) !=
                         made.groups_created.end();
    return QStringLiteral("Gruppe %1 (%2) %3")
        .arg(to_qstring(group), may,
             created ? QStringLiteral("angelegt") : QStringLiteral("war schon da"));
}
} // namespace

TeamGroup::TeamGroup(QWidget* parent) : QGroupBox(QStringLiteral("Team"), parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        note(QStringLiteral("Im Team-Modus teilen mehrere Techniker eine PostgreSQL-Datenbank. Ein "
                            "Wechsel des Modus oder des Servers gilt ab dem nächsten Start von "
                            "Wartorium; dieser Start arbeitet %1.")
                 .arg(store::current().is_team() ? QStringLiteral("mit dem Team-Server")
                                                 : QStringLiteral("mit der Datei auf diesem PC"))));

    auto* form = new QFormLayout;
    layout->addLayout(form);
    local_mode = new QRadioButton(QStringLiteral("Lokal: die Datei auf diesem PC"));
    team_mode = new QRadioButton(QStringLiteral("Team: ein gemeinsamer PostgreSQL-Server"));
    auto* modes = new QVBoxLayout;
    modes->addWidget(local_mode);
    modes->addWidget(team_mode);
    form->addRow(QStringLiteral("Modus"), modes);

    host = text_field(QStringLiteral("Server"), QStringLiteral("z. B. 10.0.0.5 oder db.firma.ch"));
    form->addRow(QStringLiteral("Server"), host);
    port = new QSpinBox;
    port->setRange(0, LARGEST_PORT);
    port->setSpecialValueText(QStringLiteral("Standard (5432)"));
    port->setAccessibleName(QStringLiteral("Port"));
    form->addRow(QStringLiteral("Port"), port);
    database = text_field(QStringLiteral("Datenbank"), QStringLiteral("z. B. wartorium"));
    form->addRow(QStringLiteral("Datenbank"), database);
    user =
        text_field(QStringLiteral("Benutzer"), QStringLiteral("die Login-Rolle dieses Technikers"));
    form->addRow(QStringLiteral("Benutzer"), user);
    sslmode = new QComboBox;
    for (const std::string_view mode : team::SSL_MODES) {
        sslmode->addItem(to_qstring(mode));
    }
    app::name_combo(sslmode, QStringLiteral("SSL-Modus"));
    form->addRow(QStringLiteral("SSL-Modus"), sslmode);

    password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    password->setAccessibleName(QStringLiteral("Passwort"));
    forget_password = new QPushButton(QStringLiteral("Passwort entfernen"));
    auto* password_row = new QHBoxLayout;
    password_row->addWidget(password, 1);
    password_row->addWidget(forget_password);
    form->addRow(QStringLiteral("Passwort"), password_row);

    check = new QPushButton(QStringLiteral("Verbindung prüfen"));
    apply = new QPushButton(QStringLiteral("Übernehmen"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(check);
    buttons->addWidget(apply);
    buttons->addStretch();
    layout->addLayout(buttons);

    layout->addWidget(note(QStringLiteral(
        "Für den Besitzer der Datenbank: «Team einrichten» legt das Schema und die Gruppen der "
        "Techniker an; «Techniker aufnehmen» gibt einer Login-Rolle des Servers ihre Rechte.")));
    set_up = new QPushButton(QStringLiteral("Team einrichten"));
    technician = text_field(QStringLiteral("Login-Rolle des Technikers"),
                            QStringLiteral("Login-Rolle des Technikers"));
    access = new QComboBox;
    access->addItem(QStringLiteral("darf ändern"));
    access->addItem(QStringLiteral("nur lesen"));
    app::name_combo(access, QStringLiteral("Rechte des Technikers"));
    admit = new QPushButton(QStringLiteral("Techniker aufnehmen"));
    auto* owner_row = new QHBoxLayout;
    owner_row->addWidget(set_up);
    owner_row->addWidget(technician, 1);
    owner_row->addWidget(access);
    owner_row->addWidget(admit);
    layout->addLayout(owner_row);

    move_in = new QPushButton(QStringLiteral("Lokale Daten ins Team übernehmen"));
    save_locally = new QPushButton(QStringLiteral("Team-Daten lokal speichern"));
    auto* moving_row = new QHBoxLayout;
    moving_row->addWidget(move_in);
    moving_row->addWidget(save_locally);
    moving_row->addStretch();
    layout->addLayout(moving_row);
    auto* team_store = dynamic_cast<team::TeamStore*>(&store::current());
    move_in->setVisible(team_store && team_store->can_change());
    save_locally->setVisible(team_store != nullptr);

    result = new QLabel;
    result->setObjectName("teamResult");
    result->setWordWrap(true);
    result->setTextFormat(Qt::PlainText);
    result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(result);
    vault = new TeamVaultPart(result);
    layout->insertWidget(layout->indexOf(result), vault);

    _load();
    connect(apply, &QPushButton::clicked, this, &TeamGroup::_apply);
    connect(forget_password, &QPushButton::clicked, this, &TeamGroup::_forget_password);
    connect(check, &QPushButton::clicked, this, &TeamGroup::_check);
    connect(set_up, &QPushButton::clicked, this, &TeamGroup::_set_up);
    connect(admit, &QPushButton::clicked, this, &TeamGroup::_admit);
    connect(move_in, &QPushButton::clicked, this, &TeamGroup::_move_in);
    connect(save_locally, &QPushButton::clicked, this, &TeamGroup::_save_locally);
}

void TeamGroup::_load() {
    sslmode->setCurrentText(to_qstring(team::DEFAULT_SSL_MODE));
    local_mode->setChecked(true);
    std::optional<team::Server> server;
    try {
        server = team::load_server(settings::store());
    } catch (const team::SettingError& error) {
        team_mode->setChecked(true);
        result->setText(QString::fromUtf8(error.what()));
        return;
    }
    _show_password_state();
    if (!server) {
        return;
    }
    team_mode->setChecked(true);
    host->setText(to_qstring(server->host));
    port->setValue(server->port.value_or(0));
    database->setText(to_qstring(server->database));
    user->setText(to_qstring(server->user));
    if (!server->sslmode.empty()) {
        sslmode->setCurrentText(to_qstring(server->sslmode));
    }
}

team::Server TeamGroup::_typed_server(bool with_password) const {
    team::Server server;
    server.host = to_utf8(host->text().trimmed());
    if (port->value() != 0) {
        server.port = port->value();
    }
    server.database = to_utf8(database->text().trimmed());
    server.user = to_utf8(user->text().trimmed());
    server.sslmode = to_utf8(sslmode->currentText());
    if (with_password) {
        server.password = password->text().isEmpty() ? team::stored_password(settings::store())
                                                     : to_utf8(password->text());
    }
    return server;
}

void TeamGroup::_apply() {
    const bool team = team_mode->isChecked();
    const bool saved = app::run_reported(
        this, QStringLiteral("Team"),
        QStringLiteral("Die Team-Einstellungen wurden nicht gespeichert"), [&] {
            if (!password->text().isEmpty()) {
                std::string typed = to_utf8(password->text());
                const secret::WipedOnExit wiped(typed);
                team::store_password(settings::store(), typed, db::has_stored_passwords());
            }
            team::store_server(settings::store(),
                               team ? std::optional(_typed_server(false)) : std::nullopt);
        });
    if (!saved) {
        return;
    }
    password->clear();
    _show_password_state();
    result->setText(QStringLiteral("Gespeichert: %1 gilt ab dem nächsten Start von Wartorium.")
                        .arg(team ? QStringLiteral("der Team-Modus mit diesem Server")
                                  : QStringLiteral("der lokale Modus")));
}

void TeamGroup::_forget_password() {
    if (app::run_reported(this, QStringLiteral("Team"),
                          QStringLiteral("Das Passwort wurde nicht entfernt"),
                          [] { team::store_password(settings::store(), "", false); })) {
        _show_password_state();
        result->setText(QStringLiteral("Das Passwort ist entfernt: die Passwortdatei von "
                                       "PostgreSQL (PGPASSFILE) gilt."));
    }
}

void TeamGroup::_show_password_state() {
    const bool stored = team::has_password(settings::store());
    password->setPlaceholderText(
        stored ? QStringLiteral("gespeichert (verschlüsselt) – leer lassen, um es zu behalten")
               : QStringLiteral("leer: aus der Passwortdatei von PostgreSQL (PGPASSFILE)"));
    forget_password->setEnabled(stored);
}

void TeamGroup::_show(const std::function<QString()>& action) {
    const BusyCursor busy;
    try {
        result->setText(action());
    } catch (const platform::OsError& error) {
        result->setText(app::undecryptable_team_password(error));
    } catch (const std::exception& error) {
        result->setText(app::failure_text(error));
    }
}

void TeamGroup::_on_server(const std::function<QString(team::Connection&)>& action) {
    _show([&] {
        team::Connection connection(_typed_server(true));
        return action(connection);
    });
}

void TeamGroup::_check() {
    _on_server([](team::Connection& connection) {
        const QString login = to_qstring(connection.user());
        if (const std::optional<int> version = team::schema_version(connection)) {
            const QString text =
                QStringLiteral("Team: verbunden als %1, Schema %2").arg(login).arg(*version);
            return team::can_change(connection) ? text : text + QStringLiteral(" (nur lesen)");
        }
        return QStringLiteral("Team: verbunden als %1, noch ohne Schema – «Team einrichten» "
                              "legt es an")
            .arg(login);
    });
}

void TeamGroup::_set_up() {
    bool done = false;
    _on_server([&done](team::Connection& connection) {
        const team::SetUp made = team::set_up_team(connection);
        done = true;
        const QStringList parts = {
            QStringLiteral("Schema %1 %2")
                .arg(team::SCHEMA_VERSION)
                .arg(made.schema_created ? QStringLiteral("angelegt")
                                         : QStringLiteral("war schon da")),
            group_made(team::WRITERS, QStringLiteral("darf ändern"), made),
            group_made(team::READERS, QStringLiteral("nur lesen"), made),
        };
        return QStringLiteral("Team eingerichtet auf %1: %2; die Rechte der Gruppen sind "
                              "vergeben. Nimm jetzt die Techniker auf.")
            .arg(to_qstring(connection.server_name()), parts.join(QStringLiteral(", ")));
    });
    if (done) {
        vault->refresh();
        vault->offer_after_set_up();
    }
}

void TeamGroup::_admit() {
    const QString name = technician->text().trimmed();
    if (name.isEmpty()) {
        result->setText(QStringLiteral("Gib die Login-Rolle des Technikers an."));
        return;
    }
    const bool changes = access->currentIndex() == 0;
    _on_server([&](team::Connection& connection) {
        team::admit_technician(connection, to_utf8(name),
                               changes ? team::Access::change : team::Access::read);
        return QStringLiteral("„%1“ ist im Team und %2.")
            .arg(name, changes ? QStringLiteral("darf ändern") : QStringLiteral("darf nur lesen"));
    });
}

void TeamGroup::_move_in() {
    auto* team_store = dynamic_cast<team::TeamStore*>(&store::current());
    if (!team_store ||
        !prompts::ask_yes_no(
            this, QStringLiteral("Lokale Daten ins Team übernehmen"),
            QStringLiteral("Die Kunden, Verbindungen, Zugangsdaten, Sitzungen, Rechnungen und "
                           "Kontingente der Datei auf diesem PC ins Team übernehmen? Die Sitzungen "
                           "tragen im Team dich als Techniker; was schon übernommen wurde, wird "
                           "nicht noch einmal kopiert. Die Datei bleibt, wie sie ist."))) {
        return;
    }
    _show([team_store] {
        SQLite::Database file = db::open_connection();
        return to_qstring(team::moved_text(team_store->move_local_into_team(file)));
    });
}

void TeamGroup::_save_locally() {
    auto* team_store = dynamic_cast<team::TeamStore*>(&store::current());
    if (!team_store ||
        !prompts::ask_yes_no(
            this, QStringLiteral("Team-Daten lokal speichern"),
            QStringLiteral("Alle Team-Daten, die du sehen kannst, in eine neue Datei speichern? "
                           "Die Passwörter werden für dein Konto auf diesem PC verschlüsselt; "
                           "die Sitzungen werden zu lokalen Sitzungen ohne Techniker. Die Datei, "
                           "mit der Wartorium lokal arbeitet, bleibt unberührt."))) {
        return;
    }
    const QString path = file_dialogs::save_file(
        this, last_folders::CUSTOMERS, QStringLiteral("Team-Daten lokal speichern"),
        QStringLiteral("Wartorium_Team.db"), QStringLiteral("Wartorium-Datenbank (*.db)"));
    if (path.isEmpty()) {
        return;
    }
    _show([team_store, &path] {
        const std::filesystem::path file = to_path(path);
        return to_qstring(team::saved_text(team::save_team_locally(*team_store, file), file));
    });
}
