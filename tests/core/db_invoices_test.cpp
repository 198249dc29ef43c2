#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/db/hour_blocks.h"
#include "core/db/invoices.h"
#include "core/db/sessions.h"
#include "core/invoice_snapshot.h"
#include "core/reports/invoice.h"
#include "core/team/roles.h"
#include "core/team/team_store.h"
#include "core/time_stamp.h"
#include "support/both_stores.h"
#include "support/db_data.h"
#include "support/store_rows.h"
#include "support/temp_data_dir.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using db::Id;
using db::InvoiceState;
using testing_support::customer_named;
using testing_support::StoreRows;

std::vector<Id> ids(const std::vector<db::Session>& sessions) {
    std::vector<Id> found;
    for (const db::Session& listed : sessions) {
        found.push_back(listed.id);
    }
    return found;
}

class InvoicesTest : public testing_support::BothStores {
protected:
    void SetUp() override {
        BothStores::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        rows = std::make_unique<StoreRows>(team_database());
        hans = rows->add_customer("Hans Muster", 100'00);
        erna = rows->add_customer("Erna");
        billing.rules.minimum_minutes = 30;
        invoicing.vat_rate = 770;
        invoicing.swiss_rounding = true;
    }

    // An ended session of the customer (none: a quick connect) at fixed times of UTC+1.
    Id session(std::optional<Id> cid, const std::string& started,
               const std::optional<std::string>& ended) {
        return rows->add_session(cid, started, ended);
    }

    db::Invoice create(const std::vector<Id>& sids, const std::string& created = "2026-03-10") {
        return store().create_invoice(hans, "2026-03-01", "2026-03-31", sids, billing, invoicing,
                                      created, {});
    }

    std::optional<std::string> invoiced_at(Id sid) {
        return rows->value("SELECT invoiced_at FROM sessions WHERE id = $1", {sid});
    }

    std::unique_ptr<StoreRows> rows;
    Id hans = 0;
    Id erna = 0;
    billing::Settings billing;
    billing::InvoiceSettings invoicing;
};

TEST_P(InvoicesTest, AnInvoiceBillsWhatTheStatementShowsAndNamesItsSessions) {
    // Two sessions five minutes apart are one call of 55 minutes; the third is billed at the
    // minimum of 30. Billed one by one they would come to 90 minutes.
    const Id first = session(hans, "2026-03-02T09:00:00", "2026-03-02T09:30:00");
    const Id second = session(hans, "2026-03-02T09:35:00", "2026-03-02T10:00:00");
    const Id third = session(hans, "2026-03-04T14:00:00", "2026-03-04T14:20:00");

    const db::Invoice made = create({third, first, second});

    EXPECT_EQ(made.number, "2026-0001");
    EXPECT_EQ(made.year, 2026);
    EXPECT_EQ(made.sequence, 1);
    EXPECT_EQ(made.customer, "Hans Muster");
    EXPECT_EQ(made.created, "2026-03-10");
    EXPECT_EQ(made.due, "2026-04-09");
    EXPECT_EQ(made.range_from, "2026-03-01");
    EXPECT_EQ(made.range_to, "2026-03-31");
    EXPECT_EQ(made.net_cents, 91'67 + 50'00);
    // 7.7 % of 141.67 is 10.90859; 152.58 rounds to 152.60.
    EXPECT_EQ(made.vat_rate, 770);
    EXPECT_EQ(made.vat_cents, 10'91);
    EXPECT_EQ(made.rounding_cents, 2);
    EXPECT_EQ(made.total_cents, 152'60);
    EXPECT_EQ(made.currency, "CHF");
    EXPECT_EQ(made.state, InvoiceState::Open);

    const std::optional<db::Invoice> stored = store().get_invoice(made.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->number, made.number);
    EXPECT_EQ(ids(stored->sessions), (std::vector<Id>{first, second, third}));
    for (const db::Session& billed : stored->sessions) {
        EXPECT_EQ(billed.invoice_id, made.id);
        EXPECT_EQ(billed.invoice_number, made.number);
        EXPECT_TRUE(billed.invoiced_at);
    }
    // What the statement of those sessions shows.
    EXPECT_EQ(made.net_cents,
              reports::billed_totals(reports::Report(stored->sessions, billing).calls()).amount);
    EXPECT_FALSE(store().get_invoice(9999));
}

TEST_P(InvoicesTest, SessionsThatCannotBeBilledAreRefusedAndNothingIsWritten) {
    const Id open = session(hans, "2026-03-02T09:00:00", "2026-03-02T09:30:00");
    const Id on_invoice = session(hans, "2026-03-03T09:00:00", "2026-03-03T09:30:00");
    create({on_invoice});
    const Id statement = session(hans, "2026-03-05T08:00:00", "2026-03-05T08:10:00");
    rows->exec("UPDATE sessions SET invoiced_at = '2026-03-06T10:00:00' WHERE id = $1",
               {statement});
    const Id running = session(hans, "2026-03-06T10:00:00", std::nullopt);
    const Id of_erna = session(erna, "2026-03-02T11:00:00", "2026-03-02T11:30:00");
    const Id quick = session(std::nullopt, "2026-03-02T12:00:00", "2026-03-02T12:30:00");

    // The team names the invoice and who made it.
    const std::string invoiced_before =
        is_team() ? "Die Sitzung vom 03.03.2026 09:00 wurde bereits mit Rechnung 2026-0001 von " +
                        store().technician() + " abgerechnet."
                  : "Die Sitzung vom 03.03.2026 09:00 ist schon verrechnet.";
    struct Case {
        std::vector<Id> sids;
        std::string told;
    };
    const Case cases[] = {
        {{open, on_invoice}, invoiced_before},
        {{statement, open}, "Die Sitzung vom 05.03.2026 08:00 ist schon verrechnet."},
        {{open, running},
         "Die Sitzung vom 06.03.2026 10:00 läuft noch. Beende sie, bevor du sie verrechnest."},
        {{open, of_erna}, "Die Sitzung vom 02.03.2026 11:00 gehört zu einem anderen Kunden."},
        {{quick, open},
         "Die Sitzung vom 02.03.2026 12:00 hat noch keinen Kunden. Ordne sie zuerst einem "
         "Kunden zu."},
        {{open, 9999}, "Eine der gewählten Sitzungen gibt es nicht mehr."},
        {{}, "Keine Sitzung gewählt: Eine Rechnung braucht mindestens eine beendete Sitzung."},
    };
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.told);
        try {
            create(refused.sids);
            ADD_FAILURE() << "no refusal";
        } catch (const db::InvoiceRefused& error) {
            EXPECT_EQ(std::string(error.what()), refused.told);
        }
        EXPECT_THROW(store().invoice_amounts_for(hans, refused.sids, billing, invoicing),
                     db::InvoiceRefused);
        EXPECT_EQ(store().list_invoices({}).size(), 1u);
        EXPECT_FALSE(invoiced_at(open));
    }

    // Without a rate of the customer or of the settings there is no invoice.
    const Id unrated = session(erna, "2026-03-07T11:00:00", "2026-03-07T11:30:00");
    try {
        store().create_invoice(erna, "2026-03-01", "2026-03-31", {unrated}, billing, invoicing,
                               "2026-03-10", {});
        ADD_FAILURE() << "no refusal";
    } catch (const db::InvoiceRefused& error) {
        EXPECT_NE(std::string(error.what()).find("Es fehlt ein Stundensatz für: Erna."),
                  std::string::npos)
            << error.what();
    }
    invoicing.number_pattern = "RE-{JJJJ}";
    EXPECT_THROW(create({open}), db::InvoiceRefused);
    EXPECT_EQ(store().list_invoices({}).size(), 1u);
    EXPECT_FALSE(invoiced_at(unrated));
}

TEST_P(InvoicesTest, CancellingFreesTheSessionsKeepsTheNumberAndPayingClosesTheInvoice) {
    const Id first = session(hans, "2026-03-02T09:00:00", "2026-03-02T09:30:00");
    const Id second = session(hans, "2026-03-03T09:00:00", "2026-03-03T09:30:00");
    const db::Invoice cancelled = create({first, second});

    store().cancel_invoice(cancelled.id);

    const db::Invoice after = *store().get_invoice(cancelled.id);
    EXPECT_EQ(after.state, InvoiceState::Cancelled);
    EXPECT_EQ(after.number, "2026-0001");
    EXPECT_TRUE(after.cancelled_at);
    EXPECT_TRUE(after.sessions.empty());
    for (const Id freed : {first, second}) {
        EXPECT_FALSE(invoiced_at(freed));
        EXPECT_FALSE(rows->value("SELECT invoice_id FROM sessions WHERE id = $1", {freed}));
    }
    EXPECT_THROW(store().cancel_invoice(cancelled.id), db::InvoiceRefused);
    EXPECT_THROW(store().mark_paid(cancelled.id, "2026-03-20"), db::InvoiceRefused);

    // Billed again, the sessions get the next number; the cancelled one is never given again.
    const db::Invoice again = create({first, second}, "2026-03-11");
    EXPECT_EQ(again.number, "2026-0002");
    EXPECT_THROW(store().mark_paid(again.id, "2026-03-10"), db::InvoiceRefused)
        << "paid before it was made";
    EXPECT_THROW(store().mark_paid(again.id, "2026-02-30"), db::InvoiceRefused);
    store().mark_paid(again.id, "2026-03-20");
    const db::Invoice paid = *store().get_invoice(again.id);
    EXPECT_EQ(paid.state, InvoiceState::Paid);
    EXPECT_EQ(paid.paid_at, "2026-03-20");
    EXPECT_EQ(ids(paid.sessions), (std::vector<Id>{first, second}));
    EXPECT_THROW(store().mark_paid(again.id, "2026-03-21"), db::InvoiceRefused);
    EXPECT_THROW(store().cancel_invoice(again.id), db::InvoiceRefused);
    EXPECT_THROW(store().cancel_invoice(9999), db::InvoiceRefused);
}

TEST_P(InvoicesTest, TheCountStartsAgainEachYearAndTheListFilters) {
    rows->exec("UPDATE customers SET hourly_rate = 8000 WHERE id = $1", {erna});
    const auto bill = [&](Id cid, const std::string& created) {
        const Id sid = session(cid, created + "T09:00:00", created + "T09:30:00");
        return store().create_invoice(cid, created, created, {sid}, billing, invoicing, created,
                                      {});
    };
    EXPECT_EQ(bill(hans, "2026-12-30").number, "2026-0001");
    EXPECT_EQ(bill(erna, "2026-12-31").number, "2026-0002");
    EXPECT_EQ(bill(hans, "2027-01-01").number, "2027-0001");
    const db::Invoice late = bill(hans, "2026-12-31");
    EXPECT_EQ(late.number, "2026-0003");
    store().cancel_invoice(late.id);
    // Numbers without the year count on over every year.
    invoicing.number_pattern = "R{NN}";
    EXPECT_EQ(store().next_invoice_number(invoicing, "2027-02-01"), "R04");
    EXPECT_EQ(bill(erna, "2027-02-01").number, "R04");

    const auto numbers = [this](const db::InvoiceFilter& filter) {
        std::vector<std::string> found;
        for (const db::Invoice& listed : store().list_invoices(filter)) {
            found.push_back(listed.number);
        }
        return found;
    };
    EXPECT_EQ(numbers({}), (std::vector<std::string>{"R04", "2027-0001", "2026-0003", "2026-0002",
                                                     "2026-0001"}));
    EXPECT_EQ(numbers({InvoiceState::Cancelled, std::nullopt, std::nullopt}),
              (std::vector<std::string>{"2026-0003"}));
    EXPECT_EQ(numbers({std::nullopt, erna, std::nullopt}),
              (std::vector<std::string>{"R04", "2026-0002"}));
    EXPECT_EQ(numbers({InvoiceState::Open, hans, 2026}), (std::vector<std::string>{"2026-0001"}));
}

TEST_P(InvoicesTest, TwoWritersAtOnceGetDistinctNumbersWithoutGap) {
    constexpr int PER_WRITER = 15;
    std::vector<Id> sessions;
    for (int index = 0; index < 2 * PER_WRITER; ++index) {
        const std::string minute = (index < 10 ? "0" : "") + std::to_string(index);
        sessions.push_back(
            session(hans, "2026-03-02T09:" + minute + ":00", "2026-03-02T09:" + minute + ":30"));
    }
    // In a team the other writer is another technician's program, with a connection of its own.
    std::unique_ptr<store::DataStore> other;
    if (is_team()) {
        other = std::make_unique<team::TeamStore>(team_database()->server());
    }
    store::DataStore* writers[2] = {&store(), other ? other.get() : &store()};
    std::vector<std::string> failures[2];
    const auto writer = [&](int which) {
        for (int index = 0; index < PER_WRITER; ++index) {
            try {
                writers[which]->create_invoice(hans, "2026-03-01", "2026-03-31",
                                               {sessions[which * PER_WRITER + index]}, billing,
                                               invoicing, "2026-03-10", {});
            } catch (const std::exception& error) {
                failures[which].push_back(error.what());
            }
        }
    };
    std::thread one(writer, 0);
    std::thread two(writer, 1);
    one.join();
    two.join();

    EXPECT_EQ(failures[0], std::vector<std::string>());
    EXPECT_EQ(failures[1], std::vector<std::string>());
    std::set<std::string> numbers;
    std::set<std::int64_t> sequences;
    for (const db::Invoice& made : store().list_invoices({})) {
        numbers.insert(made.number);
        sequences.insert(made.sequence);
    }
    EXPECT_EQ(numbers.size(), 2u * PER_WRITER);
    ASSERT_EQ(sequences.size(), 2u * PER_WRITER);
    EXPECT_EQ(*sequences.begin(), 1);
    EXPECT_EQ(*sequences.rbegin(), 2 * PER_WRITER);
}

TEST_P(InvoicesTest, AnInvoiceKeepsWhatItsPdfPrintsWhateverChangesLater) {
    const auto address = [this](const char* street, const char* code, const char* town) {
        rows->exec("UPDATE customers SET street = $1, postal_code = $2, town = $3, country = 'CH' "
                   "WHERE id = $4",
                   {street, code, town, hans});
    };
    address("Bahnhofstrasse 1", "8001", "Zürich");
    const Id first = session(hans, "2026-03-02T09:00:00", "2026-03-02T09:30:00");
    const Id second = session(hans, "2026-03-02T09:35:00", "2026-03-02T10:00:00");
    const Id third = session(hans, "2026-03-04T14:00:00", "2026-03-04T14:20:00");
    rows->exec("UPDATE sessions SET note = 'Drucker' WHERE id = $1", {first});
    rows->exec("UPDATE sessions SET note = 'Backup' WHERE id = $1", {third});
    billing::Sender sender;
    sender.firm = "Korvanel GmbH";
    sender.iban = "CH93 0076 2011 6238 5295 7";
    sender.address_window = billing::AddressWindow::left;
    EXPECT_EQ(store().next_invoice_number(invoicing, "2026-03-10"), "2026-0001");

    const db::Invoice made =
        store().create_invoice(hans, "2026-03-01", "2026-03-31", {third, second, first}, billing,
                               invoicing, "2026-03-10", sender);
    address("Neuweg 2", "3000", "Bern");
    rows->exec("UPDATE customers SET hourly_rate = 15000 WHERE id = $1", {hans});

    const db::Invoice stored = *store().get_invoice(made.id);
    const billing::InvoiceSnapshot kept = billing::read_snapshot(stored.snapshot);
    EXPECT_EQ(kept.sender, sender);
    EXPECT_EQ(kept.recipient, (billing::InvoiceRecipient{"Hans Muster", "", "Bahnhofstrasse 1",
                                                         "8001", "Zürich", "CH"}));
    EXPECT_EQ(kept.hourly_rate, 100'00);
    EXPECT_EQ(kept.payment_days, invoicing.payment_days);
    // One line per call, oldest first, whatever order the sessions were given in.
    ASSERT_EQ(kept.lines.size(), 2u);
    EXPECT_EQ(kept.lines[0].date, "02.03.2026");
    EXPECT_EQ(kept.lines[0].time, "09:00–10:00");
    EXPECT_EQ(kept.lines[0].minutes, 55);
    EXPECT_EQ(kept.lines[0].note, "Drucker");
    EXPECT_EQ(kept.lines[0].connection, "AnyDesk");
    EXPECT_EQ(kept.lines[1].time, "14:00–14:20");
    EXPECT_EQ(kept.lines[1].billable_minutes, 30) << "the minimum";
    EXPECT_EQ(kept.lines[0].amount + kept.lines[1].amount, made.net_cents);
    EXPECT_EQ(billing::read_snapshot(billing::snapshot_text(kept)), kept);
    // The sessions name the number.
    EXPECT_EQ(stored.sessions.front().invoice_number, made.number);
    EXPECT_EQ(store().next_invoice_number(invoicing, "2026-03-10"), "2026-0002");
}

TEST_P(InvoicesTest, APrepaidBlockPaysFirstAfterWhatEarlierCallsTookFromIt) {
    // A block of one hour; an earlier call, never invoiced, took 30 minutes (the minimum).
    store().save_hour_block(hans, {60, "2026-03-01", std::nullopt, 500'00}, std::nullopt);
    session(hans, "2026-03-02T09:00:00", "2026-03-02T09:10:00");
    const Id call = session(hans, "2026-03-04T14:00:00", "2026-03-04T14:55:00");
    const billing::InvoiceAmounts asked =
        store().invoice_amounts_for(hans, {call}, billing, invoicing);

    const db::Invoice made = create({call});
    const billing::InvoiceSnapshot kept =
        billing::read_snapshot(store().get_invoice(made.id)->snapshot);
    ASSERT_EQ(kept.lines.size(), 2u);
    EXPECT_TRUE(kept.lines[0].from_block);
    EXPECT_EQ(kept.lines[0].billable_minutes, 30);
    EXPECT_EQ(kept.lines[0].amount, 0);
    EXPECT_FALSE(kept.lines[1].from_block);
    EXPECT_EQ(kept.lines[1].billable_minutes, 25);
    EXPECT_EQ(kept.lines[1].amount, billing::amount(25, 100'00));
    EXPECT_EQ(made.net_cents, kept.lines[1].amount);
    EXPECT_EQ(asked.total, made.total_cents) << "the question shows what is made";

    // What the block covers needs no rate; what it does not, does.
    const Id covered = rows->add_customer("Ohne Satz");
    store().save_hour_block(covered, {120, "2026-03-01", std::nullopt, 0}, std::nullopt);
    const Id within = session(covered, "2026-03-05T08:00:00", "2026-03-05T09:00:00");
    const Id beyond = session(covered, "2026-03-06T08:00:00", "2026-03-06T09:30:00");
    EXPECT_THROW(store().create_invoice(covered, "2026-03-01", "2026-03-31", {within, beyond},
                                        billing, invoicing, "2026-03-10", {}),
                 db::InvoiceRefused);
    const db::Invoice free = store().create_invoice(covered, "2026-03-01", "2026-03-31", {within},
                                                    billing, invoicing, "2026-03-10", {});
    EXPECT_EQ(free.total_cents, 0);
}

WARTORIUM_ON_BOTH_STORES(InvoicesTest);

// Two technicians of one team, each with a program of their own on the team database.
class TeamInvoicingTest : public ::testing::Test {
protected:
    void SetUp() override {
        WARTORIUM_NEED_TEAM_SERVER();
        database = std::make_unique<testing_support::TeamDatabase>();
        owner = std::make_unique<team::Connection>(database->server());
        team::set_up_team(*owner);
        for (const char* name : {"anna", "beat"}) {
            const std::string role = database->add_login_role(name);
            team::admit_technician(*owner, role, team::Access::change);
            technicians.push_back(std::make_unique<team::TeamStore>(database->server(role)));
        }
        rows = std::make_unique<StoreRows>(database.get());
        hans = rows->add_customer("Hans Muster", 100'00);
    }

    // Waits until that many statements of this database wait for a lock.
    void await_waiting(int count) {
        for (int tries = 0; tries < 500; ++tries) {
            const std::optional<std::string> waiting = rows->value(
                "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                "wait_event_type = 'Lock'");
            if (waiting && std::stoi(*waiting) >= count) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        FAIL() << "the technicians did not wait";
    }

    std::unique_ptr<testing_support::TeamDatabase> database;
    std::unique_ptr<team::Connection> owner;
    std::vector<std::unique_ptr<team::TeamStore>> technicians;
    std::unique_ptr<StoreRows> rows;
    Id hans = 0;
    billing::Settings billing;
    billing::InvoiceSettings invoicing;
};

TEST_F(TeamInvoicingTest, OfTwoBillingTheSameSessionsAtOnceOneWinsAndTheOtherIsToldWho) {
    const Id shared = rows->add_session(hans, "2026-03-03T09:00:00", "2026-03-03T09:30:00");
    const Id own = rows->add_session(hans, "2026-03-04T09:00:00", "2026-03-04T09:30:00");
    // The sessions' rows are held until both technicians wait for them, so that both bill at
    // the same moment.
    owner->exec("BEGIN");
    owner->exec("SELECT id FROM sessions FOR UPDATE");
    std::optional<db::Invoice> made[2];
    std::string refused[2];
    const auto bill = [&](int which) {
        try {
            made[which] =
                technicians[which]->create_invoice(hans, "2026-03-01", "2026-03-31", {own, shared},
                                                   billing, invoicing, "2026-03-10", {});
        } catch (const db::InvoiceRefused& error) {
            refused[which] = error.what();
        }
    };
    std::thread anna(bill, 0);
    std::thread beat(bill, 1);
    await_waiting(2);
    owner->exec("COMMIT");
    anna.join();
    beat.join();

    ASSERT_NE(made[0].has_value(), made[1].has_value());
    const int winner = made[0] ? 0 : 1;
    const db::Invoice& won = *made[winner];
    EXPECT_EQ(won.number, "2026-0001");
    EXPECT_EQ(refused[1 - winner], "Die Sitzung vom 04.03.2026 09:00 wurde bereits mit Rechnung "
                                   "2026-0001 von " +
                                       technicians[winner]->technician() +
                                       " abgerechnet. Die Sitzung vom 03.03.2026 09:00 wurde "
                                       "bereits mit Rechnung 2026-0001 von " +
                                       technicians[winner]->technician() + " abgerechnet.");
    EXPECT_EQ(technicians[winner]->list_invoices({}).size(), 1u);
    EXPECT_EQ(ids(technicians[1 - winner]->get_invoice(won.id)->sessions),
              (std::vector<Id>{shared, own}));
    // The refused one used up no number.
    EXPECT_EQ(technicians[1 - winner]->next_invoice_number(invoicing, "2026-03-10"), "2026-0002");
}

class LocalInvoicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        db::init();
        hans = db::save_customer(customer_named("Hans Muster"));
        erna = db::save_customer(customer_named("Erna"));
        db::set_hourly_rate(hans, 100'00);
    }

    // An ended session of the customer at times of UTC+1.
    Id session(Id cid, const std::string& started, const std::string& ended) {
        return db::record_session(cid, "anydesk", *time_stamp::Stamp::read(started, 60),
                                  *time_stamp::Stamp::read(ended, 60), "");
    }

    db::Invoice create(const std::vector<Id>& sids) {
        return db::create_invoice(hans, "2026-03-01", "2026-03-31", sids, {}, {}, "2026-03-10");
    }

    testing_support::TempDataDir data_dir;
    Id hans = 0;
    Id erna = 0;
};

TEST_F(LocalInvoicesTest, TheSessionsOfAnInvoiceStayAsTheyWereInvoiced) {
    const Id first = session(hans, "2026-03-02T09:00:00", "2026-03-02T09:30:00");
    create({first});
    EXPECT_THROW(db::update_session_note(first, "später"), db::SessionInvoiced);
    // The mark of a session on an invoice goes only with the invoice.
    EXPECT_EQ(db::set_invoiced({first}, false), 0);
    EXPECT_TRUE(db::get_session(first)->invoiced_at);
}

// A team's lines keep who worked; a local invoice's snapshot is written as before, without them.
TEST_F(LocalInvoicesTest, TheSnapshotKeepsATeamsTechniciansAndALocalOneHasNone) {
    const db::Invoice made = create({session(hans, "2026-03-02T09:00:00", "2026-03-02T09:30:00")});
    const std::string local = db::get_invoice(made.id)->snapshot;
    EXPECT_EQ(local.find("technician"), std::string::npos) << local;

    billing::InvoiceSnapshot team = billing::read_snapshot(local);
    ASSERT_EQ(team.lines.size(), 1u);
    EXPECT_EQ(team.lines[0].technician, "");
    team.lines.push_back(team.lines[0]);
    team.lines[1].technician = "Anna, Bruno";
    const std::string text = billing::snapshot_text(team);
    EXPECT_EQ(billing::read_snapshot(text), team);
    EXPECT_NE(text.find("\"technician\":\"Anna, Bruno\""), std::string::npos) << text;
    EXPECT_EQ(text.find("technician"), text.rfind("technician")) << "the local line names none";
}

TEST_F(LocalInvoicesTest, AnUnreadableSnapshotIsToldInGerman) {
    for (const char* text : {"", "[]", "{\"sender\": {}}",
                             "{\"sender\": {}, \"recipient\": {}, "
                             "\"lines\": [1]}"}) {
        SCOPED_TRACE(text);
        try {
            billing::read_snapshot(text);
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("unlesbar"), std::string::npos);
        }
    }
}

TEST_F(LocalInvoicesTest, ACustomerWithAnInvoiceIsKeptWithEverything) {
    const Id sid = session(hans, "2026-03-02T09:00:00", "2026-03-02T09:30:00");
    const db::Invoice made = create({sid});
    db::cancel_invoice(made.id);

    try {
        db::delete_customer(hans);
        ADD_FAILURE() << "deleted";
    } catch (const db::InvoiceRefused& refused) {
        EXPECT_EQ(std::string(refused.what()), db::kept_for_invoices(1));
    }
    EXPECT_TRUE(db::get_customer(hans));
    EXPECT_TRUE(db::get_session(sid));
    EXPECT_TRUE(db::get_invoice(made.id));
    // A customer without invoices still goes.
    db::delete_customer(erna);
    EXPECT_FALSE(db::get_customer(erna));
}

} // namespace
