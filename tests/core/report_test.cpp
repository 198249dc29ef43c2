#include "core/reports/report.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

db::Session ended_after(std::int64_t seconds, std::optional<billing::Cents> customer_rate) {
    db::Session session;
    session.customer_id = 1;
    session.started = "2024-03-05T10:00:00";
    session.ended = "2024-03-05T10:00:00"; // only `seconds` counts
    session.seconds = seconds;
    session.hourly_rate = customer_rate;
    return session;
}

// Every session billed on its own.
billing::Settings per_session() {
    billing::Settings settings;
    settings.rules.call_gap_minutes = 0;
    return settings;
}

struct TotalsCase {
    const char* what;
    std::vector<std::int64_t> seconds;
    billing::Cents rate;
    std::vector<std::string> line_hours;
    std::string hours;
    std::string amount;
};

TEST(ReportTest, TotalsAreTheSumsOfWhatTheLinesShow) {
    const TotalsCase cases[] = {
        {"three single minutes", {60, 60, 60}, 100'00, {"0.02", "0.02", "0.02"}, "0.06", "5.01"},
        {"exact quarters", {900, 2700}, 120'00, {"0.25", "0.75"}, "1.00", "120.00"},
        {"thirds of an hour", {1200, 1200, 1200}, 90'00, {"0.33", "0.33", "0.33"}, "0.99", "90.00"},
        {"half-minute hours round up", {30 * 60 + 1}, 60'00, {"0.52"}, "0.52", "31.00"},
        {"nothing", {}, 100'00, {}, "0.00", "0.00"},
    };
    for (const TotalsCase& c : cases) {
        std::vector<db::Session> sessions;
        for (std::int64_t seconds : c.seconds) {
            sessions.push_back(ended_after(seconds, c.rate));
        }
        const reports::Report report(sessions, per_session());
        ASSERT_EQ(report.calls().size(), c.seconds.size()) << c.what;
        billing::Cents line_cents = 0;
        for (std::size_t index = 0; index < report.calls().size(); ++index) {
            const reports::Call& line = report.calls()[index];
            EXPECT_EQ(reports::hours_text(line), c.line_hours[index]) << c.what;
            line_cents += *line.billed.amount;
        }
        const reports::BilledTotals sum = reports::billed_totals(report.calls());
        EXPECT_EQ(billing::format_hours(sum.hours), c.hours) << c.what;
        EXPECT_EQ(billing::format_cents(sum.amount), c.amount) << c.what;
        EXPECT_EQ(sum.amount, line_cents) << c.what;
    }
}

TEST(ReportTest, ACallWithoutCustomerCountsItsTimeButBillsNothingUntilAssigned) {
    db::Session quick = ended_after(20 * 60, std::nullopt);
    quick.customer_id.reset();
    quick.minutes = 20;
    billing::Settings settings = per_session();
    settings.hourly_rate = 120'00;
    const reports::Report report({ended_after(30 * 60, std::nullopt), quick}, settings);
    ASSERT_EQ(report.calls().size(), 2U);
    EXPECT_EQ(report.calls()[1].minutes, 20);
    EXPECT_EQ(report.calls()[1].billed.amount, std::nullopt);
    EXPECT_EQ(reports::billable_text(report.calls()[1]), "–");
    EXPECT_EQ(reports::hours_text(report.calls()[1]), "");
    const reports::BilledTotals sum = reports::billed_totals(report.calls());
    EXPECT_EQ(billing::format_hours(sum.hours), "0.50");
    EXPECT_EQ(billing::format_cents(sum.amount), "60.00");
}

TEST(ReportTest, ASumBeyondTheIntegersFailsInsteadOfWrapping) {
    // Ten thousand years at the largest rate, a hundred and six times.
    const reports::Report report(
        std::vector<db::Session>(
            106, ended_after(std::int64_t{10'000} * 365 * 24 * 3600, billing::LARGEST_CENTS)),
        per_session());
    EXPECT_EQ(*report.calls().front().billed.amount,
              std::int64_t{87'600'000} * billing::LARGEST_CENTS);
    EXPECT_THROW(reports::billed_totals(report.calls()), billing::AmountTooLarge);
}

struct CellsCase {
    const char* what;
    db::Session session;
    std::vector<std::string> cells; // date, start, end, minutes, billable, hours
};

db::Session stored(const char* started, std::optional<std::string> ended, int minutes,
                   std::optional<int> started_offset = {}, bool unreadable = false) {
    db::Session session;
    session.customer_id = 1;
    session.started = started;
    session.ended = std::move(ended);
    session.minutes = minutes;
    session.seconds =
        unreadable || !session.ended ? std::nullopt : std::optional<std::int64_t>(minutes * 60);
    session.started_offset = started_offset;
    session.time_unreadable = unreadable;
    return session;
}

TEST(ReportTest, EveryRowShowsTheClockReadingAndMarksWhatCannotBeCounted) {
    const CellsCase cases[] = {
        {"ended",
         stored("2024-03-05T23:50:10", "2024-03-06T00:20:40", 31),
         {"05.03.2024", "23:50", "00:20", "31", "45", "0.75"}},
        {"running",
         stored("2024-03-07T08:05:00", std::nullopt, 0),
         {"07.03.2024", "08:05", "", "0", "0", "0.00"}},
        // The stored offset moves the moment, never the clock reading shown; not even one that
        // is out of range and leaves the time unreadable.
        {"written in New York",
         stored("2024-03-05T10:00:00", "2024-03-05T10:30:00", 30, -240),
         {"05.03.2024", "10:00", "10:30", "30", "30", "0.50"}},
        {"offset out of range",
         stored("2024-03-05T10:00:00", "2024-03-05T10:30:00", 0, 5000, true),
         {"05.03.2024", "10:00", "10:30", "unlesbar", "unlesbar", ""}},
        {"start no stamp",
         stored("05.03.2024 23:50", "2024-03-06T00:20:00", 0, {}, true),
         {"05.03.2024 23:50", "", "00:20", "unlesbar", "unlesbar", ""}},
        {"end no stamp",
         stored("2024-03-06 10:00:00.5", "später", 0, {}, true),
         {"06.03.2024", "10:00", "später", "unlesbar", "unlesbar", ""}},
    };
    billing::Settings quarter_hours;
    quarter_hours.rules.step_minutes = 15;
    for (const CellsCase& c : cases) {
        const reports::Report report({c.session}, quarter_hours);
        const reports::Row& row = report.rows().front();
        const reports::Call& call = report.call_of(row);
        EXPECT_EQ(
            (std::vector<std::string>{reports::date_text(row), reports::start_text(row),
                                      reports::end_text(row), reports::minutes_text(row),
                                      reports::billable_text(call), reports::hours_text(call)}),
            c.cells)
            << c.what;
    }
}

TEST(ReportTest, TimeTotalsCountEverySessionAndOnlyCountedMinutes) {
    const reports::Report report({
        stored("2024-03-05T10:00:00", "2024-03-05T10:45:00", 45),
        stored("2024-03-05T11:00:00", std::nullopt, 0),
        stored("2024-03-05T12:00:00", "später", 0, {}, true),
        stored("2024-03-05T13:00:00", "2024-03-05T13:20:00", 20),
    });
    const reports::Totals sum = reports::totals(report.rows());
    EXPECT_EQ(sum.sessions, 4);
    EXPECT_EQ(sum.minutes, 65);
    EXPECT_EQ(reports::duration_text(sum.minutes), "1 h 05 min");
    EXPECT_EQ(reports::duration_text(0), "0 h 00 min");
    EXPECT_EQ(reports::duration_text(2000), "33 h 20 min");
}

TEST(ReportTest, AmountsAreWorthShowingWithADefaultRateOrOneOfACustomer) {
    billing::Settings with_default;
    with_default.hourly_rate = 120'00;
    db::Session own_rate = stored("2024-03-05T10:00:00", "2024-03-05T10:30:00", 30);
    own_rate.hourly_rate = 90'00;
    const db::Session no_rate = stored("2024-03-05T11:00:00", "2024-03-05T11:30:00", 30);

    EXPECT_TRUE(reports::Report({}, with_default).any_rate());
    EXPECT_TRUE(reports::Report({no_rate, own_rate}).any_rate());
    EXPECT_FALSE(reports::Report({no_rate}).any_rate());
    EXPECT_FALSE(reports::Report().any_rate());
}

} // namespace

TEST(ReportTest, ACallNamesEachOfItsTechniciansOnce) {
    std::vector<db::Session> sessions;
    for (const auto& [started, technician] :
         {std::pair{"10:00", "Anna"}, std::pair{"10:05", "Bruno"}, std::pair{"10:10", "Anna"}}) {
        db::Session session = ended_after(60, std::nullopt);
        session.started = std::string("2024-03-05T") + started + ":00";
        session.ended = session.started;
        session.technician = technician;
        sessions.push_back(session);
    }
    const reports::Report team(sessions);
    ASSERT_EQ(team.calls().size(), 1u);
    EXPECT_EQ(reports::technicians_text(team.calls().front()), "Anna, Bruno");

    for (db::Session& session : sessions) {
        session.technician.clear();
    }
    const reports::Report local(std::move(sessions));
    EXPECT_EQ(reports::technicians_text(local.calls().front()), "");
}
