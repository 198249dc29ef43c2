// The customer CSV (export and import), the session report CSV and the invoice list: UTF-8 with
// byte-order mark, ";" between cells, CR LF after every record. An export replaces its file only by
// the complete new one: a failure leaves the file that was there.
#pragma once

#include "core/billing_settings.h"
#include "core/db/database.h"

#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

namespace db {

// The columns of the customer CSV, in file order.
inline constexpr std::array<std::string_view, 10> CSV_FIELDS = {
    "name", "company", "phone", "email", "tags", "notes", "favorite", "type", "address", "label",
};

// Writes every customer, one record per connection (a customer without connection has one
// with the last three cells empty), ordered by name; returns the number of records.
int export_csv(const std::filesystem::path& path);

// Reads a customer CSV with ";", "," or tab as delimiter and creates its customers and
// connections; returns the number of customers created. Nothing is saved when the file cannot
// be read; a record with more cells than the header ends the import there with an error, the
// records before it staying saved.
int import_csv(const std::filesystem::path& path);

// Writes the sessions as given (rows of list_sessions) as the session report.
void export_sessions_csv(const std::vector<Session>& rows, const std::filesystem::path& path);

// Writes the sessions as given as the invoice list: the session report's cells plus billable
// minutes, hours, rate and amount under the billing settings.
void export_invoice_csv(const std::vector<Session>& rows, const billing::Settings& settings,
                        const std::filesystem::path& path);

} // namespace db
