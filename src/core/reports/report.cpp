#include "core/reports/report.h"

#include "core/calls.h"
#include "core/time_stamp.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace reports {

namespace {

// A call without a customer is billed once it is assigned to one.
bool waits_for_customer(const Call& call) {
    return !call.rows.front()->session->customer_id;
}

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

// Unique texts in the order first met, joined.
std::string joined_once(const std::vector<std::string>& texts, std::string_view separator) {
    std::vector<std::string> seen;
    std::string text;
    for (const std::string& piece : texts) {
        if (piece.empty() || std::find(seen.begin(), seen.end(), piece) != seen.end()) {
            continue;
        }
        text += (seen.empty() ? "" : std::string(separator)) + piece;
        seen.push_back(piece);
    }
    return text;
}

// The call of the rows at `members` (oldest first), billed once for the time they ran.
Call call_of_rows(const std::vector<Row>& rows, const std::vector<std::size_t>& members,
                  const billing::Settings& settings) {
    Call call;
    std::optional<std::int64_t> seconds = 0;
    time_stamp::Moment latest_end = 0;
    for (const std::size_t index : members) {
        const Row& row = rows[index];
        call.rows.push_back(&row);
        call.minutes += row.minutes;
        // A call of one session ends with it; only the sessions of a larger one are compared.
        const std::optional<calls::Span> span =
            members.size() > 1 ? calls::span_of(*row.session) : std::nullopt;
        if (!call.last || (span && span->end >= latest_end)) {
            call.last = &row;
            latest_end = span ? span->end : 0;
        }
        seconds = seconds && row.duration == Duration::Counted
                      ? std::optional(billing::add(*seconds, row.session->seconds.value_or(0)))
                      : std::nullopt;
    }
    // Only a call of one session runs or cannot be read.
    call.duration = call.rows.front()->duration;
    if (!waits_for_customer(call)) {
        call.billed = billing::bill(seconds, call.rows.front()->session->hourly_rate, settings);
    }
    return call;
}

} // namespace

Row row_of(const db::Session& session) {
    Row row;
    row.session = &session;
    row.duration = duration_of(session);
    row.minutes = row.duration == Duration::Counted ? session.minutes : 0;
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

std::string minutes_text(const Call& call) {
    return call.duration == Duration::Unreadable ? UNREADABLE_TIME : std::to_string(call.minutes);
}

std::string billable_text(const Call& call) {
    if (waits_for_customer(call)) {
        return "–";
    }
    return call.duration == Duration::Unreadable ? UNREADABLE_TIME
                                                 : std::to_string(call.billed.minutes);
}

std::string hours_text(const Call& call) {
    return call.duration == Duration::Unreadable || waits_for_customer(call)
               ? std::string()
               : billing::format_hours(call.billed.hours);
}

std::string connections_text(const Call& call, std::string (*label)(std::string_view key)) {
    std::vector<std::string> types;
    for (const Row* row : call.rows) {
        types.push_back(label ? label(row->session->conn_type) : row->session->conn_type);
    }
    return joined_once(types, ", ");
}

std::string notes_text(const Call& call) {
    std::vector<std::string> notes;
    for (const Row* row : call.rows) {
        notes.push_back(row->session->note);
    }
    return joined_once(notes, "; ");
}

std::string technicians_text(const Call& call) {
    std::vector<std::string> technicians;
    for (const Row* row : call.rows) {
        technicians.push_back(row->session->technician);
    }
    return joined_once(technicians, ", ");
}

Report::Report(std::vector<db::Session> sessions, const billing::Settings& settings)
    : sessions_(std::move(sessions)), currency_(settings.currency) {
    rows_.reserve(sessions_.size());
    for (const db::Session& session : sessions_) {
        rows_.push_back(row_of(session));
    }
    const std::vector<std::vector<std::size_t>> groups =
        calls::group(sessions_, settings.rules.call_gap_minutes);
    calls_.reserve(groups.size());
    for (const std::vector<std::size_t>& members : groups) {
        const std::size_t first = *std::min_element(members.begin(), members.end());
        for (const std::size_t index : members) {
            rows_[index].call = calls_.size();
            rows_[index].first_of_call = index == first;
        }
        calls_.push_back(call_of_rows(rows_, members, settings));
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

BilledTotals billed_totals(const std::vector<Call>& calls) {
    BilledTotals sum;
    for (const Call& call : calls) {
        sum.hours = billing::add(sum.hours, call.billed.hours);
        sum.amount = billing::add(sum.amount, call.billed.amount.value_or(0));
    }
    return sum;
}

std::string duration_text(std::int64_t minutes) {
    const std::int64_t rest = minutes % 60;
    return std::to_string(minutes / 60) + " h " + (rest < 10 ? "0" : "") + std::to_string(rest) +
           " min";
}

} // namespace reports
