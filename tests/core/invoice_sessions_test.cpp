#include "core/invoice_sessions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

db::Session session(db::Id id, db::Id customer_id, const std::string& customer, bool ended,
                    bool invoiced, std::optional<billing::Cents> rate = std::nullopt) {
    db::Session row;
    row.id = id;
    row.customer_id = customer_id;
    row.customer = customer;
    row.started = "2024-03-05T10:00:00";
    if (ended) {
        row.ended = "2024-03-05T11:00:00";
        row.seconds = 3600;
    }
    if (invoiced) {
        row.invoiced_at = "2024-03-06T09:00:00";
    }
    row.hourly_rate = rate;
    return row;
}

std::vector<db::Id> ids(const std::vector<db::Session>& rows) {
    std::vector<db::Id> found;
    for (const db::Session& row : rows) {
        found.push_back(row.id);
    }
    return found;
}

TEST(InvoiceSessionsTest, BillsTheEndedSessionsNotYetInvoicedAndCountsTheOthers) {
    const std::vector<db::Session> rows = {
        session(1, 10, "Meier", true, false),  session(2, 10, "Meier", true, true),
        session(3, 11, "Huber", false, false), session(4, 11, "Huber", true, false, 80'00),
        session(5, 12, "Meier", true, false),  session(6, 10, "Meier", true, false),
        session(7, 13, "Keller", true, true),
    };
    const billing::InvoiceSessions with_default = [&] {
        billing::Settings settings;
        settings.hourly_rate = 120'00;
        return billing::invoice_sessions(rows, settings);
    }();
    EXPECT_EQ(ids(with_default.billed), (std::vector<db::Id>{1, 4, 5, 6}));
    EXPECT_EQ(with_default.already_invoiced, 2);
    EXPECT_EQ(with_default.running, 1);
    EXPECT_TRUE(with_default.without_rate.empty());

    // Without a default, the customers of billed sessions without their own rate are named
    // once each, namesakes apart; invoiced and running sessions need no rate.
    const billing::InvoiceSessions without_default = billing::invoice_sessions(rows, {});
    EXPECT_EQ(ids(without_default.billed), (std::vector<db::Id>{1, 4, 5, 6}));
    EXPECT_EQ(without_default.without_rate, (std::vector<std::string>{"Meier", "Meier"}));

    EXPECT_TRUE(billing::invoice_sessions({}, {}).billed.empty());
}

} // namespace
