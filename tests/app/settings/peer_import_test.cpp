// The import of other connection managers' files through the window: the preview of what was
// found, the choice of folders as customers or tags, the customer of loose connections, and
// several files at once.
#include "app/customers/customers_page.h"
#include "app/main_window.h"
#include "app/settings/peer_import_dialog.h"
#include "app/settings/settings_page.h"
#include "core/logfile.h"
#include "platform/platform.h"
#include "support/db_lines.h"
#include "ui_test_support.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using prompts::Kind;
using Lines = std::vector<std::string>;

class PeerImportTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

    static QString fixture(const char* name) {
        return QString::fromStdString((platform::path_from_utf8(WARTORIUM_FIXTURES) / "peers" /
                                       platform::path_from_utf8(name))
                                          .string());
    }

    static QStringList column(const QTableWidget* rows, int column) {
        QStringList cells;
        for (int row = 0; row < rows->rowCount(); ++row) {
            cells << rows->item(row, column)->text();
        }
        return cells;
    }

    SettingsPage* page(MainWindow& window) {
        window.show();
        window.nav->button(2)->click();
        return window.settings_page();
    }

private slots:
    void initTestCase() { logfile::setup(paths::log_path()); }
    void init() { env.reset(); }

    void groups_show_as_customers_or_tags_and_import_as_chosen() {
        MainWindow window;
        SettingsPage* settings_page = page(window);
        env.answers[Kind::OpenFile] = fixture("kunden.rdg");
        bool shown = false;
        ui_test::on_dialog<PeerImportDialog>("Import", [&](PeerImportDialog& preview) {
            shown = true;
            QVERIFY(preview.folders->isVisible());
            QCOMPARE(column(preview.rows, 0),
                     (QStringList{"Standort Süd", "Kanzlei Groß", "kunden"}));
            QCOMPARE(column(preview.rows, 1), (QStringList{"Kanzlei Groß", "", ""}));
            QCOMPARE(column(preview.rows, 3),
                     (QStringList{"ts01.kanzlei.local:3390", "2001:db8::10", "pc-lose"}));
            QCOMPARE(column(preview.rows, 4),
                     (QStringList{"KANZLEI\\wartung", "empfang", "techniker"}));
            QCOMPARE(preview.summary->text(),
                     QStringLiteral("3 Kunden, 3 Verbindungen; 2 weitere Angaben werden nicht "
                                    "übernommen"));
            QCOMPARE(preview.skipped->count(), 2);
            QCOMPARE(preview.skipped->item(1)->text(), QStringLiteral("Leer: keine Adresse"));

            preview.folders->setCurrentIndex(
                preview.folders->findText("Ordner werden Schlagwörter"));
            QVERIFY(!preview.loose_customer->isEnabled());
            QCOMPARE(column(preview.rows, 0),
                     (QStringList{"Terminalserver", "2001:db8::10", "Ohne Gruppe"}));
            QCOMPARE(column(preview.rows, 1),
                     (QStringList{"Kanzlei Groß, Standort Süd", "Kanzlei Groß", ""}));

            preview.folders->setCurrentIndex(preview.folders->findText("Ordner werden Kunden"));
            preview.loose_customer->setCurrentText(QStringLiteral("Eigene Geräte"));
            QCOMPARE(column(preview.rows, 0),
                     (QStringList{"Standort Süd", "Kanzlei Groß", "Eigene Geräte"}));
            preview.import_btn->click();
        });
        settings_page->imp_btn->click();
        QVERIFY(shown);
        QCOMPARE(testing_support::customer_lines(),
                 (Lines{"Standort Süd||||Kanzlei Groß||0",
                        "  rdp|ts01.kanzlei.local:3390|Terminalserver|KANZLEI\\wartung|",
                        "Kanzlei Groß||||||0", "  rdp|2001:db8::10|2001:db8::10|empfang|",
                        "Eigene Geräte||||||0", "  rdp|pc-lose|Ohne Gruppe|techniker|"}));
        const QList<prompts::Request> infos = env.boxes(Kind::Information);
        QCOMPARE(infos.size(), 1);
        QVERIFY2(infos[0].text.startsWith("3 Kunden neu angelegt, 0 vorhandene ergänzt, 3 "
                                          "Verbindungen übernommen. Rückgängig: Backup"),
                 qPrintable(infos[0].text));
        QVERIFY2(infos[0].text.endsWith("\nLeer: keine Adresse"), qPrintable(infos[0].text));
        const std::string log = testing_support::read_file(paths::log_path());
        QVERIFY(log.find("Import: nicht übernommen: Kanzlei Groß/Standort Süd/Terminalserver: "
                         "Passwort nicht übernommen") != std::string::npos);
        QCOMPARE(window.customers->list->model()->rowCount(), 3);
    }

    void several_rdp_files_go_to_one_customer_and_tables_go_alone() {
        MainWindow window;
        SettingsPage* settings_page = page(window);
        env.answers[Kind::OpenFile] = fixture("Praxis Weiß.rdp") + "\n" + fixture("buero.rdp");
        ui_test::on_dialog<PeerImportDialog>("Import", [&](PeerImportDialog& preview) {
            QVERIFY(!preview.folders->isVisible());
            QCOMPARE(preview.loose_customer->currentText(), QStringLiteral("peers"));
            preview.loose_customer->setCurrentText(QStringLiteral("Praxis Weiß"));
            QCOMPARE(column(preview.rows, 0), (QStringList{"Praxis Weiß", "Praxis Weiß"}));
            preview.import_btn->click();
        });
        settings_page->imp_btn->click();
        QCOMPARE(testing_support::customer_lines(),
                 (Lines{"Praxis Weiß||||||0",
                        "  rdp|ts.praxis-weiss.de:3391|Praxis Weiß|PRAXIS\\empfang|",
                        "  rdp|[2001:db8::5]:3399|buero|chef|"}));

        // A table among them is refused before anything is read.
        const std::filesystem::path table = env.folder.root() / "liste.csv";
        testing_support::write_file(table, "Name;Firma\r\nA;B\r\n");
        env.answers[Kind::OpenFile] =
            fixture("buero.rdp") + "\n" + QString::fromStdString(table.string());
        settings_page->imp_btn->click();
        QCOMPARE(env.boxes(Kind::Warning).size(), 1);
        QCOMPARE(testing_support::customer_lines().size(), std::size_t(3));
    }
};

QTEST_MAIN(PeerImportTest)
#include "peer_import_test.moc"
