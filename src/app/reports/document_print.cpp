#include "app/reports/document_print.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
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
#include <map>
#include <memory>
#include <set>
#include <vector>

// How the pages are made:
// - The document is cut into pieces that a page holds whole: the blocks of its root frame and the
//   rows of its tables. A table's first row is its heading row; it goes with the first row after
//   it, and a page on which a table goes on begins with a copy of it.
// - Each page is a small document of its own, laid out by Qt on a page of the room left by the
//   title line and the page number: the pieces up to the last one that ends on the page. So no
//   layout grows with the whole document. A piece taller than a page has pages of its own, on
//   which Qt breaks it and repeats the heading row.
// - A page's tables get fixed column widths, those Qt gives the whole table. Qt derives them
//   from the widest of each column's narrowest and widest cell layouts, so a small table of the
//   rows with these widths is laid out as wide as the whole one.
// - Every page after the first begins with the document's first block, its title line; every
//   page ends with "Seite n von m".

namespace app {

namespace {

// Pieces on the first try of the first page; a later page first tries as many as the one before
// it held, and a few more, so that one of them ends below the page.
constexpr std::size_t FIRST_TRY = 64;
constexpr std::size_t SPARE_PIECES = 4;
// Cells are measured on one line, as Qt's table layout does: wider than any line of a document.
constexpr qreal UNBOUNDED_WIDTH = 8e6;
// The page number stands this many of its lines below the page's content.
constexpr qreal PAGE_NUMBER_GAP_LINES = 1.5;

QTextTable* first_table(const QTextDocument& document) {
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            return table;
        }
    }
    return nullptr;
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

    // The left edge of each column's cells, then the right edge of the last column.
    std::vector<qreal> edges;
    const QAbstractTextDocumentLayout& layout = *probe->documentLayout();
    for (int column = 0; column < copy.columns(); ++column) {
        const QTextBlock block = copy.cellAt(0, column).firstCursorPosition().block();
        edges.push_back(layout.blockBoundingRect(block).left() - cell_inset(copy));
    }
    const QTextBlock last = copy.cellAt(0, copy.columns() - 1).firstCursorPosition().block();
    edges.push_back(layout.blockBoundingRect(last).right() + cell_inset(copy));
    Columns columns;
    for (std::size_t column = 0; column + 1 < edges.size(); ++column) {
        columns.widths.append(
            QTextLength(QTextLength::FixedLength, edges[column + 1] - edges[column]));
    }
    return columns;
}

// A piece of the document that a page holds whole: a block of the root frame, or one row of a
// table.
struct Piece {
    QTextBlock block;
    const QTextTable* table = nullptr;
    int row = 0;
};

// Whether the document is made of blocks and tables of plain rows only, as the pieces take it.
bool cut_into_pieces(const QTextDocument& document) {
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        const auto* table = qobject_cast<QTextTable*>(frame);
        if (table == nullptr || !table->childFrames().isEmpty()) {
            return false;
        }
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                if (cell.rowSpan() != 1 || cell.columnSpan() != 1) {
                    return false;
                }
            }
        }
    }
    return true;
}

std::vector<Piece> pieces_of(const QTextDocument& document) {
    std::vector<Piece> pieces;
    for (auto part = document.rootFrame()->begin(); !part.atEnd(); ++part) {
        if (const auto* table = qobject_cast<QTextTable*>(part.currentFrame())) {
            // The heading row goes with the first row after it.
            for (int row = table->rows() > 1 ? 1 : 0; row < table->rows(); ++row) {
                pieces.push_back({{}, table, row});
            }
        } else if (part.currentBlock().isValid()) {
            pieces.push_back({part.currentBlock(), nullptr, 0});
        }
    }
    return pieces;
}

// Where a piece ended up in a page's document.
struct Placed {
    QTextBlock block;
    QTextTable* table = nullptr;
    int row = 0;
};

// A page's document: a run of pieces, laid out on pages of the given height.
class PageDocument {
public:
    PageDocument(const QTextDocument& source, const std::map<const QTextTable*, Columns>& columns,
                 const std::vector<Piece>& pieces, std::size_t first, std::size_t count,
                 qreal height)
        : document(blank_like(source)) {
        document->setPageSize(QSizeF(source.pageSize().width(), height));
        QTextCursor cursor(document.get());
        bool fresh_block = true;
        for (std::size_t index = first; index < first + count;) {
            const Piece& piece = pieces[index];
            if (piece.table == nullptr) {
                add_block(cursor, source, piece.block, fresh_block);
                fresh_block = false;
                ++index;
                continue;
            }
            std::size_t end = index;
            while (end < first + count && pieces[end].table == piece.table) {
                ++end;
            }
            add_rows(cursor, *piece.table, columns.at(piece.table), piece.row,
                     pieces[end - 1].row + 1);
            cursor.movePosition(QTextCursor::End);
            fresh_block = true;
            index = end;
        }
    }

    int page_count() const { return document->pageCount(); }

    // The bottom of each piece, in order.
    std::vector<qreal> bottoms() const {
        std::vector<qreal> result;
        result.reserve(placed.size());
        for (const Placed& piece : placed) {
            result.push_back(
                piece.table ? cell_bottom(*document, *piece.table, piece.row)
                            : document->documentLayout()->blockBoundingRect(piece.block).bottom());
        }
        return result;
    }

    // Paints the page as QTextDocument::print does.
    void paint(QPainter& painter, int page) const {
        const QSizeF size = document->pageSize();
        painter.save();
        painter.translate(0, -page * size.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, page * size.height(), size.width(), size.height());
        context.palette.setColor(QPalette::Text, Qt::black);
        painter.setClipRect(context.clip);
        document->documentLayout()->draw(&painter, context);
        painter.restore();
    }

private:
    void add_block(QTextCursor& cursor, const QTextDocument& source, const QTextBlock& block,
                   bool fresh_block) {
        if (fresh_block) {
            cursor.setBlockFormat(block.blockFormat());
            cursor.setBlockCharFormat(block.charFormat());
        } else {
            cursor.insertBlock(block.blockFormat(), block.charFormat());
        }
        if (block.length() > 1) {
            cursor.insertFragment(
                characters(source, block.position(), block.position() + block.length() - 1));
        }
        placed.push_back({cursor.block(), nullptr, 0});
    }

    // Rows [from, to) of the table; a page on which the table goes on begins with its heading.
    void add_rows(QTextCursor& cursor, const QTextTable& table, const Columns& columns, int from,
                  int to) {
        const bool with_heading = from > 1;
        const int copied_from = with_heading ? from : 0;
        cursor.insertFragment(table_rows(table, copied_from, to - copied_from));
        auto* copy = qobject_cast<QTextTable*>(document->rootFrame()->childFrames().last());
        if (with_heading) {
            copy->insertRows(0, 1);
            for (int column = 0; column < table.columns(); ++column) {
                copy_cell(table.cellAt(0, column), copy->cellAt(0, column));
            }
        }
        QTextTableFormat format = copy->format();
        format.setColumnWidthConstraints(columns.widths);
        // On the pages of a row taller than a page, Qt repeats the heading row.
        format.setHeaderRowCount(table.rows() > 1 ? 1 : 0);
        copy->setFormat(format);
        const int shift = with_heading ? 1 - from : 0;
        for (int row = from; row < to; ++row) {
            placed.push_back({{}, copy, row + shift});
        }
    }

    std::unique_ptr<QTextDocument> document;
    std::vector<Placed> placed;
};

// The pages of one page's document: usually one; more for a piece taller than a page.
struct Sheet {
    std::size_t first;
    std::size_t count;
    int pages;
};

class Pager {
public:
    Pager(const QTextDocument& document, QPagedPaintDevice& device)
        : source(document), pieces(pieces_of(document)) {
        for (const Piece& piece : pieces) {
            if (piece.table && !columns.count(piece.table)) {
                columns.emplace(piece.table, measure_columns(source, *piece.table));
            }
        }
        const qreal page_height = source.pageSize().height();
        number_font = source.defaultFont();
        const QFontMetricsF metrics(number_font, &device);
        number_height = metrics.height() * (1 + PAGE_NUMBER_GAP_LINES);
        if (!pieces.empty() && pieces.front().table == nullptr) {
            title = blank_like(source);
            QTextCursor cursor(title.get());
            cursor.setBlockFormat(pieces.front().block.blockFormat());
            cursor.setBlockCharFormat(pieces.front().block.charFormat());
            cursor.insertFragment(
                characters(source, pieces.front().block.position(),
                           pieces.front().block.position() + pieces.front().block.length() - 1));
            title->setPageSize(QSizeF(source.pageSize().width(), page_height));
            title_height = title->documentLayout()->documentSize().height();
        }
        first_page_room = page_height - number_height;
        later_page_room = first_page_room - title_height;
    }

    // Which pieces go on which pages.
    std::vector<Sheet> plan() const {
        std::vector<Sheet> sheets;
        std::size_t first = 0;
        std::size_t take = FIRST_TRY;
        while (first < pieces.size()) {
            const qreal room = sheets.empty() ? first_page_room : later_page_room;
            const std::size_t count = std::min(take, pieces.size() - first);
            const PageDocument page(source, columns, pieces, first, count, room);
            const std::vector<qreal> bottoms = page.bottoms();
            const auto fitting = static_cast<std::size_t>(
                std::find_if(bottoms.begin(), bottoms.end(),
                             [room](qreal bottom) { return bottom > room; }) -
                bottoms.begin());
            if (fitting == count && first + count < pieces.size()) {
                take *= 2;
                continue;
            }
            if (fitting == 0) {
                // Taller than a page: the piece gets pages of its own, broken by Qt.
                const PageDocument alone(source, columns, pieces, first, 1, room);
                sheets.push_back({first, 1, alone.page_count()});
                ++first;
                continue;
            }
            sheets.push_back({first, fitting, 1});
            first += fitting;
            take = fitting + SPARE_PIECES;
        }
        return sheets;
    }

    void print(QPainter& painter, QPagedPaintDevice& device,
               const std::vector<Sheet>& sheets) const {
        int total = 0;
        for (const Sheet& sheet : sheets) {
            total += sheet.pages;
        }
        int number = 0;
        for (const Sheet& sheet : sheets) {
            const qreal room = number == 0 ? first_page_room : later_page_room;
            const PageDocument page(source, columns, pieces, sheet.first, sheet.count, room);
            for (int part = 0; part < sheet.pages; ++part) {
                if (number > 0) {
                    device.newPage();
                }
                ++number;
                painter.save();
                if (number > 1 && title) {
                    paint_title(painter);
                    painter.translate(0, title_height);
                }
                page.paint(painter, part);
                painter.restore();
                paint_number(painter, number, total);
            }
        }
    }

private:
    void paint_title(QPainter& painter) const {
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black);
        context.clip = QRectF(QPointF(0, 0), QSizeF(source.pageSize().width(), title_height));
        title->documentLayout()->draw(&painter, context);
    }

    void paint_number(QPainter& painter, int number, int total) const {
        painter.save();
        painter.setFont(number_font);
        painter.setPen(Qt::black);
        const QSizeF page = source.pageSize();
        const qreal line = number_height / (1 + PAGE_NUMBER_GAP_LINES);
        painter.drawText(QRectF(0, page.height() - line, page.width(), line),
                         Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("Seite %1 von %2").arg(number).arg(total));
        painter.restore();
    }

    const QTextDocument& source;
    std::vector<Piece> pieces;
    std::map<const QTextTable*, Columns> columns;
    std::unique_ptr<QTextDocument> title;
    qreal title_height = 0;
    QFont number_font;
    qreal number_height = 0;
    qreal first_page_room = 0;
    qreal later_page_room = 0;
};

} // namespace

void print_document(QTextDocument& document, QPagedPaintDevice& device) {
    if (!cut_into_pieces(document)) {
        document.print(&device);
        return;
    }
    Pager pager(document, device);
    const std::vector<Sheet> sheets = pager.plan();
    QPainter painter(&device);
    if (!painter.isActive()) {
        return; // as QTextDocument::print: the device reports its own failure
    }
    pager.print(painter, device, sheets);
}

} // namespace app
