// The main window's size and place: the first start fits the free area of the screen, later
// starts take size, place and maximised state from the last close, unless that place is off
// every screen. The window tests run on two screens: a 1366 × 768 laptop at 100 % without its
// taskbar and, right of it, a 1920 × 1080 monitor at 150 % without its taskbar.
#include "app/common/window_geometry.h"
#include "app/customers/customers_page.h"
#include "app/main_window.h"
#include "support/temp_data_dir.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {
const QRect LAPTOP(0, 0, 1366, 728);
const QRect MONITOR(1366, 0, 1280, 688); // 1920 × 1032 device pixels at 150 %
const QSize PREFERRED(1180, 740);
const QSize MINIMUM(900, 600);
// The frame of a window on Windows 10 and 11 at 100 %: title bar and resize borders.
const QMargins WINDOWS_FRAME(8, 31, 8, 8);

// The screens above for Qt's offscreen platform, in the current folder (the platform argument
// cannot hold a drive letter's colon).
void write_screens() {
    std::ofstream("screens.json")
        << R"({"screens": [)"
           R"({"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 728, "dpr": 1},)"
           R"({"name": "monitor", "x": 1366, "y": 0, "width": 1920, "height": 1032, "dpr": 1.5})"
           R"(]})";
}

void settle() {
    QTest::qWait(50);
}
} // namespace

class WindowGeometryTest : public QObject {
    Q_OBJECT

    ui_test::Environment env;

private slots:
    void init() { env.reset(); }

    void placed_data() {
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<std::optional<QRect>>("remembered");
        QTest::addColumn<QRect>("expected_area"); // the free area it must lie in
        QTest::addColumn<QSize>("expected_size");

        const std::optional<QRect> none;
        QTest::newRow("1366 × 768 at 100 %") << QList{LAPTOP} << none << LAPTOP << QSize(1180, 688);
        QTest::newRow("1920 × 1080 at 150 %")
            << QList{QRect(0, 0, 1280, 688)} << none << QRect(0, 0, 1280, 688) << QSize(1180, 648);
        QTest::newRow("1920 × 1080 at 100 %")
            << QList{QRect(0, 0, 1920, 1040)} << none << QRect(0, 0, 1920, 1040) << PREFERRED;
        QTest::newRow("remembered on the second screen")
            << QList{LAPTOP, MONITOR} << std::optional(QRect(1500, 100, 1000, 500)) << MONITOR
            << QSize(1000, 600); // the minimum wins
        QTest::newRow("remembered larger than its screen now")
            << QList{LAPTOP} << std::optional(QRect(20, 40, 1800, 1000)) << LAPTOP
            << QSize(1350, 688);
        QTest::newRow("remembered on a screen that is gone")
            << QList{LAPTOP} << std::optional(QRect(1500, 100, 1000, 650)) << LAPTOP
            << QSize(1000, 650);
        QTest::newRow("title bar above every screen")
            << QList{LAPTOP} << std::optional(QRect(100, -20, 1000, 650)) << LAPTOP
            << QSize(1000, 650);
        QTest::newRow("screen smaller than the minimum")
            << QList{QRect(0, 0, 1024, 560)} << none << QRect(0, 0, 1024, 560) << QSize(1008, 600);
    }
    void placed() {
        QFETCH(QList<QRect>, areas);
        QFETCH(std::optional<QRect>, remembered);
        QFETCH(QRect, expected_area);
        QFETCH(QSize, expected_size);
        const QRect window = window_geometry::placed(remembered, areas, PREFERRED, MINIMUM);
        QCOMPARE(window.size(), expected_size);
        if (expected_size.height() + WINDOWS_FRAME.top() + WINDOWS_FRAME.bottom() <=
            expected_area.height()) {
            QVERIFY2(expected_area.contains(window.marginsAdded(WINDOWS_FRAME)),
                     qPrintable(QStringLiteral("%1,%2 %3×%4")
                                    .arg(window.x())
                                    .arg(window.y())
                                    .arg(window.width())
                                    .arg(window.height())));
        } else {
            QCOMPARE(window.top() - WINDOWS_FRAME.top() >= expected_area.top(), true);
        }
        if (remembered && expected_area.contains(*remembered) &&
            expected_size == remembered->size()) {
            QCOMPARE(window, *remembered); // a place that still fits stays as it was
        }
    }

    void first_start_fits_the_laptop_screen() {
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), LAPTOP);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(LAPTOP.contains(window.frameGeometry()));
        QCOMPARE(window.width(), PREFERRED.width());
        QVERIFY(window.height() < PREFERRED.height());
    }

    void size_place_and_maximised_state_come_back() {
        const QRect on_monitor(1500, 80, 1000, 600);
        {
            MainWindow window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.setGeometry(on_monitor);
            settle();
            QVERIFY(window.close());
        }
        {
            MainWindow window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(window.geometry(), on_monitor);
            window.showMaximized();
            settle();
            QVERIFY(window.close());
        }
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();
        QVERIFY(window.isMaximized());
        QCOMPARE(window.screen()->name(), QStringLiteral("monitor"));
        QCOMPARE(window.normalGeometry(), on_monitor);

        auto stored = nlohmann::ordered_json::parse(
            testing_support::read_file(paths::settings_path()), nullptr, false);
        QVERIFY(stored["window"]["splitter"].is_array());
        stored["window"].erase("splitter");
        QCOMPARE(stored["window"].dump(),
                 std::string(R"({"x":1500,"y":80,"width":1000,"height":600,"maximized":true})"));
    }

    void splitter_sizes_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<int>>("sizes"); // empty: not usable
        QTest::newRow("two parts") << "[300, 700]" << QList{300, 700};
        QTest::newRow("one part only") << "[300]" << QList<int>();
        QTest::newRow("three parts") << "[300, 400, 300]" << QList<int>();
        QTest::newRow("zero") << "[0, 700]" << QList<int>();
        QTest::newRow("negative") << "[-300, 700]" << QList<int>();
        QTest::newRow("wider than any screen") << "[300, 99999999]" << QList<int>();
        QTest::newRow("fraction") << "[300.5, 700]" << QList<int>();
        QTest::newRow("text") << R"(["300", "700"])" << QList<int>();
        QTest::newRow("object") << R"({"left": 300})" << QList<int>();
        QTest::newRow("null") << "null" << QList<int>();
    }
    void splitter_sizes() {
        QFETCH(QString, stored);
        QFETCH(QList<int>, sizes);
        const std::optional<QList<int>> read =
            window_geometry::splitter_sizes(settings::Value::parse(stored.toStdString()), 2);
        QCOMPARE(read.value_or(QList<int>()), sizes);
    }

    void the_split_of_the_customers_page_comes_back() {
        QList<int> first;
        {
            MainWindow window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QSplitter* splitter = window.customers->splitter;
            const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
            splitter->setSizes({total - 500, 500});
            first = splitter->sizes();
            QVERIFY(window.close());
        }
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();
        QCOMPARE(window.customers->splitter->sizes(), first);
    }

    void a_bad_split_gives_the_first_one() {
        QList<int> usual;
        {
            MainWindow window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            settle();
            usual = window.customers->splitter->sizes();
        }
        for (const char* bad : {R"("wide")", "[0, 0]", "[380, -1]", "[1, 2, 3]"}) {
            settings::set(settings::WINDOW,
                          settings::Value::parse(std::string(R"({"splitter": )") + bad + "}"));
            MainWindow window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            settle();
            QCOMPARE(window.customers->splitter->sizes(), usual);
        }
    }

    void place_off_every_screen_is_not_used() {
        settings::set(settings::WINDOW, settings::Value::parse(R"({"x": 4000, "y": 50,
            "width": 1000, "height": 650, "maximized": false})"));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(1000, 650));
        QVERIFY(LAPTOP.contains(window.frameGeometry()));
    }
};

int main(int argc, char* argv[]) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("wartorium-screens-" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    write_screens();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=screens.json");
    int result = 0;
    {
        QApplication app(argc, argv);
        WindowGeometryTest test;
        result = QTest::qExec(&test, argc, argv);
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
    return result;
}

#include "window_geometry_test.moc"
