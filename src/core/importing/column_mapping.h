// Which field of a customer or a connection each column of a table fills: proposed from the
// header in German or English, changeable in the preview, and applied to the rows.
#pragma once

#include "core/db/csv_format.h"
#include "core/importing/import_form.h"

#include <string>
#include <vector>

namespace importing {

enum class Field {
    Ignore,
    Name,
    Company,
    Phone,
    Email,
    Tags,
    Notes,
    Favorite,
    HourlyRate,
    // The billing address.
    Street,
    PostalCode,
    Town,
    Country,
    // The kind of the row's connections whose column names none.
    Kind,
    Address,
    Label,
    Username,
    // The name of the credential entry the connection uses.
    Credential,
};

struct Target {
    Field field = Field::Ignore;
    // Of an address, label, user name or entry: the connection kind's key; empty: the kind the
    // row's Kind column names ("anydesk" when it names none).
    std::string kind;
    bool operator==(const Target&) const = default;
};

// One target per column of the header.
using Mapping = std::vector<Target>;

// Every target a column can take, in the order a choice offers them.
std::vector<Target> all_targets();

// What a choice shows: "nicht übernehmen", "Name", "Firma", …, "AnyDesk: Adresse",
// "Verbindung (Art aus Spalte): Bezeichnung".
std::string target_label(const Target& target);

// The targets the header names, compared without case, blanks, "-", "_" and ".": "Firma" or
// "Company", "E-Mail" or "Mail", "AnyDesk-ID", "TeamViewer Benutzer", "IP", "Host" …; this
// program's own column names as well. "Adresse", "Bezeichnung" and "Benutzer" without a kind
// belong to the kind column's connection and are proposed only beside such a column.
Mapping propose_mapping(const std::vector<std::string>& header);

// The kind a cell names: a kind's key or label or another usual name of it ("Remote Desktop",
// "IP"), else the cell lower-cased; "anydesk" when empty.
std::string kind_of_cell(std::string_view cell);

// The records after the header as customers. Records of equal name and company (case and
// surrounding blanks aside) make one customer with the fields of the first. Each address
// column with a value gives a connection; the n-th label and user-name column of a kind belong
// to the n-th address column of that kind. Records without a name, values that cannot be taken
// over and columns that fill no field but hold values are listed as skipped.
Form read_rows(const std::vector<csv_format::Record>& records, const Mapping& mapping);

} // namespace importing
