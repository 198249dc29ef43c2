// The import through its preview: the file as detected, the proposed fields, the choices that
// change what is imported, the result with its backup, and the full export beside it.
#include "app/customers/customers_page.h"
#include "app/main_window.h"
#include "app/settings/import_preview_dialog.h"
#include "app/settings/settings_page.h"
#include "core/db/customers.h"
#include "core/logfile.h"
#include "support/db_data.h"
#include "support/db_lines.h"
#include "ui_test_support.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

using prompts::Kind;
using Lines = std::vector<std::string>;

class ImportPreviewTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

    SettingsPage* page(MainWindow& window) {
        window.show();
        window.nav->button(2)->click();
        return window.settings_page();
    }

    // A list as German Excel saves it: Windows-1252, ";", CR LF; more rows than the preview shows.
    std::filesystem::path excel_list() const {
        std::string bytes = "Name;Firma;AnyDesk-ID;TeamViewer;Geburtstag\r\n"
                            "Meier;AG;123 456 789;555 666;\r\n"
                            "M\xFCller;;;777;1.1.1970\r\n"
                            ";Ohne Namen;999;;\r\n";
        for (int number = 1; number <= 21; ++number) {
            bytes += "Kunde " + std::to_string(number) + ";;" + std::to_string(number) + ";;\r\n";
        }
        const std::filesystem::path file = env.folder.root() / "liste.csv";
        testing_support::write_file(file, bytes);
        return file;
    }

    static void set_field(QComboBox* choice, const QString& label) {
        const int index = choice->findText(label);
        QVERIFY2(index >= 0, qPrintable(label));
        choice->setCurrentIndex(index);
    }

private slots:
    void initTestCase() { logfile::setup(paths::log_path()); }
    void init() { env.reset(); }

    void preview_shows_the_file_and_imports_the_chosen_fields_after_a_backup() {
        db::CustomerData meier = testing_support::customer_named("Meier");
        meier.company = "AG";
        db::save_connection(db::save_customer(meier),
                            testing_support::connection_to("anydesk", "123456789"));
        MainWindow window;
        SettingsPage* settings_page = page(window);
        QCOMPARE(settings_page->imp_btn->text(), QStringLiteral("Importieren …"));
        env.answers[Kind::OpenFile] = QString::fromStdString(excel_list().string());
        bool shown = false;
        ui_test::on_dialog<ImportPreviewDialog>("Import", [&](ImportPreviewDialog& preview) {
            shown = true;
            QCOMPARE(preview.encoding->currentText(), QStringLiteral("Windows-1252"));
            QCOMPARE(preview.delimiter->currentText(), QStringLiteral("Semikolon"));
            QCOMPARE(preview.rows->rowCount(), 1 + ImportPreviewDialog::PREVIEW_ROWS);
            QCOMPARE(preview.rows->item(2, 0)->text(), QStringLiteral("Müller"));
            QStringList fields;
            for (const QComboBox* choice : preview.column_fields) {
                fields << choice->currentText();
            }
            QCOMPARE(fields, (QStringList{"Name", "Firma", "AnyDesk: Adresse",
                                          "TeamViewer: Adresse", "nicht übernehmen"}));
            QCOMPARE(preview.summary->text(),
                     QStringLiteral("23 Kunden, 24 Verbindungen; 1 Zeile ohne Namen wird "
                                    "übersprungen; 1 weitere Angabe wird nicht übernommen"));
            set_field(preview.column_fields[4], "Notizen");
            QCOMPARE(preview.summary->text(),
                     QStringLiteral("23 Kunden, 24 Verbindungen; 1 Zeile ohne Namen wird "
                                    "übersprungen"));
            preview.import_btn->click();
        });
        settings_page->imp_btn->click();
        QVERIFY(shown);

        const QList<prompts::Request> infos = env.boxes(Kind::Information);
        QCOMPARE(infos.size(), 1);
        const QString told = infos[0].text;
        QVERIFY2(told.startsWith("22 Kunden neu angelegt, 1 vorhandener ergänzt, 23 Verbindungen "
                                 "übernommen. Rückgängig: Backup „vor_import_"),
                 qPrintable(told));
        QVERIFY2(told.endsWith("\n\nNicht übernommen:\nZeile 4: kein Name\nZeile 2: Verbindung "
                               "„123 456 789“ gibt es bei „Meier“ schon"),
                 qPrintable(told));
        const QString backup =
            told.section(QStringLiteral("„"), 1, 1).section(QStringLiteral("“"), 0, 0);
        QVERIFY(std::filesystem::exists(paths::backup_dir() / backup.toStdString()));
        const Lines lines = testing_support::customer_lines();
        QCOMPARE(Lines(lines.begin(), lines.begin() + 5),
                 (Lines{"Meier|AG|||||0", "  anydesk|123456789|||", "  teamviewer|555 666|||",
                        "Müller|||||1.1.1970|0", "  teamviewer|777|||"}));
        QCOMPARE(window.customers->list->model()->rowCount(), 23);
        const std::string log = testing_support::read_file(paths::log_path());
        QVERIFY(log.find("23 Verbindungen übernommen. Rückgängig: Backup") != std::string::npos);
        QVERIFY(log.find("nicht übernommen: Zeile 4: kein Name") != std::string::npos);
    }

    void choices_of_encoding_delimiter_and_duplicates_change_what_is_read() {
        db::save_customer(testing_support::customer_named("Meier"));
        MainWindow window;
        SettingsPage* settings_page = page(window);
        const std::filesystem::path file = env.folder.root() / "meier.csv";
        testing_support::write_file(file, "Name;Firma,Ort\r\nMeier;Z\xFCrich\r\n");
        env.answers[Kind::OpenFile] = QString::fromStdString(file.string());
        ui_test::on_dialog<ImportPreviewDialog>("Import", [&](ImportPreviewDialog& preview) {
            QCOMPARE(preview.column_fields.size(), std::size_t(2));
            preview.encoding->setCurrentIndex(preview.encoding->findText("UTF-8"));
            QVERIFY2(preview.summary->text().startsWith("So nicht lesbar: Byte 23 ist kein "
                                                        "gültiges UTF-8"),
                     qPrintable(preview.summary->text()));
            QVERIFY(!preview.import_btn->isEnabled());
            preview.encoding->setCurrentIndex(preview.encoding->findText("Windows-1252"));
            preview.delimiter->setCurrentIndex(preview.delimiter->findText("Komma"));
            QCOMPARE(preview.column_fields.size(), std::size_t(2));
            QCOMPARE(preview.rows->horizontalHeaderItem(0)->text(), QStringLiteral("Name;Firma"));
            preview.delimiter->setCurrentIndex(preview.delimiter->findText("Semikolon"));
            QCOMPARE(preview.summary->text(), QStringLiteral("1 Kunde, 0 Verbindungen; 1 weitere "
                                                             "Angabe wird nicht übernommen"));
            QVERIFY(preview.import_btn->isEnabled());
            preview.always_new->setChecked(true);
            preview.import_btn->click();
        });
        settings_page->imp_btn->click();
        QCOMPARE(db::count_customers(), 2);

        // Cancelled: nothing is written, no backup made.
        const auto backups = [] {
            return std::distance(std::filesystem::directory_iterator(paths::backup_dir()),
                                 std::filesystem::directory_iterator());
        };
        const auto before = backups();
        ui_test::on_dialog<ImportPreviewDialog>("Import", [](ImportPreviewDialog&) {});
        settings_page->imp_btn->click();
        QCOMPARE(db::count_customers(), 2);
        QCOMPARE(backups(), before);
    }

    void full_export_is_written_beside_the_customer_csv() {
        const db::Id kuhn = db::save_customer(testing_support::customer_named("Kuhn"));
        db::save_connection(kuhn, testing_support::connection_to("ssh", "srv", "Server"));
        MainWindow window;
        SettingsPage* settings_page = page(window);
        QCOMPARE(settings_page->exp_all_btn->text(), QStringLiteral("Alles exportieren …"));
        const std::filesystem::path file = env.folder.root() / "alles.csv";
        env.answers[Kind::SaveFile] = QString::fromStdString(file.string());
        settings_page->exp_all_btn->click();
        QCOMPARE(env.boxes(Kind::SaveFile)[0].title, QStringLiteral("Alles exportieren"));
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("1 Zeilen exportiert"));
        QCOMPARE(testing_support::read_file(file),
                 std::string("\xEF\xBB\xBFname;company;phone;email;tags;notes;favorite;"
                             "hourly_rate;street;postal_code;town;country;type;address;label;"
                             "username;credential\r\n"
                             "Kuhn;;;;;;0;;;;;;ssh;srv;Server;;\r\n"));
    }
};

QTEST_MAIN(ImportPreviewTest)
#include "import_preview_test.moc"
