#include "core/reports/report.h"

#include "core/time_stamp.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace reports {

namespace {

// The clock reading of a stored stamp. It is read as at offset 0 because the offset moves the
// moment but never the reading shown, and so no rule of the local zone is looked up.
std::optional<time_stamp::Stamp> clock_reading(std::string_view stamp) {
    return time_stamp::Stamp::read(stamp, 0);
}

Duration duration_of(const db::Session& session) {
    if (!session.ended) {
        return Duration::Running;
    }
    return session.time_unreadable ? Duration::Unreadable : Duration::Counted;
}

} // namespace

Row row_of(const db::Session& session, const billing::Settings& settings) {
    Row row;
    row.session = &session;
    row.duration = duration_of(session);
    row.minutes = row.duration == Duration::Counted ? session.minutes : 0;
    row.billed = billing::bill(session, settings);
    return row;
}

std::string date_text(const Row& row) {
    const std::optional<time_stamp::Stamp> start = clock_reading(row.session->started);
    return start ? start->date_text() : row.session->started;
}

std::string start_text(const Row& row) {
    const std::optional<time_stamp::Stamp> start = clock_reading(row.session->started);
    return start ? start->time_text() : std::string();
}

std::string end_text(const Row& row) {
    const std::optional<std::string>& ended = row.session->ended;
    if (!ended) {
        return {};
    }
    const std::optional<time_stamp::Stamp> end = clock_reading(*ended);
    return end ? end->time_text() : *ended;
}

std::string minutes_text(const Row& row) {
    return row.duration == Duration::Unreadable ? UNREADABLE_TIME : std::to_string(row.minutes);
}

std::string billable_text(const Row& row) {
    return row.duration == Duration::Unreadable ? UNREADABLE_TIME
                                                : std::to_string(row.billed.minutes);
}

std::string hours_text(const Row& row) {
    return row.duration == Duration::Unreadable ? std::string()
                                                : billing::format_hours(row.billed.hours);
}

Report::Report(std::vector<db::Session> sessions, const billing::Settings& settings)
    : sessions_(std::move(sessions)), currency_(settings.currency) {
    rows_.reserve(sessions_.size());
    for (const db::Session& session : sessions_) {
        rows_.push_back(row_of(session, settings));
    }
    any_rate_ = settings.hourly_rate ||
                std::any_of(sessions_.begin(), sessions_.end(), [](const db::Session& session) {
                    return session.hourly_rate.has_value();
                });
}

Totals totals(const std::vector<Row>& rows) {
    Totals sum;
    for (const Row& row : rows) {
        ++sum.sessions;
        sum.minutes += row.minutes;
    }
    return sum;
}

BilledTotals billed_totals(const std::vector<Row>& rows) {
    BilledTotals sum;
    for (const Row& row : rows) {
        sum.hours = billing::add(sum.hours, row.billed.hours);
        sum.amount = billing::add(sum.amount, row.billed.amount.value_or(0));
    }
    return sum;
}

std::string duration_text(std::int64_t minutes) {
    const std::int64_t rest = minutes % 60;
    return std::to_string(minutes / 60) + " h " + (rest < 10 ? "0" : "") + std::to_string(rest) +
           " min";
}

} // namespace reports
