#include "app/main_window.h"
#include "core/db/database.h"
#include "support/temp_data_dir.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QtTest>

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        temp_ = std::make_unique<testing_support::TempDataDir>();
        db::init();
    }
    void cleanup() { temp_.reset(); }

    void sidebarHoldsBrandThreeNavButtonsAndVersion() {
        MainWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Korvanel – Wartorium"));
        QCOMPARE(window.size(), QSize(1180, 740));

        const auto buttons = window.findChildren<QPushButton*>("navBtn");
        QStringList texts;
        for (auto* button : buttons) {
            texts << button->text();
        }
        QCOMPARE(texts, (QStringList{"👥  Kunden", "⏱  Rapporte", "⚙  Einstellungen"}));
        QCOMPARE(window.findChild<QLabel*>("version")->text(),
                 QStringLiteral("Version 3.0.1 · www.korvanel.ch"));
        QVERIFY(window.findChild<QLabel*>("brand")->text().endsWith("&nbsp; Wartorium"));
        QCOMPARE(window.stack->currentIndex(), 0);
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
