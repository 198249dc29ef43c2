// The key combination that brings the window to the front: how a key sequence becomes the
// system's modifiers and virtual-key code, and the settings where the system has no such
// combinations (the Windows behaviour is in windows_hotkey_window_test).
#include "app/common/global_hotkey.h"
#include "app/common/hotkey_keys.h"
#include "app/main_window.h"
#include "app/settings/hotkey_group.h"
#include "ui_test_support.h"

#include <QButtonGroup>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

using platform::Hotkey;

Q_DECLARE_METATYPE(std::optional<platform::Hotkey>)

class HotkeyTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

private slots:
    void init() { env.reset(); }

    void key_sequence_to_system_keys_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<std::optional<Hotkey>>("expected");
        const auto keys = [](unsigned modifiers, unsigned key) {
            return std::optional<Hotkey>(Hotkey{modifiers, key});
        };
        QTest::newRow("default") << "Ctrl+Alt+W" << keys(Hotkey::CONTROL | Hotkey::ALT, 0x57);
        QTest::newRow("all four") << "Ctrl+Alt+Shift+Meta+A"
                                  << keys(Hotkey::CONTROL | Hotkey::ALT | Hotkey::SHIFT |
                                              Hotkey::WIN,
                                          0x41);
        QTest::newRow("digit") << "Alt+0" << keys(Hotkey::ALT, 0x30);
        QTest::newRow("last letter") << "Meta+Z" << keys(Hotkey::WIN, 0x5A);
        QTest::newRow("F1") << "Ctrl+F1" << keys(Hotkey::CONTROL, 0x70);
        QTest::newRow("F12 with Shift")
            << "Ctrl+Shift+F12" << keys(Hotkey::CONTROL | Hotkey::SHIFT, 0x7B);
        QTest::newRow("F24") << "Alt+F24" << keys(Hotkey::ALT, 0x87);
        QTest::newRow("space") << "Meta+Space" << keys(Hotkey::WIN, 0x20);
        QTest::newRow("home") << "Ctrl+Alt+Home" << keys(Hotkey::CONTROL | Hotkey::ALT, 0x24);
        QTest::newRow("page down")
            << "Ctrl+Alt+PgDown" << keys(Hotkey::CONTROL | Hotkey::ALT, 0x22);
        QTest::newRow("arrow") << "Ctrl+Alt+Down" << keys(Hotkey::CONTROL | Hotkey::ALT, 0x28);
        QTest::newRow("delete") << "Alt+Del" << keys(Hotkey::ALT, 0x2E);
        QTest::newRow("insert") << "Alt+Ins" << keys(Hotkey::ALT, 0x2D);
        // Refused: what would take a key from every program, and what has no code here.
        QTest::newRow("none") << "" << std::optional<Hotkey>();
        QTest::newRow("key alone") << "W" << std::optional<Hotkey>();
        QTest::newRow("Shift only") << "Shift+W" << std::optional<Hotkey>();
        QTest::newRow("function key alone") << "F5" << std::optional<Hotkey>();
        QTest::newRow("two combinations") << "Ctrl+Alt+W, Ctrl+X" << std::optional<Hotkey>();
        QTest::newRow("number block") << "Ctrl+Alt+Num+5" << std::optional<Hotkey>();
        QTest::newRow("umlaut") << "Ctrl+Alt+Ä" << std::optional<Hotkey>();
        QTest::newRow("tab") << "Alt+Tab" << std::optional<Hotkey>();
        QTest::newRow("modifier alone") << "Ctrl+Alt" << std::optional<Hotkey>();
    }
    void key_sequence_to_system_keys() {
        QFETCH(QString, keys);
        QFETCH(std::optional<Hotkey>, expected);
        const std::optional<Hotkey> got =
            app::to_hotkey(QKeySequence::fromString(keys, QKeySequence::PortableText));
        QCOMPARE(got.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(got->modifiers, expected->modifiers);
            QCOMPARE(got->key, expected->key);
        }
    }

    void settings_say_why_the_system_has_none() {
        if (GlobalHotkey::available()) {
            QSKIP("This system gives such combinations: see windows_hotkey_window_test.");
        }
        // The default is not taken and nothing is told about it.
        settings::Store& store = settings::store();
        store.set(settings::HOTKEY, "Ctrl+Alt+W");
        MainWindow window;
        window.show();
        QVERIFY(window.statusBar()->currentMessage().isEmpty());
        window.nav->button(2)->click();
        auto* group = window.findChild<HotkeyGroup*>();
        QVERIFY(group);
        QVERIFY(!group->edit->isEnabled());
        QVERIFY(!group->none->isEnabled());
        QVERIFY(group->edit->keySequence().isEmpty());
        QVERIFY2(group->hint->text().startsWith(
                     "Unter Linux belegt Wartorium keine Tastenkombination für die ganze "
                     "Arbeitsfläche"),
                 qPrintable(group->hint->text()));
    }
};

QTEST_MAIN(HotkeyTest)
#include "hotkey_test.moc"
