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
class QPainter;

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

// A labelled number of a short list at the right edge, as the sums of an invoice.
struct Figure {
    QString label;
    QString value;
    TextStyle style = TextStyle::Plain;
};

class PagedTable {
public:
    // The texts of one row, in the order of the columns; asked for when measuring and drawing,
    // so that a long table holds no texts of its own.
    using RowCells = std::function<QStringList(std::size_t row)>;
    // Draws over a page once its content is there, in device units.
    using PageDrawing = std::function<void(QPainter& painter, int page, int pages)>;

    PagedTable(QString title, std::vector<TableColumn> columns);

    // A paragraph; a line feed in it starts a new line.
    void add_text(const QString& text, TextStyle style = TextStyle::Plain);
    // A table of `count` rows, headed by the columns.
    void add_table(std::size_t count, RowCells cells);
    // A few figures, kept together: the labels right-aligned before the column of the values,
    // which ends at the right edge.
    void add_figures(std::vector<Figure> figures);

    // Room above the title of the first page, in device units.
    void keep_first_page_top(qreal height);
    // Room below the page number of the last page, in device units. What follows the last
    // table stays on the last page: when it reaches into the room or onto a further page, it
    // begins a new page; when even that does not leave the room, a page of its own becomes the
    // last.
    void keep_last_page_bottom(qreal height);
    void set_page_drawing(PageDrawing drawing);

    // Draws the pages on the device, whose paintable area is the page. Returns false when the
    // device cannot be painted on (it reports why).
    bool print(QPagedPaintDevice& device) const;

private:
    struct Block {
        QString text;
        TextStyle style = TextStyle::Plain;
        // Index into tables_, or -1 for a text.
        int table = -1;
        // Index into figures_, or -1.
        int figures = -1;
    };
    struct Table {
        std::size_t count = 0;
        RowCells cells;
    };

    QString title_;
    std::vector<TableColumn> columns_;
    std::vector<Block> blocks_;
    std::vector<Table> tables_;
    std::vector<std::vector<Figure>> figures_;
    qreal first_page_top_ = 0;
    qreal last_page_bottom_ = 0;
    PageDrawing page_drawing_;

    friend class PageFlow;
};

} // namespace app
