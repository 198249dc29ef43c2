// The key combination that brings the window to the front, under Windows: a press through the
// system's input shows the customers page with the search focused; a combination another
// program holds is told about, at the start and in the settings, and the one held stays.
#include "app/common/global_hotkey.h"
#include "app/customers/customers_page.h"
#include "app/main_window.h"
#include "app/settings/hotkey_group.h"
#include "platform/platform.h"
#include "ui_test_support.h"

#include <QButtonGroup>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <windows.h>

namespace {
// Not the default Ctrl+Alt+W: a program that another test starts beside this one may hold it.
constexpr platform::Hotkey CTRL_ALT_J{platform::Hotkey::CONTROL | platform::Hotkey::ALT, 'J'};
constexpr platform::Hotkey CTRL_ALT_Q{platform::Hotkey::CONTROL | platform::Hotkey::ALT, 'Q'};
// The id under which the test stands in for another program.
constexpr int OTHER_PROGRAM = 77;

void press_ctrl_alt_j() {
    const WORD keys[] = {VK_CONTROL, VK_MENU, 'J'};
    INPUT input[6] = {};
    for (int i = 0; i < 3; ++i) {
        input[i].type = INPUT_KEYBOARD;
        input[i].ki.wVk = keys[i];
        input[5 - i].type = INPUT_KEYBOARD;
        input[5 - i].ki.wVk = keys[i];
        input[5 - i].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    QCOMPARE(SendInput(6, input, sizeof(INPUT)), 6u);
}

std::string stored_keys() {
    return settings::get(settings::HOTKEY).value_or(settings::Value()).get<std::string>();
}

HotkeyGroup* hotkey_group(MainWindow& window) {
    window.nav->button(2)->click();
    return window.findChild<HotkeyGroup*>();
}
} // namespace

class WindowsHotkeyWindowTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

private slots:
    void init() {
        env.reset();
        settings::set(settings::HOTKEY, "Ctrl+Alt+J");
    }
    void cleanup() { platform::unregister_hotkey(OTHER_PROGRAM); }

    void the_combination_brings_the_window_forward_at_the_search() {
        MainWindow window;
        window.show();
        QVERIFY2(window.statusBar()->currentMessage().isEmpty(),
                 qPrintable(window.statusBar()->currentMessage()));
        HotkeyGroup* group = hotkey_group(window);
        QCOMPARE(group->edit->keySequence(), QKeySequence("Ctrl+Alt+J"));
        window.showMinimized();
        QCOMPARE(window.stack->currentIndex(), 2);

        press_ctrl_alt_j();
        QTRY_COMPARE(window.stack->currentIndex(), 0);
        QVERIFY(window.nav->button(0)->isChecked());
        QVERIFY(!window.isMinimized());
        QTRY_VERIFY(window.customers->search->hasFocus());
    }

    void a_combination_held_elsewhere_is_told_and_the_held_one_stays() {
        platform::register_hotkey(OTHER_PROGRAM, CTRL_ALT_Q);
        MainWindow window;
        window.show();
        QVERIFY2(window.statusBar()->currentMessage().isEmpty(),
                 qPrintable(window.statusBar()->currentMessage()));
        QKeySequenceEdit* edit = hotkey_group(window)->edit;
        QCOMPARE(edit->keySequence(), QKeySequence("Ctrl+Alt+J"));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
        // The edit ends its recording a moment after the last key.
        QTRY_COMPARE(env.boxes(prompts::Kind::Warning).size(), 1);
        QCOMPARE(env.boxes(prompts::Kind::Warning)[0].text,
                 QStringLiteral("Die Tastenkombination Ctrl+Alt+Q ist schon von einem anderen "
                                "Programm belegt. Wähle unter Einstellungen → Tastenkürzel eine "
                                "andere."));
        QCOMPARE(edit->keySequence(), QKeySequence("Ctrl+Alt+J"));
        QCOMPARE(stored_keys(), std::string("Ctrl+Alt+J"));
        // Still held by the window.
        QVERIFY_THROWS_EXCEPTION(platform::OsError,
                                 platform::register_hotkey(OTHER_PROGRAM + 1, CTRL_ALT_J));

        // A free one takes its place; the old one is given back. Emptied, none is held.
        QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        QTRY_COMPARE(stored_keys(), std::string("Ctrl+Alt+K"));
        platform::register_hotkey(OTHER_PROGRAM + 1, CTRL_ALT_J);
        platform::unregister_hotkey(OTHER_PROGRAM + 1);
        hotkey_group(window)->none->click();
        QVERIFY(edit->keySequence().isEmpty());
        QCOMPARE(stored_keys(), std::string());
        platform::register_hotkey(OTHER_PROGRAM + 1, {CTRL_ALT_J.modifiers, 'K'});
        platform::unregister_hotkey(OTHER_PROGRAM + 1);
    }

    void a_combination_held_elsewhere_at_the_start_is_told() {
        platform::register_hotkey(OTHER_PROGRAM, CTRL_ALT_J);
        MainWindow window;
        window.show();
        QVERIFY2(window.statusBar()->currentMessage().startsWith(
                     "Die Tastenkombination Ctrl+Alt+J ist schon von einem anderen Programm "
                     "belegt."),
                 qPrintable(window.statusBar()->currentMessage()));
        QVERIFY(hotkey_group(window)->edit->keySequence().isEmpty());
    }
};

QTEST_MAIN(WindowsHotkeyWindowTest)
#include "windows_hotkey_window_test.moc"
