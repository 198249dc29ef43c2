// The status bar's team state follows the server as it stops and starts again (the test
// server's control program is a shell script: this system only).
#include "app/common/team_status.h"
#include "core/team/team_store.h"
#include "platform/platform.h"
#include "support/team_database.h"
#include "ui_test_support.h"

#include <QTest>
#include <cstdlib>
#include <memory>

namespace {
constexpr int FOLLOW_MS = 20000;

bool control_server(const char* command) {
    const std::string control = platform::env("WARTORIUM_TEST_POSTGRES").value_or("");
    return std::system(("'" + control + "' " + command).c_str()) == 0;
}
} // namespace

class TeamStatusTest : public QObject {
    Q_OBJECT

    bool stopped_ = false;

private slots:
    void cleanup() {
        if (stopped_) {
            control_server("start");
            stopped_ = false;
        }
    }

    void the_text_follows_a_stopped_and_started_server() {
        UI_TEST_NEED_TEAM_SERVER();
        testing_support::TeamDatabase database;
        team::TeamStore store(database.server());
        TeamStatus status(store);
        QTRY_COMPARE_WITH_TIMEOUT(status.text(), QStringLiteral("Team: verbunden"), FOLLOW_MS);

        QVERIFY(control_server("stop"));
        stopped_ = true;
        QTRY_COMPARE_WITH_TIMEOUT(status.text(), QStringLiteral("Team: getrennt"), FOLLOW_MS);
        QVERIFY(control_server("start"));
        stopped_ = false;
        QTRY_COMPARE_WITH_TIMEOUT(status.text(), QStringLiteral("Team: verbunden"), FOLLOW_MS);
        QCOMPARE(status.accessibleName(), status.text());
    }
};

QTEST_MAIN(TeamStatusTest)
#include "posix_team_status_test.moc"
