#include "app/settings/settings_page.h"

#include "app/common/accessible_names.h"
#include "app/common/change_rights.h"
#include "app/common/file_dialogs.h"
#include "app/common/prompts.h"
#include "app/common/qt_text.h"
#include "app/common/reported_action.h"
#include "app/common/time_stamps.h"
#include "app/sessions/session_timer_bar.h"
#include "app/settings/hotkey_group.h"
#include "app/settings/import_preview_dialog.h"
#include "app/settings/invoice_group.h"
#include "app/settings/password_lock_group.h"
#include "app/settings/peer_import.h"
#include "app/settings/team_group.h"
#include "core/backup_place.h"
#include "core/billing_settings.h"
#include "core/connectors/connection_kinds.h"
#include "core/connectors/connectors.h"
#include "core/connectors/discovery.h"
#include "core/connectors/program_path.h"
#include "core/constants.h"
#include "core/db/backup.h"
#include "core/db/csv.h"
#include "core/db/csv_format.h"
#include "core/db/database.h"
#include "core/db/full_export.h"
#include "core/db/import_store.h"
#include "core/db/legacy.h"
#include "core/importing/csv_table.h"
#include "core/importing/import_report.h"
#include "core/last_folders.h"
#include "core/legacy_search.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/store/data_store.h"
#include "core/team/team_stand.h"
#include "core/team/team_store.h"
#include "platform/platform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStringList>
#include <QStyle>
#include <QVBoxLayout>
#include <filesystem>
#include <optional>
#include <string_view>

namespace {
constexpr int BROWSE_WIDTH = 36;

QString label_of(std::string_view kind) {
    return to_qstring(constants::type_label(kind));
}

// What connecting starts with the typed path: the program that find_exe picks, else the
// handler of the kind's link, else nothing.
QString started_program(const connectors::ConnectionKind& known, const std::string& typed) {
    const std::string kind(known.key);
    const QString label = label_of(kind);
    if (const std::optional<std::string> program = connectors::find_exe_with(kind, typed)) {
        return QStringLiteral("%1: %2 (%3)")
            .arg(label, to_qstring(*program),
                 *program == connectors::clean_program_path(typed) ? QStringLiteral("hinterlegt")
                                                                   : QStringLiteral("gefunden"));
    }
    if (const std::string_view scheme = connectors::installed_program(kind)->link_scheme;
        !scheme.empty()) {
        return QStringLiteral("%1: das Programm, das für „%2“-Links eingetragen ist")
            .arg(label, to_qstring(scheme));
    }
    return QStringLiteral("%1: nichts – kein Programm gefunden, Verbinden ist so nicht möglich")
        .arg(label);
}

// The programs of the system: .exe files on Windows, any file elsewhere, where programs have no
// extension.
QString program_filter() {
    return platform::running_system() == platform::System::windows
               ? QStringLiteral("Programme (*.exe)")
               : QStringLiteral("Programme (*)");
}

bool is_network_path(const QString& path) {
    return path.startsWith(QStringLiteral("\\\\")) || path.startsWith(QStringLiteral("//"));
}

QString expected_columns() {
    QStringList columns;
    for (const std::string_view field : db::CSV_FIELDS) {
        columns << to_qstring(field);
    }
    return columns.join(QStringLiteral(", "));
}
} // namespace

SettingsPage::SettingsPage(SessionTimerBar& sessions, GlobalHotkey& hotkey, QWidget* parent)
    : QWidget(parent), sessions_(sessions) {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Einstellungen"));
    title->setObjectName("pageTitle");
    layout->addWidget(title);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setAccessibleName(QStringLiteral("Einstellungen"));
    auto* body = new QWidget;
    auto* body_layout = new QVBoxLayout(body);
    body_layout->setAlignment(Qt::AlignTop);
    body_layout->addWidget(_programs_group());
    body_layout->addWidget(_billing_group());
    body_layout->addWidget(_data_group());
    body_layout->addWidget(new HotkeyGroup(hotkey));
    body_layout->addWidget(new InvoiceGroup);
    body_layout->addWidget(new PasswordLockGroup);
    body_layout->addWidget(new TeamGroup);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
}

QWidget* SettingsPage::_programs_group() {
    auto* group = new QGroupBox(QStringLiteral("Programme"));
    auto* group_layout = new QVBoxLayout(group);
    auto* form = new QFormLayout;
    group_layout->addLayout(form);
    auto* started_title = new QLabel(QStringLiteral("Beim Verbinden wird gestartet:"));
    started_title->setObjectName("subtle");
    group_layout->addWidget(started_title);
    for (const connectors::ConnectionKind& known : connectors::CONNECTION_KINDS) {
        if (connectors::installed_program(known.key) == nullptr) {
            continue;
        }
        const std::string kind(known.key);
        const size_t row_index = path_edits.size();
        auto* edit = new QLineEdit(to_qstring(connectors::stored_program_path(kind)));
        const std::optional<std::string> found = connectors::find_exe(kind);
        edit->setPlaceholderText(found ? to_qstring(*found)
                                       : QStringLiteral("nicht gefunden – Pfad wählen"));
        connect(edit, &QLineEdit::editingFinished, this, [this, row_index] {
            _save_paths();
            _show_path_state(row_index, false);
        });
        connect(edit, &QLineEdit::textEdited, this,
                [this, row_index] { _show_path_state(row_index, true); });
        const QString field_name = QStringLiteral("%1-Pfad").arg(label_of(kind));
        edit->setAccessibleName(field_name);

        auto* browse = new QPushButton(QStringLiteral("…"));
        browse->setFixedWidth(BROWSE_WIDTH);
        browse->setToolTip(QStringLiteral("%1 wählen").arg(field_name));
        browse->setAccessibleName(browse->toolTip());
        connect(browse, &QPushButton::clicked, this, [this, kind, edit, row_index] {
            _browse(kind, edit);
            _show_path_state(row_index, false);
        });

        auto* note = new QLabel;
        note->setObjectName("pathNote");
        note->setWordWrap(true);
        note->hide();

        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(browse);
        row->addWidget(note);
        form->addRow(label_of(kind), row);

        auto* started = new QLabel;
        started->setObjectName("subtle");
        started->setWordWrap(true);
        started->setTextInteractionFlags(Qt::TextSelectableByMouse);
        group_layout->addWidget(started);

        path_edits.emplace_back(kind, edit);
        path_notes.push_back(note);
        started_programs.push_back(started);
        _show_path_state(row_index, false);
    }
    return group;
}

void SettingsPage::_show_path_state(size_t row, bool typing) {
    QLineEdit* edit = path_edits[row].second;
    const std::string path = connectors::clean_program_path(to_utf8(edit->text()));
    const bool waiting = typing && is_network_path(to_qstring(path));
    const std::optional<std::string> problem =
        path.empty() || waiting ? std::nullopt : connectors::program_path_problem(path);
    QLabel* note = path_notes[row];
    note->setText(problem ? QStringLiteral("⚠ ") + to_qstring(*problem) : QString());
    note->setVisible(problem.has_value());
    edit->setAccessibleDescription(note->text());
    if (edit->property("invalidPath").toBool() != problem.has_value()) {
        edit->setProperty("invalidPath", problem.has_value());
        edit->style()->unpolish(edit);
        edit->style()->polish(edit);
    }
    if (!waiting) {
        started_programs[row]->setText(
            started_program(*connectors::find_kind(path_edits[row].first), path));
    }
}

QWidget* SettingsPage::_billing_group() {
    const billing::Settings stored = billing::load(settings::store());
    auto* group = new QGroupBox(QStringLiteral("Abrechnung"));
    auto* form = new QFormLayout(group);

    hourly_rate = new QLineEdit(
        stored.hourly_rate ? to_qstring(billing::format_cents(*stored.hourly_rate)) : QString());
    hourly_rate->setPlaceholderText(
        QStringLiteral("kein Stundensatz – Beträge werden nicht gezeigt"));
    hourly_rate->setAccessibleName(QStringLiteral("Stundensatz"));
    connect(hourly_rate, &QLineEdit::editingFinished, this, &SettingsPage::_save_rate);
    form->addRow(QStringLiteral("Stundensatz"), hourly_rate);

    currency = new QLineEdit(to_qstring(stored.currency));
    currency->setAccessibleName(QStringLiteral("Währung"));
    connect(currency, &QLineEdit::editingFinished, this, &SettingsPage::_save_currency);
    form->addRow(QStringLiteral("Währung"), currency);

    billing_step = new QComboBox;
    app::name_combo(billing_step, QStringLiteral("Abrechnungstakt"));
    for (const int step : billing::STEPS) {
        billing_step->addItem(step == 1 ? QStringLiteral("1 Minute (genau)")
                                        : QStringLiteral("%1 Minuten").arg(step),
                              step);
    }
    billing_step->setCurrentIndex(billing_step->findData(stored.rules.step_minutes));
    connect(billing_step, &QComboBox::activated, this,
            [this] { _save_number(billing::STEP, billing_step->currentData().toInt()); });
    form->addRow(QStringLiteral("Abrechnungstakt"), billing_step);

    billing_minimum = new QSpinBox;
    billing_minimum->setAccessibleName(QStringLiteral("Mindestzeit pro Sitzung"));
    billing_minimum->setRange(0, billing::LARGEST_MINIMUM);
    billing_minimum->setSuffix(QStringLiteral(" min"));
    billing_minimum->setValue(stored.rules.minimum_minutes);
    connect(billing_minimum, &QSpinBox::editingFinished, this,
            [this] { _save_number(billing::MINIMUM, billing_minimum->value()); });
    form->addRow(QStringLiteral("Mindestzeit pro Sitzung"), billing_minimum);

    call_gap = new QSpinBox;
    call_gap->setAccessibleName(QStringLiteral("Sitzungen zusammenfassen bis"));
    call_gap->setRange(0, billing::LARGEST_CALL_GAP);
    call_gap->setSuffix(QStringLiteral(" min Pause"));
    call_gap->setSpecialValueText(QStringLiteral("aus"));
    call_gap->setValue(stored.rules.call_gap_minutes);
    call_gap->setToolTip(QStringLiteral(
        "Sitzungen eines Kunden mit kürzerer Pause dazwischen gelten als ein Anruf: Takt und "
        "Mindestzeit gelten einmal für ihre Minuten zusammen. Bei „aus“ wird jede Sitzung für "
        "sich verrechnet."));
    connect(call_gap, &QSpinBox::editingFinished, this,
            [this] { _save_number(billing::CALL_GAP, call_gap->value()); });
    form->addRow(QStringLiteral("Sitzungen zusammenfassen bis"), call_gap);

    long_running = new QSpinBox;
    long_running->setAccessibleName(QStringLiteral("Nachfragen nach"));
    long_running->setRange(1, billing::LARGEST_LONG_RUNNING);
    long_running->setSuffix(QStringLiteral(" h"));
    long_running->setValue(stored.long_running_hours);
    long_running->setToolTip(
        QStringLiteral("Läuft eine Sitzung länger, fragt Wartorium, ob sie noch läuft."));
    connect(long_running, &QSpinBox::editingFinished, this,
            [this] { _save_number(billing::LONG_RUNNING, long_running->value()); });
    form->addRow(QStringLiteral("Nachfragen nach"), long_running);

    session_on_top = new QCheckBox(QStringLiteral("Laufende Sitzung immer im Vordergrund zeigen"));
    session_on_top->setToolTip(QStringLiteral(
        "Liegt Wartorium hinter einem anderen Programm oder ist es minimiert, zeigt ein kleines "
        "Fenster die laufende Sitzung und beendet sie."));
    session_on_top->setChecked(settings::store().get_bool(settings::SESSION_ON_TOP, true));
    connect(session_on_top, &QCheckBox::toggled, this, [this](bool on) {
        app::run_reported(this, QStringLiteral("Einstellungen"),
                          QStringLiteral("Die Einstellung konnte nicht gespeichert werden"),
                          [&] { settings::set(settings::SESSION_ON_TOP, on); });
    });
    form->addRow(session_on_top);
    return group;
}

void SettingsPage::_save_rate() {
    const QString typed = hourly_rate->text().trimmed();
    const std::optional<billing::Cents> cents = billing::parse_cents(to_utf8(typed));
    if (!typed.isEmpty() && !cents) {
        const std::optional<billing::Cents> stored = billing::load(settings::store()).hourly_rate;
        hourly_rate->setText(stored ? to_qstring(billing::format_cents(*stored)) : QString());
        prompts::warning(
            this, QStringLiteral("Stundensatz"),
            QStringLiteral("Der Stundensatz „%1“ ist keine gültige Zahl zwischen 0 und "
                           "10000000. Bitte eine Zahl mit höchstens zwei Nachkommastellen "
                           "eingeben, z. B. 120 oder 120.50.")
                .arg(typed));
        return;
    }
    if (cents) {
        hourly_rate->setText(to_qstring(billing::format_cents(*cents)));
    }
    app::run_reported(this, QStringLiteral("Einstellungen"),
                      QStringLiteral("Die Einstellung konnte nicht gespeichert werden"), [&] {
                          settings::set(billing::HOURLY_RATE,
                                        cents ? settings::Value(*cents) : settings::Value());
                      });
}

void SettingsPage::_save_currency() {
    const QString typed = currency->text().trimmed();
    const QString code = typed.isEmpty() ? to_qstring(billing::DEFAULT_CURRENCY) : typed.toUpper();
    if (!billing::is_currency_code(to_utf8(code))) {
        currency->setText(to_qstring(billing::load(settings::store()).currency));
        prompts::warning(this, QStringLiteral("Währung"),
                         QStringLiteral("Die Währung „%1“ ist kein Kürzel. Bitte ein bis fünf "
                                        "Buchstaben eingeben, z. B. CHF oder EUR.")
                             .arg(typed));
        return;
    }
    currency->setText(code);
    app::run_reported(this, QStringLiteral("Einstellungen"),
                      QStringLiteral("Die Einstellung konnte nicht gespeichert werden"),
                      [&] { settings::set(billing::CURRENCY, to_utf8(currency->text())); });
}

void SettingsPage::_save_number(std::string_view key, int value) {
    app::run_reported(this, QStringLiteral("Einstellungen"),
                      QStringLiteral("Die Einstellung konnte nicht gespeichert werden"),
                      [&] { settings::set(key, value); });
}

QWidget* SettingsPage::_data_group() {
    auto* group = new QGroupBox(QStringLiteral("Daten"));
    auto* layout = new QVBoxLayout(group);

    auto* legacy = new QPushButton(QStringLiteral("Altes Wartorium übernehmen (fernliste.db) …"));
    connect(legacy, &QPushButton::clicked, this, &SettingsPage::import_legacy);
    layout->addWidget(legacy);
    // A login that may not change data imports nothing.
    const bool imports = app::may_change();
    legacy->setVisible(imports);

    auto* csv_row = new QHBoxLayout;
    imp_btn = new QPushButton(QStringLiteral("Importieren …"));
    exp_btn = new QPushButton(QStringLiteral("CSV exportieren …"));
    exp_all_btn = new QPushButton(QStringLiteral("Alles exportieren …"));
    exp_all_btn->setToolTip(QStringLiteral("Alle Felder der Kunden und Verbindungen außer den "
                                           "Passwörtern; „Importieren …“ liest die Datei wieder "
                                           "ein."));
    connect(imp_btn, &QPushButton::clicked, this, &SettingsPage::import_csv);
    connect(exp_btn, &QPushButton::clicked, this, &SettingsPage::export_csv);
    connect(exp_all_btn, &QPushButton::clicked, this, &SettingsPage::export_all);
    imp_btn->setVisible(imports);
    csv_row->addWidget(imp_btn);
    csv_row->addWidget(exp_btn);
    csv_row->addWidget(exp_all_btn);
    layout->addLayout(csv_row);

    auto_backup = new QCheckBox(QStringLiteral("Tägliches automatisches Backup (behält 14 Tage)"));
    auto_backup->setChecked(settings::store().get_bool(settings::AUTO_BACKUP, true));
    connect(auto_backup, &QCheckBox::toggled, this, &SettingsPage::_toggle_backup);
    layout->addWidget(auto_backup);
    layout->addLayout(_backup_folder_row());

    auto* backup_row = new QHBoxLayout;
    auto* now = new QPushButton(QStringLiteral("Backup jetzt"));
    now->setToolTip(QStringLiteral("Eine zusätzliche Kopie; die %1 neuesten davon bleiben. Die "
                                   "täglichen Backups zählen nicht mit.")
                        .arg(db::MANUAL_BACKUP_KEEP));
    auto* restore_btn = new QPushButton(QStringLiteral("Backup wiederherstellen …"));
    auto* folder = new QPushButton(QStringLiteral("Datenordner öffnen"));
    folder->setObjectName("flat");
    connect(now, &QPushButton::clicked, this, &SettingsPage::backup_now);
    connect(restore_btn, &QPushButton::clicked, this, &SettingsPage::restore);
    connect(folder, &QPushButton::clicked, this, &SettingsPage::_open_data_dir);
    backup_row->addWidget(now);
    backup_row->addWidget(restore_btn);
    backup_row->addWidget(folder);
    backup_row->addStretch();
    layout->addLayout(backup_row);
    return group;
}

void SettingsPage::_save_paths() {
    settings::Value paths = settings::Value::object();
    for (const auto& [kind, edit] : path_edits) {
        const std::string path = connectors::clean_program_path(to_utf8(edit->text()));
        if (!path.empty()) {
            paths[kind] = path;
        }
    }
    app::run_reported(this, QStringLiteral("Einstellungen"),
                      QStringLiteral("Die Programmpfade konnten nicht gespeichert werden"),
                      [&] { settings::set(settings::PATHS, std::move(paths)); });
}

void SettingsPage::_browse(const std::string& kind, QLineEdit* edit) {
    const QString path = file_dialogs::open_program(
        this, QStringLiteral("%1 auswählen").arg(label_of(kind)), program_filter());
    if (path.isEmpty()) {
        return;
    }
    edit->setText(QDir::toNativeSeparators(path));
    _save_paths();
}

void SettingsPage::import_legacy() {
    std::vector<std::filesystem::path> found;
    app::run_reported(this, QStringLiteral("Import"),
                      QStringLiteral("Die Suche nach dem alten Wartorium ist fehlgeschlagen"),
                      [&] { found = legacy_search::find_legacy_dbs(); });
    const QString path = file_dialogs::open_file(
        this, last_folders::LEGACY, QStringLiteral("Altes Wartorium wählen"),
        QStringLiteral("Datenbank (*.db)"),
        found.empty() ? QString() : path_to_qstring(found.front()));
    if (path.isEmpty()) {
        return;
    }
    db::LegacyTakeover takeover;
    const bool done =
        app::run_reported(this, QStringLiteral("Import"),
                          QStringLiteral("Das alte Wartorium konnte nicht übernommen werden"),
                          [&] { takeover = db::import_legacy(to_path(path)); });
    // A takeover that failed part-way keeps the customers before the failing row: show them.
    emit customers_changed();
    if (done) {
        QString told = QStringLiteral("%1 Kunden übernommen.").arg(takeover.created);
        const std::string notes = db::takeover_notes(takeover);
        if (!notes.empty()) {
            told += QStringLiteral("\n\n") + QString::fromStdString(notes);
        }
        prompts::information(this, QStringLiteral("Import"), told);
    }
}

void SettingsPage::import_csv() {
    const QStringList chosen = file_dialogs::open_files(
        this, last_folders::CUSTOMERS, QStringLiteral("Datei importieren"),
        QStringLiteral("Importdateien (*.csv *.txt *.xml *.rdg *.rdp *.remmina *.reg)"));
    if (chosen.isEmpty()) {
        return;
    }
    std::vector<PeerSource> peers;
    std::string bytes;
    bool own_layout = false;
    for (const QString& path : chosen) {
        std::optional<importing::PeerKind> kind;
        if (!app::run_reported(this, QStringLiteral("Import"),
                               QStringLiteral("Die Datei konnte nicht gelesen werden"), [&] {
                                   bytes = csv_format::read_file(to_path(path));
                                   kind = importing::peer_kind(to_path(path), bytes);
                                   own_layout = !kind && db::is_own_layout(bytes);
                               })) {
            return;
        }
        if (kind) {
            peers.push_back({to_path(path), std::move(bytes), *kind});
        }
    }
    if (!peers.empty() || chosen.size() > 1) {
        if (peers.size() != static_cast<std::size_t>(chosen.size())) {
            prompts::warning(this, QStringLiteral("Import"),
                             QStringLiteral("Mehrere Dateien auf einmal gehen nur bei Dateien "
                                            "anderer Verbindungsmanager; eine Tabelle (CSV) bitte "
                                            "für sich importieren."));
            return;
        }
        if (import_peer_files(this, peers)) {
            emit customers_changed();
        }
    } else if (own_layout) {
        _import_own_layout(chosen.front());
    } else {
        _import_with_preview(chosen.front(), std::move(bytes));
    }
}

void SettingsPage::_import_own_layout(const QString& path) {
    int count = 0;
    const bool done = app::run_reported(
        this, QStringLiteral("Import"), QStringLiteral("CSV konnte nicht gelesen werden"),
        [&] { count = store::current().import_csv(to_path(path)); });
    // An import that stopped at a bad record keeps the customers before it: show them, so
    // that nobody imports them a second time.
    emit customers_changed();
    if (!done) {
        return;
    }
    prompts::information(this, QStringLiteral("Import"),
                         QStringLiteral("%1 Kunden importiert.\n\nErwartete Spalten: %2")
                             .arg(count)
                             .arg(expected_columns()));
}

void SettingsPage::_import_with_preview(const QString& path, std::string bytes) {
    importing::Table table;
    if (!app::run_reported(this, QStringLiteral("Import"),
                           QStringLiteral("CSV konnte nicht gelesen werden"),
                           [&] { table = importing::read_table(bytes); })) {
        return;
    }
    ImportPreviewDialog preview(std::move(bytes), std::move(table), this);
    if (preview.exec() != QDialog::Accepted) {
        return;
    }
    db::ImportOutcome outcome;
    const bool done = app::run_reported(
        this, QStringLiteral("Import"), QStringLiteral("Der Import ist fehlgeschlagen"), [&] {
            outcome =
                store::current().write_import(preview.form(), preview.existing(),
                                              backup_place::current(settings::store()).folder);
        });
    if (!done) {
        return;
    }
    importing::log_outcome(to_path(path), outcome);
    emit customers_changed();
    prompts::information(this, QStringLiteral("Import"),
                         to_qstring(importing::report_text(outcome)));
}

void SettingsPage::export_csv() {
    const QString path =
        file_dialogs::save_file(this, last_folders::CUSTOMERS, QStringLiteral("CSV exportieren"),
                                QStringLiteral("Wartorium.csv"), QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    int count = 0;
    if (app::run_reported(this, QStringLiteral("Export"),
                          QStringLiteral("CSV konnte nicht gespeichert werden"),
                          [&] { count = store::current().export_csv(to_path(path)); })) {
        emit notice(QStringLiteral("%1 Zeilen exportiert").arg(count));
    }
}

void SettingsPage::export_all() {
    const QString path = file_dialogs::save_file(
        this, last_folders::CUSTOMERS, QStringLiteral("Alles exportieren"),
        QStringLiteral("Wartorium_alles.csv"), QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    int count = 0;
    if (app::run_reported(this, QStringLiteral("Export"),
                          QStringLiteral("CSV konnte nicht gespeichert werden"),
                          [&] { count = store::current().export_all(to_path(path)); })) {
        emit notice(QStringLiteral("%1 Zeilen exportiert").arg(count));
    }
}

void SettingsPage::_toggle_backup(bool on) {
    app::run_reported(this, QStringLiteral("Einstellungen"),
                      QStringLiteral("Die Einstellung konnte nicht gespeichert werden"),
                      [&] { settings::set(settings::AUTO_BACKUP, on); });
}

QLayout* SettingsPage::_backup_folder_row() {
    auto* row = new QHBoxLayout;
    backup_folder = new QLineEdit;
    if (const std::optional<std::filesystem::path> chosen =
            backup_place::chosen(settings::store())) {
        backup_folder->setText(path_to_qstring(*chosen));
    }
    backup_folder->setPlaceholderText(QStringLiteral("Ordner „Backups“ im Datenordner"));
    backup_folder->setAccessibleName(QStringLiteral("Backup-Ordner"));
    connect(backup_folder, &QLineEdit::editingFinished, this, &SettingsPage::_save_backup_folder);
    auto* choose = new QPushButton(QStringLiteral("Ordner wählen …"));
    choose->setAccessibleName(QStringLiteral("Backup-Ordner wählen"));
    connect(choose, &QPushButton::clicked, this, &SettingsPage::_choose_backup_folder);
    row->addWidget(new QLabel(QStringLiteral("Backup-Ordner")));
    row->addWidget(backup_folder, 1);
    row->addWidget(choose);
    return row;
}

void SettingsPage::_choose_backup_folder() {
    const QString folder = prompts::choose_folder(this, QStringLiteral("Backup-Ordner wählen"),
                                                  backup_folder->text().trimmed());
    if (folder.isEmpty()) {
        return;
    }
    backup_folder->setText(QDir::toNativeSeparators(folder));
    _save_backup_folder();
}

void SettingsPage::_save_backup_folder() {
    const QString typed = backup_folder->text().trimmed();
    const std::optional<std::filesystem::path> stored = backup_place::chosen(settings::store());
    if (typed == (stored ? path_to_qstring(*stored) : QString())) {
        return;
    }
    backup_place::Place place;
    if (!app::run_reported(this, QStringLiteral("Einstellungen"),
                           QStringLiteral("Der Backup-Ordner konnte nicht gespeichert werden"),
                           [&] {
                               settings::set(backup_place::FOLDER_KEY,
                                             typed.isEmpty() ? settings::Value()
                                                             : settings::Value(to_utf8(typed)));
                               place = backup_place::current(settings::store());
                           })) {
        return;
    }
    if (place.unreachable) {
        prompts::warning(this, QStringLiteral("Backup-Ordner"),
                         to_qstring(backup_place::fallback_message(place)));
    }
}

// The local file, or in team mode the team's data, which need the server.
std::filesystem::path SettingsPage::_backup_now_into(const std::filesystem::path& folder) {
    if (const auto* team_store = dynamic_cast<const team::TeamStore*>(&store::current())) {
        return team::backup_now(team_store->server(), folder, paths::user_data_dir());
    }
    if (store::current().is_team()) {
        throw std::runtime_error("Der Team-Server ist nicht erreichbar: ein Backup der "
                                 "Team-Daten geht erst wieder, wenn er erreichbar ist.");
    }
    return db::backup_now(folder);
}

void SettingsPage::backup_now() {
    backup_place::Place place;
    std::filesystem::path file;
    if (!app::run_reported(this, QStringLiteral("Backup"),
                           QStringLiteral("Das Backup ist fehlgeschlagen"), [&] {
                               place = backup_place::current(settings::store());
                               file = _backup_now_into(place.folder);
                           })) {
        return;
    }
    emit notice(QStringLiteral("Backup gespeichert: %1").arg(path_to_qstring(file.filename())));
    if (place.unreachable) {
        prompts::warning(this, QStringLiteral("Backup"),
                         to_qstring(backup_place::fallback_message(place)));
    }
}

void SettingsPage::restore() {
    QString folder;
    if (!app::run_reported(this, QStringLiteral("Wiederherstellen"),
                           QStringLiteral("Der Ordner „Backups“ ist nicht erreichbar"), [&] {
                               folder =
                                   path_to_qstring(backup_place::current(settings::store()).folder);
                           })) {
        return;
    }
    const QString path = prompts::open_file(this, QStringLiteral("Backup wählen"), folder,
                                            QStringLiteral("Datenbank (*.db)"));
    if (path.isEmpty()) {
        return;
    }
    const std::filesystem::path chosen = to_path(path);
    // The team's data stay on the server: the backup becomes the local data, and a session on
    // the server runs on.
    const bool team = store::current().is_team();
    db::BackupContents contents;
    if (!app::run_reported(this, QStringLiteral("Wiederherstellen"),
                           QStringLiteral("Das Backup konnte nicht wiederhergestellt werden"),
                           [&] { contents = db::examine_backup(chosen); })) {
        return;
    }
    QString question =
        QStringLiteral("Aktuelle Daten durch das Backup ersetzen?\n\n%1\nStand %2: %3 Kunden, "
                       "%4 Sitzungen.")
            .arg(QDir::toNativeSeparators(path),
                 QFileInfo(path).lastModified().toString(app::date_time_format()))
            .arg(contents.customers)
            .arg(contents.sessions);
    if (team) {
        question += QStringLiteral("\n\nIm Team-Modus werden nur die lokalen Daten ersetzt; auf "
                                   "dem Team-Server ändert sich nichts.");
    } else if (sessions_.running()) {
        question += QStringLiteral("\n\nDie laufende Sitzung wird vorher beendet und gespeichert; "
                                   "danach ist sie nur in der Sicherungskopie der jetzigen "
                                   "Daten.");
    }
    if (!prompts::confirm_destructive(this, QStringLiteral("Wiederherstellen"), question)) {
        return;
    }
    if (!team) {
        // The timer bar's session would end inside the replaced data.
        sessions_.stop();
        if (sessions_.running()) {
            prompts::warning(this, QStringLiteral("Wiederherstellen"),
                             QStringLiteral("Das Backup wurde nicht wiederhergestellt, weil die "
                                            "laufende Sitzung nicht gespeichert werden konnte."));
            return;
        }
    }
    if (!app::run_reported(this, QStringLiteral("Wiederherstellen"),
                           QStringLiteral("Das Backup konnte nicht wiederhergestellt werden"), [&] {
                               // A start in team mode may not have made the local file.
                               if (team && !std::filesystem::exists(paths::db_path())) {
                                   db::init();
                               }
                               db::restore(chosen);
                           })) {
        return;
    }
    emit customers_changed();
    emit notice(QStringLiteral("Backup wiederhergestellt"));
    prompts::information(
        this, QStringLiteral("Wiederherstellen"),
        (team ? QStringLiteral("Im Team-Modus ändert die Wiederherstellung nichts auf dem "
                               "Team-Server: das Backup wurde als lokale Daten "
                               "wiederhergestellt.")
              : QStringLiteral("Backup wiederhergestellt.")) +
            QStringLiteral(" Die Daten von vorher liegen in der Sicherungskopie\n%1\nund lassen "
                           "sich mit «Backup wiederherstellen …» zurückholen.")
                .arg(QDir::toNativeSeparators(path_to_qstring(db::safety_copy_path()))));
}

void SettingsPage::_open_data_dir() {
    app::run_reported(this, QStringLiteral("Datenordner"),
                      QStringLiteral("Der Datenordner konnte nicht geöffnet werden"),
                      [] { platform::shell_open(platform::path_to_utf8(paths::user_data_dir())); });
}
