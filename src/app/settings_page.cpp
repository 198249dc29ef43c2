/*
 * Builds the settings page from three groups and saves each value as soon as its field is
 * finished; there is no save button. The constructor fills the fields from the settings store, and
 * the slots write back through settings::set. Writes, imports, exports and backups run inside
 * app::run_reported, whose result decides whether a success message follows. Actions that may have
 * changed the customers end in _reload_customers(), which reaches the customers page through the
 * main window.
 */
#include "app/settings_page.h"

#include "app/accessible_names.h"
#include "app/customers_page.h"
#include "app/file_dialogs.h"
#include "app/main_window.h"
#include "app/prompts.h"
#include "app/qt_text.h"
#include "app/reported_action.h"
#include "core/billing_settings.h"
#include "core/connectors/connectors.h"
#include "core/constants.h"
#include "core/db/backup.h"
#include "core/db/csv.h"
#include "core/db/legacy.h"
#include "core/last_folders.h"
#include "core/legacy_search.h"
#include "core/paths.h"
#include "core/settings.h"
#include "platform/platform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>

namespace {
// The kinds served by an installed program, in row order.
constexpr std::array<std::string_view, 5> PROGRAM_KINDS = {"anydesk", "teamviewer", "rustdesk",
                                                           "hoptodesk", "vnc"};
constexpr int BROWSE_WIDTH = 36;

QString label_of(std::string_view kind) {
    return to_qstring(constants::type_label(kind));
}

// Joins db::CSV_FIELDS in their own order, so the text in the import message follows that list
// when a field is added.
QString expected_columns() {
    QStringList columns;
    for (const std::string_view field : db::CSV_FIELDS) {
        columns << to_qstring(field);
    }
    return columns.join(QStringLiteral(", "));
}
} // namespace

// Only stores the window pointer: nothing here or in the group builders uses it, so the customers
// page need not exist yet. It must exist once an import or a restore runs. The title sits outside
// the scroll area and stays visible while the groups scroll.
SettingsPage::SettingsPage(MainWindow* window) : main(window) {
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
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
}

// Makes one row per kind. The text is the path the user has stored, and the placeholder is the
// program found by the search.
QWidget* SettingsPage::_programs_group() {
    auto* group = new QGroupBox(QStringLiteral("Programme"));
    auto* form = new QFormLayout(group);
    const std::map<std::string, std::string> stored = settings::store().get_paths();
    for (const std::string_view kind_view : PROGRAM_KINDS) {
        const std::string kind(kind_view);
        auto* edit = new QLineEdit;
        if (const auto path = stored.find(kind); path != stored.end()) {
            edit->setText(to_qstring(path->second));
        }
        const std::optional<std::string> found = connectors::find_exe(kind);
        // The found path is only a placeholder, so text() stays empty and _save_paths() does not
        // store it. Putting it in as text would turn a search result into a fixed choice at the
        // next save.
        edit->setPlaceholderText(found ? to_qstring(*found)
                                       : QStringLiteral("nicht gefunden – Pfad wählen"));
        // Fires on Enter or when the field loses focus, not for each character, so half-typed
        // paths are not saved. A setText() from code does not fire it.
        connect(edit, &QLineEdit::editingFinished, this, &SettingsPage::_save_paths);
        const QString field_name = QStringLiteral("%1-Pfad").arg(label_of(kind));
        edit->setAccessibleName(field_name);

        auto* browse = new QPushButton(QStringLiteral("…"));
        browse->setFixedWidth(BROWSE_WIDTH);
        browse->setToolTip(QStringLiteral("%1 wählen").arg(field_name));
        browse->setAccessibleName(browse->toolTip());
        // kind and edit are captured by value because both are locals of this loop pass and the
        // click comes long after it.
        connect(browse, &QPushButton::clicked, this, [this, kind, edit] { _browse(kind, edit); });

        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(browse);
        form->addRow(label_of(kind), row);
        // _save_paths() rebuilds the whole stored object from this list. A row that is not added
        // here would never have its path saved.
        path_edits.emplace_back(kind, edit);
    }
    return group;
}

// Loads the settings once and fills all fields from that one copy. Each field gets its value
// before its signal is connected or uses a signal that code does not trigger, so building the page
// writes nothing.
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
    // The minutes travel as item data, so saving does not depend on the caption: the entry "15
    // Minuten", if STEPS has 15, would give the number 15.
    for (const int step : billing::STEPS) {
        billing_step->addItem(step == 1 ? QStringLiteral("1 Minute (genau)")
                                        : QStringLiteral("%1 Minuten").arg(step),
                              step);
    }
    // Looks for the stored minutes in the item data rather than using them as a position, so the
    // order of STEPS does not matter.
    billing_step->setCurrentIndex(billing_step->findData(stored.rules.step_minutes));
    // activated comes only from a choice by the user, unlike currentIndexChanged, which
    // setCurrentIndex() in code would also trigger.
    connect(billing_step, &QComboBox::activated, this,
            [this] { _save_number(billing::STEP, billing_step->currentData().toInt()); });
    form->addRow(QStringLiteral("Abrechnungstakt"), billing_step);

    billing_minimum = new QSpinBox;
    billing_minimum->setAccessibleName(QStringLiteral("Mindestzeit pro Sitzung"));
    // The range must be set before the value: a spin box starts with 0 to 99 and cuts a larger
    // value to its maximum, so a larger stored value would be lost from view.
    billing_minimum->setRange(0, billing::LARGEST_MINIMUM);
    billing_minimum->setSuffix(QStringLiteral(" min"));
    billing_minimum->setValue(stored.rules.minimum_minutes);
    connect(billing_minimum, &QSpinBox::editingFinished, this,
            [this] { _save_number(billing::MINIMUM, billing_minimum->value()); });
    form->addRow(QStringLiteral("Mindestzeit pro Sitzung"), billing_minimum);

    long_running = new QSpinBox;
    long_running->setAccessibleName(QStringLiteral("Nachfragen nach"));
    // Starts at 1, where the minimum time above may be 0. Here too the range comes before the
    // value.
    long_running->setRange(1, billing::LARGEST_LONG_RUNNING);
    long_running->setSuffix(QStringLiteral(" h"));
    long_running->setValue(stored.long_running_hours);
    long_running->setToolTip(
        QStringLiteral("Läuft eine Sitzung länger, fragt Wartorium, ob sie noch läuft."));
    connect(long_running, &QSpinBox::editingFinished, this,
            [this] { _save_number(billing::LONG_RUNNING, long_running->value()); });
    form->addRow(QStringLiteral("Nachfragen nach"), long_running);
    return group;
}

// Three outcomes: an empty field saves "no rate", a valid number is rewritten in the standard
// format and saved, and anything else puts the stored rate back and saves nothing. "120.50" is
// accepted, while "abc" brings the warning.
void SettingsPage::_save_rate() {
    const QString typed = hourly_rate->text().trimmed();
    const std::optional<billing::Cents> cents = billing::parse_cents(to_utf8(typed));
    if (!typed.isEmpty() && !cents) {
        const std::optional<billing::Cents> stored = billing::load(settings::store()).hourly_rate;
        // Put back before the warning opens. The message box takes the focus, which can fire
        // editingFinished again; that pass then finds the stored rate instead of the bad text and
        // does not warn a second time.
        hourly_rate->setText(stored ? to_qstring(billing::format_cents(*stored)) : QString());
        prompts::warning(this, QStringLiteral("Stundensatz"),
                         QStringLiteral("Der Stundensatz „%1“ ist keine gültige Zahl. Bitte eine "
                                        "Zahl mit höchstens zwei Nachkommastellen eingeben, "
                                        "z. B. 120 oder 120.50.")
                             .arg(typed));
        return;
    }
    if (cents) {
        hourly_rate->setText(to_qstring(billing::format_cents(*cents)));
    }
    app::run_reported(this, QStringLiteral("Einstellungen"),
                      QStringLiteral("Die Einstellung konnte nicht gespeichert werden"), [&] {
                          // Without an amount a default Value is written, which replaces the
                          // earlier rate instead of leaving it in place.
                          settings::set(billing::HOURLY_RATE,
                                        cents ? settings::Value(*cents) : settings::Value());
                      });
}

// The cleaned text goes into the field first and the save reads it from there, so the field and
// the setting agree. " EUR " becomes "EUR", and an empty field becomes "CHF".
void SettingsPage::_save_currency() {
    const QString typed = currency->text().trimmed();
    currency->setText(typed.isEmpty() ? QStringLiteral("CHF") : typed);
    app::run_reported(this, QStringLiteral("Einstellungen"),
                      QStringLiteral("Die Einstellung konnte nicht gespeichert werden"),
                      [&] { settings::set(billing::CURRENCY, to_utf8(currency->text())); });
}

// Shared by the billing step, the minimum time and the reminder. It does not check the value; the
// limits come from the combo's entries and the spin boxes' ranges.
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

    auto* csv_row = new QHBoxLayout;
    imp_btn = new QPushButton(QStringLiteral("CSV importieren …"));
    exp_btn = new QPushButton(QStringLiteral("CSV exportieren …"));
    connect(imp_btn, &QPushButton::clicked, this, &SettingsPage::import_csv);
    connect(exp_btn, &QPushButton::clicked, this, &SettingsPage::export_csv);
    csv_row->addWidget(imp_btn);
    csv_row->addWidget(exp_btn);
    layout->addLayout(csv_row);

    auto_backup = new QCheckBox(QStringLiteral("Tägliches automatisches Backup (behält 14 Tage)"));
    // The backup counts as switched on when nothing is stored yet. The box is set before connect()
    // because toggled also fires for changes made in code, which would write the setting while the
    // page is being built.
    auto_backup->setChecked(settings::store().get_bool(settings::AUTO_BACKUP, true));
    connect(auto_backup, &QCheckBox::toggled, this, &SettingsPage::_toggle_backup);
    layout->addWidget(auto_backup);

    auto* backup_row = new QHBoxLayout;
    auto* now = new QPushButton(QStringLiteral("Backup jetzt"));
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

// Writes all paths at once, whichever field was edited. Empty fields are left out, so clearing a
// field removes its stored path. If only the anydesk row has text, the object holds that single
// key.
void SettingsPage::_save_paths() {
    // Starts as an empty object, so that clearing every field still saves an object and not a null
    // value.
    settings::Value paths = settings::Value::object();
    for (const auto& [kind, edit] : path_edits) {
        const QString path = edit->text().trimmed();
        if (!path.isEmpty()) {
            paths[kind] = to_utf8(path);
        }
    }
    app::run_reported(this, QStringLiteral("Einstellungen"),
                      QStringLiteral("Die Programmpfade konnten nicht gespeichert werden"),
                      [&] { settings::set(settings::PATHS, std::move(paths)); });
}

// Cancelling gives an empty path and leaves the field alone.
void SettingsPage::_browse(const std::string& kind, QLineEdit* edit) {
    const QString path =
        file_dialogs::open_program(this, QStringLiteral("%1 auswählen").arg(label_of(kind)),
                                   QStringLiteral("Programme (*.exe)"));
    if (path.isEmpty()) {
        return;
    }
    // Qt's dialogs return forward slashes; on Windows this turns C:/Tools/vnc.exe into
    // C:\Tools\vnc.exe. setText() does not fire editingFinished, so the save has to be called
    // here.
    edit->setText(QDir::toNativeSeparators(path));
    _save_paths();
}

// Searches for old databases, lets the user confirm or choose another file, then imports it.
void SettingsPage::import_legacy() {
    std::vector<std::filesystem::path> found;
    // The result is ignored on purpose of the flow: after a failed search `found` stays empty, and
    // the dialog still opens without a suggestion. Otherwise the first hit is suggested.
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
    // Assigned only when the import returns normally. After a failure it stays 0 although
    // customers may have been added, so it is shown only when done is true.
    int count = 0;
    const bool done =
        app::run_reported(this, QStringLiteral("Import"),
                          QStringLiteral("Das alte Wartorium konnte nicht übernommen werden"),
                          [&] { count = db::import_legacy(to_path(path)); });
    // A takeover that failed part-way keeps the customers before the failing row: show them.
    _reload_customers();
    if (done) {
        prompts::information(this, QStringLiteral("Import"),
                             QStringLiteral("%1 Kunden übernommen.").arg(count));
    }
}

// Takes the same path as the legacy import, but the customers are reloaded before the result is
// looked at, because both outcomes can have added some.
void SettingsPage::import_csv() {
    const QString path =
        file_dialogs::open_file(this, last_folders::CUSTOMERS, QStringLiteral("CSV importieren"),
                                QStringLiteral("CSV (*.csv *.txt)"));
    if (path.isEmpty()) {
        return;
    }
    int count = 0;
    const bool done = app::run_reported(this, QStringLiteral("Import"),
                                        QStringLiteral("CSV konnte nicht gelesen werden"),
                                        [&] { count = db::import_csv(to_path(path)); });
    // An import that stopped at a bad record keeps the customers before it: show them, so
    // that nobody imports them a second time.
    _reload_customers();
    if (!done) {
        return;
    }
    // The expected columns are named after a successful import too, so a result of 0 customers
    // also tells which headings the file needs.
    prompts::information(this, QStringLiteral("Import"),
                         QStringLiteral("%1 Kunden importiert.\n\nErwartete Spalten: %2")
                             .arg(count)
                             .arg(expected_columns()));
}

// Only reads the customers, so no reload follows. The count is shown only after the file was
// written without an error.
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
                          [&] { count = db::export_csv(to_path(path)); })) {
        main->toast(QStringLiteral("%1 Zeilen exportiert").arg(count));
    }
}

void SettingsPage::_toggle_backup(bool on) {
    app::run_reported(this, QStringLiteral("Einstellungen"),
                      QStringLiteral("Die Einstellung konnte nicht gespeichert werden"),
                      [&] { settings::set(settings::AUTO_BACKUP, on); });
}

// The toast names only the file, not its folder; the button for the data folder is separate.
void SettingsPage::backup_now() {
    std::filesystem::path file;
    if (app::run_reported(this, QStringLiteral("Backup"),
                          QStringLiteral("Das Backup ist fehlgeschlagen"),
                          [&] { file = db::backup_now(); })) {
        main->toast(QStringLiteral("Backup gespeichert: %1").arg(path_to_qstring(file.filename())));
    }
}

// Each step can end the restore: finding the folder, choosing the file, confirming, replacing the
// data. The current data is untouched until the last of them.
void SettingsPage::restore() {
    QString folder;
    // The folder is looked up inside the reported action because that alone can fail; the message
    // then names the folder and no dialog opens.
    if (!app::run_reported(this, QStringLiteral("Wiederherstellen"),
                           QStringLiteral("Der Ordner „Backups“ ist nicht erreichbar"),
                           [&] { folder = path_to_qstring(paths::backup_dir()); })) {
        return;
    }
    // Starts in the backup folder on each call, unlike the imports, which pass a last_folders
    // entry to their dialog.
    const QString path = prompts::open_file(this, QStringLiteral("Backup wählen"), folder,
                                            QStringLiteral("Datenbank (*.db)"));
    if (path.isEmpty()) {
        return;
    }
    // Asked after the file is chosen, directly before the data is replaced, so cancelling the file
    // dialog never leads to this question.
    if (!prompts::confirm_destructive(
            this, QStringLiteral("Wiederherstellen"),
            QStringLiteral("Aktuelle Daten durch das Backup ersetzen?"))) {
        return;
    }
    if (!app::run_reported(this, QStringLiteral("Wiederherstellen"),
                           QStringLiteral("Das Backup konnte nicht wiederhergestellt werden"),
                           [&] { db::restore(to_path(path)); })) {
        return;
    }
    // Until this runs, the customers page still shows the data from before the restore.
    _reload_customers();
    main->toast(QStringLiteral("Backup wiederhergestellt"));
}

// Both finding the folder and opening it run inside the reported action, so a failure of either
// gives the same message.
void SettingsPage::_open_data_dir() {
    app::run_reported(this, QStringLiteral("Datenordner"),
                      QStringLiteral("Der Datenordner konnte nicht geöffnet werden"),
                      [] { platform::shell_open(platform::path_to_utf8(paths::user_data_dir())); });
}

// To be called after any change of the customers that bypasses their page, including an import
// that stopped part-way. Tags and list are loaded separately, so both calls are needed.
void SettingsPage::_reload_customers() {
    main->customers->reload_tags();
    main->customers->refresh();
}
