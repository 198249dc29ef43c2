#include "core/calls.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace calls {

namespace {

// What the order of the sessions needs, held together so that sorting reads no session.
struct Joinable {
    std::size_t index;
    Span span;
    std::optional<db::Id> customer;
    const std::optional<std::string>* invoiced;

    bool same_account(const Joinable& other) const {
        return customer == other.customer && *invoiced == *other.invoiced;
    }
};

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
            joinable.push_back(
                {index, *span, sessions[index].customer_id, &sessions[index].invoiced_at});
        } else {
            found.push_back({index});
        }
    }
    // Sessions that may share a call are one customer's with the same invoice mark, so that
    // the open sessions form the same calls on the page as on the invoice.
    std::stable_sort(joinable.begin(), joinable.end(),
                     [](const Joinable& one, const Joinable& other) {
                         if (one.customer != other.customer) {
                             return one.customer < other.customer;
                         }
                         if (*one.invoiced != *other.invoiced) {
                             return *one.invoiced < *other.invoiced;
                         }
                         return one.span.start < other.span.start;
                     });
    const std::int64_t gap_seconds = std::int64_t{gap_minutes} * 60;
    time_stamp::Moment latest_end = 0;
    for (std::size_t at = 0; at < joinable.size(); ++at) {
        const Joinable& session = joinable[at];
        const bool joins = at > 0 && joinable[at - 1].same_account(session) &&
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
