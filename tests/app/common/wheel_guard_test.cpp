// The wheel over the settings page scrolls it, however many fields pass under the pointer; a
// field changes by the wheel only once it has the focus.
#include "app/main_window.h"
#include "app/settings/settings_page.h"
#include "ui_test_support.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

namespace {
// One notch of the wheel turned towards the user (down the page) over the widget's middle.
void turn_wheel_down(QWidget* over) {
    const QPointF middle(over->width() / 2.0, over->height() / 2.0);
    QWheelEvent wheel(middle, over->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &wheel);
}
} // namespace

class WheelGuardTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

private slots:
    void init() { env.reset(); }

    void the_wheel_scrolls_past_fields_and_turns_a_focused_one() {
        MainWindow window;
        window.resize(1000, 500);
        window.show();
        window.nav->button(2)->click();
        SettingsPage* page = window.settings_page();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* scroll = page->findChild<QScrollArea*>();
        QVERIFY(scroll);
        QSpinBox* minimum = page->billing_minimum;
        QComboBox* step = page->billing_step;
        const int minutes = minimum->value();
        const int chosen = step->currentIndex();

        for (QWidget* field : std::initializer_list<QWidget*>{minimum, step}) {
            const int scrolled = scroll->verticalScrollBar()->value();
            turn_wheel_down(field);
            QVERIFY2(scroll->verticalScrollBar()->value() > scrolled,
                     qPrintable(field->objectName()));
        }
        QCOMPARE(minimum->value(), minutes);
        QCOMPARE(step->currentIndex(), chosen);
        QVERIFY(!minimum->hasFocus());

        // Clicked into, the field is the wheel's.
        minimum->setValue(5);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        minimum->setFocus();
        QTRY_VERIFY(minimum->hasFocus());
        turn_wheel_down(minimum);
        QCOMPARE(minimum->value(), 4);
    }
};

QTEST_MAIN(WheelGuardTest)
#include "wheel_guard_test.moc"
