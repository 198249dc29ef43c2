/*
 * Checks how customers, their connections, tags, rates and addresses are stored, searched, sorted
 * and deleted. Tests on CustomersTest go through store() and hold for the local and the team
 * store, while those on LocalCustomersTest call the db functions directly for what depends on
 * SQLite. Most follow one path: write through the store, or by raw SQL where the store's
 * operations cannot express the state, then read back single records and lists. Raw writes to the
 * team's database bypass the store, so its cached data has to be dropped before the next read.
 */
#include "core/db/backup.h"
#include "core/db/customer_list_query.h"
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/db/invoices.h"
#include "core/db/sessions.h"
#include "core/logfile.h"
#include "core/team/team_store.h"
#include "core/vault.h"
#include "support/both_stores.h"
#include "support/db_data.h"
#include "support/temp_data_dir.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using db::CustomerData;
using db::Id;
using testing_support::connection_to;
using testing_support::customer_named;

// Pairs the store under test with exec and integer, which reach the same database beside it. Tests
// use those two to set up or inspect rows without relying on the operations they check.
class CustomersTest : public testing_support::BothStores {
protected:
    Id add(const std::string& name, const std::string& tags = {}, int favorite = 0) {
        return store().save_customer(customer_named(name, tags, favorite));
    }

    Id add_connection(Id cid, const std::string& type, const std::string& address,
                      const std::string& label = {}) {
        return store().save_connection(cid, connection_to(type, address, label));
    }

    // Runs statements that the operations cannot express (NULL tags, fixed time stamps) beside
    // the store, as another program would; the team store hears of it as of another
    // technician's change.
    void exec(const std::string& sql) {
        // The local store is reached through a fresh connection of its own, and what it wrote is
        // expected to show in the store's next read.
        if (!is_team()) {
            db::open_connection().exec(sql);
            return;
        }
        team::Connection(team_database()->server()).exec(sql);
        // Without this the store could answer the next read from what it held before the
        // statement. The cast to a reference throws std::bad_cast if the store is of another type.
        dynamic_cast<team::TeamStore&>(store()).forget_cached();
    }

    // The one integer a query beside the store gives.
    std::int64_t integer(const std::string& sql) {
        if (!is_team()) {
            return db::open_connection().execAndGet(sql).getInt64();
        }
        // Row 0, column 0: the query has to yield at least one row whose first column is an
        // integer.
        return team::Connection(team_database()->server()).exec(sql).integer(0, 0);
    }

    static std::vector<std::string> names(const std::vector<db::Customer>& customers) {
        std::vector<std::string> result;
        for (const db::Customer& customer : customers) {
            result.push_back(customer.name);
        }
        return result;
    }

    // Gives just the names, in the order of the list, so the expectations check filter and sorting
    // together.
    std::vector<std::string> listed(const std::string& search, const std::string& tag = {},
                                    bool favorites_only = false) {
        return names(store().list_customers(search, tag, favorites_only));
    }
};

WARTORIUM_ON_BOTH_STORES(CustomersTest);

// What only the local file shows: its query plan, SQLite's storage of a rate.
class LocalCustomersTest : public ::testing::Test {
protected:
    // The data folder is a member, so it exists before SetUp runs and db::init() finds it in
    // place.
    void SetUp() override { db::init(); }

    static Id add(const std::string& name) { return db::save_customer(customer_named(name)); }

    static void exec(const std::string& sql) { db::open_connection().exec(sql); }

    testing_support::TempDataDir data_dir;
};

using Names = std::vector<std::string>;

TEST_P(CustomersTest, EmptyDatabaseHasNoCustomersNoTagsAndCountZero) {
    EXPECT_TRUE(store().list_customers().empty());
    EXPECT_TRUE(store().list_customers("_").empty());
    EXPECT_TRUE(store().list_customers("ärzte").empty());
    EXPECT_TRUE(store().all_tags().empty());
    EXPECT_EQ(store().count_customers(), 0);
}

TEST_P(CustomersTest, SearchFindsEveryWordByGermanSpellingAndIgnoresSpacesOnlyInAddresses) {
    // Each customer below is there for certain rows of the table of cases; a new one may also
    // match an older search and change its expected list.
    const Id hans = add("Hans Muster");
    add_connection(hans, "anydesk", "123 456 789", "Empfang PC");
    const Id praxis = store().save_customer({.name = "Ärztehaus Nord",
                                             .company = "Praxis Dr. Weber",
                                             .phone = "0711 555 0",
                                             .email = "info@aerztehaus.example",
                                             .tags = "",
                                             .notes = "Server im Keller\nZugang über Hof",
                                             .favorite = 0});
    add_connection(praxis, "teamviewer", "987654321");
    // The tab in the address stays when spaces are removed, so "5566" must not find it.
    add_connection(praxis, "vnc", "55\t66", "Labor");
    const Id sonne = add("Café Sonne", "Gastro, Kasse");
    // Written by SQL to get a NULL label. In SQL, joining NULL to a text gives NULL, so a search
    // over joined fields would lose this connection's address unless it allows for that.
    exec("INSERT INTO connections (customer_id, type, address, label) VALUES (" +
         std::to_string(sonne) + ", 'rdp', 'kasse 01', NULL)");
    add("Schneider Übersetzungen");
    CustomerData anna = customer_named("Anna Müller");
    anna.company = "Weiß Treuhand GmbH";
    store().save_customer(anna);
    CustomerData lac = customer_named("Hôtel du Lac");
    // This and the label "pc_1" further down hold the two LIKE wildcards as plain text. As
    // wildcards, "%" and "_" would find all the customers instead of this one.
    lac.notes = "Rabatt 100%";
    const Id hotel = store().save_customer(lac);
    add_connection(hotel, "rdp", "srv01", "pc_1");
    add("Mole Bau");
    // Its "ue" is no umlaut. The search that lets "mueller" find "Müller" must still find this
    // name as it is written.
    add("Quelle & Co");

    struct Case {
        std::string search;
        Names expected;
    };
    // Every word has to match somewhere in the same customer, but each may match in another field
    // or connection: "987654321 labor" takes the address of one connection and the label of
    // another. "hans nord" finds nothing, as its words belong to two customers.
    const std::vector<Case> cases = {
        {"muster", {"Hans Muster"}},
        {"übersetzungen", {"Schneider Übersetzungen"}}, // all letters without case
        {"ärzte", {"Ärztehaus Nord"}},                  //
        {"CAFÉ", {"Café Sonne"}},                       //
        {"MÜLLER", {"Anna Müller"}},                    //
        {"mueller", {"Anna Müller"}},                   // German spellings meet
        {"muller", {"Anna Müller"}},                    //
        {"mül", {"Anna Müller"}},                       // not "Mole"
        {"weiss", {"Anna Müller"}},                     //
        {"hotel", {"Hôtel du Lac"}},                    //
        {"cafe", {"Café Sonne"}},                       //
        {"quelle", {"Quelle & Co"}},                    //
        {"gmbh weiss", {"Anna Müller"}},                // every word, in any field
        {"weiss gmbh treuhand", {"Anna Müller"}},       //
        {"hans empfang", {"Hans Muster"}},              // name and connection label
        {"nord 987654321", {"Ärztehaus Nord"}},         // name and address
        {"keller hof weber", {"Ärztehaus Nord"}},       // notes and company
        {"987654321 labor", {"Ärztehaus Nord"}},        // two connections
        {"kasse01 gastro", {"Café Sonne"}},             // a connection without label
        {"hans nord", {}},                              // words of two customers
        {"gmbh sonne", {}},                             //
        {"123456789", {"Hans Muster"}},                 // address spaces ignored
        {"123 456 789", {"Hans Muster"}},               //
        {"987 654 321", {"Ärztehaus Nord"}},            // search spaces ignored for addresses
        {"5566", {}},                                   // only the space character goes
        {"HansMuster", {}},                             // names keep their spaces
        {"EmpfangPC", {}},                              // labels keep their spaces
        {"empfang pc", {"Hans Muster"}},                // label
        {"dr. weber", {"Ärztehaus Nord"}},              // company
        {"0711 555", {"Ärztehaus Nord"}},               // phone
        {"@aerztehaus", {"Ärztehaus Nord"}},            // email
        {"zugang", {"Ärztehaus Nord"}},                 // notes, second line
        {"kasse", {"Café Sonne"}},                      // tags
        {"%", {"Hôtel du Lac"}},                        // % and _ are plain letters
        {"100%", {"Hôtel du Lac"}},                     //
        {"_", {"Hôtel du Lac"}},                        //
        {"pc_1", {"Hôtel du Lac"}},                     //
        {"M_ster", {}},                                 //
        {"Han%ter", {}},                                //
        {"Müller Weber", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("search: " + c.search);
        EXPECT_EQ(listed(c.search), c.expected);
    }
}

TEST_P(CustomersTest, TagFilterMatchesWholeEntriesWithoutSpacesAndAsciiCase) {
    add("Eins", "Privat, Wartungsvertrag");
    add("Zwei", "wartungsvertrag");
    add("Drei", "Wartungsvertrag 2024");
    add("Vier", "WartungPlus");
    add("Fünf", "");
    // Written by SQL, because a save stores empty tags as "" and not as NULL.
    exec("INSERT INTO customers (name, tags, created, updated) "
         "VALUES ('Sechs', NULL, '2024-01-01T00:00:00', '2024-01-01T00:00:00')");

    struct Case {
        std::string tag;
        Names expected;
    };
    // Spaces are dropped on both sides and the tag is compared as a whole entry between commas, so
    // "Wartung Plus" finds "WartungPlus" but "Wartung" finds nothing. Here, unlike in the search,
    // % and _ do act as wildcards: "Wartung_Plus" asks for one character between the words, which
    // "WartungPlus" lacks. An empty tag switches the filter off, so even the NULL tags pass.
    const std::vector<Case> cases = {
        {"Wartungsvertrag", {"Eins", "Zwei"}},
        {"WARTUNGSVERTRAG", {"Eins", "Zwei"}},
        {"Wartungsvertrag 2024", {"Drei"}},
        {"wartungsvertrag2024", {"Drei"}},
        {"Wartung Plus", {"Vier"}},
        {"Privat", {"Eins"}},
        {"Wartung", {}},
        {"Wartung%", {"Drei", "Eins", "Vier", "Zwei"}},
        {"Wartung_Plus", {}},
        // Every text with its two added commas is LIKE "%,%,%"; only NULL tags never pass.
        {"%", {"Drei", "Eins", "Fünf", "Vier", "Zwei"}},
        {"", {"Drei", "Eins", "Fünf", "Sechs", "Vier", "Zwei"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tag: " + c.tag);
        EXPECT_EQ(listed("", c.tag), c.expected);
    }
}

TEST_P(CustomersTest, SearchTagAndFavouritesMustAllPass) {
    add("Müller A", "VIP", 1);
    add("Müller B", "VIP", 0);
    add("Müller C", "Privat", 1);
    add("Schmidt", "VIP", 1);

    struct Case {
        std::string search;
        std::string tag;
        bool favorites_only;
        Names expected;
    };
    // The last row matches each filter alone, yet no customer passes both: Schmidt is tagged
    // "VIP", and "Privat" belongs to Müller C.
    const std::vector<Case> cases = {
        {"Müller", "VIP", true, {"Müller A"}},
        {"Müller", "VIP", false, {"Müller A", "Müller B"}},
        {"Müller", "", true, {"Müller A", "Müller C"}},
        {"", "VIP", true, {"Müller A", "Schmidt"}},
        {"", "", true, {"Müller A", "Müller C", "Schmidt"}},
        {"Schmidt", "Privat", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("search: " + c.search + ", tag: " + c.tag +
                     ", favourites only: " + std::to_string(c.favorites_only));
        EXPECT_EQ(listed(c.search, c.tag, c.favorites_only), c.expected);
    }
}

TEST_P(CustomersTest, FavouritesFirstThenNamesInGermanOrder) {
    // Added unsorted, with groups that differ just in case, umlaut or ß, so both the main order
    // and the order among equals are tested.
    for (const char* name :
         {"beta", "Öko", "Zahnarztpraxis", "Ähre", "Straße", "Carl", "Müller", "zorro", "Äpfel",
          "Alpha", "Strauss", "Muller", "apfel", "Ärztehaus", "Mueller", "Apfel", "Strasse"}) {
        add(name);
    }
    add("Zeta", "", 1);
    add("Ärztin", "", 1);
    add("anton", "", 1);

    // Umlauts as their base letter and ß as ss, case aside; names equal so by their bytes.
    EXPECT_EQ(listed(""), (Names{"anton",   "Ärztin",  "Zeta",    "Ähre",           "Alpha",
                                 "Apfel",   "apfel",   "Äpfel",   "Ärztehaus",      "beta",
                                 "Carl",    "Mueller", "Muller",  "Müller",         "Öko",
                                 "Strasse", "Straße",  "Strauss", "Zahnarztpraxis", "zorro"}));
}

TEST_P(CustomersTest, NamesComeInTheOrderOfTheWholeListWithTheirIds) {
    // "Carl" appears twice and "carl" once. The names alone could not show whether both lists
    // order such ties alike, so the ids are compared too.
    for (const char* name : {"beta", "Carl", "Öko", "carl", "Alpha", "Carl"}) {
        add(name);
    }
    add("Zeta", "", 1);
    add("anton", "", 1);
    std::vector<std::pair<Id, std::string>> expected;
    for (const db::Customer& customer : store().list_customers()) {
        expected.emplace_back(customer.id, customer.name);
    }
    std::vector<std::pair<Id, std::string>> names;
    for (const db::CustomerName& customer : store().list_customer_names()) {
        names.emplace_back(customer.id, customer.name);
    }
    EXPECT_EQ(names, expected);
    // Six names and two favourites; this also rules out that two empty lists were found equal.
    EXPECT_EQ(names.size(), 8U);
    EXPECT_EQ(names.front().second, "anton");
}

TEST_P(CustomersTest, ListAddsConnectionSummaryInIdOrderAndLatestSession) {
    const Id with_all = add("Mit allem");
    const Id bare = add("Ohne alles");
    // Inserted out of id order: the summary still follows the ids.
    exec("INSERT INTO connections (id, customer_id, type, address) VALUES (20, " +
         std::to_string(with_all) + ", 'rdp', 'srv01:3389')");
    exec("INSERT INTO connections (id, customer_id, type, address) VALUES (10, " +
         std::to_string(with_all) + ", 'anydesk', '123 456 789')");
    // The latest start is inserted second, so taking the first or the last row instead of the
    // greatest would fail.
    for (const char* started :
         {"2024-03-01T10:00:00", "2024-05-02T08:00:00", "2024-04-30T23:59:59"}) {
        exec("INSERT INTO sessions (customer_id, started) VALUES (" + std::to_string(with_all) +
             ", '" + started + "')");
    }

    const std::vector<db::Customer> customers = store().list_customers();
    ASSERT_EQ(names(customers), (Names{"Mit allem", "Ohne alles"}));
    // Each connection gives "type:address", joined with "|". Id 10 comes before 20 although it was
    // inserted later.
    EXPECT_EQ(customers[0].conn_summary, "anydesk:123 456 789|rdp:srv01:3389");
    EXPECT_EQ(customers[0].last_session, "2024-05-02T08:00:00");
    EXPECT_EQ(customers[1].id, bare);
    // A customer without connections or sessions has no value here, which is not the same as an
    // empty text.
    EXPECT_EQ(customers[1].conn_summary, std::nullopt);
    EXPECT_EQ(customers[1].last_session, std::nullopt);
}

TEST_F(LocalCustomersTest, ListLooksUpConnectionsAndSessionsThroughTheCustomerIndexes) {
    SQLite::Database database = db::open_connection();
    // EXPLAIN QUERY PLAN does not run the list query; it returns one row per planned step,
    // described in the column "detail".
    SQLite::Statement plan(database, std::string("EXPLAIN QUERY PLAN ") + db::LIST_CUSTOMERS_SQL);
    plan.bind(":search", "x");
    plan.bind(":tag", "y");
    std::vector<std::string> steps;
    while (plan.executeStep()) {
        steps.push_back(plan.getColumn("detail").getString());
    }
    // Compares just the start of a step, as SQLite may add more text after it.
    const auto has_step = [&](const std::string& prefix) {
        return std::any_of(steps.begin(), steps.end(),
                           [&](const std::string& step) { return step.starts_with(prefix); });
    };
    SCOPED_TRACE(::testing::PrintToString(steps));
    // These texts contain the query's aliases and the index names, so renaming either means
    // changing them here too. A step that starts with SCAN reads the whole table, which the list
    // would repeat for each customer.
    EXPECT_TRUE(has_step("SEARCH s USING COVERING INDEX idx_sess_customer (customer_id=?)"));
    EXPECT_TRUE(has_step("SEARCH co USING INDEX idx_conn_customer (customer_id=?)"));
    EXPECT_TRUE(has_step("SEARCH connections USING INDEX idx_conn_customer (customer_id=?)"));
    EXPECT_FALSE(has_step("SCAN s"));
    EXPECT_FALSE(has_step("SCAN connections"));
}

TEST_P(CustomersTest, SaveInsertsUpdatesAllFieldsAndIgnoresMissingIds) {
    const CustomerData full{.name = "Hans Muster",
                            .company = "Muster GmbH",
                            .phone = "0711 1",
                            .email = "hans@muster.example",
                            .tags = "Privat, VIP",
                            .notes = "Zeile 1\nZeile 2",
                            .favorite = 1};
    // The id 0 stands for a new customer; any other id is taken as an update.
    const Id cid = store().save_customer(full, 0);
    const std::optional<db::Customer> inserted = store().get_customer(cid);
    ASSERT_TRUE(inserted);
    EXPECT_EQ(inserted->name, "Hans Muster");
    EXPECT_EQ(inserted->company, "Muster GmbH");
    EXPECT_EQ(inserted->phone, "0711 1");
    EXPECT_EQ(inserted->email, "hans@muster.example");
    EXPECT_EQ(inserted->tags, "Privat, VIP");
    EXPECT_EQ(inserted->notes, "Zeile 1\nZeile 2");
    EXPECT_EQ(inserted->favorite, 1);
    // A stamp such as 2024-01-01T00:00:00 has 19 characters. With this fixed width, comparing the
    // texts compares the times.
    EXPECT_EQ(inserted->created.size(), 19u);
    EXPECT_LE(inserted->created, inserted->updated);

    // An update writes all seven fields: the ones not given become empty.
    EXPECT_EQ(store().save_customer(customer_named("Hans"), cid), cid);
    const std::optional<db::Customer> updated = store().get_customer(cid);
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->name, "Hans");
    EXPECT_EQ(updated->company, "");
    EXPECT_EQ(updated->tags, "");
    EXPECT_EQ(updated->notes, "");
    EXPECT_EQ(updated->favorite, 0);
    // The update keeps the creation time, though it writes the other fields anew.
    EXPECT_EQ(updated->created, inserted->created);

    // A customer without a name is stored with the empty name.
    const Id nameless = store().save_customer({});
    EXPECT_EQ(store().get_customer(nameless).value().name, "");

    // Above the ids given so far, so no customer has it.
    const Id missing = nameless + 100;
    // Updating an unknown id gives that id back without an error and creates no row, so the
    // returned id does not prove that anything was stored. The count stays at two: Hans and the
    // nameless one.
    EXPECT_EQ(store().save_customer(full, missing), missing);
    EXPECT_EQ(store().get_customer(missing), std::nullopt);
    EXPECT_EQ(store().count_customers(), 2);
}

TEST_P(CustomersTest, UpdatedChangesOnSaveButNotOnFavouriteOrConnectionChanges) {
    const Id cid = add("Hans Muster");
    const std::string old_stamp = "2000-01-01T00:00:00";
    // Stamps count whole seconds, so a save right after the insert could leave the same text.
    // Moving both to the year 2000 makes any new stamp show.
    exec("UPDATE customers SET created = '" + old_stamp + "', updated = '" + old_stamp + "'");

    store().set_favorite(cid, true);
    EXPECT_EQ(store().get_customer(cid).value().favorite, 1);
    store().set_favorite(cid, false);
    EXPECT_EQ(store().get_customer(cid).value().favorite, 0);
    const Id conn = add_connection(cid, "ssh", "host");
    store().save_connection(cid, connection_to("rdp", "host:3389"), conn);
    // Neither the favourite flag nor adding or changing a connection counts as a change of the
    // customer itself.
    EXPECT_EQ(store().get_customer(cid).value().updated, old_stamp);

    store().save_customer(customer_named("Hans Muster"), cid);
    const std::optional<db::Customer> saved = store().get_customer(cid);
    ASSERT_TRUE(saved);
    EXPECT_GT(saved->updated, old_stamp);
    EXPECT_EQ(saved->created, old_stamp);
}

TEST_P(CustomersTest, ConnectionsAreListedPerCustomerAndUpdatedInPlace) {
    const Id hans = add("Hans");
    const Id erna = add("Erna");
    const Id first = add_connection(hans, "anydesk", "123 456 789", "Büro");
    // Saved between Hans's two connections, so the list has to filter by customer and cannot just
    // take neighbouring ids.
    const Id foreign = add_connection(erna, "web", "https://erna.example");
    const Id second = add_connection(hans, "ssh", "admin@host:22");

    std::vector<db::Connection> connections = store().list_connections(hans);
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[0].id, first);
    EXPECT_EQ(connections[0].customer_id, hans);
    EXPECT_EQ(connections[0].type, "anydesk");
    EXPECT_EQ(connections[0].address, "123 456 789");
    EXPECT_EQ(connections[0].label, "Büro");
    EXPECT_EQ(connections[1].id, second);

    // The update writes all five fields and keeps the owner, whatever customer is passed.
    const db::ConnectionData changed{.type = "rdp",
                                     .address = "srv:3389",
                                     .label = "Server",
                                     .username = "admin",
                                     .password_enc = vault::encrypt("Geheim", true)};
    EXPECT_EQ(store().save_connection(erna, changed, first), first);
    const std::optional<db::Connection> updated = store().get_connection(first);
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->customer_id, hans);
    EXPECT_EQ(updated->type, "rdp");
    EXPECT_EQ(updated->address, "srv:3389");
    EXPECT_EQ(updated->label, "Server");
    EXPECT_EQ(updated->username, "admin");
    // The team's server keeps it sealed its own way.
    if (!is_team()) {
        EXPECT_EQ(updated->password_enc, changed.password_enc);
    }
    // Opening it has to give the plain text in both stores, however each keeps it sealed.
    EXPECT_EQ(store().open_password(*updated), "Geheim");
    // connection_to sets no password here, and the update writes that too: the stored password is
    // cleared, not kept.
    EXPECT_EQ(store().save_connection(hans, connection_to("vnc", "pc"), first), first);
    EXPECT_EQ(store().get_connection(first).value().password_enc, "");

    // As with customers, updating an unknown id returns it and adds nothing to either customer's
    // list.
    const Id missing = second + 100;
    EXPECT_EQ(store().save_connection(hans, changed, missing), missing);
    EXPECT_EQ(store().get_connection(missing), std::nullopt);
    EXPECT_EQ(store().list_connections(hans).size(), 2u);
    EXPECT_EQ(store().list_connections(erna).size(), 1u);
    EXPECT_EQ(store().list_connections(erna)[0].id, foreign);
}

TEST_P(CustomersTest, DeletingCascadesToConnectionsAndSessionsOrSetsTheirConnectionNull) {
    const Id hans = add("Hans");
    const Id erna = add("Erna");
    const Id hans_conn = add_connection(hans, "anydesk", "1");
    const Id erna_conn = add_connection(erna, "rustdesk", "2");
    const Id erna_kept = add_connection(erna, "web", "3");
    // The sessions are written and read beside the store: what happens to them is the schema's.
    const auto add_session = [&](Id cid, Id conn, const std::string& type) {
        exec("INSERT INTO sessions (customer_id, connection_id, conn_type, started) VALUES (" +
             std::to_string(cid) + ", " + std::to_string(conn) + ", '" + type +
             "', '2024-03-01T10:00:00')");
        return integer("SELECT max(id) FROM sessions");
    };
    add_session(hans, hans_conn, "anydesk");
    const Id erna_session = add_session(erna, erna_conn, "rustdesk");

    store().delete_connection(erna_conn);
    EXPECT_EQ(store().get_connection(erna_conn), std::nullopt);
    const std::string of_erna = " FROM sessions WHERE customer_id = " + std::to_string(erna);
    EXPECT_EQ(integer("SELECT count(*)" + of_erna), 1);
    // The session outlives its connection: the link becomes NULL, but conn_type still tells what
    // kind it was.
    EXPECT_EQ(
        integer("SELECT id" + of_erna + " AND connection_id IS NULL AND conn_type = 'rustdesk'"),
        erna_session);

    store().delete_customer(hans);
    EXPECT_EQ(store().get_customer(hans), std::nullopt);
    EXPECT_EQ(store().get_connection(hans_conn), std::nullopt);
    // Hans's session went with him, so the one left must be Erna's.
    EXPECT_EQ(integer("SELECT count(*) FROM sessions"), 1);
    EXPECT_EQ(integer("SELECT id FROM sessions"), erna_session);
    ASSERT_EQ(store().list_connections(erna).size(), 1u);
    EXPECT_EQ(store().list_connections(erna)[0].id, erna_kept);

    // Deleting what is not there changes nothing.
    store().delete_customer(hans);
    store().delete_connection(hans_conn);
    EXPECT_EQ(store().count_customers(), 1);
}

TEST_P(CustomersTest, ACustomerWithInvoicesIsKeptWithItsConnections) {
    const Id cid = add("Hans");
    add_connection(cid, "rdp", "srv01");
    // Two invoices, so the count in the refusal can be checked against something other than one.
    // From "2025-001", substr(5) gives "001", which SQL reads as the number 1.
    for (const char* number : {"2025-001", "2025-002"}) {
        exec("INSERT INTO invoices (number, year, sequence, customer_id, created, due, range_from, "
             "range_to, net_cents, vat_cents, rounding_cents, total_cents, currency, state) "
             "VALUES ('" +
             std::string(number) + "', 2025, " + std::string(number).substr(5) + ", " +
             std::to_string(cid) +
             ", '2025-03-01', '2025-03-31', '2025-02-01', '2025-02-28', 100, 0, 0, 100, 'CHF', "
             "'offen')");
    }
    // The exception's text is compared too, so it has to name the right number of invoices.
    try {
        store().delete_customer(cid);
        FAIL() << "deleted a customer with invoices";
    } catch (const db::InvoiceRefused& refused) {
        EXPECT_STREQ(refused.what(), db::kept_for_invoices(2).c_str());
    }
    EXPECT_TRUE(store().get_customer(cid));
    // The refusal must come before anything is removed; a customer kept without its connections
    // would be half deleted.
    EXPECT_EQ(store().list_connections(cid).size(), 1u);
}

TEST_P(CustomersTest, StoredPasswordsAreCountedApartFromTheOneBeingReplaced) {
    EXPECT_FALSE(store().has_stored_passwords());
    const Id cid = add("Huber");
    add_connection(cid, "anydesk", "1");
    // A NULL password has to count as none, just like the empty one of the connection above.
    exec("INSERT INTO connections (customer_id, type, address, password_enc) "
         "VALUES (" +
         std::to_string(cid) + ", 'rdp', 'srv01', NULL)");
    EXPECT_FALSE(store().has_stored_passwords());

    db::ConnectionData with_password = connection_to("rdp", "srv02");
    with_password.password_enc = vault::encrypt("Geheim", true);
    const Id protected_id = store().save_connection(cid, with_password);
    EXPECT_TRUE(store().has_stored_passwords());
    // With the only protected connection left out, nothing remains. This answers whether other
    // passwords exist while this one is being replaced.
    EXPECT_FALSE(store().has_stored_passwords(protected_id));
    // An id that no connection has leaves nothing out, so the stored password still counts.
    EXPECT_TRUE(store().has_stored_passwords(protected_id + 100));
}

TEST_P(CustomersTest, RecordsKeepTheirValuesAfterTheRowChanges) {
    const Id cid = add("Hans", "VIP");
    const Id conn = add_connection(cid, "ssh", "host");
    // All three reads are taken before the changes. The expectations at the end then show that the
    // records own their values and do not point into the store.
    const std::optional<db::Customer> customer = store().get_customer(cid);
    const std::vector<db::Customer> listed_before = store().list_customers();
    const std::optional<db::Connection> connection = store().get_connection(conn);

    store().save_customer(customer_named("Erna"), cid);
    store().save_connection(cid, connection_to("rdp", "other"), conn);
    store().delete_customer(cid);

    ASSERT_TRUE(customer && connection);
    ASSERT_EQ(listed_before.size(), 1u);
    EXPECT_EQ(customer->name, "Hans");
    EXPECT_EQ(customer->tags, "VIP");
    EXPECT_EQ(listed_before[0].conn_summary, "ssh:host");
    EXPECT_EQ(connection->address, "host");
}

// A rate as an SQL literal, put into the statement as it stands, and what reading it should give.
// Rates are whole hundredths: 120'00 is 12000, shown as 120.00.
struct StoredRate {
    const char* sql;
    std::optional<std::int64_t> read;
};

TEST_F(LocalCustomersTest, AStoredRateIsAnIntegerInRangeOrNoRateWithAWarning) {
    // Set up before the first read, so that the warnings land in the file checked below.
    logfile::setup(data_dir.root() / "app.log");
    // The range runs from 0 to 1000000000, both included, so 1000000001 is the first value too
    // high. The column's affinity leaves 'abc' as text, 150.5 as a fraction and X'01' as a blob,
    // and none of them is read as a rate.
    const StoredRate cases[] = {
        {"12000", 120'00},
        {"0", 0},
        {"'15000'", 150'00}, // the column's integer affinity makes it a number
        {"1000000000", 10'000'000'00},
        {"NULL", std::nullopt},
        {"1000000001", std::nullopt},
        {"-14999", std::nullopt},
        {"9223372036854775807", std::nullopt},
        {"'abc'", std::nullopt},
        {"150.5", std::nullopt},
        {"X'01'", std::nullopt},
    };
    const Id cid = add("Hans");
    // Gives list_sessions a row to return, as it too reports the customer's rate.
    db::start_session(cid, std::nullopt, "rdp");
    for (const StoredRate& c : cases) {
        SCOPED_TRACE(c.sql);
        // No WHERE is needed, since Hans is the only customer.
        exec("UPDATE customers SET hourly_rate = " + std::string(c.sql));
        // Three separate reads meet the same stored value, and all have to agree on it.
        EXPECT_EQ(db::get_customer(cid)->hourly_rate, c.read);
        EXPECT_EQ(db::list_customers().at(0).hourly_rate, c.read);
        EXPECT_EQ(db::list_sessions("2000-01-01", "9999-12-31").at(0).hourly_rate, c.read);
    }
    const std::string log = testing_support::read_file(data_dir.root() / "app.log");
    // The limits and the value are written with two decimals, so -14999 appears as -149.99. The
    // customer is number 1, the first in a new database.
    for (const char* warning :
         {"[WARNING] Kunde 1: Stundensatz 10000000.01 liegt nicht zwischen 0.00 und "
          "10000000.00; es gilt kein Stundensatz\r\n",
          "[WARNING] Kunde 1: Stundensatz -149.99 liegt nicht",
          "[WARNING] Kunde 1: Stundensatz 92233720368547758.07 liegt nicht",
          "[WARNING] Kunde 1: Stundensatz „abc“ ist keine Zahl; es gilt kein Stundensatz\r\n",
          "[WARNING] Kunde 1: Stundensatz „150.5“ ist keine Zahl"}) {
        EXPECT_NE(log.find(warning), std::string::npos) << warning << "\n" << log;
    }
    // Read three times each, written once each.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 6) << log;

    // A restored backup is read the same way.
    exec("UPDATE customers SET hourly_rate = 'abc'");
    // The backup holds 'abc'. The rate is then set to 90.00, so finding no rate after the restore
    // shows that the value came from the backup.
    const std::filesystem::path saved = db::backup_now();
    db::set_hourly_rate(cid, 90'00);
    db::restore(saved);
    EXPECT_EQ(db::get_customer(cid)->hourly_rate, std::nullopt);
}

TEST_P(CustomersTest, AStoredIntegerRateOutOfRangeReadsAsNoRate) {
    // Only integers and NULL, so the same cases can run on both stores; texts, fractions and blobs
    // are covered by the local test above.
    const StoredRate cases[] = {
        {"12000", 120'00},        {"1000000000", 10'000'000'00},
        {"NULL", std::nullopt},   {"1000000001", std::nullopt},
        {"-14999", std::nullopt}, {"9223372036854775807", std::nullopt},
    };
    const Id cid = add("Hans");
    for (const StoredRate& c : cases) {
        SCOPED_TRACE(c.sql);
        exec("UPDATE customers SET hourly_rate = " + std::string(c.sql));
        EXPECT_EQ(store().get_customer(cid)->hourly_rate, c.read);
        EXPECT_EQ(store().list_customers().at(0).hourly_rate, c.read);
    }
}

TEST_P(CustomersTest, TheListShowsEachOfTheStoresOwnWritesAtOnce) {
    const Id cid = add("Hans");
    const Id other = add("Erna");
    const Id conn = add_connection(cid, "ssh", "host");
    // Fetches the whole list anew on each call and looks for the id, since the name changes later
    // in the test. If the customer is missing, an empty record comes back and the expectation
    // fails instead of the test crashing.
    const auto hans = [&]() {
        for (const db::Customer& customer : store().list_customers()) {
            if (customer.id == cid) {
                return customer;
            }
        }
        return db::Customer{};
    };
    ASSERT_EQ(hans().conn_summary, "ssh:host");

    // Each write is followed at once by a read of the list. A store that keeps the list in memory
    // has to update or drop it on every one of these operations.
    store().set_favorite(cid, true);
    EXPECT_EQ(hans().favorite, 1);
    store().set_hourly_rate(cid, 90'00);
    EXPECT_EQ(hans().hourly_rate, 90'00);
    store().set_address(cid, {"Gasse 2", "3000", "Bern", "CH"});
    EXPECT_EQ(hans().town, "Bern");
    store().save_connection(cid, connection_to("rdp", "srv 01"), conn);
    EXPECT_EQ(hans().conn_summary, "rdp:srv 01");
    // The search, too, has to see the new address, with its space ignored.
    EXPECT_EQ(listed("srv01"), Names{"Hans"});
    const Id added = add_connection(cid, "vnc", "pc");
    // The new connection has the higher id and is therefore added at the end of the summary.
    EXPECT_EQ(hans().conn_summary, "rdp:srv 01|vnc:pc");
    store().delete_connection(added);
    EXPECT_EQ(hans().conn_summary, "rdp:srv 01");
    store().save_customer(customer_named("Hans Muster", "VIP"), cid);
    EXPECT_EQ(listed("", "vip"), Names{"Hans Muster"});
    store().delete_customer(other);
    EXPECT_EQ(listed(""), Names{"Hans Muster"});
}

TEST_P(CustomersTest, ARateOutOfRangeIsRefusedAndNotStored) {
    const Id cid = add("Hans");
    store().set_hourly_rate(cid, 10'000'000'00);
    // One below the range, one above it, and the greatest value the type can hold.
    for (const std::int64_t bad : {std::int64_t{-1}, std::int64_t{10'000'000'01}, INT64_MAX}) {
        EXPECT_THROW(store().set_hourly_rate(cid, bad), std::invalid_argument) << bad;
    }
    // The greatest allowed rate, set before, is still there: a refused value leaves the stored one
    // alone.
    EXPECT_EQ(store().get_customer(cid)->hourly_rate, 10'000'000'00);
    // Passing no value removes the rate, which differs from a rate of 0.
    store().set_hourly_rate(cid, std::nullopt);
    EXPECT_EQ(store().get_customer(cid)->hourly_rate, std::nullopt);
}

TEST_P(CustomersTest, AllTagsAreTrimmedDistinctWithCaseAndSortedInGermanOrder) {
    add("A", "Privat, Wartungsvertrag");
    add("B", "privat");
    // Gives three tags: the empty entry between the two commas is dropped, and spaces and the tab
    // around the others are trimmed.
    add("C", " Übung ,, Zahnarzt,\tKasse ");
    add("D", "Öl, äpfel, Ähnlich");
    // "Privat" is here a second time, after customer A, and must be listed once.
    add("E", "Łódź, łabędź, Privat");
    add("F", "");
    exec("INSERT INTO customers (name, tags, created, updated) "
         "VALUES ('G', NULL, '2024-01-01T00:00:00', '2024-01-01T00:00:00')");

    // Umlauts sort as their base letter; "Privat" and "privat" are equal without case, so their
    // order is byte order.
    EXPECT_EQ(store().all_tags(),
              (Names{"Ähnlich", "äpfel", "Kasse", "łabędź", "Łódź", "Öl", "Privat", "privat",
                     "Übung", "Wartungsvertrag", "Zahnarzt"}));
}

} // namespace

// CustomersTest can still be named here, because the members of an unnamed namespace stay visible
// to the rest of the source file.
TEST_P(CustomersTest, TheBillingAddressIsKeptApartFromTheSavedFields) {
    const Id cid = store().save_customer(customer_named("Hans"));
    EXPECT_EQ(store().get_customer(cid)->street, "");
    // The order is street, postal code, town, country.
    store().set_address(cid, {"Bahnhofstrasse 1", "8001", "Zürich", "CH"});
    // A save of the customer's own fields, as the CSV import and the dialog do, keeps it.
    store().save_customer(customer_named("Hans Muster"), cid);
    // Checks the single read and the list alike. The braces copy both records, so they outlive the
    // temporary results they come from.
    for (const db::Customer& read : {*store().get_customer(cid), store().list_customers().at(0)}) {
        EXPECT_EQ(read.name, "Hans Muster");
        EXPECT_EQ(read.street, "Bahnhofstrasse 1");
        EXPECT_EQ(read.postal_code, "8001");
        EXPECT_EQ(read.town, "Zürich");
        EXPECT_EQ(read.country, "CH");
    }
}
