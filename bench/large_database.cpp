#include "large_database.h"

#include "core/connectors/connection_kinds.h"
#include "core/db/database.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace bench_data {

namespace {

const char* const FIRST_NAMES[] = {"Hans", "Anna",  "Peter", "Ursula", "Jürg", "Monika",
                                   "Reto", "Käthi", "Luca",  "Sandra", "Beat", "Françoise"};
const char* const LAST_NAMES[] = {"Müller",    "Meier",   "Schmid",  "Keller",  "Weber", "Huber",
                                  "Schneider", "Brunner", "Zürcher", "Baumann", "Frei",  "Graf"};
const char* const COMPANY_FORMS[] = {"AG", "GmbH", "& Söhne", "Treuhand", "Praxis", ""};
const char* const TAGS[] = {"Privat",         "Wartungsvertrag",         "Praxis",
                            "Server, Backup", "Wartungsvertrag, Privat", ""};
const char* const NOTES[] = {
    "",
    "Server im Keller; Schlüssel beim Hauswart",
    "Drucker \"HP 4\" im Büro\nNetzwerk: 192.168.1.0/24",
    "Rechnung an Frau Meier, Buchhaltung",
    "Nur vormittags anrufen.\nAnyDesk-Passwort im Tresor.",
};

template <class T, std::size_t N> const T& pick(std::mt19937& random, const T (&items)[N]) {
    return items[random() % N];
}

std::string digits(std::mt19937& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += static_cast<char>('0' + random() % 10);
    }
    return text;
}

std::string address_for(std::mt19937& random, std::string_view type) {
    // Built by appending: GCC 12 warns wrongly (-Wrestrict) on chains of "+" here.
    std::string address;
    if (type == "anydesk" || type == "teamviewer") {
        address += type == "teamviewer" ? "1 " : "";
        for (int group = 0; group < 3; ++group) {
            address += digits(random, 3);
            address += group < 2 ? " " : "";
        }
    } else if (type == "rdp" || type == "ssh" || type == "vnc") {
        address += "192.168.";
        address += std::to_string(random() % 255);
        address += '.';
        address += std::to_string(random() % 255);
        if (random() % 2) {
            address += ':';
            address += std::to_string(2000 + random() % 8000);
        }
    } else if (type == "web") {
        address += "https://10.0.";
        address += std::to_string(random() % 255);
        address += ".1";
    } else {
        address += digits(random, 9);
    }
    return address;
}

std::string stamp(std::tm time) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", time.tm_year + 1900,
                  time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return text;
}

// A moment `minutes_ago` minutes before a fixed day, normalised by mktime.
std::string stamp_before(long minutes_ago) {
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 1;
    time.tm_hour = 12;
    time.tm_min = static_cast<int>(-minutes_ago);
    time.tm_isdst = -1;
    std::mktime(&time);
    return stamp(time);
}

} // namespace

void fill_database(const Size& size) {
    std::mt19937 random(20240305);
    SQLite::Database database = db::open_connection();
    SQLite::Transaction transaction(database);
    SQLite::Statement customer(database,
                               "INSERT INTO customers (name, company, phone, email, tags, notes, "
                               "favorite, created, updated) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    SQLite::Statement connection(database, "INSERT INTO connections (customer_id, type, address, "
                                           "label, username, password_enc) "
                                           "VALUES (?, ?, ?, ?, ?, '')");
    SQLite::Statement session(database,
                              "INSERT INTO sessions (customer_id, connection_id, conn_type, "
                              "started, ended, note) VALUES (?, ?, ?, ?, ?, ?)");
    struct Made {
        db::Id customer;
        db::Id connection;
        std::string type;
    };
    std::vector<Made> made;
    const std::string now = db::now_text();
    for (int index = 0; index < size.customers; ++index) {
        const std::string last = pick(random, LAST_NAMES);
        const std::string form = pick(random, COMPANY_FORMS);
        customer.reset();
        customer.bind(1, std::string(pick(random, FIRST_NAMES)) + " " + last + " " +
                             std::to_string(index));
        customer.bind(2, form.empty() ? std::string() : last + " " + form);
        customer.bind(3, "044 " + digits(random, 3) + " " + digits(random, 2) + " " +
                             digits(random, 2));
        customer.bind(4, "kontakt" + std::to_string(index) + "@example.ch");
        customer.bind(5, pick(random, TAGS));
        customer.bind(6, pick(random, NOTES));
        customer.bind(7, random() % 10 == 0 ? 1 : 0);
        customer.bind(8, now);
        customer.bind(9, now);
        customer.exec();
        const db::Id cid = database.getLastInsertRowid();
        for (int n = 0; n < size.connections_per_customer; ++n) {
            const std::string type(
                connectors::CONNECTION_KINDS[random() % connectors::CONNECTION_KINDS.size()].key);
            connection.reset();
            connection.bind(1, cid);
            connection.bind(2, type);
            connection.bind(3, address_for(random, type));
            connection.bind(4, n == 0 ? "Empfang" : "PC " + std::to_string(n));
            connection.bind(5, random() % 3 == 0 ? "admin" : "");
            connection.exec();
            made.push_back({cid, database.getLastInsertRowid(), type});
        }
    }
    constexpr long TWO_YEARS_MINUTES = 2L * 365 * 24 * 60;
    for (int index = 0; index < size.sessions && !made.empty(); ++index) {
        const Made& target = made[random() % made.size()];
        const long start = static_cast<long>(random() % TWO_YEARS_MINUTES);
        session.reset();
        session.bind(1, target.customer);
        session.bind(2, target.connection);
        session.bind(3, target.type);
        session.bind(4, stamp_before(start));
        const std::string ended = stamp_before(start - 5 - static_cast<long>(random() % 115));
        if (index >= size.sessions - size.running) {
            session.bind(5);
        } else {
            session.bind(5, ended);
        }
        session.bind(6, pick(random, NOTES));
        session.exec();
    }
    transaction.commit();
}

} // namespace bench_data
