// The detail pane on its own: it shows what it is given, and its buttons only ask.
#include "app/customers/customer_detail_pane.h"
#include "ui_test_support.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
db::Customer anna() {
    db::Customer customer;
    customer.id = 7;
    customer.name = "Anna Aebi";
    customer.favorite = 1;
    return customer;
}

db::Connection connection(db::Id id, std::string type, std::string address) {
    db::Connection made;
    made.id = id;
    made.customer_id = 7;
    made.type = std::move(type);
    made.address = std::move(address);
    return made;
}
} // namespace

class CustomerDetailPaneTest : public QObject {
    Q_OBJECT

private slots:
    void eachButtonAsksWithWhatItShows() {
        CustomerDetailPane pane;
        pane.show_customer(anna(), {connection(1, "rdp", "pc-1"), connection(2, "vnc", "pc-2")},
                           {});
        QWidget* shown = pane.content();

        QSignalSpy connects(&pane, &CustomerDetailPane::connect_requested);
        QSignalSpy edits(&pane, &CustomerDetailPane::edit_connection_requested);
        QSignalSpy deletes(&pane, &CustomerDetailPane::delete_connection_requested);
        QSignalSpy copies(&pane, &CustomerDetailPane::copy_requested);
        QSignalSpy favorites(&pane, &CustomerDetailPane::favorite_toggled);
        QSignalSpy customer_edits(&pane, &CustomerDetailPane::edit_customer_requested);
        QSignalSpy customer_deletes(&pane, &CustomerDetailPane::delete_customer_requested);
        QSignalSpy adds(&pane, &CustomerDetailPane::add_connection_requested);

        const QList<QPushButton*> starts = ui_test::widgets<QPushButton>(shown, "connectBtn");
        QCOMPARE(starts.size(), 2);
        starts[1]->click();
        QCOMPARE(connects.size(), 1);
        QCOMPARE(connects[0][0].value<db::Customer>().id, db::Id{7});
        QCOMPARE(connects[0][1].value<db::Connection>().address, std::string("pc-2"));

        ui_test::button(shown, "✎")->click();
        QCOMPARE(edits.size(), 1);
        QCOMPARE(edits[0][0].value<db::Connection>().id, db::Id{1});
        ui_test::button(shown, "✕")->click();
        QCOMPARE(deletes[0][0].value<db::Connection>().id, db::Id{1});
        ui_test::button(shown, "ID")->click();
        QCOMPARE(copies[0][0].toString(), QStringLiteral("pc-1"));
        ui_test::button(shown, "★")->click();
        QCOMPARE(favorites[0][0].value<db::Id>(), db::Id{7});
        QCOMPARE(favorites[0][1].toBool(), false);
        ui_test::button(shown, "Bearbeiten")->click();
        QCOMPARE(customer_edits.size(), 1);
        ui_test::button(shown, "Löschen")->click();
        QCOMPARE(customer_deletes.size(), 1);
        ui_test::button(shown, "＋ Verbindung hinzufügen")->click();
        QCOMPARE(adds.size(), 1);
        QCOMPARE(connects.size() + edits.size() + deletes.size() + copies.size(), 4);
    }

    // A connection that uses a credential entry names it in place of its own user name, and
    // offers the entry's password for copying.
    void aConnectionShowsTheCredentialEntryItUses_data() {
        QTest::addColumn<bool>("uses_entry");
        QTest::addColumn<bool>("entry_listed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<bool>("key");
        QTest::newRow("entry") << true << true << "🔑 Admin Praxis"
                               << "👤 eigener" << true;
        QTest::newRow("own fields") << false << true << "👤 eigener"
                                    << "🔑" << false;
        QTest::newRow("entry not listed") << true << false << "👤 eigener"
                                          << "🔑" << false;
    }
    void aConnectionShowsTheCredentialEntryItUses() {
        QFETCH(bool, uses_entry);
        QFETCH(bool, entry_listed);
        QFETCH(QString, shown);
        QFETCH(QString, hidden);
        QFETCH(bool, key);
        db::Credential entry;
        entry.id = 4;
        entry.customer_id = 7;
        entry.name = "Admin Praxis";
        entry.password_enc = "c2VhbGVk";
        db::Connection used = connection(1, "rdp", "pc-1");
        used.username = "eigener";
        if (uses_entry) {
            used.credential_id = entry.id;
        }
        CustomerDetailPane pane;
        pane.resize(900, 600);
        pane.show_customer(anna(), {used}, {}, std::nullopt,
                           entry_listed ? std::vector<db::Credential>{entry}
                                        : std::vector<db::Credential>{});
        const QString texts = ui_test::label_texts(pane.content(), {}).join('\n');
        QVERIFY2(texts.contains(shown), qPrintable(texts));
        QVERIFY2(!texts.contains(hidden), qPrintable(texts));
        QCOMPARE(ui_test::button(pane.content(), "🔑") != nullptr, key);
        QSignalSpy manages(&pane, &CustomerDetailPane::manage_credentials_requested);
        ui_test::button(pane.content(), "Zugangsdaten …")->click();
        QCOMPARE(manages.size(), 1);
    }

    void aNoticeReplacesTheCustomerAndTheOldContentWaitsForItsDeletion() {
        CustomerDetailPane pane;
        pane.show_customer(anna(), {}, {});
        QPointer<QWidget> customer = pane.content();
        pane.show_notice(QStringLiteral("Keine Treffer."));
        QCOMPARE(ui_test::label_texts(pane.content(), "subtle"), QStringList{"Keine Treffer."});
        QVERIFY(customer && customer->isHidden());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!customer);
        pane.clear();
        QVERIFY(pane.content()->findChildren<QWidget*>().isEmpty());
    }
};

QTEST_MAIN(CustomerDetailPaneTest)
#include "customer_detail_pane_test.moc"
