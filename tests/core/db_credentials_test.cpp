/*
 * Checks stored login entries, which belong to one customer or, without a customer, to all of
 * them, and the connections that link to them. Each test works through store(), and is_team()
 * picks the expectation where the team store and the local one differ, as with stale versions. The
 * helpers build entries and save linked connections, and the tests then read back through the same
 * store what a save, delete or import left. The last test follows a link to its end, the user name
 * and password a connection logs in with.
 */
#include "core/db/credentials.h"
#include "core/importing/column_mapping.h"
#include "core/importing/csv_table.h"
#include "core/paths.h"
#include "core/store/connection_login.h"
#include "core/store/data_store.h"
#include "core/vault.h"
#include "support/both_stores.h"
#include "support/db_data.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using db::Id;
using testing_support::connection_to;
using testing_support::customer_named;

// Builds the data without saving it. Without a customer the entry is global, and password_enc goes
// in as given, so callers seal a password with vault::encrypt first.
db::CredentialData entry(std::optional<Id> customer, std::string name, std::string user = {},
                         std::string password_enc = {}) {
    db::CredentialData data;
    data.customer_id = customer;
    data.name = std::move(name);
    data.username = std::move(user);
    data.password_enc = std::move(password_enc);
    return data;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the content.
std::vector<std::string> names(const std::vector<db::Credential>& credentials) {
    std::vector<std::string> result;
    for (const db::Credential& credential : credentials) {
        result.push_back(credential.name);
    }
    return result;
}

class CredentialsTest : public testing_support::BothStores {
protected:
    Id connection_using(Id cid, std::optional<Id> credential, std::string label = {},
                        std::string username = {}) {
        db::ConnectionData data = connection_to("rdp", "10.0.0." + std::to_string(++hosts_), label);
        data.username = std::move(username);
        data.credential_id = credential;
        return store().save_connection(cid, data);
    }

private:
    int hosts_ = 0;
};

WARTORIUM_ON_BOTH_STORES(CredentialsTest);

TEST_P(CredentialsTest, ACustomersConnectionsMayUseItsOwnEntriesAndTheGlobalOnesByName) {
    const Id praxis = store().save_customer(customer_named("Praxis Müller"));
    const Id bau = store().save_customer(customer_named("Bau AG"));
    // Saved out of name order and with the two scopes mixed, so a list in order of insertion or
    // grouped by scope would fail below.
    store().save_credential(entry(praxis, "beta"));
    store().save_credential(entry(praxis, "Älpler Zugang"));
    store().save_credential(entry(std::nullopt, "admin"));
    store().save_credential(entry(bau, "Bern"));
    store().save_credential(entry(std::nullopt, "Zentrale"));

    // Own and global entries form one sorted list. Case is ignored and Ä sorts as A; by bytes
    // "Zentrale" would come first and "Älpler Zugang" last.
    EXPECT_EQ(names(store().list_credentials(praxis)),
              (std::vector<std::string>{"admin", "Älpler Zugang", "beta", "Zentrale"}));
    EXPECT_EQ(names(store().list_credentials(bau)),
              (std::vector<std::string>{"admin", "Bern", "Zentrale"}));
    EXPECT_EQ(names(store().list_global_credentials()),
              (std::vector<std::string>{"admin", "Zentrale"}));
}

TEST_P(CredentialsTest, AnEntryKeepsItsFieldsAndAnUpdateChangesThemAndItsScope) {
    const Id cid = store().save_customer(customer_named("Praxis"));
    const std::string sealed = vault::encrypt("geheim", false);
    const Id id = store().save_credential(entry(cid, "Admin Praxis", "PRAXIS\\admin", sealed));

    db::Credential saved = store().get_credential(id).value();
    EXPECT_EQ(saved.customer_id, cid);
    EXPECT_EQ(saved.name, "Admin Praxis");
    EXPECT_EQ(saved.username, "PRAXIS\\admin");
    EXPECT_EQ(store().open_password(saved), "geheim");
    // The team store numbers its entries' versions from above zero, while a local entry's version
    // is not above zero.
    EXPECT_EQ(saved.version > 0, is_team());

    // Passing the id updates the entry. The missing customer turns it from the customer's own into
    // a global one, and the empty password replaces the sealed one.
    store().save_credential(entry(std::nullopt, "Admin", "root", ""), id);
    saved = store().get_credential(id).value();
    EXPECT_EQ(saved.customer_id, std::nullopt);
    EXPECT_EQ(saved.name, "Admin");
    EXPECT_EQ(saved.username, "root");
    EXPECT_EQ(saved.password_enc, "");
    EXPECT_EQ(store().get_credential(id + 1000), std::nullopt);
}

TEST_P(CredentialsTest, AnEntryWithoutANameIsRefusedAndNothingIsStored) {
    const Id cid = store().save_customer(customer_named("Praxis"));
    const Id kept = store().save_credential(entry(cid, "Admin"));
    // Blank names are tried both as a new entry and as an update of the kept one, since both ways
    // have to refuse them.
    for (const char* name : {"", "   ", "\t"}) {
        SCOPED_TRACE(std::string("„") + name + "“");
        EXPECT_THROW(store().save_credential(entry(cid, name)), std::invalid_argument);
        EXPECT_THROW(store().save_credential(entry(cid, name), kept), std::invalid_argument);
    }
    // One check covers both: an insert that got through would add a name, an update would have
    // replaced "Admin".
    EXPECT_EQ(names(store().list_credentials(cid)), std::vector<std::string>{"Admin"});
}

TEST_P(CredentialsTest, DeletingAnEntryLeavesItsConnectionsWithTheirOwnFields) {
    const Id cid = store().save_customer(customer_named("Praxis"));
    const Id id = store().save_credential(entry(cid, "Admin", "admin"));
    const Id other = store().save_credential(entry(cid, "Empfang", "empfang"));
    const Id using_it = connection_using(cid, id, "Server", "eigener");
    const Id using_other = connection_using(cid, other);
    // Without this check a link that was never stored would look like one cleared by the deletion.
    ASSERT_EQ(store().get_connection(using_it)->credential_id, id);

    store().delete_credential(id);

    const db::Connection left = store().get_connection(using_it).value();
    // Only the link is cleared. The connection stays and falls back on its own user name, and the
    // link to the other entry is untouched.
    EXPECT_EQ(left.credential_id, std::nullopt);
    EXPECT_EQ(left.username, "eigener");
    EXPECT_EQ(store().get_connection(using_other)->credential_id, other);
    EXPECT_EQ(store().get_credential(id), std::nullopt);
}

TEST_P(CredentialsTest, AConnectionsEntryIsSetChangedAndClearedBySaves) {
    const Id cid = store().save_customer(customer_named("Praxis"));
    const Id first = store().save_credential(entry(cid, "Admin"));
    const Id second = store().save_credential(entry(std::nullopt, "Techniker"));
    const Id conn = connection_using(cid, first);
    // Goes from the customer's own entry to a global one, then to none. The second round starts
    // with a link in place, so the clearing is really seen.
    for (const std::optional<Id> chosen : {std::optional<Id>(second), std::optional<Id>()}) {
        db::ConnectionData data = connection_to("rdp", "server");
        data.credential_id = chosen;
        // The save writes the link as given: an empty credential_id removes it and does not mean
        // "leave as it is".
        store().save_connection(cid, data, conn);
        EXPECT_EQ(store().get_connection(conn)->credential_id, chosen);
        EXPECT_EQ(store().list_connections(cid).at(0).credential_id, chosen);
    }
}

TEST_P(CredentialsTest, ACustomersOwnEntriesGoWithItAndTheGlobalOnesStay) {
    const Id cid = store().save_customer(customer_named("Praxis"));
    const Id own = store().save_credential(entry(cid, "Admin"));
    const Id global = store().save_credential(entry(std::nullopt, "Techniker"));

    store().delete_customer(cid);

    EXPECT_EQ(store().get_credential(own), std::nullopt);
    EXPECT_TRUE(store().get_credential(global));
}

TEST_P(CredentialsTest, TheUsesNameEachConnectionByCustomerAndLabelOrAddress) {
    const Id muster = store().save_customer(customer_named("Muster AG"));
    const Id alpha = store().save_customer(customer_named("alpha GmbH"));
    const Id id = store().save_credential(entry(std::nullopt, "Techniker"));
    connection_using(muster, id, "Empfang-PC");
    connection_using(muster, std::nullopt, "Ohne");
    const Id unnamed = connection_using(alpha, id);
    connection_using(muster, id, "Server");

    const std::vector<db::CredentialUse> uses = store().credential_uses(id);

    ASSERT_EQ(uses.size(), 3u);
    EXPECT_EQ(uses[0].connection_id, unnamed);
    EXPECT_EQ(uses[0].customer, "alpha GmbH");
    EXPECT_EQ(uses[0].connection, store().get_connection(unnamed)->address);
    EXPECT_EQ(uses[1].customer + " · " + uses[1].connection, "Muster AG · Empfang-PC");
    EXPECT_EQ(uses[2].customer + " · " + uses[2].connection, "Muster AG · Server");
    EXPECT_TRUE(store().credential_uses(id + 1000).empty());
}

TEST_P(CredentialsTest, ASaveOrDeleteOverAStaleVersionIsRefusedByTheTeamAndTakenLocally) {
    const Id cid = store().save_customer(customer_named("Praxis"));
    const Id id = store().save_credential(entry(cid, "Admin", "admin"));
    db::CredentialData stale = entry(cid, "Admin", "first");
    // The version is read before the next save, which is therefore still accepted. That save
    // leaves this copy's version as it was, so in the team store it is out of date from then on.
    stale.version = store().get_credential(id)->version;
    store().save_credential(stale, id);

    stale.username = "second";
    // The local store takes the older version for the save and for the delete alike; the last
    // write wins.
    if (!is_team()) {
        store().save_credential(stale, id);
        EXPECT_EQ(store().get_credential(id)->username, "second");
        store().delete_credential(id, stale.version);
        EXPECT_EQ(store().get_credential(id), std::nullopt);
        return;
    }
    // Caught by hand instead of with EXPECT_THROW, because the exception's content matters: the
    // entry as it is stored now and who changed it.
    try {
        store().save_credential(stale, id);
        FAIL() << "saved over a stale version";
    } catch (const store::ChangedMeanwhile& changed) {
        ASSERT_TRUE(changed.credential());
        EXPECT_EQ(changed.credential()->username, "first");
        // The change in between came from this same store, so its own technician is named.
        EXPECT_EQ(changed.by(), store().technician());
    }
    EXPECT_THROW(store().delete_credential(id, stale.version), store::ChangedMeanwhile);
    EXPECT_EQ(store().get_credential(id)->username, "first");
}

TEST_P(CredentialsTest, AnEntrysPasswordCountsAmongTheStoredOnes) {
    const Id cid = store().save_customer(customer_named("Praxis"));
    db::ConnectionData data = connection_to("rdp", "server");
    // The connection's own password is left out by passing its id, so the answer below depends on
    // the entry's password alone.
    data.password_enc = vault::encrypt("eigenes", false);
    const Id conn = store().save_connection(cid, data);
    EXPECT_FALSE(store().has_stored_passwords(conn));
    const Id id = store().save_credential(entry(cid, "Admin", "", vault::encrypt("geheim", false)));
    EXPECT_TRUE(store().has_stored_passwords(conn));
    store().save_credential(entry(cid, "Admin"), id);
    EXPECT_FALSE(store().has_stored_passwords(conn));
}

TEST_P(CredentialsTest, AnImportLinksTheEntryItNamesInEitherStore) {
    const Id cid = store().save_customer(customer_named("Kuhn"));
    // Two entries share the name "Admin", one of the customer and one global, so the import has to
    // choose between them.
    const Id own = store().save_credential(entry(cid, "Admin"));
    const Id global = store().save_credential(entry(std::nullopt, "Admin"));
    // Kuhn exists and has its own "Admin". Neu AG is created by the import and has no entries of
    // its own, so its "Admin" can only be the global one. No entry is called "Keins".
    const importing::Table table = importing::read_table(
        "name;type;address;credential\r\nKuhn;rdp;eins;Admin\r\nNeu AG;rdp;zwei;Admin\r\n"
        "Neu AG;rdp;drei;Keins\r\n");
    const importing::Form form = importing::read_rows(
        table.records, importing::propose_mapping(table.records.front().cells));

    const db::ImportOutcome outcome =
        store().write_import(form, db::ExistingCustomers::Complete, paths::backup_dir());

    EXPECT_EQ(store().list_connections(cid).at(0).credential_id, own);
    // Names are sorted, so Kuhn is at 0 and the new Neu AG at 1.
    const Id created = store().list_customer_names().at(1).id;
    const std::vector<db::Connection> connections = store().list_connections(created);
    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[0].credential_id, global);
    // An unknown entry name does not cost the row: the connection is stored without a link, and
    // the outcome reports the name.
    EXPECT_EQ(connections[1].credential_id, std::nullopt);
    ASSERT_EQ(outcome.skipped.size(), 1u);
    EXPECT_NE(outcome.skipped[0].reason.find("„Keins“"), std::string::npos);
}

TEST_P(CredentialsTest, AConnectionLogsInWithItsEntryWhileItHasOneElseWithItsOwnFields) {
    const Id cid = store().save_customer(customer_named("Praxis"));
    const Id id = store().save_credential(
        entry(cid, "Admin", "PRAXIS\\admin", vault::encrypt("aus-eintrag", false)));
    db::ConnectionData data = connection_to("rdp", "server");
    data.username = "eigener";
    data.password_enc = vault::encrypt("eigenes", false);
    data.credential_id = id;
    const Id conn = store().save_connection(cid, data);

    struct Case {
        const char* what;
        std::function<void()> before;
        std::string username;
        std::string password;
    };
    // The steps build on each other: each starts from what the one before left in the store, so
    // the deletion has to come last.
    const Case cases[] = {
        {"with the entry", [] {}, "PRAXIS\\admin", "aus-eintrag"},
        {"the entry changed",
         [&] {
             store().save_credential(entry(cid, "Admin", "neu", vault::encrypt("neues", false)),
                                     id);
         },
         "neu", "neues"},
        {"the entry deleted", [&] { store().delete_credential(id); }, "eigener", "eigenes"},
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.what);
        tried.before();
        // Read anew in each round, because deleting the entry also clears the link in the stored
        // connection; an earlier copy would still carry it.
        const db::Connection connection = store().get_connection(conn).value();
        // login_of decides between the entry and the connection's own fields, and open_password
        // then opens the password for that login. User name and password must come from the same
        // source.
        const store::Login login = store::login_of(store(), connection);
        EXPECT_EQ(login.username, tried.username);
        EXPECT_EQ(store::open_password(store(), connection, login), tried.password);
    }
}

} // namespace
