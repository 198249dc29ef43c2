#include "app/customers/customer_detail_pane.h"
#include "app/customers/customers_page.h"
#include "app/main_window.h"
#include "app/reports/reports_page.h"
#include "core/db/customers.h"
#include "core/db/database.h"
#include "support/db_data.h"
#include "support/temp_data_dir.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QtTest>
#include <algorithm>

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        temp_ = std::make_unique<testing_support::TempDataDir>();
        db::init();
    }
    void cleanup() { temp_.reset(); }

    void sidebarHoldsBrandFourNavButtonsAndVersion() {
        MainWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Korvanel – Wartorium"));
        // 1180 × 740 where the screen has room; the test screen, 800 × 800, fits the height
        // only, and the width stays at the minimum.
        QCOMPARE(window.screen()->availableGeometry().size(), QSize(800, 800));
        QCOMPARE(window.size(), QSize(900, 740));

        const auto buttons = window.findChildren<QPushButton*>("navBtn");
        QStringList texts;
        for (auto* button : buttons) {
            texts << button->text();
        }
        QCOMPARE(texts,
                 (QStringList{"👥  Kunden", "⏱  Rapporte", "⚙  Einstellungen", "📄  Rechnungen"}));
        QCOMPARE(window.findChild<QLabel*>("version")->text(),
                 QStringLiteral("Version 3.0.1 · www.korvanel.ch"));
        QVERIFY(window.findChild<QLabel*>("brand")->text().endsWith("&nbsp; Wartorium"));
        QCOMPARE(window.stack->currentIndex(), 0);
    }

    void startUpLoadsTheListAndTheDetailPaneOnce() {
        db::save_customer(testing_support::customer_named("Bern AG"));
        const db::Id aare = db::save_customer(testing_support::customer_named("Aare AG"));
        // A rebuilt detail pane leaves the pane it replaced hidden beside it until the event
        // loop deletes it: one such pane means one rebuild.
        MainWindow window;
        const auto panes =
            window.customers->detail->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(panes.size(), 2);
        QVERIFY(panes.contains(window.customers->detail->content()));
        QCOMPARE(window.customers->list->model()->rowCount(), 2);
        QCOMPARE(window.customers->current_id, std::optional(aare));
        QCOMPARE(window.customers->count_lbl->text(), QStringLiteral("2 Kunden"));
        const auto labels = window.customers->detail->content()->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [](const QLabel* label) { return label->text() == "Aare AG"; }));
    }

    void navigationKeepsExactlyOneButtonChecked() {
        MainWindow window;
        window.show();
        const auto buttons = window.findChildren<QPushButton*>("navBtn");
        for (int click : {1, 1, 2, 0, 2}) {
            QTest::mouseClick(buttons[click], Qt::LeftButton);
            int checked = 0;
            for (auto* button : buttons) {
                checked += button->isChecked() ? 1 : 0;
            }
            QCOMPARE(checked, 1);
            QVERIFY(buttons[click]->isChecked());
            QCOMPARE(window.stack->currentIndex(), click);
        }
    }

    void pageFollowsWhateverChecksTheButton() {
        MainWindow window;
        window.show();
        const auto buttons = window.findChildren<QPushButton*>("navBtn");
        // A screen reader's toggle action, as the accessibility interface performs it.
        QAccessibleInterface* reports = QAccessible::queryAccessibleInterface(buttons[1]);
        QVERIFY(reports && reports->actionInterface());
        QCOMPARE(reports->text(QAccessible::Name), QStringLiteral("Rapporte"));
        reports->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(buttons[1]->isChecked());
        QCOMPARE(window.stack->currentIndex(), 1);
        // Checked by code or by the keyboard's space bar.
        buttons[2]->setChecked(true);
        QCOMPARE(window.stack->currentIndex(), 2);
        buttons[0]->setFocus();
        QTest::keyClick(buttons[0], Qt::Key_Space);
        QCOMPARE(window.stack->currentIndex(), 0);
    }

    void pagesFollowTheDataShownOrWhenShownNext() {
        db::save_customer(testing_support::customer_named("Aare AG"));
        MainWindow window;
        window.show();
        const auto buttons = window.findChildren<QPushButton*>("navBtn");
        QCOMPARE(window.customers->count_lbl->text(), QStringLiteral("1 Kunden"));

        // The page shown loads anew once the event loop runs, after the whole action.
        db::save_customer(testing_support::customer_named("Bern AG"));
        db::save_customer(testing_support::customer_named("Chur AG"));
        QCoreApplication::processEvents();
        QCOMPARE(window.customers->count_lbl->text(), QStringLiteral("3 Kunden"));

        buttons[1]->click();
        QCOMPARE(window.reports()->customer->count(), 4); // "Alle Kunden" and three
        db::save_customer(testing_support::customer_named("Davos AG"));
        QCoreApplication::processEvents();
        QCOMPARE(window.reports()->customer->count(), 5);

        // The hidden customers page catches up when it is shown.
        buttons[0]->click();
        QCOMPARE(window.customers->count_lbl->text(), QStringLiteral("4 Kunden"));
    }

    void toastReplacesThePreviousMessage() {
        MainWindow window;
        window.toast("Erste Meldung");
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Erste Meldung"));
        window.toast("Zweite Meldung");
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Zweite Meldung"));
        QVERIFY(!window.statusBar()->isSizeGripEnabled());
    }

private:
    std::unique_ptr<testing_support::TempDataDir> temp_;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
