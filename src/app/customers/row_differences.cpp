#include "app/customers/row_differences.h"

#include "app/common/qt_text.h"
#include "core/billing.h"
#include "core/constants.h"

#include <array>
#include <utility>

namespace app {

namespace {
// Long notes are cut, so that the question stays readable.
constexpr qsizetype VALUE_CHARS = 80;

QString shown(const QString& value) {
    const QString line = value.simplified();
    if (line.isEmpty()) {
        return QStringLiteral("(leer)");
    }
    return line.size() > VALUE_CHARS ? line.left(VALUE_CHARS - 1) + QStringLiteral("…") : line;
}

template <class Row, std::size_t N>
QStringList
differences(const Row& from, const Row& to,
            const std::array<std::pair<const char*, QString (*)(const Row&)>, N>& fields) {
    QStringList lines;
    for (const auto& [label, text] : fields) {
        const QString before = text(from);
        const QString after = text(to);
        if (before != after) {
            lines << QStringLiteral("%1: %2 → %3")
                         .arg(QString::fromUtf8(label), shown(before), shown(after));
        }
    }
    return lines;
}

using CustomerField = std::pair<const char*, QString (*)(const db::Customer&)>;
const std::array<CustomerField, 12> CUSTOMER_FIELDS = {{
    {"Name", [](const db::Customer& row) { return to_qstring(row.name); }},
    {"Firma", [](const db::Customer& row) { return to_qstring(row.company); }},
    {"Telefon", [](const db::Customer& row) { return to_qstring(row.phone); }},
    {"E-Mail", [](const db::Customer& row) { return to_qstring(row.email); }},
    {"Tags", [](const db::Customer& row) { return to_qstring(row.tags.value_or(std::string())); }},
    {"Stundensatz",
     [](const db::Customer& row) {
         return row.hourly_rate ? to_qstring(billing::format_cents(*row.hourly_rate))
                                : QStringLiteral("Standardsatz");
     }},
    {"Favorit",
     [](const db::Customer& row) {
         return row.favorite != 0 ? QStringLiteral("ja") : QStringLiteral("nein");
     }},
    {"Notizen", [](const db::Customer& row) { return to_qstring(row.notes); }},
    {"Strasse", [](const db::Customer& row) { return to_qstring(row.street); }},
    {"PLZ", [](const db::Customer& row) { return to_qstring(row.postal_code); }},
    {"Ort", [](const db::Customer& row) { return to_qstring(row.town); }},
    {"Land", [](const db::Customer& row) { return to_qstring(row.country); }},
}};

using ConnectionField = std::pair<const char*, QString (*)(const db::Connection&)>;
const std::array<ConnectionField, 4> CONNECTION_FIELDS = {{
    {"Typ", [](const db::Connection& row) { return to_qstring(constants::type_label(row.type)); }},
    {"ID / Adresse", [](const db::Connection& row) { return to_qstring(row.address); }},
    {"Bezeichnung", [](const db::Connection& row) { return to_qstring(row.label); }},
    {"Benutzer", [](const db::Connection& row) { return to_qstring(row.username); }},
}};
} // namespace

QStringList customer_differences(const db::Customer& from, const db::Customer& to) {
    return differences(from, to, CUSTOMER_FIELDS);
}

QStringList connection_differences(const db::Connection& from, const db::Connection& to) {
    QStringList lines = differences(from, to, CONNECTION_FIELDS);
    if (from.password_enc != to.password_enc) {
        lines << QStringLiteral("Passwort: geändert");
    }
    return lines;
}

} // namespace app
