#include "core/importing/column_mapping.h"

#include "core/billing.h"
#include "core/connectors/connection_kinds.h"
#include "core/text.h"
#include "core/text_case.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace importing {

namespace {

struct Named {
    std::string_view name;
    Field field;
};

// The customer fields by their normalised header names.
constexpr Named FIELD_NAMES[] = {
    {"name", Field::Name},
    {"kunde", Field::Name},
    {"kundenname", Field::Name},
    {"customer", Field::Name},
    {"firma", Field::Company},
    {"company", Field::Company},
    {"unternehmen", Field::Company},
    {"telefon", Field::Phone},
    {"phone", Field::Phone},
    {"tel", Field::Phone},
    {"telefonnummer", Field::Phone},
    {"email", Field::Email},
    {"mail", Field::Email},
    {"emailadresse", Field::Email},
    {"tags", Field::Tags},
    {"schlagworte", Field::Tags},
    {"schlagwörter", Field::Tags},
    {"notizen", Field::Notes},
    {"notiz", Field::Notes},
    {"notes", Field::Notes},
    {"bemerkungen", Field::Notes},
    {"favorit", Field::Favorite},
    {"favorite", Field::Favorite},
    {"favourite", Field::Favorite},
    {"stundensatz", Field::HourlyRate},
    {"hourlyrate", Field::HourlyRate},
    {"strasse", Field::Street},
    {"straße", Field::Street},
    {"street", Field::Street},
    {"plz", Field::PostalCode},
    {"postleitzahl", Field::PostalCode},
    {"postalcode", Field::PostalCode},
    {"zip", Field::PostalCode},
    {"ort", Field::Town},
    {"stadt", Field::Town},
    {"town", Field::Town},
    {"city", Field::Town},
    {"land", Field::Country},
    {"country", Field::Country},
    {"type", Field::Kind},
    {"typ", Field::Kind},
    {"verbindungsart", Field::Kind},
};

// The parts of a connection by the normalised word after the kind's name, and without one.
constexpr Named PART_WORDS[] = {
    {"", Field::Address},
    {"id", Field::Address},
    {"adresse", Field::Address},
    {"address", Field::Address},
    {"bezeichnung", Field::Label},
    {"label", Field::Label},
    {"benutzer", Field::Username},
    {"benutzername", Field::Username},
    {"user", Field::Username},
    {"username", Field::Username},
    {"login", Field::Username},
    {"credential", Field::Credential},
    {"zugangsdaten", Field::Credential},
};

// Further names of kinds beside their keys and labels.
constexpr std::pair<std::string_view, std::string_view> KIND_NAMES[] = {
    {"ip", "rdp"},  {"host", "rdp"}, {"hostname", "rdp"}, {"remotedesktop", "rdp"},
    {"url", "web"}, {"web", "web"},  {"website", "web"},  {"webseite", "web"},
};

constexpr std::string_view FAVORITE_MARKS[] = {"1", "ja", "j", "true", "x", "yes", "y", "wahr"};

// Lower case without blanks and the joiners "-", "_" and ".".
std::string normalized(std::string_view text) {
    std::string out = text_case::to_lower(text::trimmed(text));
    std::erase_if(out, [](char c) { return c == ' ' || c == '-' || c == '_' || c == '.'; });
    return out;
}

// The kind key that a normalised name stands for, if any.
std::optional<std::string> kind_named(std::string_view name) {
    for (const connectors::ConnectionKind& kind : connectors::CONNECTION_KINDS) {
        if (name == kind.key || name == normalized(kind.label)) {
            return std::string(kind.key);
        }
    }
    for (const auto& [other, key] : KIND_NAMES) {
        if (name == other) {
            return std::string(key);
        }
    }
    return std::nullopt;
}

std::optional<Target> connection_part(const std::string& name) {
    for (const Named& part : PART_WORDS) {
        if (name.size() > part.name.size() && name.ends_with(part.name)) {
            if (const std::optional<std::string> kind =
                    kind_named(std::string_view(name).substr(0, name.size() - part.name.size()))) {
                return Target{part.field, *kind};
            }
        }
    }
    return std::nullopt;
}

Target proposed(const std::string& name, bool beside_kind_column) {
    for (const Named& field : FIELD_NAMES) {
        if (name == field.name) {
            return {field.field, {}};
        }
    }
    if (const std::optional<Target> part = connection_part(name)) {
        return *part;
    }
    if (beside_kind_column) {
        for (const Named& part : PART_WORDS) {
            if (!part.name.empty() && part.name != "id" && name == part.name) {
                return {part.field, {}};
            }
        }
    }
    return {};
}

bool is_favorite_mark(const std::string& value) {
    const std::string lower = text_case::to_lower(value);
    return std::find(std::begin(FAVORITE_MARKS), std::end(FAVORITE_MARKS), lower) !=
           std::end(FAVORITE_MARKS);
}

std::string quoted(const std::string& value) {
    return "„" + value + "“";
}

bool is_connection_part(Field field) {
    return field == Field::Address || field == Field::Label || field == Field::Username ||
           field == Field::Credential;
}

// For each column of a label or a user name, the column of the address it belongs to.
std::vector<std::optional<std::size_t>> address_columns(const Mapping& mapping) {
    std::map<std::pair<Field, std::string>, std::vector<std::size_t>> columns_of;
    for (std::size_t column = 0; column < mapping.size(); ++column) {
        if (is_connection_part(mapping[column].field)) {
            columns_of[{mapping[column].field, mapping[column].kind}].push_back(column);
        }
    }
    std::vector<std::optional<std::size_t>> address_of(mapping.size());
    for (const auto& [part, columns] : columns_of) {
        const auto addresses = columns_of.find({Field::Address, part.second});
        if (part.first == Field::Address || addresses == columns_of.end()) {
            continue;
        }
        for (std::size_t index = 0; index < columns.size() && index < addresses->second.size();
             ++index) {
            address_of[columns[index]] = addresses->second[index];
        }
    }
    return address_of;
}

// Reads one record after the header into a customer.
class RowReader {
public:
    RowReader(const std::vector<std::string>& header, const Mapping& mapping, Form& form)
        : header_(header), mapping_(mapping), address_of_(address_columns(mapping)), form_(form) {}

    void read(const csv_format::Record& record) {
        const std::string origin = "Zeile " + std::to_string(record.line);
        values_.assign(mapping_.size(), std::string());
        bool any = false;
        bool surplus = false;
        for (std::size_t column = 0; column < record.cells.size(); ++column) {
            std::string value(text::trimmed(record.cells[column]));
            if (value.empty()) {
                continue;
            }
            any = true;
            if (column >= values_.size()) {
                surplus = true;
                continue;
            }
            if (mapping_[column].field == Field::Ignore) {
                unused_columns_.insert(column);
            }
            values_[column] = std::move(value);
        }
        if (surplus) {
            form_.skipped.push_back({origin, "Zellen ohne Spaltenkopf nicht übernommen"});
        }
        if (!any) {
            return; // a row of empty cells holds nothing to lose
        }
        const std::string name = first(Field::Name);
        if (name.empty()) {
            form_.skipped.push_back({origin, std::string(NO_NAME)});
            return;
        }
        Customer& customer = customer_of(name, first(Field::Company), origin);
        add_connections(customer, origin);
    }

    // The columns that hold values but fill no field, after the rows.
    void finish() {
        for (const std::size_t column : unused_columns_) {
            const std::string name =
                column < header_.size() ? std::string(text::trimmed(header_[column])) : "";
            form_.skipped.push_back(
                {"Spalte " + quoted(name), "keinem Feld zugeordnet, nicht übernommen"});
        }
    }

private:
    std::string first(Field field) const {
        for (std::size_t column = 0; column < mapping_.size(); ++column) {
            if (mapping_[column].field == field && !values_[column].empty()) {
                return values_[column];
            }
        }
        return {};
    }

    std::string joined(Field field, std::string_view between) const {
        std::string out;
        for (std::size_t column = 0; column < mapping_.size(); ++column) {
            if (mapping_[column].field == field && !values_[column].empty()) {
                out += (out.empty() ? "" : std::string(between)) + values_[column];
            }
        }
        return out;
    }

    Customer& customer_of(const std::string& name, const std::string& company,
                          const std::string& origin) {
        const auto key = std::make_pair(text_case::to_lower(name), text_case::to_lower(company));
        if (const auto known = index_of_.find(key); known != index_of_.end()) {
            return form_.customers[known->second];
        }
        Customer customer;
        customer.origin = origin;
        customer.data.name = name;
        customer.data.company = company;
        customer.data.phone = first(Field::Phone);
        customer.data.email = first(Field::Email);
        customer.data.tags = joined(Field::Tags, ", ");
        customer.data.notes = joined(Field::Notes, "\n");
        customer.data.favorite = is_favorite_mark(first(Field::Favorite)) ? 1 : 0;
        customer.address = {first(Field::Street), first(Field::PostalCode), first(Field::Town),
                            first(Field::Country)};
        if (const std::string rate = first(Field::HourlyRate); !rate.empty()) {
            customer.hourly_rate = billing::parse_cents(rate);
            if (!customer.hourly_rate || !billing::in_range(*customer.hourly_rate)) {
                customer.hourly_rate.reset();
                form_.skipped.push_back(
                    {origin, "Stundensatz " + quoted(rate) + " ist kein Betrag, nicht übernommen"});
            }
        }
        index_of_.emplace(key, form_.customers.size());
        form_.customers.push_back(std::move(customer));
        return form_.customers.back();
    }

    void add_connections(Customer& customer, const std::string& origin) {
        std::map<std::size_t, db::ConnectionData> of_column;
        std::map<std::size_t, std::string> credential_of;
        for (std::size_t column = 0; column < mapping_.size(); ++column) {
            const Target& target = mapping_[column];
            if (target.field == Field::Address && !values_[column].empty()) {
                db::ConnectionData& connection = of_column[column];
                connection.type =
                    target.kind.empty() ? kind_of_cell(first(Field::Kind)) : target.kind;
                connection.address = values_[column];
            }
        }
        for (std::size_t column = 0; column < mapping_.size(); ++column) {
            const Target& target = mapping_[column];
            const std::string& value = values_[column];
            if (!is_connection_part(target.field) || target.field == Field::Address ||
                value.empty()) {
                continue;
            }
            const auto connection =
                address_of_[column] ? of_column.find(*address_of_[column]) : of_column.end();
            if (connection == of_column.end()) {
                form_.skipped.push_back({origin, target_label(target) + " " + quoted(value) +
                                                     " ohne Adresse nicht übernommen"});
                continue;
            }
            if (target.field == Field::Credential) {
                credential_of[connection->first] = value;
                continue;
            }
            (target.field == Field::Label ? connection->second.label
                                          : connection->second.username) = value;
        }
        for (auto& [column, connection] : of_column) {
            if (const auto named = credential_of.find(column); named != credential_of.end()) {
                customer.credentials[customer.connections.size()] = named->second;
            }
            customer.connections.push_back(std::move(connection));
        }
    }

    const std::vector<std::string>& header_;
    const Mapping& mapping_;
    const std::vector<std::optional<std::size_t>> address_of_;
    Form& form_;
    std::vector<std::string> values_;
    std::set<std::size_t> unused_columns_;
    std::map<std::pair<std::string, std::string>, std::size_t> index_of_;
};

} // namespace

std::vector<Target> all_targets() {
    std::vector<Target> targets;
    for (const Field field :
         {Field::Ignore, Field::Name, Field::Company, Field::Phone, Field::Email, Field::Tags,
          Field::Notes, Field::Favorite, Field::HourlyRate, Field::Street, Field::PostalCode,
          Field::Town, Field::Country, Field::Kind}) {
        targets.push_back({field, {}});
    }
    for (const Field part : {Field::Address, Field::Label, Field::Username, Field::Credential}) {
        targets.push_back({part, {}});
    }
    for (const connectors::ConnectionKind& kind : connectors::CONNECTION_KINDS) {
        for (const Field part :
             {Field::Address, Field::Label, Field::Username, Field::Credential}) {
            targets.push_back({part, std::string(kind.key)});
        }
    }
    return targets;
}

std::string target_label(const Target& target) {
    const auto part = [&](std::string_view what) {
        const connectors::ConnectionKind* kind = connectors::find_kind(target.kind);
        const std::string owner = target.kind.empty() ? "Verbindung (Art aus Spalte)"
                                  : kind              ? std::string(kind->label)
                                                      : target.kind;
        return owner + ": " + std::string(what);
    };
    switch (target.field) {
    case Field::Ignore:
        return "nicht übernehmen";
    case Field::Name:
        return "Name";
    case Field::Company:
        return "Firma";
    case Field::Phone:
        return "Telefon";
    case Field::Email:
        return "E-Mail";
    case Field::Tags:
        return "Schlagworte";
    case Field::Notes:
        return "Notizen";
    case Field::Favorite:
        return "Favorit";
    case Field::HourlyRate:
        return "Stundensatz";
    case Field::Street:
        return "Strasse";
    case Field::PostalCode:
        return "PLZ";
    case Field::Town:
        return "Ort";
    case Field::Country:
        return "Land";
    case Field::Kind:
        return "Verbindungsart";
    case Field::Address:
        return part("Adresse");
    case Field::Label:
        return part("Bezeichnung");
    case Field::Username:
        return part("Benutzername");
    case Field::Credential:
        return part("Zugangsdaten");
    }
    return {};
}

Mapping propose_mapping(const std::vector<std::string>& header) {
    std::vector<std::string> names;
    for (const std::string& cell : header) {
        names.push_back(normalized(cell));
    }
    const bool has_kind_column = std::any_of(names.begin(), names.end(), [](const auto& name) {
        return proposed(name, false).field == Field::Kind;
    });
    Mapping mapping;
    for (const std::string& name : names) {
        mapping.push_back(proposed(name, has_kind_column));
    }
    return mapping;
}

std::string kind_of_cell(std::string_view cell) {
    const std::string name = normalized(cell);
    if (name.empty()) {
        return std::string(connectors::DEFAULT_KIND);
    }
    return kind_named(name).value_or(text_case::to_lower(text::trimmed(cell)));
}

Form read_rows(const std::vector<csv_format::Record>& records, const Mapping& mapping) {
    Form form;
    if (records.empty()) {
        return form;
    }
    RowReader reader(records.front().cells, mapping, form);
    for (std::size_t index = 1; index < records.size(); ++index) {
        reader.read(records[index]);
    }
    reader.finish();
    return form;
}

} // namespace importing
