#include "core/calls.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

namespace calls {

namespace {

struct Joinable {
    std::size_t index;
    Span span;
};

// Sessions that may share a call: one customer's, with the same invoice mark, so that the
// open sessions form the same calls on the page as on the invoice.
bool same_account(const db::Session& one, const db::Session& other) {
    return one.customer_id == other.customer_id && one.invoiced_at == other.invoiced_at;
}

bool account_before(const db::Session& one, const db::Session& other) {
    return std::tie(one.customer_id, one.invoiced_at) <
           std::tie(other.customer_id, other.invoiced_at);
}

} // namespace

std::optional<Span> span_of(const db::Session& session) {
    if (!session.ended || !session.seconds) {
        return std::nullopt;
    }
    const std::optional<time_stamp::Stamp> start =
        time_stamp::Stamp::read(session.started, session.started_offset);
    if (!start) {
        return std::nullopt;
    }
    return Span{start->moment(), start->moment() + *session.seconds};
}

std::vector<std::vector<std::size_t>> group(const std::vector<db::Session>& sessions,
                                            int gap_minutes) {
    std::vector<std::vector<std::size_t>> found;
    std::vector<Joinable> joinable;
    for (std::size_t index = 0; index < sessions.size(); ++index) {
        const std::optional<Span> span = gap_minutes > 0 ? span_of(sessions[index]) : std::nullopt;
        if (span) {
            joinable.push_back({index, *span});
        } else {
            found.push_back({index});
        }
    }
    std::stable_sort(joinable.begin(), joinable.end(),
                     [&](const Joinable& one, const Joinable& other) {
                         const db::Session& first = sessions[one.index];
                         const db::Session& second = sessions[other.index];
                         if (!same_account(first, second)) {
                             return account_before(first, second);
                         }
                         return one.span.start < other.span.start;
                     });
    const std::int64_t gap_seconds = std::int64_t{gap_minutes} * 60;
    time_stamp::Moment latest_end = 0;
    for (std::size_t at = 0; at < joinable.size(); ++at) {
        const Joinable& session = joinable[at];
        const bool joins =
            at > 0 && same_account(sessions[joinable[at - 1].index], sessions[session.index]) &&
            session.span.start - latest_end < gap_seconds;
        if (joins) {
            found.back().push_back(session.index);
            latest_end = std::max(latest_end, session.span.end);
        } else {
            found.push_back({session.index});
            latest_end = session.span.end;
        }
    }
    // The calls in the order of the list: by the first of their sessions in it.
    std::vector<std::pair<std::size_t, std::vector<std::size_t>>> listed;
    listed.reserve(found.size());
    for (std::vector<std::size_t>& call : found) {
        const std::size_t first = *std::min_element(call.begin(), call.end());
        listed.emplace_back(first, std::move(call));
    }
    std::sort(listed.begin(), listed.end(),
              [](const auto& one, const auto& other) { return one.first < other.first; });
    found.clear();
    for (auto& [first, call] : listed) {
        found.push_back(std::move(call));
    }
    return found;
}

} // namespace calls
