#include "core/calls.h"
#include "core/reports/invoice.h"
#include "core/reports/report.h"
#include "core/reports/session_csv.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A session given by its clock readings on one day (at UTC+1), or running when `seconds` is
// nothing; the id is its place in the list, which is newest first as the page lists them.
struct Fragment {
    db::Id customer = 1;
    const char* started = "2024-03-05T10:00:00";
    std::optional<std::int64_t> seconds = 60;
    bool invoiced = false;
};

// The clock reading `seconds` after `started`, within the month.
std::string clock_after(const std::string& started, std::int64_t seconds) {
    const std::int64_t of_day = std::stoi(started.substr(11, 2)) * 3600 +
                                std::stoi(started.substr(14, 2)) * 60 +
                                std::stoi(started.substr(17, 2)) + seconds;
    const auto two = [](std::int64_t value) {
        return std::string(value < 10 ? "0" : "") + std::to_string(value);
    };
    return started.substr(0, 8) + two(std::stoi(started.substr(8, 2)) + of_day / 86400) + "T" +
           two(of_day % 86400 / 3600) + ":" + two(of_day % 3600 / 60) + ":" + two(of_day % 60);
}

std::vector<db::Session> listed(const std::vector<Fragment>& fragments) {
    std::vector<db::Session> sessions;
    for (const Fragment& fragment : fragments) {
        db::Session session;
        session.id = static_cast<db::Id>(sessions.size());
        session.customer_id = fragment.customer;
        session.customer = "Kunde " + std::to_string(fragment.customer);
        session.started = fragment.started;
        session.started_offset = 60;
        if (fragment.seconds) {
            session.ended = clock_after(fragment.started, *fragment.seconds);
            session.ended_offset = 60;
            session.seconds = fragment.seconds;
            session.minutes = static_cast<int>((*fragment.seconds + 30) / 60);
        }
        if (fragment.invoiced) {
            session.invoiced_at = "2024-03-06T09:00:00";
        }
        sessions.push_back(session);
    }
    return sessions;
}

using Calls = std::vector<std::vector<std::size_t>>;

struct GroupCase {
    const char* what;
    int gap_minutes;
    std::vector<Fragment> sessions;
    Calls calls;
};

TEST(CallsTest, SessionsJoinTheCallBeforeWhenThePauseIsShorterThanTheGap) {
    const GroupCase cases[] = {
        // The first session ends at 10:05:00.
        {"pause a second short of the gap",
         10,
         {{1, "2024-03-05T10:14:59"}, {1, "2024-03-05T10:00:00", 300}},
         {{1, 0}}},
        {"pause of exactly the gap",
         10,
         {{1, "2024-03-05T10:15:00"}, {1, "2024-03-05T10:00:00", 300}},
         {{0}, {1}}},
        {"pause above the gap",
         10,
         {{1, "2024-03-05T10:20:00"}, {1, "2024-03-05T10:00:00", 300}},
         {{0}, {1}}},
        {"gap 0 joins nothing, not even overlapping sessions",
         0,
         {{1, "2024-03-05T10:01:00"}, {1, "2024-03-05T10:00:00", 300}},
         {{0}, {1}}},
        // The second ends long before the first, whose end the third follows closely.
        {"overlapping sessions join, and the pause counts from the latest end",
         10,
         {{1, "2024-03-05T10:35:00"},
          {1, "2024-03-05T10:10:00", 120},
          {1, "2024-03-05T10:00:00", 1800}},
         {{2, 1, 0}}},
        {"a chain of short pauses is one call however long",
         10,
         {{1, "2024-03-05T10:18:00"}, {1, "2024-03-05T10:09:00"}, {1, "2024-03-05T10:00:00"}},
         {{2, 1, 0}}},
        {"customers interleaved each have their call",
         10,
         {{1, "2024-03-05T10:09:00"}, {2, "2024-03-05T10:06:00"}, {1, "2024-03-05T10:00:00"}},
         {{2, 0}, {1}}},
        {"a running session is a call of its own and does not break the one around it",
         10,
         {{1, "2024-03-05T10:08:00"},
          {1, "2024-03-05T10:06:00", std::nullopt},
          {1, "2024-03-05T10:00:00", 300}},
         {{2, 0}, {1}}},
        {"invoiced sessions stay apart from open ones",
         10,
         {{1, "2024-03-05T10:08:00"}, {1, "2024-03-05T10:00:00", 300, true}},
         {{0}, {1}}},
        {"across midnight",
         10,
         {{1, "2024-03-06T00:03:00"}, {1, "2024-03-05T23:50:00", 480}},
         {{1, 0}}},
        {"the largest gap",
         240,
         {{1, "2024-03-05T14:04:59"}, {1, "2024-03-05T10:00:00", 300}},
         {{1, 0}}},
        {"nothing", 10, {}, {}},
    };
    for (const GroupCase& c : cases) {
        EXPECT_EQ(calls::group(listed(c.sessions), c.gap_minutes), c.calls) << c.what;
    }
}

TEST(CallsTest, ASessionWhoseTimeCannotBeReadIsACallOfItsOwn) {
    std::vector<db::Session> sessions = listed(
        {{1, "2024-03-05T10:02:00"}, {1, "2024-03-05T10:01:00"}, {1, "2024-03-05T10:00:00"}});
    sessions[1].seconds.reset();
    sessions[1].time_unreadable = true;
    EXPECT_EQ(calls::group(sessions, 10), (Calls{{2, 0}, {1}}));
}

struct BilledCase {
    const char* what;
    billing::Rules rules;
    std::vector<Fragment> sessions;
    // Per call in the order listed.
    std::vector<std::int64_t> minutes;
    std::vector<std::int64_t> billable;
    std::string hours;
    std::string amount;
};

billing::Rules rules(int step, int minimum, int gap) {
    billing::Rules made;
    made.step_minutes = step;
    made.minimum_minutes = minimum;
    made.call_gap_minutes = gap;
    return made;
}

// AnyDesk, TeamViewer, then the customer's other machines: eight minutes of work in six
// fragments.
const std::vector<Fragment> SIX_FRAGMENTS = {
    {1, "2024-03-05T10:09:00", 120}, {1, "2024-03-05T10:07:00", 60}, {1, "2024-03-05T10:05:00", 60},
    {1, "2024-03-05T10:02:00", 120}, {1, "2024-03-05T10:01:00", 60}, {1, "2024-03-05T10:00:00", 60},
};

TEST(CallsTest, StepAndMinimumApplyOnceToTheTimeTheSessionsOfACallRan) {
    const BilledCase cases[] = {
        {"six fragments are one call of a quarter hour",
         rules(15, 15, 10),
         SIX_FRAGMENTS,
         {8},
         {15},
         "0.25",
         "30.00"},
        {"the same billed per session",
         rules(15, 15, 0),
         SIX_FRAGMENTS,
         {2, 1, 1, 2, 1, 1},
         {15, 15, 15, 15, 15, 15},
         "1.50",
         "180.00"},
        // 10:00-10:05 and 10:12-10:17: ten minutes of work, not the seventeen of the span.
        {"the pause is no work",
         rules(1, 0, 10),
         {{1, "2024-03-05T10:12:00", 300}, {1, "2024-03-05T10:00:00", 300}},
         {10},
         {10},
         "0.17",
         "20.00"},
        {"the minimum once per call",
         rules(1, 20, 10),
         {{1, "2024-03-05T10:05:00", 180}, {1, "2024-03-05T10:00:00", 180}},
         {6},
         {20},
         "0.33",
         "40.00"},
        // Three exact seconds over the step, added up before the step is applied.
        {"the exact seconds are added up, not the rounded minutes",
         rules(5, 0, 10),
         {{1, "2024-03-05T10:10:00", 101},
          {1, "2024-03-05T10:05:00", 101},
          {1, "2024-03-05T10:00:00", 101}},
         {6},
         {10},
         "0.17",
         "20.00"},
        {"a running session bills nothing and leaves the call alone",
         rules(15, 15, 10),
         {{1, "2024-03-05T10:06:00", std::nullopt},
          {1, "2024-03-05T10:03:00", 120},
          {1, "2024-03-05T10:00:00", 120}},
         {0, 4},
         {0, 15},
         "0.25",
         "30.00"},
        {"each customer's call at its own rate",
         rules(15, 0, 10),
         {{2, "2024-03-05T10:04:00", 240},
          {1, "2024-03-05T10:03:00", 60},
          {2, "2024-03-05T10:00:00", 240}},
         {8, 1},
         {15, 15},
         "0.50",
         "67.50"},
    };
    for (const BilledCase& c : cases) {
        SCOPED_TRACE(c.what);
        billing::Settings settings;
        settings.hourly_rate = 120'00;
        settings.rules = c.rules;
        std::vector<db::Session> sessions = listed(c.sessions);
        for (db::Session& session : sessions) {
            if (session.customer_id == 2) {
                session.hourly_rate = 150'00;
            }
        }
        const reports::Report report(std::move(sessions), settings);
        std::vector<std::int64_t> minutes;
        std::vector<std::int64_t> billable;
        for (const reports::Call& call : report.calls()) {
            minutes.push_back(call.minutes);
            billable.push_back(call.billed.minutes);
        }
        EXPECT_EQ(minutes, c.minutes);
        EXPECT_EQ(billable, c.billable);
        const reports::BilledTotals sum = reports::billed_totals(report.calls());
        EXPECT_EQ(billing::format_hours(sum.hours), c.hours);
        EXPECT_EQ(billing::format_cents(sum.amount), c.amount);
    }
}

TEST(CallsTest, EveryRowKnowsItsCallAndOnlyTheFirstOfACallShowsItsBilling) {
    billing::Settings settings;
    settings.rules = rules(15, 0, 10);
    const reports::Report report(listed({{1, "2024-03-05T10:09:00"},
                                         {2, "2024-03-05T10:06:00"},
                                         {1, "2024-03-05T10:00:00", 300}}),
                                 settings);
    std::vector<std::size_t> call;
    std::vector<bool> first;
    for (const reports::Row& row : report.rows()) {
        call.push_back(row.call);
        first.push_back(row.first_of_call);
    }
    EXPECT_EQ(call, (std::vector<std::size_t>{0, 1, 0}));
    EXPECT_EQ(first, (std::vector<bool>{true, true, false}));
    const reports::Call& joined = report.calls().front();
    EXPECT_EQ(joined.rows.front(), &report.rows()[2]);
    EXPECT_EQ(joined.last, &report.rows()[0]);

    // The call ends with the session that ends last, not with the one that starts last.
    const reports::Report overlapping(
        listed({{1, "2024-03-05T10:10:00", 120}, {1, "2024-03-05T10:00:00", 1800}}), settings);
    ASSERT_EQ(overlapping.calls().size(), std::size_t{1});
    EXPECT_EQ(reports::end_text(*overlapping.calls().front().last), "10:30");
}

TEST(CallsTest, TheInvoiceHasALinePerCallAndBillsEverySessionOfIt) {
    testing_support::TempDataDir folder;
    billing::Settings settings;
    settings.hourly_rate = 120'00;
    settings.rules = rules(15, 15, 10);
    // The invoiced session neither joins nor bridges the pause of 15 minutes after 09:05.
    std::vector<db::Session> sessions = listed({
        {1, "2024-03-05T09:27:00", 120},
        {1, "2024-03-05T09:25:00", std::nullopt},
        {1, "2024-03-05T09:20:00", 180},
        {1, "2024-03-05T09:10:00", 300, true},
        {1, "2024-03-05T09:02:00", 60},
        {1, "2024-03-05T09:00:00", 300},
    });
    const char* types[] = {"teamviewer", "rdp", "anydesk", "anydesk", "rustdesk", "anydesk"};
    const char* notes[] = {"Drucker", "", "Drucker", "alt", "", "Kasse; Bon"};
    for (std::size_t index = 0; index < sessions.size(); ++index) {
        sessions[index].conn_type = types[index];
        sessions[index].note = notes[index];
    }
    const reports::Invoice invoice = reports::invoice(sessions, settings);
    EXPECT_EQ(invoice.already_invoiced, 1);
    EXPECT_EQ(invoice.running, 1);
    // Marked as invoiced afterwards: every session of the billed calls.
    std::vector<db::Id> billed;
    for (const db::Session& session : invoice.billed.sessions()) {
        billed.push_back(session.id);
    }
    EXPECT_EQ(billed, (std::vector<db::Id>{0, 2, 4, 5}));
    ASSERT_EQ(invoice.by_customer.size(), std::size_t{1});
    EXPECT_EQ(invoice.by_customer[0].size(), std::size_t{2});

    const std::filesystem::path file = folder.root() / "abrechnung.csv";
    reports::export_invoice_csv(invoice.billed, file);
    EXPECT_EQ(testing_support::read_file(file),
              "\xEF\xBB\xBF"
              "Datum;Start;Ende;Minuten;Verrechenbar;Stunden;Kunde;Firma;Verbindung;Notiz;"
              "Stundensatz;Betrag;Währung;Sitzungen\r\n"
              "05.03.2024;09:20;09:29;5;15;0.25;Kunde 1;;anydesk, teamviewer;Drucker;120.00;30.00;"
              "CHF;2\r\n"
              "05.03.2024;09:00;09:05;6;15;0.25;Kunde 1;;anydesk, rustdesk;\"Kasse; Bon\";120.00;"
              "30.00;CHF;2\r\n");
    const reports::BilledTotals sum = reports::billed_totals(invoice.billed.calls());
    EXPECT_EQ(billing::format_cents(sum.amount), "60.00");
}

} // namespace
