// "Abrechnung …": the invoice of the listed sessions written as PDF and CSV, and its sessions
// marked as invoiced when the user agrees.
#pragma once

#include "core/reports/invoice.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace app {

// What the reports page lists: the range, the chosen customer (nothing for all) and the file
// name the save dialog proposes.
struct InvoiceScope {
    QDate from;
    QDate to;
    std::optional<QString> customer;
    QString proposed_name;
};

// Says in a box why nothing can be billed (no open ended session, or customers without a rate)
// and stops there; else asks for the file, writes the PDF and then the CSV beside it, each only
// as a complete file, calls `saved` once both are written and offers to mark the sessions.
// Whether sessions were marked.
bool export_invoice(QWidget* parent, const reports::Invoice& invoice, const InvoiceScope& scope,
                    const std::function<void()>& saved);

} // namespace app
