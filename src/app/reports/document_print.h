// Printing a paginated rich-text document whose bulk is long tables, such as the PDF report.
#pragma once

class QPagedPaintDevice;
class QTextDocument;

namespace app {

// Prints `document` on `device`, its page size being the device's paintable size. Every page
// ends with "Seite n von m"; every page after the first begins with the document's first block
// (its title line), and a table that goes on from an earlier page with its first row (its column
// headings). Pages break between blocks and table rows only, unless one alone is taller than a
// page. Each page is laid out on its own, with the column widths of the whole table, so a long
// table takes a time that grows with its rows (Qt's own layout of a long table with collapsed
// borders does not). A document of other frames or of spanned cells is printed as Qt prints it.
void print_document(QTextDocument& document, QPagedPaintDevice& device);

} // namespace app
