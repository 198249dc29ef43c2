// Documents of a few lines of text and long tables, drawn straight on the pages of a PDF writer
// or printer: every row measured once and placed page by page. Every page begins with the
// title line, a table that goes on from an earlier page with its column headings, and ends with
// "Seite n von m". All text is plain text.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QPagedPaintDevice;

namespace app {

struct TableColumn {
    QString heading;
    bool right_aligned = false;
    // Whether long texts of the column wrap onto further lines; the others keep their width.
    bool wraps = false;
};

enum class TextStyle {
    Plain,
    // A bold line of a sum.
    Total,
    // The heading of a section: larger and bold.
    Section,
};

class PagedTable {
public:
    // The texts of one row, in the order of the columns; asked for when measuring and drawing,
    // so that a long table holds no texts of its own.
    using RowCells = std::function<QStringList(std::size_t row)>;

    PagedTable(QString title, std::vector<TableColumn> columns);

    // A paragraph; a line feed in it starts a new line.
    void add_text(const QString& text, TextStyle style = TextStyle::Plain);
    // A table of `count` rows, headed by the columns.
    void add_table(std::size_t count, RowCells cells);

    // Draws the pages on the device, whose paintable area is the page. Returns false when the
    // device cannot be painted on (it reports why).
    bool print(QPagedPaintDevice& device) const;

private:
    struct Block {
        QString text;
        TextStyle style = TextStyle::Plain;
        // Index into tables_, or -1 for a text.
        int table = -1;
    };
    struct Table {
        std::size_t count = 0;
        RowCells cells;
    };

    QString title_;
    std::vector<TableColumn> columns_;
    std::vector<Block> blocks_;
    std::vector<Table> tables_;

    friend class PageFlow;
};

} // namespace app
