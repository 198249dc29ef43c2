// Invoices and hour blocks from a row of either store (core/db/statement_row.h,
// core/team/result_row.h): the row has the table's columns, and an invoice's the customer's name.
#pragma once

#include "core/db/invoices.h"
#include "core/db/records.h"

namespace db {

template <class Row> Invoice invoice_from(const Row& row) {
    Invoice invoice;
    invoice.id = row.integer("id");
    invoice.number = row.text("number");
    invoice.year = static_cast<int>(row.integer("year"));
    invoice.sequence = row.integer("sequence");
    invoice.customer_id = row.integer("customer_id");
    invoice.customer = row.text("customer");
    invoice.created = row.text("created");
    invoice.due = row.text("due");
    invoice.range_from = row.text("range_from");
    invoice.range_to = row.text("range_to");
    invoice.net_cents = row.integer("net_cents");
    if (const std::optional<std::int64_t> rate = row.optional_integer("vat_rate")) {
        invoice.vat_rate = static_cast<int>(*rate);
    }
    invoice.vat_cents = row.integer("vat_cents");
    invoice.rounding_cents = row.integer("rounding_cents");
    invoice.total_cents = row.integer("total_cents");
    invoice.currency = row.text("currency");
    invoice.state = invoice_state_of(row.text("state"));
    invoice.paid_at = row.optional_text("paid_at");
    invoice.cancelled_at = row.optional_text("cancelled_at");
    invoice.snapshot = row.text("snapshot");
    return invoice;
}

template <class Row> HourBlock hour_block_from(const Row& row) {
    HourBlock block;
    block.id = row.integer("id");
    block.customer_id = row.integer("customer_id");
    block.minutes = row.integer("minutes");
    block.start = row.text("start_day");
    block.end = row.optional_text("end_day");
    block.price_cents = row.integer("price_cents");
    block.created = row.text("created");
    return block;
}

} // namespace db
