#include "app/reports/paged_table.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

// How the pages are made: the widest text of each column gives the column widths, shared by
// all tables; the columns that wrap share what room is left. Then each row's height is its
// tallest cell, in lines; where the lines of a wrapped text begin is kept, so each text is laid
// out once. The rows are placed twice with these heights: once to count the pages, once to draw
// them. A row taller than a page goes on over the next pages, line by line.

namespace app {

namespace {

// The room around the content, as the documents laid out by Qt had it.
constexpr qreal DOCUMENT_MARGIN = 4;
constexpr qreal CELL_PADDING = 4;
constexpr qreal BORDER = 1;
constexpr qreal TITLE_SCALE = 1.5;
constexpr qreal SECTION_SCALE = 1.2;
constexpr qreal PARAGRAPH_SPACE = 12;
constexpr qreal SECTION_SPACE_BEFORE = 14;
constexpr qreal TABLE_SPACE_BEFORE = 2;
constexpr qreal TABLE_SPACE_AFTER = 14;
// Between the labels and the values of figures.
constexpr qreal FIGURE_GAP = 24;
// A column that wraps keeps at least this share of the table's width, or its widest text, as
// far as the room beside the other columns allows.
constexpr qreal WRAPPING_SHARE = 0.25;
// The page number stands this many of its lines below the page's content.
constexpr qreal PAGE_NUMBER_GAP_LINES = 1.5;
// Widths of that many texts are remembered: dates, times and names repeat down a long table.
constexpr qsizetype REMEMBERED_WIDTHS = 8192;
const QColor TITLE_COLOUR(0x8a, 0x6d, 0x2a);
const QColor HEADING_BACKGROUND(0xee, 0xee, 0xee);
const QColor BORDER_COLOUR(0x80, 0x80, 0x80);

// A cell's text on one line: line breaks and runs of blanks as one space, as in a paragraph.
QString cell_text(const QString& text) {
    return text.simplified();
}

// The text of a paragraph: each of its lines on a line of its own.
QString paragraph_text(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        line = line.simplified();
    }
    return lines.join(QChar::LineSeparator);
}

QFont scaled(QFont font, qreal scale, bool bold) {
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * scale);
    } else {
        font.setPixelSize(qRound(font.pixelSize() * scale));
    }
    font.setBold(bold);
    return font;
}

// A font with the height and ascent of its lines on the device, as its text layouts give them.
struct LineFont {
    LineFont(const QFont& of, QPaintDevice& device) : font(of), metrics(of, &device) {
        QTextLayout probe(QStringLiteral("X"), font, &device);
        probe.beginLayout();
        const QTextLine line = probe.createLine();
        probe.endLayout();
        height = line.height();
        ascent = line.ascent();
    }

    QFont font;
    QFontMetricsF metrics;
    qreal height = 0;
    qreal ascent = 0;
};

class WidthMeter {
public:
    explicit WidthMeter(const QFontMetricsF& font_metrics) : metrics(font_metrics) {}

    qreal width(const QString& text) {
        if (const auto known = widths.constFind(text); known != widths.constEnd()) {
            return *known;
        }
        if (widths.size() >= REMEMBERED_WIDTHS) {
            widths.clear();
        }
        return *widths.insert(text, metrics.horizontalAdvance(text));
    }

private:
    QFontMetricsF metrics;
    QHash<QString, qreal> widths;
};

// Where the lines of texts laid out at a width begin: per text the start of each line after its
// first, so that a text is laid out once and then drawn line by line. A text of one line costs
// one offset.
class LineBreaks {
public:
    // Lays out `text` in lines of `width` and keeps where they begin.
    void add(const QString& text, const LineFont& font, qreal width, QPaintDevice& device) {
        QTextLayout layout(text, font.font, &device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (line.textStart() > 0) {
                starts.push_back(static_cast<std::uint32_t>(line.textStart()));
            }
        }
        layout.endLayout();
        ends.push_back(static_cast<std::uint32_t>(starts.size()));
    }
    // The same for a text of one paragraph, filled word by word from the widths of its pieces
    // between the places where a line may break, which repeat down a table; laid out as a whole
    // when a piece is wider than a line.
    void add_words(const QString& text, const LineFont& font, qreal width, WidthMeter& meter,
                   QPaintDevice& device) {
        const std::size_t first = starts.size();
        const qreal space = meter.width(QStringLiteral(" "));
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
        qreal used = 0;
        for (qsizetype from = 0; from < text.size();) {
            qsizetype to = finder.toNextBoundary();
            if (to <= from) {
                to = text.size();
            }
            qsizetype word_end = to;
            while (word_end > from && text.at(word_end - 1).isSpace()) {
                --word_end;
            }
            const qreal word = meter.width(text.mid(from, word_end - from));
            if (word > width) {
                starts.resize(first);
                add(text, font, width, device);
                return;
            }
            if (from > 0 && used + word > width) {
                starts.push_back(static_cast<std::uint32_t>(from));
                used = 0;
            }
            used += word + qreal(to - word_end) * space;
            from = to;
        }
        ends.push_back(static_cast<std::uint32_t>(starts.size()));
    }
    // A text of one line.
    void add_line() { ends.push_back(static_cast<std::uint32_t>(starts.size())); }

    int line_count(std::size_t text) const { return int(ends[text + 1] - ends[text]) + 1; }

    // Lines [from, to) of text number `index`, the top of line `from` at `top_left`, in the
    // painter's pen and font.
    void draw(QPainter& painter, std::size_t index, const QString& text, const LineFont& font,
              QPointF top_left, int from, int to) const {
        const int lines = line_count(index);
        for (int line = from; line < std::min(to, lines); ++line) {
            const qsizetype begin = line == 0 ? 0 : starts[ends[index] + line - 1];
            qsizetype end = line + 1 == lines ? text.size() : starts[ends[index] + line];
            while (end > begin && text.at(end - 1).isSpace()) {
                --end;
            }
            if (end > begin) {
                painter.drawText(top_left + QPointF(0, (line - from) * font.height + font.ascent),
                                 text.mid(begin, end - begin));
            }
        }
    }

private:
    std::vector<std::uint32_t> starts;
    // Text i's starts are [ends[i], ends[i + 1]).
    std::vector<std::uint32_t> ends{0};
};

// A text's line breaks at a width: laid out only when it does not fit on one line.
void add_text_lines(LineBreaks& breaks, const QString& text, const LineFont& font, qreal width,
                    QPaintDevice& device) {
    if (!text.contains(QChar::LineSeparator) && font.metrics.horizontalAdvance(text) <= width) {
        breaks.add_line();
    } else {
        breaks.add(text, font, width, device);
    }
}

} // namespace

// The document measured for one device, and its placing on pages: counted, or drawn.
class PageFlow {
public:
    PageFlow(const PagedTable& table, QPagedPaintDevice& paint_device)
        : document(table), device(paint_device), body(QFont(), device),
          bold(scaled(QFont(), 1, true), device), title(scaled(QFont(), TITLE_SCALE, true), device),
          section(scaled(QFont(), SECTION_SCALE, true), device) {
        page_width = device.width();
        page_height = device.height();
        content_width = page_width - 2 * DOCUMENT_MARGIN;
        bottom = page_height - body.height * (1 + PAGE_NUMBER_GAP_LINES);
        cell_inset = CELL_PADDING + BORDER / 2;
        heading_height = body.height + 2 * CELL_PADDING + BORDER;
        add_text_lines(title_lines, document.title_, title, content_width, device);
        title_height = title_lines.line_count(0) * title.height;
        for (const PagedTable::Block& block : document.blocks_) {
            if (block.table < 0 && block.figures < 0) {
                add_text_lines(block_lines, block.text, _font_of(block.style), content_width,
                               device);
            } else {
                block_lines.add_line();
            }
        }
        for (std::size_t index = 0; index < document.blocks_.size(); ++index) {
            if (document.blocks_[index].table >= 0) {
                tail = index + 1;
            }
        }
        _measure_columns();
        _measure_rows();
    }

    // Places everything; draws it when a painter is given. Returns the number of pages.
    int run(QPainter* on, int total) {
        painter = on;
        total_pages = total;
        page = 0;
        _start_page();
        for (std::size_t index = 0; index < document.blocks_.size(); ++index) {
            const PagedTable::Block& block = document.blocks_[index];
            if (index == tail) {
                if (tail_apart && y > page_top) {
                    _next_page();
                }
                tail_page = page;
            }
            if (block.figures >= 0) {
                _place_figures(document.figures_[std::size_t(block.figures)]);
            } else if (block.table < 0) {
                const bool table_follows =
                    index + 1 < document.blocks_.size() && document.blocks_[index + 1].table >= 0;
                _place_text(index, table_follows
                                       ? _table_start_height(document.blocks_[index + 1].table)
                                       : 0);
            } else {
                _place_table(static_cast<std::size_t>(block.table));
            }
        }
        if (document.last_page_bottom_ > 0) {
            const bool reaches_in = y > _last_page_bottom();
            if ((reaches_in || page != tail_page) && !painter && !tail_apart &&
                tail < document.blocks_.size()) {
                // What follows the last table goes on the last page, whole, above the room
                // kept free.
                tail_apart = true;
                return run(nullptr, 0);
            }
            if (reaches_in) {
                _next_page();
            }
        }
        _finish_page();
        return page;
    }

private:
    const LineFont& _font_of(TextStyle style) const {
        switch (style) {
        case TextStyle::Total:
            return bold;
        case TextStyle::Section:
            return section;
        case TextStyle::Plain:
            break;
        }
        return body;
    }

    void _measure_columns() {
        const std::size_t count = document.columns_.size();
        WidthMeter heading_meter(bold.metrics);
        std::vector<qreal> natural(count, 0);
        for (std::size_t column = 0; column < count; ++column) {
            natural[column] = heading_meter.width(document.columns_[column].heading);
            if (document.columns_[column].wraps) {
                wrapping.push_back(column);
            }
        }
        for (const PagedTable::Table& table : document.tables_) {
            std::vector<float>& advances = wrapping_widths.emplace_back();
            advances.reserve(table.count * wrapping.size());
            for (std::size_t row = 0; row < table.count; ++row) {
                const QStringList cells = table.cells(row);
                for (std::size_t column = 0; column < count; ++column) {
                    const qreal width = meter.width(cell_text(cells.value(qsizetype(column))));
                    natural[column] = std::max(natural[column], width);
                    if (document.columns_[column].wraps) {
                        advances.push_back(static_cast<float>(width));
                    }
                }
            }
        }
        const qreal edges = 2 * CELL_PADDING + BORDER;
        qreal sum = 0;
        for (qreal& width : natural) {
            width += edges;
            sum += width;
        }
        widths = natural;
        if (sum <= content_width) {
            // Full width: the room left goes to the columns that wrap, after their widths, or
            // to all alike.
            qreal wrapping_sum = 0;
            for (std::size_t column : wrapping) {
                wrapping_sum += natural[column];
            }
            for (std::size_t column = 0; column < count; ++column) {
                if (wrapping.empty()) {
                    widths[column] += (content_width - sum) / qreal(count);
                } else if (document.columns_[column].wraps) {
                    widths[column] += (content_width - sum) * natural[column] / wrapping_sum;
                }
            }
        } else {
            qreal room = content_width;
            for (std::size_t column = 0; column < count; ++column) {
                if (!document.columns_[column].wraps) {
                    room -= natural[column];
                }
            }
            const qreal share = std::min(content_width * WRAPPING_SHARE,
                                         room / qreal(std::max<std::size_t>(1, wrapping.size())));
            qreal least_sum = 0;
            qreal flexible = 0;
            for (std::size_t column = 0; column < count; ++column) {
                if (document.columns_[column].wraps) {
                    widths[column] = std::min(
                        natural[column],
                        std::max(share,
                                 heading_meter.width(document.columns_[column].heading) + edges));
                    flexible += natural[column] - widths[column];
                }
                least_sum += widths[column];
            }
            if (least_sum < content_width && flexible > 0) {
                for (std::size_t column : wrapping) {
                    widths[column] +=
                        (content_width - least_sum) * (natural[column] - widths[column]) / flexible;
                }
            }
        }
        lefts.assign(1, DOCUMENT_MARGIN);
        for (qreal width : widths) {
            lefts.push_back(lefts.back() + width);
        }
        for (std::size_t column = 0; column < count; ++column) {
            heading_lefts.push_back(
                lefts[column] + cell_inset +
                (_inner_width(column) - heading_meter.width(document.columns_[column].heading)) /
                    2);
        }
    }

    qreal _inner_width(std::size_t column) const {
        return widths[column] - 2 * CELL_PADDING - BORDER;
    }

    // The line breaks of every cell of the columns that wrap, laid out only when too wide.
    void _measure_rows() {
        for (std::size_t index = 0; index < document.tables_.size(); ++index) {
            const PagedTable::Table& table = document.tables_[index];
            const std::vector<float>& advances = wrapping_widths[index];
            LineBreaks& breaks = cell_lines.emplace_back();
            for (std::size_t row = 0; row < table.count; ++row) {
                std::optional<QStringList> cells;
                for (std::size_t part = 0; part < wrapping.size(); ++part) {
                    const std::size_t column = wrapping[part];
                    if (advances[row * wrapping.size() + part] <= _inner_width(column)) {
                        breaks.add_line();
                        continue;
                    }
                    if (!cells) {
                        cells = table.cells(row);
                    }
                    breaks.add_words(cell_text(cells->value(qsizetype(column))), body,
                                     _inner_width(column), meter, device);
                }
            }
        }
        wrapping_widths.clear();
    }

    // The lines of a row: those of its tallest cell.
    std::uint32_t _row_lines(std::size_t table, std::size_t row) const {
        int lines = 1;
        for (std::size_t part = 0; part < wrapping.size(); ++part) {
            lines = std::max(lines, cell_lines[table].line_count(row * wrapping.size() + part));
        }
        return static_cast<std::uint32_t>(lines);
    }

    qreal _row_height(std::uint32_t lines) const {
        return lines * body.height + 2 * CELL_PADDING + BORDER;
    }

    // The room a table needs on a page to begin there: its headings and a line of its first row.
    qreal _table_start_height(int table) const {
        return PARAGRAPH_SPACE + heading_height +
               (document.tables_[std::size_t(table)].count > 0 ? _row_height(1) : 0);
    }

    void _start_page() {
        if (page > 0 && painter) {
            device.newPage();
        }
        ++page;
        y = DOCUMENT_MARGIN + (page == 1 ? document.first_page_top_ : 0);
        if (painter) {
            painter->setPen(TITLE_COLOUR);
            painter->setFont(title.font);
            title_lines.draw(*painter, 0, document.title_, title, QPointF(DOCUMENT_MARGIN, y), 0,
                             title_lines.line_count(0));
        }
        y += title_height;
        space_after = PARAGRAPH_SPACE;
        page_top = y;
    }

    void _finish_page() {
        if (!painter) {
            return;
        }
        const qreal number_bottom =
            page_height - (page == total_pages ? document.last_page_bottom_ : 0);
        painter->setPen(Qt::black);
        painter->setFont(body.font);
        painter->drawText(QRectF(0, number_bottom - body.height, page_width, body.height),
                          Qt::AlignHCenter | Qt::AlignBottom,
                          QStringLiteral("Seite %1 von %2").arg(page).arg(total_pages));
        if (document.page_drawing_) {
            painter->save();
            document.page_drawing_(*painter, page, total_pages);
            painter->restore();
        }
    }

    // Where the content of the last page ends at the latest.
    qreal _last_page_bottom() const { return bottom - document.last_page_bottom_; }

    void _next_page() {
        _finish_page();
        _start_page();
    }

    // A paragraph, on the next page when it does not fit; `keep` more of what follows with it.
    // One taller than a page goes on over the next pages.
    void _place_text(std::size_t index, qreal keep) {
        const PagedTable::Block& block = document.blocks_[index];
        const LineFont& font = _font_of(block.style);
        const int lines = block_lines.line_count(index);
        const qreal before =
            block.style == TextStyle::Section ? SECTION_SPACE_BEFORE : PARAGRAPH_SPACE;
        if (y + std::max(space_after, before) + lines * font.height + keep > bottom &&
            y > page_top) {
            _next_page();
        }
        y += std::max(space_after, before);
        for (int from = 0; from < lines;) {
            const int room = std::max(1, int(std::floor((bottom - y) / font.height)));
            const int to = std::min(lines, from + room);
            if (painter) {
                painter->setPen(Qt::black);
                painter->setFont(font.font);
                block_lines.draw(*painter, index, block.text, font, QPointF(DOCUMENT_MARGIN, y),
                                 from, to);
            }
            y += (to - from) * font.height;
            from = to;
            if (from < lines) {
                _next_page();
                y += PARAGRAPH_SPACE;
            }
        }
        space_after = PARAGRAPH_SPACE;
    }

    // Labels and values in two columns at the right edge, moved whole to the next page when
    // they do not fit; a sum line under a rule.
    void _place_figures(const std::vector<Figure>& figures) {
        qreal label_width = 0;
        qreal value_width = 0;
        qreal height = 0;
        for (const Figure& figure : figures) {
            const LineFont& font = _font_of(figure.style);
            label_width = std::max(label_width, font.metrics.horizontalAdvance(figure.label));
            value_width = std::max(value_width, font.metrics.horizontalAdvance(figure.value));
            height += font.height;
        }
        const qreal before = std::max(space_after, PARAGRAPH_SPACE);
        if (y + before + height > bottom && y > page_top) {
            _next_page();
        }
        y += before;
        const qreal right = DOCUMENT_MARGIN + content_width;
        const qreal value_left = right - value_width;
        const qreal label_left = value_left - FIGURE_GAP - label_width;
        for (const Figure& figure : figures) {
            const LineFont& font = _font_of(figure.style);
            if (painter) {
                if (figure.style == TextStyle::Total) {
                    painter->setPen(BORDER_COLOUR);
                    painter->drawLine(QLineF(label_left, y, right, y));
                }
                painter->setPen(Qt::black);
                painter->setFont(font.font);
                const qreal baseline = y + font.ascent;
                painter->drawText(
                    QPointF(value_left - FIGURE_GAP - font.metrics.horizontalAdvance(figure.label),
                            baseline),
                    figure.label);
                painter->drawText(
                    QPointF(right - font.metrics.horizontalAdvance(figure.value), baseline),
                    figure.value);
            }
            y += font.height;
        }
        space_after = PARAGRAPH_SPACE;
    }

    void _place_table(std::size_t index) {
        const PagedTable::Table& table = document.tables_[index];
        if (y + _table_start_height(int(index)) > bottom && y > page_top) {
            _next_page();
        }
        _space_before_table();
        _draw_headings();
        for (std::size_t row = 0; row < table.count; ++row) {
            const std::uint32_t count = _row_lines(index, row);
            if (y + _row_height(count) > bottom &&
                _row_height(count) <= bottom - page_top - PARAGRAPH_SPACE - heading_height) {
                _continue_table();
            }
            // A row taller than a page: as many of its lines on each page as there is room for.
            std::uint32_t from = 0;
            while (true) {
                const auto room = static_cast<std::uint32_t>(std::max(
                    0.0, std::floor((bottom - y - 2 * CELL_PADDING - BORDER) / body.height)));
                if (room == 0) {
                    _continue_table();
                    continue;
                }
                const std::uint32_t to = std::min(count, from + room);
                if (painter) {
                    _draw_row(index, row, from, to);
                }
                y += _row_height(to - from);
                if (to == count) {
                    break;
                }
                from = to;
                _continue_table();
            }
        }
        _draw_column_lines();
        space_after = TABLE_SPACE_AFTER;
    }

    // The table goes on on the next page, under its headings.
    void _continue_table() {
        _draw_column_lines();
        _next_page();
        _space_before_table();
        _draw_headings();
    }

    // A table follows a paragraph closely, the title line as a paragraph does.
    void _space_before_table() { y += y == page_top ? PARAGRAPH_SPACE : TABLE_SPACE_BEFORE; }

    void _draw_headings() {
        segment_top = y;
        if (painter) {
            painter->fillRect(
                QRectF(lefts.front(), y, lefts.back() - lefts.front(), heading_height),
                HEADING_BACKGROUND);
            rules.append(QLineF(lefts.front(), y, lefts.back(), y));
            rules.append(
                QLineF(lefts.front(), y + heading_height, lefts.back(), y + heading_height));
            painter->setPen(Qt::black);
            painter->setFont(bold.font);
            for (std::size_t column = 0; column < widths.size(); ++column) {
                painter->drawText(QPointF(heading_lefts[column], y + cell_inset + bold.ascent),
                                  document.columns_[column].heading);
            }
            painter->setFont(body.font);
        }
        y += heading_height;
    }

    // Lines [from, to) of a row at y, in the pen and font that the headings leave.
    void _draw_row(std::size_t table, std::size_t row, std::uint32_t from, std::uint32_t to) {
        const QStringList cells = document.tables_[table].cells(row);
        const qreal top = y + cell_inset;
        std::size_t part = 0;
        for (std::size_t column = 0; column < widths.size(); ++column) {
            const QString text = cell_text(cells.value(qsizetype(column)));
            const TableColumn& kind = document.columns_[column];
            const qreal left = lefts[column] + cell_inset;
            if (kind.wraps) {
                cell_lines[table].draw(*painter, row * wrapping.size() + part++, text, body,
                                       QPointF(left, top), int(from), int(to));
            } else if (from == 0 && !text.isEmpty()) {
                const qreal x =
                    kind.right_aligned ? left + _inner_width(column) - meter.width(text) : left;
                painter->drawText(QPointF(x, top + body.ascent), text);
            }
        }
        const qreal row_bottom = y + _row_height(to - from);
        rules.append(QLineF(lefts.front(), row_bottom, lefts.back(), row_bottom));
    }

    // The lines between the rows and the columns of the table's part on this page, at once.
    void _draw_column_lines() {
        if (!painter) {
            return;
        }
        for (qreal x : lefts) {
            rules.append(QLineF(x, segment_top, x, y));
        }
        painter->setPen(BORDER_COLOUR);
        painter->drawLines(rules);
        rules.clear();
    }

    const PagedTable& document;
    QPagedPaintDevice& device;
    LineFont body;
    LineFont bold;
    LineFont title;
    LineFont section;
    WidthMeter meter{body.metrics};
    qreal page_width = 0;
    qreal page_height = 0;
    qreal content_width = 0;
    qreal bottom = 0;
    qreal cell_inset = 0;
    qreal heading_height = 0;
    qreal title_height = 0;
    std::vector<std::size_t> wrapping;
    std::vector<std::vector<float>> wrapping_widths;
    std::vector<qreal> widths;
    std::vector<qreal> lefts;
    std::vector<qreal> heading_lefts;
    LineBreaks title_lines;
    // One text per block, a table's none.
    LineBreaks block_lines;
    // Per table, one text per row and column that wraps.
    std::vector<LineBreaks> cell_lines;

    // The blocks after the last table, from this index, and whether they begin a page.
    std::size_t tail = 0;
    bool tail_apart = false;
    int tail_page = 0;

    QPainter* painter = nullptr;
    int total_pages = 0;
    int page = 0;
    qreal y = 0;
    qreal page_top = 0;
    qreal segment_top = 0;
    qreal space_after = 0;
    QList<QLineF> rules;
};

PagedTable::PagedTable(QString title, std::vector<TableColumn> columns)
    : title_(paragraph_text(title)), columns_(std::move(columns)) {}

void PagedTable::add_text(const QString& text, TextStyle style) {
    blocks_.push_back({paragraph_text(text), style, -1});
}

void PagedTable::add_table(std::size_t count, RowCells cells) {
    blocks_.push_back({{}, TextStyle::Plain, int(tables_.size())});
    tables_.push_back({count, std::move(cells)});
}

void PagedTable::add_figures(std::vector<Figure> figures) {
    for (Figure& figure : figures) {
        figure.label = cell_text(figure.label);
        figure.value = cell_text(figure.value);
    }
    blocks_.push_back({{}, TextStyle::Plain, -1, int(figures_.size())});
    figures_.push_back(std::move(figures));
}

void PagedTable::keep_first_page_top(qreal height) {
    first_page_top_ = height;
}

void PagedTable::keep_last_page_bottom(qreal height) {
    last_page_bottom_ = height;
}

void PagedTable::set_page_drawing(PageDrawing drawing) {
    page_drawing_ = std::move(drawing);
}

bool PagedTable::print(QPagedPaintDevice& device) const {
    PageFlow flow(*this, device);
    const int pages = flow.run(nullptr, 0);
    QPainter painter(&device);
    if (!painter.isActive()) {
        return false;
    }
    flow.run(&painter, pages);
    return true;
}

} // namespace app
