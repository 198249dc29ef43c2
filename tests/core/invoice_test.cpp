#include "core/reports/invoice.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// An hour on day `id` of March, so that no two sessions form one call.
db::Session session(db::Id id, db::Id customer_id, const std::string& customer, bool ended,
                    bool invoiced, std::optional<billing::Cents> rate = std::nullopt) {
    db::Session row;
    row.id = id;
    row.customer_id = customer_id;
    row.customer = customer;
    const std::string day = "2024-03-" + std::string(id < 10 ? "0" : "") + std::to_string(id);
    row.started = day + "T10:00:00";
    row.started_offset = 60;
    if (ended) {
        row.ended = day + "T11:00:00";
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

// The sessions of each call.
std::vector<std::vector<db::Id>> ids(const std::vector<reports::Call>& calls) {
    std::vector<std::vector<db::Id>> found;
    for (const reports::Call& call : calls) {
        found.emplace_back();
        for (const reports::Row* row : call.rows) {
            found.back().push_back(row->session->id);
        }
    }
    return found;
}

TEST(InvoiceTest, BillsTheEndedSessionsNotYetInvoicedAndCountsTheOthers) {
    const std::vector<db::Session> rows = {
        session(1, 10, "Meier", true, false),  session(2, 10, "Meier", true, true),
        session(3, 11, "Huber", false, false), session(4, 11, "Huber", true, false, 80'00),
        session(5, 12, "Meier", true, false),  session(6, 10, "Meier", true, false),
        session(7, 13, "Keller", true, true),
    };
    const reports::Invoice with_default = [&] {
        billing::Settings settings;
        settings.hourly_rate = 120'00;
        return reports::invoice(rows, settings);
    }();
    EXPECT_EQ(ids(with_default.billed.sessions()), (std::vector<db::Id>{1, 4, 5, 6}));
    EXPECT_EQ(with_default.already_invoiced, 2);
    EXPECT_EQ(with_default.running, 1);
    EXPECT_TRUE(with_default.without_rate.empty());

    // Without a default, the customers of billed sessions without their own rate are named
    // once each, namesakes apart; invoiced and running sessions need no rate.
    const reports::Invoice without_default = reports::invoice(rows, {});
    EXPECT_EQ(ids(without_default.billed.sessions()), (std::vector<db::Id>{1, 4, 5, 6}));
    EXPECT_EQ(without_default.without_rate, (std::vector<std::string>{"Meier", "Meier"}));

    EXPECT_TRUE(reports::invoice({}, {}).billed.rows().empty());
}

TEST(InvoiceTest, SessionsWithoutCustomerAreLeftOutAndCountedRunningOrNot) {
    db::Session quick = session(2, 0, "Ohne Kunde", true, false);
    quick.customer_id.reset();
    db::Session running = quick;
    running.id = 3;
    running.ended.reset();
    const std::vector<db::Session> rows = {session(1, 10, "Meier", true, false), quick, running};

    const reports::Invoice billed = reports::invoice(rows, {});
    EXPECT_EQ(ids(billed.billed.sessions()), std::vector<db::Id>{1});
    EXPECT_EQ(billed.without_customer, 2);
    EXPECT_EQ(billed.running, 0);
    EXPECT_EQ(billed.without_rate, std::vector<std::string>{"Meier"});
    EXPECT_EQ(billed.by_customer.size(), 1u);
}

TEST(InvoiceTest, SectionsAreByCustomerNameRegardlessOfCaseAndNamesakesStayApart) {
    const std::vector<db::Session> rows = {
        session(1, 10, "meier", true, false),  session(2, 11, "Huber", true, false),
        session(3, 12, "Meier", true, false),  session(4, 10, "meier", true, false),
        session(5, 13, "Ärni", true, false),   session(6, 14, "Ärni", true, true),
        session(7, 11, "Huber", false, false),
    };
    const reports::Invoice invoice = reports::invoice(rows, {});
    std::vector<std::vector<std::vector<db::Id>>> sections;
    for (const std::vector<reports::Call>& section : invoice.by_customer) {
        sections.push_back(ids(section));
    }
    // Each section in the order listed; only billed sessions appear.
    EXPECT_EQ(sections,
              (std::vector<std::vector<std::vector<db::Id>>>{{{2}}, {{1}, {4}}, {{3}}, {{5}}}));
    // The rows refer to the invoice's own sessions, which outlive the list they came from.
    EXPECT_EQ(invoice.by_customer[1][1].rows.front()->session, &invoice.billed.sessions()[3]);
}

} // namespace
