#include "app/document_print.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <vector>

// How the slices come out as Qt's own pages:
// - A slice starts at a page break of the whole document after which the table goes on exactly
//   as a table that starts a page: the rows before the break end above it, and the next row's
//   cells begin where a table's first cells begin on a page. Everything before such a break is
//   printed, the rest is laid out again as the next slice.
// - A slice's table gets fixed column widths, those Qt gives the whole table. Qt derives them
//   from the widest of each column's narrowest and widest cell layouts, so a small table of the
//   rows with these widths is laid out as wide as the whole one.
// - A slice's table keeps its collapsed border for the layout but draws none; the border is
//   painted here, cell by cell as Qt paints an outset collapsed border, including where it cuts
//   a row at a page break.

namespace app {

namespace {

// Rows of the first slice; a later slice takes as many rows as the one before it printed.
constexpr int FIRST_SLICE_ROWS = 64;
// Rows beyond that estimate, so that the last page break lies inside the slice.
constexpr int SPARE_ROWS = 4;
// Cells are measured on one line, as Qt's table layout does: wider than any line of a document.
constexpr qreal UNBOUNDED_WIDTH = 8e6;
// Qt lightens the border brush by this factor for the top and left edges of an outset cell.
constexpr int OUTSET_LIGHTER = 150;

QTextTable* first_table(const QTextDocument& document) {
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            return table;
        }
    }
    return nullptr;
}

// Whether the border is the one painted here: collapsed, one pixel, outset, without spacing,
// repeated header rows or column widths of its own.
bool has_painted_grid(const QTextTable& table) {
    const QTextTableFormat format = table.format();
    const QList<QTextLength> widths = format.columnWidthConstraints();
    return table.columns() > 1 && format.borderCollapse() && format.border() == 1 &&
           format.cellSpacing() == 0 &&
           format.borderStyle() == QTextFrameFormat::BorderStyle_Outset &&
           format.headerRowCount() == 0 &&
           std::all_of(widths.begin(), widths.end(), [](const QTextLength& width) {
               return width.type() == QTextLength::VariableLength;
           });
}

std::unique_ptr<QTextDocument> blank_like(const QTextDocument& source) {
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(source.defaultFont());
    document->setDefaultTextOption(source.defaultTextOption());
    document->setDocumentMargin(source.documentMargin());
    document->setPageSize(source.pageSize());
    return document;
}

QTextDocumentFragment characters(const QTextDocument& source, int from, int to) {
    QTextCursor cursor(source.begin());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return QTextDocumentFragment(cursor);
}

QTextDocumentFragment table_rows(const QTextTable& table, int first, int count) {
    QTextCursor cursor = table.cellAt(first, 0).firstCursorPosition();
    cursor.setPosition(table.cellAt(first + count - 1, table.columns() - 1).lastPosition(),
                       QTextCursor::KeepAnchor);
    return QTextDocumentFragment(cursor);
}

void copy_cell(const QTextTableCell& from, QTextTableCell to) {
    to.setFormat(from.format());
    QTextCursor content = from.firstCursorPosition();
    content.setPosition(from.lastPosition(), QTextCursor::KeepAnchor);
    QTextCursor target = to.firstCursorPosition();
    target.setBlockFormat(from.firstCursorPosition().blockFormat());
    target.insertFragment(QTextDocumentFragment(content));
}

// The distance from a cell's edge to its text: the padding and half the collapsed border.
qreal cell_inset(const QTextTable& table) {
    return table.format().cellPadding() + table.format().border() / 2;
}

qreal cell_top(const QTextDocument& document, const QTextTable& table, int row) {
    const QTextBlock block = table.cellAt(row, 0).firstCursorPosition().block();
    return document.documentLayout()->blockBoundingRect(block).top() - cell_inset(table);
}

// The bottom of the row's own cells: Qt makes a row as tall as its tallest cell, in whole pixels.
qreal cell_bottom(const QTextDocument& document, const QTextTable& table, int row) {
    qreal content_bottom = 0;
    for (int column = 0; column < table.columns(); ++column) {
        const QTextBlock block = table.cellAt(row, column).lastCursorPosition().block();
        content_bottom =
            std::max(content_bottom, document.documentLayout()->blockBoundingRect(block).bottom());
    }
    const qreal top = cell_top(document, table, row);
    return top + std::ceil(content_bottom + cell_inset(table) - top);
}

// The narrowest and the widest layout of a cell's text.
struct Room {
    qreal narrowest = 0;
    qreal widest = 0;
};

// Measures cells as Qt's table layout does. A block of one format is measured once per text:
// a long table repeats its dates, times and names.
class RoomMeter {
public:
    explicit RoomMeter(const QTextOption& text_option) : option(text_option) {}

    Room cell(const QTextTableCell& cell) {
        Room room;
        for (auto part = cell.begin(); !part.atEnd(); ++part) {
            const QTextBlock block = part.currentBlock();
            if (block.isValid()) {
                const Room need = measured(block);
                room.narrowest = std::max(room.narrowest, need.narrowest);
                room.widest = std::max(room.widest, need.widest);
            }
        }
        return room;
    }

private:
    Room measured(const QTextBlock& block) {
        auto fragments = block.begin();
        const bool one_format = !fragments.atEnd() && (++fragments).atEnd();
        if (!one_format) {
            return laid_out(block);
        }
        const std::pair<int, QString> key(block.begin().fragment().charFormatIndex(), block.text());
        const auto known = measures.constFind(key);
        return known != measures.constEnd() ? *known : *measures.insert(key, laid_out(block));
    }

    Room laid_out(const QTextBlock& block) const {
        QTextLayout* layout = block.layout();
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(UNBOUNDED_WIDTH);
        }
        layout->endLayout();
        const Room room{layout->minimumWidth(), layout->maximumWidth()};
        layout->clearLayout();
        return room;
    }

    QTextOption option;
    QHash<std::pair<int, QString>, Room> measures;
};

// Per column the row whose narrowest layout is the widest, and the row of the widest layout.
std::set<int> widest_rows(const QTextDocument& source, const QTextTable& table) {
    const auto columns = static_cast<std::size_t>(table.columns());
    std::vector<Room> most(columns);
    std::vector<int> narrow_row(columns, 0);
    std::vector<int> wide_row(columns, 0);
    RoomMeter meter(source.defaultTextOption());
    for (int row = 0; row < table.rows(); ++row) {
        for (std::size_t column = 0; column < columns; ++column) {
            const Room room = meter.cell(table.cellAt(row, static_cast<int>(column)));
            if (room.narrowest > most[column].narrowest) {
                most[column].narrowest = room.narrowest;
                narrow_row[column] = row;
            }
            if (room.widest > most[column].widest) {
                most[column].widest = room.widest;
                wide_row[column] = row;
            }
        }
    }
    std::set<int> rows(narrow_row.begin(), narrow_row.end());
    rows.insert(wide_row.begin(), wide_row.end());
    return rows;
}

// The whole table's columns.
struct Columns {
    QList<QTextLength> widths;
    // The left edge of each column's cells, then the right edge of the last column.
    std::vector<qreal> edges;
    // The top of the cells of a table's first row on a page.
    qreal page_top = 0;
};

Columns measure_columns(const QTextDocument& source, const QTextTable& table) {
    const std::set<int> rows = widest_rows(source, table);
    const std::unique_ptr<QTextDocument> probe = blank_like(source);
    QTextCursor cursor(probe.get());
    cursor.insertFragment(table_rows(table, *rows.begin(), 1));
    QTextTable& copy = *first_table(*probe);
    for (auto row = std::next(rows.begin()); row != rows.end(); ++row) {
        copy.appendRows(1);
        for (int column = 0; column < table.columns(); ++column) {
            copy_cell(table.cellAt(*row, column), copy.cellAt(copy.rows() - 1, column));
        }
    }

    Columns columns;
    const QAbstractTextDocumentLayout& layout = *probe->documentLayout();
    for (int column = 0; column < copy.columns(); ++column) {
        const QTextBlock block = copy.cellAt(0, column).firstCursorPosition().block();
        columns.edges.push_back(layout.blockBoundingRect(block).left() - cell_inset(copy));
    }
    const QTextBlock last = copy.cellAt(0, copy.columns() - 1).firstCursorPosition().block();
    columns.edges.push_back(layout.blockBoundingRect(last).right() + cell_inset(copy));
    for (std::size_t column = 0; column + 1 < columns.edges.size(); ++column) {
        columns.widths.append(QTextLength(QTextLength::FixedLength,
                                          columns.edges[column + 1] - columns.edges[column]));
    }
    columns.page_top = cell_top(*probe, copy, 0);
    return columns;
}

// The page break after which a slice goes on as a new one, and the slice's row after it.
struct Break {
    int page;
    int row;
};

// The document from one row of the table on: the blocks before the table for its first row, the
// rows, and the blocks after the table once the rows reach its end.
class Slice {
public:
    Slice(const QTextDocument& source, const QTextTable& table, const Columns& columns,
          int first_row, int rows)
        : document(blank_like(source)), page_height(source.pageSize().height()) {
        const int remaining = table.rows() - first_row;
        count = std::min(rows, remaining);
        reaches_end = count == remaining;
        QTextCursor cursor(document.get());
        if (first_row == 0) {
            cursor.insertFragment(characters(source, 0, table.firstPosition() - 1));
        }
        cursor.insertFragment(table_rows(table, first_row, count));
        rows_table = first_table(*document);
        QTextTableFormat format = rows_table->format();
        format.setColumnWidthConstraints(columns.widths);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
        rows_table->setFormat(format);
        if (reaches_end) {
            cursor.movePosition(QTextCursor::End);
            cursor.insertFragment(
                characters(source, table.lastPosition() + 1, source.characterCount() - 1));
        }
    }

    bool ends_document() const { return reaches_end; }

    // The last page break inside the slice where a new slice can start.
    std::optional<Break> last_clean_break(qreal page_top) const {
        for (int page = document->pageCount() - 1; page > 0; --page) {
            const qreal page_start = page * page_height;
            const int row = first_row_below(page_start);
            if (row > 0 && row < count && bottom(row - 1) <= page_start &&
                top(row) - page_start == page_top) {
                return Break{page, row};
            }
        }
        return std::nullopt;
    }

    int page_count() const { return document->pageCount(); }

    int rows() const { return count; }

    // Paints the page as QTextDocument::print does, and the border of the rows [0, rows).
    void paint(QPainter& painter, int page, int rows, const Columns& columns) const {
        const QSizeF size = document->pageSize();
        painter.save();
        painter.translate(0, -page * size.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, page * size.height(), size.width(), size.height());
        context.palette.setColor(QPalette::Text, Qt::black);
        painter.setClipRect(context.clip);
        document->documentLayout()->draw(&painter, context);
        paint_grid(painter, page, rows, columns);
        painter.restore();
    }

private:
    qreal top(int row) const { return cell_top(*document, *rows_table, row); }
    qreal bottom(int row) const { return cell_bottom(*document, *rows_table, row); }

    // The first row whose cells begin at or below y.
    int first_row_below(qreal y) const {
        int low = 0;
        int high = count;
        while (low < high) {
            const int middle = (low + high) / 2;
            if (top(middle) >= y) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        return low;
    }

    // Each cell gets its top and left edge in the lighter colour and its right and bottom edge in
    // the border colour, one pixel wide, in table order, so that a later cell's edges cover the
    // earlier one's where they meet. A row's edges end where the next row's begin; a row cut by a
    // page break has its side edges on each page, inside the page's table area, and no bottom edge
    // before its last page.
    void paint_grid(QPainter& painter, int page, int rows, const Columns& columns) const {
        const QColor dark = rows_table->format().borderBrush().color();
        const QColor light = dark.lighter(OUTSET_LIGHTER);
        // Measured on Qt's own pages: the table area on a page keeps the distance of a page's
        // first cells from the page's top at its bottom too, and a row that ends within two
        // table offsets of that keeps its own bottom.
        const qreal area_inset = columns.page_top;
        const qreal table_offset = columns.page_top - document->documentMargin();
        const qreal page_start = page * page_height;
        const qreal page_end = page_start + page_height;
        for (int row = std::max(0, first_row_below(page_start) - 1); row < rows; ++row) {
            const qreal row_top = top(row);
            if (row_top - 1 >= page_end) {
                break;
            }
            const bool table_ends = row + 1 == count && reaches_end;
            const qreal row_end = row + 1 < count ? top(row + 1) : bottom(row);
            const int first_page = static_cast<int>(std::floor(row_top / page_height));
            const int last_page = static_cast<int>(std::floor(row_end / page_height));
            if (page < first_page || page > last_page) {
                continue;
            }
            qreal side_top = row_top - 1;
            qreal side_bottom = table_ends ? row_end : row_end - 1;
            bool bottom_edge = page == last_page;
            if (first_page != last_page) {
                const qreal own_bottom = bottom(row);
                const qreal first_page_end = (first_page + 1) * page_height;
                if (own_bottom <= first_page_end) {
                    // The row is whole on its page; the next one starts on a later page.
                    if (page != first_page) {
                        continue;
                    }
                    side_bottom = own_bottom > first_page_end - area_inset - table_offset
                                      ? own_bottom
                                      : first_page_end - area_inset;
                    bottom_edge = false;
                } else {
                    side_top = std::max(side_top, page_start + area_inset);
                    side_bottom = std::min(side_bottom, page_end - area_inset);
                    if (side_bottom <= side_top) {
                        continue;
                    }
                }
            }
            for (std::size_t column = 0; column + 1 < columns.edges.size(); ++column) {
                const qreal left = columns.edges[column];
                const qreal right = columns.edges[column + 1];
                const qreal side_height = side_bottom - side_top;
                if (page == first_page) {
                    painter.fillRect(QRectF(left, row_top - 1, right - 1 - left, 1), light);
                }
                painter.fillRect(QRectF(left - 1, side_top, 1, side_height), light);
                painter.fillRect(QRectF(right - 1, side_top, 1, side_height), dark);
                if (bottom_edge) {
                    painter.fillRect(QRectF(left, row_end - 1, right - 1 - left, 1), dark);
                }
            }
        }
    }

    std::unique_ptr<QTextDocument> document;
    qreal page_height;
    QTextTable* rows_table = nullptr;
    int count = 0;
    bool reaches_end = false;
};

} // namespace

void print_document(QTextDocument& document, QPagedPaintDevice& device) {
    const QTextTable* table = first_table(document);
    if (table == nullptr || !has_painted_grid(*table)) {
        document.print(&device);
        return;
    }
    const Columns columns = measure_columns(document, *table);
    QPainter painter(&device);
    if (!painter.isActive()) {
        return; // as QTextDocument::print: the device reports its own failure
    }
    int row = 0;
    int take = FIRST_SLICE_ROWS;
    bool first_page = true;
    while (true) {
        const Slice slice(document, *table, columns, row, take);
        const std::optional<Break> cut = slice.last_clean_break(columns.page_top);
        if (!cut && !slice.ends_document()) {
            take *= 2;
            continue;
        }
        const int pages = cut ? cut->page : slice.page_count();
        const int rows = cut ? cut->row : slice.rows();
        for (int page = 0; page < pages; ++page) {
            if (!first_page) {
                device.newPage();
            }
            first_page = false;
            slice.paint(painter, page, rows, columns);
        }
        if (!cut) {
            return;
        }
        row += cut->row;
        take = cut->row + SPARE_ROWS;
    }
}

} // namespace app
