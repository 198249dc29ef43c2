// Printing a paginated rich-text document whose bulk is one long table, such as the PDF report.
#pragma once

class QPagedPaintDevice;
class QTextDocument;

namespace app {

// Prints `document` on `device` page by page as QTextDocument::print does; the document's page
// size is the device's paintable size. Qt needs a time that grows much faster than the row count
// to lay out and paint a long table with collapsed borders, so a document whose first table has
// collapsed one-pixel borders is printed in slices of about a page instead: each slice is laid out
// on its own with the column widths of the whole table, and the borders are painted here. The
// pages look as Qt's own. The document's block layouts are used for measuring and then cleared.
void print_document(QTextDocument& document, QPagedPaintDevice& device);

} // namespace app
