// A list of sessions as every report shows it (the table, the PDFs, the CSV files): per session
// its times and minutes, the calls they form with their billing, and the totals, which are the
// sums of what the rows and calls show. The texts of a row are made only when asked for, so that
// a long list costs no formatting that is never shown.
#pragma once

#include "core/billing_settings.h"
#include "core/db/database.h"
#include "core/session_billing.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reports {

// Shown in place of the minutes of a session whose time is unreadable.
inline constexpr const char* UNREADABLE_TIME = "unlesbar";

enum class Duration {
    Counted,
    Running,
    // Ended, but its start or end cannot be read: no minutes, bills nothing.
    Unreadable,
};

// One session of a report. Its customer, company, connection type, note and invoice mark are
// those of `session`, which must outlive the row.
struct Row {
    const db::Session* session = nullptr;
    Duration duration = Duration::Counted;
    // The minutes shown: 0 while running or when unreadable.
    std::int64_t minutes = 0;
    // Its call, an index into Report::calls().
    std::size_t call = 0;
    // Whether it is the first row of its call in the list, the one that shows the call's billing.
    bool first_of_call = true;
};

Row row_of(const db::Session& session);

// Sessions billed together (see core/calls.h); all of one customer. Its rows must outlive it.
struct Call {
    // Oldest first.
    std::vector<const Row*> rows;
    // The row whose session ends last.
    const Row* last = nullptr;
    // Running or Unreadable only for a call of that one session.
    Duration duration = Duration::Counted;
    // The minutes its rows show, added up: the pauses between them are no work.
    std::int64_t minutes = 0;
    // The rules applied once to the exact durations of its sessions added up.
    billing::Billed billed;
};

// The start date "DD.MM.YYYY"; a start that is no time stamp as stored.
std::string date_text(const Row& row);
// The start time "HH:MM"; empty for a start that is no time stamp.
std::string start_text(const Row& row);
// The end time "HH:MM", an end that is no time stamp as stored; empty while running.
std::string end_text(const Row& row);
// The minutes, or "unlesbar".
std::string minutes_text(const Row& row);
std::string minutes_text(const Call& call);
// The billable minutes, or "unlesbar".
std::string billable_text(const Call& call);
// The billable hours "1.25"; empty when the time is unreadable.
std::string hours_text(const Call& call);
// The connection types of the call's sessions, each once, in the order used, joined by ", ";
// the key, or the label when `label` is given.
std::string connections_text(const Call& call,
                             std::string (*label)(std::string_view key) = nullptr);
// The notes of the call's sessions that are not empty, each once, oldest first, joined by "; ".
std::string notes_text(const Call& call);
// The technicians of the call's sessions, each once, oldest first, joined by ", "; empty in the
// local file.
std::string technicians_text(const Call& call);

// The rows of sessions, in their order, and the calls they form, billed under the settings.
// Holds the sessions, so it moves but is not copied.
class Report {
public:
    Report() = default;
    explicit Report(std::vector<db::Session> sessions, const billing::Settings& settings = {});
    Report(Report&&) = default;
    Report& operator=(Report&&) = default;
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const std::vector<db::Session>& sessions() const { return sessions_; }
    // Row i shows sessions()[i].
    const std::vector<Row>& rows() const { return rows_; }
    // In the order of their first row.
    const std::vector<Call>& calls() const { return calls_; }
    const Call& call_of(const Row& row) const { return calls_.at(row.call); }
    const std::string& currency() const { return currency_; }
    // Whether amounts are worth showing: a default rate or a rate of one of the customers.
    bool any_rate() const { return any_rate_; }

private:
    std::vector<db::Session> sessions_;
    std::vector<Row> rows_;
    std::vector<Call> calls_;
    std::string currency_;
    bool any_rate_ = false;
};

struct Totals {
    int sessions = 0;
    // A running session adds 0.
    std::int64_t minutes = 0;
};
Totals totals(const std::vector<Row>& rows);

// The sums of the billable hours as rounded per call and of the amounts, in cents. Throws
// billing::AmountTooLarge rather than overflow.
struct BilledTotals {
    billing::HourHundredths hours = 0;
    billing::Cents amount = 0;
};
BilledTotals billed_totals(const std::vector<Call>& calls);

// Whole minutes as "{h} h {mm} min", the minutes always with two digits: 65 → "1 h 05 min".
std::string duration_text(std::int64_t minutes);

} // namespace reports
