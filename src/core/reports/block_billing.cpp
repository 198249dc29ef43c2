#include "core/reports/block_billing.h"

#include <algorithm>

namespace reports {

namespace {

// The calls in time order: by the start of their first session, the stamp's text order.
std::vector<const Call*> in_time_order(std::vector<const Call*> calls) {
    std::stable_sort(calls.begin(), calls.end(), [](const Call* one, const Call* other) {
        return one->rows.front()->session->started < other->rows.front()->session->started;
    });
    return calls;
}

std::vector<const Call*> calls_of(const Report& report) {
    std::vector<const Call*> calls;
    calls.reserve(report.calls().size());
    for (const Call& call : report.calls()) {
        calls.push_back(&call);
    }
    return calls;
}

// A running call and one of an unreadable time bill no minutes, so they take nothing.
hour_blocks::CallMinutes minutes_of(const Call& call) {
    return {call.rows.front()->session->started.substr(0, 10), call.billed.minutes};
}

std::vector<hour_blocks::CallMinutes> minutes_of(const std::vector<const Call*>& calls) {
    std::vector<hour_blocks::CallMinutes> minutes;
    minutes.reserve(calls.size());
    for (const Call* call : calls) {
        minutes.push_back(minutes_of(*call));
    }
    return minutes;
}

} // namespace

BlockAccount block_account(std::vector<db::HourBlock> blocks, const Report& report) {
    return {std::move(blocks), minutes_of(in_time_order(calls_of(report)))};
}

std::optional<std::int64_t> left_on(const BlockAccount& account, const std::string& day,
                                    std::int64_t running_minutes) {
    std::vector<hour_blocks::CallMinutes> calls = account.calls;
    calls.push_back({day, running_minutes});
    const hour_blocks::Drawdown drawn = hour_blocks::draw_down(account.blocks, calls);
    return hour_blocks::left_on(account.blocks, drawn.balances, day);
}

BlockInvoice bill_with_blocks(const std::vector<db::HourBlock>& blocks, const Report& billed,
                              const Report& others) {
    std::vector<const Call*> all = calls_of(others);
    const std::vector<const Call*> invoiced = calls_of(billed);
    all.insert(all.end(), invoiced.begin(), invoiced.end());
    all = in_time_order(std::move(all));
    const hour_blocks::Drawdown drawn = hour_blocks::draw_down(blocks, minutes_of(all));

    BlockInvoice invoice;
    for (const Call* call : invoiced) {
        const auto at = std::find(all.begin(), all.end(), call);
        const hour_blocks::CallDraw& draw = drawn.calls[at - all.begin()];
        if (draw.from_blocks > 0) {
            invoice.lines.push_back({call, draw.from_blocks, true, 0});
        }
        if (draw.at_rate == 0 && draw.from_blocks > 0) {
            continue;
        }
        BlockLine rest{call, draw.at_rate, false, 0};
        if (call->billed.rate) {
            rest.amount = billing::amount(draw.at_rate, *call->billed.rate);
        } else if (draw.at_rate > 0) {
            invoice.lacks_rate = true;
        }
        invoice.net = billing::add(invoice.net, rest.amount);
        invoice.lines.push_back(rest);
    }
    return invoice;
}

} // namespace reports
