// Page layout of report elements, table breaking, charts and the PDF writer.
#include "ReportRenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Page geometry is in the renderer's logical units, tenths of a millimetre, as the mm * 10
// conversions below show.
constexpr double marginLeft = 180;
constexpr double marginRight = 150;
constexpr double marginTop = 130;
constexpr double marginBottom = 110;
constexpr double footerHeight = 70;
constexpr double contentWidth = ReportRenderer::pageWidth - marginLeft - marginRight;
// Body content stops 20 units above the footer band. The band starts at pageHeight - marginBottom
// - footerHeight, where paintPage draws the footer rule.
constexpr double contentBottom = ReportRenderer::pageHeight - marginBottom - footerHeight - 20;
// Inner padding of cells and text boxes; tables use 0.6 of it above and below the text.
constexpr double cellPad = 12;
constexpr double ruleWidth = 4;

// Fonts sized in logical units (pixels of the 0.1 mm grid): 10.5 pt is 3.7 mm.
QFont font(TextStyle style, double scale = 1.0)
{
    // A list of CJK families, so that Chinese text finds the first one installed; hinting is off,
    // so that widths measured at layout match the printed glyphs.
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                   QStringLiteral("Droid Sans Fallback")});
    f.setHintingPreference(QFont::PreferNoHinting);
    // The body size is 37 units; Bold keeps it, Heading uses 64 and Calligraphic 78.
    int size = 37;
    switch (style) {
    case TextStyle::Body:
        break;
    case TextStyle::Bold:
        f.setBold(true);
        break;
    case TextStyle::Heading:
        size = 64;
        f.setBold(true);
        break;
    case TextStyle::Calligraphic:
        // A brush script where the system has one, else the serif of the CJK family.
        f.setFamilies({QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL KaitiM GB"),
                       QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
        f.setBold(true);
        size = 78;
        break;
    }
    // The scale multiplies before rounding: Heading at scale 1.5 gives lround(96.0) = 96 units.
    f.setPixelSize(int(std::lround(size * scale)));
    return f;
}

QFont tableFont(bool bold)
{
    QFont f = font(bold ? TextStyle::Bold : TextStyle::Body);
    // Table text uses a fixed 34 units, whatever size the style would give.
    f.setPixelSize(34);
    return f;
}

// Lines of a text wrapped to a width (at word boundaries, or anywhere in Chinese text).
QStringList wrap(const QString& text, const QFont& f, double width)
{
    QStringList out;
    QString normal = text;
    // CRLF is replaced first so that it counts as one break rather than two; a lone CR then counts
    // as a break too.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QFontMetricsF fm(f);
    // Each paragraph gives at least one line, and an empty one stays an empty line, so "a\n\nb"
    // gives "a", "" and "b".
    for (const QString& para : normal.split(QLatin1Char('\n'))) {
        // A paragraph that fits is kept whole without running a text layout.
        if (fm.horizontalAdvance(para) <= width) {
            out << para;
            continue;
        }
        QTextLayout layout(para, f);
        QTextOption option;
        // Breaks at spaces where it can, otherwise between any two characters, which is how
        // Chinese text without spaces wraps.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        // Each line gets the full width and returns the part of the paragraph it holds, so the
        // lines together give back the paragraph.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            out << para.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return out;
}

void drawLines(QPainter& p, const QFont& f, const QStringList& lines, const QRectF& box, Qt::Alignment align)
{
    p.setFont(f);
    const QFontMetricsF fm(f);
    // The first baseline is the box top plus the ascent, and each next line goes one lineSpacing
    // lower. The box's height is not used, and nothing is clipped to it.
    double y = box.top() + fm.ascent();
    for (const QString& line : lines) {
        double x = box.left();
        const double w = fm.horizontalAdvance(line);
        // Alignment is worked out per line from its own width, so each wrapped line of centred
        // text is centred on its own.
        if (align & Qt::AlignHCenter)
            x = box.left() + (box.width() - w) / 2;
        else if (align & Qt::AlignRight)
            x = box.right() - w;
        p.drawText(QPointF(x, y), line);
        y += fm.lineSpacing();
    }
}

QPen linePen(double width = ruleWidth, const QColor& colour = Qt::black)
{
    QPen pen(colour);
    pen.setWidthF(width);
    // Flat caps end a line exactly at its end points, so rules and frames do not stick out by half
    // the pen width.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

using Op = std::function<void(QPainter&)>;
using Page = std::vector<Op>;

// Turns a Document into pages of deferred paint operations. Every position is worked out here
// against the cursor m_y and captured in a closure; painting later only replays the closures.
// Alongside, it records each page's text in m_texts.
class Layouter {
public:
    Layouter(const Document& doc, std::vector<Page>& pages, std::vector<QStringList>& texts)
        : m_doc(doc), m_pages(pages), m_texts(texts)
    {
    }

    // A first page, with its header, is opened before any band. A keepTogether band that would
    // break here starts on a fresh page, unless the current page is still empty.
    void run()
    {
        newPage();
        for (const Band& band : m_doc.bands) {
            if (band.keepTogether && !atTop() && breaksHere(band))
                newPage();
            for (const Element& e : band.elements)
                std::visit([this](const auto& element) { place(element); }, e);
        }
    }

private:
    // Whether a band laid out from here would break onto the next page, though it would fit on
    // one page of its own.
    bool breaksHere(const Band& band) const
    {
        // The probe lays the band out into throwaway vectors, starting from this layouter's
        // cursor. Any page break it takes adds a second page to its own vector.
        std::vector<Page> pages;
        std::vector<QStringList> texts;
        Layouter probe(m_doc, pages, texts);
        pages.emplace_back();
        texts.emplace_back();
        probe.m_y = m_y;
        probe.m_bodyTop = m_bodyTop;
        for (const Element& e : band.elements)
            std::visit([&probe](const auto& element) { probe.place(element); }, e);
        // The band counts as breaking only when exactly one page break occurs; a band that would
        // run over three or more pages from here is left where it is.
        return pages.size() == 2;
    }
    // Half a unit of tolerance absorbs rounding in m_y.
    bool atTop() const { return m_y <= m_bodyTop + 0.5; }
    bool fits(double h) const { return m_y + h <= contentBottom; }
    // Moves to a new page unless h fits here (or the page is still empty).
    void ensure(double h)
    {
        // On an empty page nothing moves on. Content taller than a page is then placed there and
        // runs past the bottom, rather than opening empty pages forever.
        if (!fits(h) && !atTop())
            newPage();
    }
    void add(Op op) { m_pages.back().push_back(std::move(op)); }
    void record(const QString& text)
    {
        // Empty strings are not recorded, so a page's text list holds only printed text.
        if (!text.isEmpty())
            m_texts.back() << text;
    }

    // The page header elements are placed again on every new page; m_bodyTop marks where the body
    // starts below them, which atTop relies on.
    void newPage()
    {
        m_pages.emplace_back();
        m_texts.emplace_back();
        m_y = marginTop;
        for (const Element& e : m_doc.pageHeader)
            std::visit([this](const auto& element) { placeHeader(element); }, e);
        m_bodyTop = m_y;
    }

    template <typename T> void placeHeader(const T& e)
    {
        // Only text lines, rules and spacers are honoured in a page header; other element kinds
        // there are skipped without a trace.
        if constexpr (std::is_same_v<T, TextLine> || std::is_same_v<T, Rule> || std::is_same_v<T, Spacer>)
            place(e);
    }

    void place(const Spacer& s)
    {
        // A spacer that does not fit is dropped entirely, so it never pushes content onto a new
        // page and never starts one.
        if (fits(s.mm * 10))
            m_y += s.mm * 10;
    }

    void place(const Rule&)
    {
        // A rule takes 16 units, with the line drawn across the content width at its middle.
        ensure(16);
        const double y = m_y + 8;
        add([y](QPainter& p) {
            p.setPen(linePen());
            p.drawLine(QPointF(marginLeft, y), QPointF(marginLeft + contentWidth, y));
        });
        m_y += 16;
    }

    // Each wrapped line is checked on its own, so a long paragraph can split between pages at any
    // line.
    void place(const TextLine& t)
    {
        const QFont f = font(t.style);
        const QFontMetricsF fm(f);
        const double lh = fm.lineSpacing();
        for (const QString& line : wrap(t.text, f, contentWidth)) {
            ensure(lh);
            const QRectF box(marginLeft, m_y, contentWidth, lh);
            const Qt::Alignment align = t.align;
            record(line);
            add([f, line, box, align](QPainter& p) {
                p.setPen(Qt::black);
                drawLines(p, f, {line}, box, align);
            });
            m_y += lh;
        }
        // After a paragraph, 15 percent of a line height is added as space.
        m_y += lh * 0.15;
    }

    void place(const LabelValueRows& rows)
    {
        const QFont f = font(rows.bold ? TextStyle::Bold : TextStyle::Body);
        const QFontMetricsF fm(f);
        // The number of columns is that of the longest row: rows of 2 and 3 pairs give 3 columns,
        // each a third of the content width.
        int columns = 1;
        for (const auto& row : rows.rows)
            columns = std::max<int>(columns, row.size());
        const double columnWidth = contentWidth / columns;
        QList<double> labelWidth(columns, 0);
        // Label widths are the widest label per column over all rows, so the values in a column
        // start at the same x.
        for (const auto& row : rows.rows)
            for (int c = 0; c < row.size(); ++c)
                labelWidth[c] = std::max(labelWidth[c], fm.horizontalAdvance(row[c].label));
        // Rows are 1.45 line spacings high, with the text centred vertically inside them.
        const double rowHeight = fm.lineSpacing() * 1.45;
        for (const auto& row : rows.rows) {
            ensure(rowHeight);
            for (int c = 0; c < row.size(); ++c) {
                const double x = marginLeft + c * columnWidth;
                const double valueX = x + labelWidth[c] + 20;
                const QString label = row[c].label;
                // The value is wrapped to what is left of the column after the label, a 20-unit
                // gap and a 20-unit right margin, and only its first line is kept.
                const QStringList value = wrap(cellText(row[c].value), f, columnWidth - (valueX - x) - 20).mid(0, 1);
                const double y = m_y + (rowHeight - fm.lineSpacing()) / 2;
                record(label);
                record(value.join(QString()));
                // The lambda captures copies of labelWidth and the fonts, since it runs only when
                // the page is painted.
                add([=](QPainter& p) {
                    p.setPen(Qt::black);
                    drawLines(p, f, {label}, QRectF(x, y, labelWidth[c], fm.lineSpacing()), Qt::AlignLeft);
                    drawLines(p, f, value, QRectF(valueX, y, columnWidth, fm.lineSpacing()), Qt::AlignLeft);
                });
            }
            m_y += rowHeight;
        }
    }

    // A framed block of wrapped text with an optional bold label. Its height is the larger of the
    // text and box.minHeightMm; when the text is longer than the page, the frame splits across
    // pages.
    void place(const TextBox& box)
    {
        const QFont label = font(TextStyle::Bold);
        const QFont body = font(TextStyle::Body);
        const QFontMetricsF fm(body);
        const double lh = fm.lineSpacing();
        const double labelHeight = QFontMetricsF(label).lineSpacing() * 1.3;
        const QStringList lines = wrap(box.text, body, contentWidth - 2 * cellPad - 10);
        const double minHeight = box.minHeightMm * 10;
        const double wanted = std::max(minHeight, lines.size() * lh + 2 * cellPad);
        // The label stays with at least the box's first lines.
        ensure(labelHeight + std::min(wanted, lh * 3 + 2 * cellPad));
        // Without a label, nothing is drawn or recorded, and no label height is used.
        if (!box.label.isEmpty()) {
            const QRectF at(marginLeft, m_y, contentWidth, labelHeight);
            const QString text = box.label;
            record(text);
            add([label, text, at](QPainter& p) {
                p.setPen(Qt::black);
                drawLines(p, label, {text}, at, Qt::AlignLeft);
            });
            m_y += labelHeight;
        }
        // The box continues on the next pages when its text is longer than a page.
        int next = 0;
        // The loop runs at least once. Empty text wraps to one empty line, so it still draws a
        // frame.
        do {
            // Each part needs room for at least one line plus padding, or it moves to the next
            // page.
            if (!fits(lh + 2 * cellPad))
                newPage();
            // With a line spacing of 50 and 500 units left, room is (500 - 24) / 50 = 9 lines. It
            // is never below 1, so the loop always moves forward.
            const int room = std::max(1, int((contentBottom - m_y - 2 * cellPad) / lh));
            const QStringList part = lines.mid(next, room);
            next += part.size();
            const bool last = next >= lines.size();
            double height = part.size() * lh + 2 * cellPad;
            // Only the last part is stretched to the minimum height, and never past the bottom of
            // the content area.
            if (last)
                height = std::max(height, std::min(minHeight, contentBottom - m_y));
            const QRectF frame(marginLeft, m_y, contentWidth, height);
            record(part.join(QString()));
            add([body, part, frame](QPainter& p) {
                p.setPen(linePen(3));
                p.setBrush(Qt::NoBrush);
                p.drawRect(frame);
                p.setPen(Qt::black);
                drawLines(p, body, part, frame.adjusted(cellPad + 5, cellPad, -cellPad, -cellPad), Qt::AlignLeft);
            });
            m_y += height;
        } while (next < lines.size());
    }

    // A chart is never split: it moves whole to the next page when its height does not fit, unless
    // the current page is empty.
    void place(const Chart& chart)
    {
        const double height = chart.heightMm * 10;
        ensure(height);
        const QRectF rect(marginLeft, m_y, contentWidth, height);
        record(chart.title);
        add([chart, rect](QPainter& p) { paintChart(p, chart, rect); });
        m_y += height;
    }

    void place(const CrossTable& cross)
    {
        // An empty cross table prints nothing: no columns, nothing to total.
        if (cross.rows.isEmpty())
            return;
        // A non-empty cross table is laid out as the Table that toTable gives.
        placeTable(cross.toTable());
    }

    void place(const Table& table) { placeTable(table); }

    // One table (or one horizontal part of a wide cross table).
    struct Part {
        // Heading texts of the part's columns, one per entry in widths.
        QStringList headings;
        QList<QVariantList> rows;
        QList<double> widths; // absolute
        QString span;         // heading over columns 1 .. n-2 (or n-1 without the total)
        // Index of the first column under the span heading; column 0, the row key, stays outside
        // it.
        int spanFrom = 1;
        // Number of columns the span heading covers; with 0, no span row is drawn.
        int spanCount = 0;
        // The part's left edge, which placeRow and placeHeadings start from.
        double left = marginLeft;
    };

    // Splits on spanHeading. Tables with one go through crossParts, which uses natural column
    // widths; all others share the block width in proportion to their relative widths and may be
    // set side by side.
    void placeTable(const Table& table)
    {
        const QFont head = tableFont(table.boldHeadings);
        const QFont body = tableFont(false);
        if (!table.spanHeading.isEmpty()) {
            for (const Part& part : crossParts(table, head, body))
                placePart(part, table, head, body);
            return;
        }
        const int columns = int(table.headings.size());
        // A table without headings prints nothing, not even its rows.
        if (columns == 0)
            return;
        // Missing relative widths count as 1.0: widths {2} over three columns give {2, 1, 1},
        // shares of 50, 25 and 25 percent.
        QList<double> rel = table.widths;
        while (rel.size() < columns)
            rel << 1.0;
        const int blocks = std::max(1, table.sideBySide);
        const double gap = blocks > 1 ? 60 : 0;
        // Two blocks split the content width less one 60-unit gap into two equal halves.
        const double blockWidth = (contentWidth - gap * (blocks - 1)) / blocks;
        double sum = 0;
        for (int c = 0; c < columns; ++c)
            sum += rel[c];
        Part part;
        part.headings = table.headings;
        for (int c = 0; c < columns; ++c)
            part.widths << blockWidth * rel[c] / sum;
        if (blocks == 1) {
            part.rows = table.rows;
            placePart(part, table, head, body);
            return;
        }
        // Side by side: the first half of the rows runs down the left block, the rest the right.
        Part wide;
        // The headings and widths are repeated once per block, with an empty 60-unit gap column
        // between blocks.
        for (int b = 0; b < blocks; ++b) {
            wide.headings << part.headings;
            wide.widths << part.widths;
            if (b + 1 < blocks) {
                wide.headings << QString();
                wide.widths << gap;
            }
        }
        // Rows per block are rounded up: 7 rows in 2 blocks give 4 lines; the left block holds
        // rows 0 to 3, the right one rows 4 to 6, and the last line's right half is left empty.
        const int perBlock = int((table.rows.size() + blocks - 1) / blocks);
        for (int r = 0; r < perBlock; ++r) {
            QVariantList line;
            for (int b = 0; b < blocks; ++b) {
                // A missing row or cell becomes a null value, which prints as nothing.
                const int index = b * perBlock + r;
                const QVariantList cells = index < table.rows.size() ? table.rows[index] : QVariantList();
                for (int c = 0; c < columns; ++c)
                    line << (c < cells.size() ? cells[c] : QVariant());
                if (b + 1 < blocks)
                    line << QVariant();
            }
            wide.rows << line;
        }
        // m_gapColumns tells placeRow which columns are gaps; it is reset afterwards so later
        // tables have none.
        m_gapColumns = columns;
        placePart(wide, table, head, body);
        m_gapColumns = 0;
    }

    // A cross table's columns at their natural widths, split into parts that fit the page, each
    // with the row-key column first; the total column goes with the last part.
    QList<Part> crossParts(const Table& table, const QFont& head, const QFont& body)
    {
        const int n = int(table.headings.size());
        const QFontMetricsF fh(head);
        const QFontMetricsF fb(body);
        QList<double> natural;
        for (int c = 0; c < n; ++c) {
            double w = fh.horizontalAdvance(table.headings[c]);
            for (const QVariantList& row : table.rows)
                if (c < row.size())
                    w = std::max(w, fb.horizontalAdvance(cellText(row[c])));
            // The widest of the heading and the cells, plus padding, kept between 130 and 420
            // units.
            natural << std::clamp(w + 2 * cellPad + 4, 130.0, 420.0);
        }
        QList<Part> parts;
        // Column 0 is the row key, column n - 1 the total, and columns 1 to n - 2 the factors that
        // the parts share out between them.
        int c = 1;
        // At least one part is made, even when there are no factor columns.
        while (c < n - 1 || parts.isEmpty()) {
            Part part;
            double used = natural[0];
            QList<int> cols{0};
            // A part always takes at least one factor, even one wider than the space left. When
            // the next factor is the last one (c == n - 2), room for the total column is kept
            // free, so that the total can join it.
            while (c < n - 1 && (cols.size() == 1 || used + natural[c] <= contentWidth - (c == n - 2 ? natural[n - 1] : 0))) {
                used += natural[c];
                cols << c++;
            }
            const bool last = c >= n - 1;
            // The total column joins the last part only if it fits in the width used so far.
            if (last && used + natural[n - 1] <= contentWidth)
                cols << n - 1;
            for (int k : cols) {
                part.headings << table.headings[k];
                part.widths << natural[k];
            }
            for (const QVariantList& row : table.rows) {
                QVariantList line;
                for (int k : cols)
                    line << (k < row.size() ? row[k] : QVariant());
                part.rows << line;
            }
            part.span = table.spanHeading;
            part.spanFrom = 1;
            // The span covers the factors, not the key or the total: columns {0, 1, 2, 3, n - 1}
            // give 5 - 1 - 1 = 3.
            part.spanCount = int(cols.size()) - 1 - (cols.last() == n - 1 ? 1 : 0);
            parts << part;
            if (last && cols.last() != n - 1) {
                // The total column did not fit beside the last factors: a part of its own.
                Part total;
                // The total's own part repeats the key column and has no span heading, so only its
                // heading row is drawn.
                total.headings << table.headings[0] << table.headings[n - 1];
                total.widths << natural[0] << natural[n - 1];
                for (const QVariantList& row : table.rows)
                    total.rows << QVariantList{row.value(0), row.value(n - 1)};
                parts << total;
            }
        }
        return parts;
    }

    // A row is as tall as its cell with the most wrapped lines; wrapping never uses less than 10
    // units of width. When asked, the wrapped lines of each cell come back for drawing.
    double rowHeight(const QVariantList& cells, const QList<double>& widths, const QFont& f,
                     QList<QStringList>* wrapped)
    {
        const QFontMetricsF fm(f);
        int lines = 1;
        for (int c = 0; c < widths.size(); ++c) {
            const QStringList w = wrap(c < cells.size() ? cellText(cells[c]) : QString(), f,
                                       std::max(10.0, widths[c] - 2 * cellPad));
            lines = std::max<int>(lines, w.size());
            if (wrapped)
                *wrapped << w;
        }
        // Three lines at a line spacing of L give 3L + 14.4 units (1.2 times cellPad).
        return lines * fm.lineSpacing() + 2 * cellPad * 0.6;
    }

    void placeHeadings(const Part& part, const Table& table, const QFont& head)
    {
        const QFontMetricsF fm(head);
        // The shaded span row is drawn only when the part has a span text and at least one column
        // under it.
        if (!part.span.isEmpty() && part.spanCount > 0) {
            const double h = fm.lineSpacing() + 2 * cellPad * 0.6;
            double x = part.left;
            // The span starts after the columns before spanFrom, which is the key column's width.
            for (int c = 0; c < part.spanFrom; ++c)
                x += part.widths[c];
            double w = 0;
            for (int c = part.spanFrom; c < part.spanFrom + part.spanCount; ++c)
                w += part.widths[c];
            const QRectF cell(x, m_y, w, h);
            const QString text = part.span;
            record(text);
            add([=](QPainter& p) {
                p.setPen(linePen(2.5));
                p.setBrush(QColor(235, 235, 235));
                p.drawRect(cell);
                p.setPen(Qt::black);
                drawLines(p, head, {text}, cell.adjusted(cellPad, cellPad * 0.6, -cellPad, 0), Qt::AlignHCenter);
            });
            m_y += h;
        }
        QVariantList cells;
        for (const QString& h : part.headings)
            cells << h;
        // Headings are drawn as an ordinary row marked as a heading, which gets the shaded fill
        // when the table is framed.
        placeRow(part, cells, head, table.framed, true);
        // An unframed table gets a rule under its headings instead of cell borders.
        if (!table.framed) {
            const double y = m_y + 2;
            double width = 0;
            for (double w : part.widths)
                width += w;
            const double left = part.left;
            add([=](QPainter& p) {
                p.setPen(linePen(3));
                p.drawLine(QPointF(left, y), QPointF(left + width, y));
            });
            m_y += 8;
        }
    }

    // Lays out one row of cells from the cursor and moves the cursor down by the row's height.
    void placeRow(const Part& part, const QVariantList& cells, const QFont& f, bool framed, bool heading)
    {
        QList<QStringList> wrapped;
        const double h = rowHeight(cells, part.widths, f, &wrapped);
        double x = part.left;
        QList<QRectF> rects;
        for (double w : part.widths) {
            rects << QRectF(x, m_y, w, h);
            x += w;
        }
        // The member values are copied before the lambda captures them, because placeTable resets
        // m_gapColumns before any page is painted.
        const int gapColumns = m_gapColumns;
        const bool centerFirst = m_centerFirst;
        for (const QStringList& cell : wrapped)
            record(cell.join(QString()));
        add([=](QPainter& p) {
            for (int c = 0; c < rects.size(); ++c) {
                // With 3 columns per block, columns 3, 7 and so on are gaps, since (c + 1) % 4 ==
                // 0; column % 4 maps each cell back to its place within its block.
                const bool gap = gapColumns > 0 && (c + 1) % (gapColumns + 1) == 0;
                if (gap)
                    continue;
                if (framed) {
                    p.setPen(linePen(2.5));
                    p.setBrush(heading ? QBrush(QColor(235, 235, 235)) : QBrush(Qt::NoBrush));
                    p.drawRect(rects[c]);
                }
                p.setPen(Qt::black);
                const int column = gapColumns > 0 ? c % (gapColumns + 1) : c;
                // Framed tables centre every cell. Unframed ones align left, except the first
                // column of each block when centerFirstColumn is set.
                const Qt::Alignment align =
                    framed || (column == 0 && centerFirst) ? Qt::AlignHCenter : Qt::AlignLeft;
                drawLines(p, f, wrapped[c], rects[c].adjusted(cellPad, cellPad * 0.6, -cellPad, 0), align);
            }
        });
        m_y += h;
    }

    // Lays out one part: its headings, then its rows, breaking pages as needed.
    void placePart(const Part& part, const Table& table, const QFont& head, const QFont& body)
    {
        m_centerFirst = table.centerFirstColumn;
        // The heading height is estimated from a one-line row, doubled when a span row comes too,
        // plus 10 units.
        const double headHeight = rowHeight({}, part.widths, head, nullptr) * (part.span.isEmpty() ? 1 : 2) + 10;
        const double firstRow = part.rows.isEmpty() ? 0 : rowHeight(part.rows.front(), part.widths, body, nullptr);
        // The headings move to the next page together with the first row, so they never end a page
        // alone.
        ensure(headHeight + firstRow);
        m_y += 6;
        placeHeadings(part, table, head);
        for (const QVariantList& row : part.rows) {
            const double h = rowHeight(row, part.widths, body, nullptr);
            // A row that does not fit opens a new page and repeats the headings there, including
            // the span row.
            if (!fits(h)) {
                newPage();
                placeHeadings(part, table, head);
            }
            placeRow(part, row, body, table.framed, false);
        }
        m_y += 10;
    }

    // The document is only referenced, so it must outlive the layouter; the page and text vectors
    // belong to the caller and are filled in step, one entry per page.
    const Document& m_doc;
    std::vector<Page>& m_pages;
    std::vector<QStringList>& m_texts;
    // The vertical cursor on the current page, in logical units from the top of the page.
    double m_y = marginTop;
    double m_bodyTop = marginTop;
    int m_gapColumns = 0;
    bool m_centerFirst = false;
};

const QList<QColor>& palette()
{
    // Ten colours; series s uses colour s modulo ten, so an eleventh series repeats the first
    // colour.
    static const QList<QColor> colours{QColor(31, 119, 180), QColor(214, 39, 40),  QColor(44, 160, 44),
                                       QColor(255, 127, 14), QColor(148, 103, 189), QColor(140, 86, 75),
                                       QColor(227, 119, 194), QColor(127, 127, 127), QColor(188, 189, 34),
                                       QColor(23, 190, 207)};
    return colours;
}

// A step of 1, 2 or 5 times a power of ten giving about `ticks` intervals.
double niceStep(double span, int ticks)
{
    // A span of zero or less gives a step of 1.
    if (span <= 0)
        return 1;
    // A span of 37 in 6 ticks gives raw 6.17 and power 1, and 10 is the first multiple not below
    // raw; a span of 100 gives raw 16.7, power 10 and a step of 20.
    const double raw = span / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * power)
            return m * power;
    return 10 * power;
}

} // namespace

// Draws a bar or line chart inside rect, in this order: frame and title, legend, value axis with
// grid, reference lines, category labels, then the series. save and restore keep the caller's
// painter state.
void paintChart(QPainter& p, const Chart& chart, const QRectF& rect)
{
    p.save();
    const QFont titleFont = tableFont(true);
    QFont small = font(TextStyle::Body);
    small.setPixelSize(28);
    const QFontMetricsF ft(titleFont);
    const QFontMetricsF fs(small);

    // Frame and title.
    p.setPen(linePen(2.5, QColor(90, 90, 90)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect);
    p.setPen(Qt::black);
    drawLines(p, titleFont, {chart.title}, QRectF(rect.left(), rect.top() + 10, rect.width(), ft.lineSpacing()),
              Qt::AlignHCenter);
    // The plot starts 20 units below the title.
    double top = rect.top() + 10 + ft.lineSpacing() + 20;
    double bottom = rect.bottom() - 15;

    // Legend rows at the bottom.
    QList<QList<int>> legendRows;
    if (chart.legend && !chart.series.isEmpty()) {
        double x = 0;
        legendRows << QList<int>();
        for (int s = 0; s < chart.series.size(); ++s) {
            const double w = 60 + fs.horizontalAdvance(chart.series[s].name) + 40;
            // A legend row wraps when the next entry would pass the width less 60 units. Each row
            // takes at least one entry, however long its name.
            if (x + w > rect.width() - 60 && !legendRows.last().isEmpty()) {
                legendRows << QList<int>();
                x = 0;
            }
            legendRows.last() << s;
            x += w;
        }
        // The legend takes its rows of 1.2 line spacings at the bottom of the frame, and the plot
        // ends 10 units above it.
        const double legendHeight = legendRows.size() * fs.lineSpacing() * 1.2;
        double y = bottom - legendHeight;
        for (const QList<int>& row : legendRows) {
            double lx = rect.left() + 40;
            for (int s : row) {
                const QColor colour = palette()[s % palette().size()];
                p.setPen(linePen(6, colour));
                p.drawLine(QPointF(lx, y + fs.lineSpacing() * 0.55), QPointF(lx + 45, y + fs.lineSpacing() * 0.55));
                p.setPen(Qt::black);
                drawLines(p, small, {chart.series[s].name}, QRectF(lx + 55, y, 2000, fs.lineSpacing()), Qt::AlignLeft);
                lx += 60 + fs.horizontalAdvance(chart.series[s].name) + 40;
            }
            y += fs.lineSpacing() * 1.2;
        }
        bottom -= legendHeight + 10;
    }

    // Value range and ticks.
    double low = chart.minimum.value_or(0);
    // An explicit minimum or maximum is kept as it is. Otherwise the range comes from the present
    // values, and the low end never goes above 0, so the axis includes zero.
    double high = chart.maximum.value_or(0);
    bool any = false;
    for (const Chart::Series& s : chart.series)
        for (const auto& v : s.values)
            if (v) {
                if (!chart.minimum)
                    low = any ? std::min(low, *v) : std::min(0.0, *v);
                if (!chart.maximum)
                    high = any ? std::max(high, *v) : *v;
                any = true;
            }
    // Reference lines can only raise the top of the axis, never lower its bottom.
    for (double r : chart.referenceLines)
        high = std::max(high, r);
    // A flat or empty range is widened to one unit, so yOf never divides by zero.
    if (high <= low)
        high = low + 1;
    const double step = niceStep(high - low, 6);
    // Both ends are rounded outwards to whole steps: 3 to 37 with step 10 becomes 0 to 40.
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;

    // Category labels: across when they fit their slot, otherwise turned upright.
    const int n = std::max<int>(1, chart.categories.size());
    // The axis leaves room for the wider of the top and bottom value labels.
    double axisLeft = rect.left() + 30 + fs.horizontalAdvance(QString::number(high)) + 20;
    axisLeft = std::max(axisLeft, rect.left() + 30 + fs.horizontalAdvance(QString::number(low)) + 20);
    const double axisRight = rect.right() - 40;
    const double slot = (axisRight - axisLeft) / n;
    double widest = 0;
    for (const QString& c : chart.categories)
        widest = std::max(widest, fs.horizontalAdvance(c));
    // One label too wide for its slot, less 8 units, turns all the labels upright.
    const bool upright = widest > slot - 8;
    // Upright labels take at most 260 units of height, and longer ones are elided to fit.
    const double labelHeight = upright ? std::min(widest, 260.0) + 15 : fs.lineSpacing() + 10;
    const double plotBottom = bottom - labelHeight;
    const double plotTop = top;
    // Maps low to plotBottom and high to plotTop: for 0 to 100 over 100 to 600, the value 25 lands
    // at 600 - 0.25 * 500 = 475.
    auto yOf = [&](double v) { return plotBottom - (v - low) / (high - low) * (plotBottom - plotTop); };

    // Grid and value axis.
    for (double v = low; v <= high + step / 2; v += step) {
        // Ticks run from low to high. The loop bound adds half a step so that rounding in the
        // repeated sums cannot drop the top tick.
        const double y = yOf(v);
        p.setPen(linePen(1.5, QColor(215, 215, 215)));
        p.drawLine(QPointF(axisLeft, y), QPointF(axisRight, y));
        p.setPen(Qt::black);
        const QString text = QString::number(v, 'g', 6);
        drawLines(p, small, {text}, QRectF(axisLeft - 15 - fs.horizontalAdvance(text), y - fs.ascent() / 2 - 4,
                                          fs.horizontalAdvance(text) + 2, fs.lineSpacing()),
                  Qt::AlignLeft);
    }
    p.setPen(linePen(3));
    p.drawLine(QPointF(axisLeft, plotTop), QPointF(axisLeft, plotBottom));
    p.drawLine(QPointF(axisLeft, plotBottom), QPointF(axisRight, plotBottom));

    // Reference lines.
    for (double r : chart.referenceLines) {
        QPen pen = linePen(3, QColor(200, 60, 60));
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.drawLine(QPointF(axisLeft, yOf(r)), QPointF(axisRight, yOf(r)));
        p.setPen(QColor(200, 60, 60));
        // Each reference line is labelled "T" followed by its value, at the right end just above
        // the line.
        const QString text = QStringLiteral("T") + QString::number(r);
        drawLines(p, small, {text}, QRectF(axisRight - fs.horizontalAdvance(text) - 5, yOf(r) - fs.lineSpacing(),
                                          fs.horizontalAdvance(text) + 4, fs.lineSpacing()),
                  Qt::AlignLeft);
    }

    // Category labels.
    p.setPen(Qt::black);
    p.setFont(small);
    for (int i = 0; i < chart.categories.size(); ++i) {
        const double cx = axisLeft + slot * (i + 0.5);
        QString text = chart.categories[i];
        if (upright) {
            text = fs.elidedText(text, Qt::ElideRight, labelHeight - 15);
            p.save();
            // The label is turned 90 degrees about a point just below the axis, so it reads
            // downwards centred on its slot.
            p.translate(cx + fs.ascent() / 2 - 3, plotBottom + 10);
            p.rotate(90);
            p.drawText(QPointF(0, 0), text);
            p.restore();
        } else {
            p.drawText(QPointF(cx - fs.horizontalAdvance(text) / 2, plotBottom + 8 + fs.ascent()), text);
        }
    }

    // The values.
    const bool labels = chart.series.size() == 1;
    for (int s = 0; s < chart.series.size(); ++s) {
        const Chart::Series& series = chart.series[s];
        const QColor colour = palette()[s % palette().size()];
        if (chart.kind == Chart::Kind::Bars) {
            // The bars of a category share 60 percent of its slot, starting 20 percent in: with a
            // slot of 200 and 2 series, each bar is 60 wide, at +40 and +100.
            const double barWidth = slot * 0.6 / chart.series.size();
            for (int i = 0; i < series.values.size() && i < n; ++i) {
                // Missing values leave the bar out but keep the other series in their places.
                if (!series.values[i])
                    continue;
                const double x = axisLeft + slot * i + slot * 0.2 + barWidth * s;
                // Bars grow from zero, or from the bottom of the axis when that is above zero;
                // negative values hang downwards.
                const double y0 = yOf(std::max(low, 0.0));
                const double y1 = yOf(*series.values[i]);
                p.setPen(linePen(1.5, colour.darker()));
                p.setBrush(colour);
                p.drawRect(QRectF(QPointF(x, std::min(y0, y1)), QPointF(x + barWidth, std::max(y0, y1))));
                // Value labels appear only when there is one series, so that labels of several
                // series do not overlap.
                if (labels) {
                    p.setPen(Qt::black);
                    const QString text = cellText(*series.values[i]);
                    p.drawText(QPointF(x + barWidth / 2 - fs.horizontalAdvance(text) / 2, std::min(y0, y1) - 6), text);
                }
            }
            continue;
        }
        QPainterPath path;
        // A missing value breaks the line, and the next present value starts a new stroke.
        bool open = false;
        for (int i = 0; i < series.values.size() && i < n; ++i) {
            if (!series.values[i]) {
                open = false;
                continue;
            }
            const QPointF point(axisLeft + slot * (i + 0.5), yOf(*series.values[i]));
            if (open)
                path.lineTo(point);
            else
                path.moveTo(point);
            open = true;
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(linePen(5, colour));
        p.drawPath(path);
        p.setBrush(colour);
        // Markers of radius 11 are drawn at every present value, including single points no line
        // reaches. Values beyond the number of categories are ignored.
        for (int i = 0; i < series.values.size() && i < n; ++i) {
            if (!series.values[i])
                continue;
            const QPointF point(axisLeft + slot * (i + 0.5), yOf(*series.values[i]));
            p.setPen(linePen(1.5, colour));
            p.drawEllipse(point, 11, 11);
            if (labels) {
                p.setPen(Qt::black);
                const QString text = cellText(*series.values[i]);
                p.drawText(QPointF(point.x() - fs.horizontalAdvance(text) / 2, point.y() - 18), text);
            }
        }
    }
    p.restore();
}

ReportRenderer::ReportRenderer(Document document) : m_document(std::move(document)) {}

ReportRenderer::~ReportRenderer() = default;

// The first call lays the document out; later calls reuse the pages. run always opens a first
// page, so the count is at least 1.
void ReportRenderer::layout()
{
    if (m_laidOut)
        return;
    m_pages.clear();
    m_texts.clear();
    Layouter(m_document, m_pages, m_texts).run();
    m_laidOut = true;
}

int ReportRenderer::pageCount()
{
    layout();
    return int(m_pages.size());
}

// The text printed on a 1-based page, including its expanded footer texts; a page out of range
// gives an empty list.
QStringList ReportRenderer::pageTexts(int page)
{
    layout();
    if (page < 1 || page > int(m_texts.size()))
        return {};
    QStringList texts = m_texts[page - 1];
    const int count = int(m_pages.size());
    for (const QString& t : {m_document.footer.left, m_document.footer.center, m_document.footer.right})
        if (!t.isEmpty())
            texts << expandCounters(t, page, count);
    return texts;
}

void ReportRenderer::paintPage(QPainter& painter, int page)
{
    layout();
    if (page < 1 || page > int(m_pages.size()))
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const Op& op : m_pages[page - 1])
        op(painter);
    // The footer, now that the page count is known.
    const PageFooter& footer = m_document.footer;
    const QFont body = font(TextStyle::Body);
    const QFont bold = font(TextStyle::Bold);
    // The footer sits at a fixed place at the foot of every page. It is drawn here, not during
    // layout, because its counters need the final page count.
    const double y = pageHeight - marginBottom - footerHeight;
    if (footer.rule) {
        painter.setPen(linePen());
        painter.drawLine(QPointF(marginLeft, y), QPointF(marginLeft + contentWidth, y));
    }
    const QRectF box(marginLeft, y + 15, contentWidth, footerHeight);
    const int count = int(m_pages.size());
    painter.setPen(Qt::black);
    // The three footer parts are drawn into the same box, with left, centred and right alignment.
    drawLines(painter, body, {expandCounters(footer.left, page, count)}, box, Qt::AlignLeft);
    drawLines(painter, footer.centerBold ? bold : body, {expandCounters(footer.center, page, count)}, box,
              Qt::AlignHCenter);
    drawLines(painter, body, {expandCounters(footer.right, page, count)}, box, Qt::AlignRight);
}

// Paints the pages fromPage to toPage, both 1-based and inclusive. toPage 0 means the last page.
bool ReportRenderer::paint(QPagedPaintDevice* device, int fromPage, int toPage)
{
    layout();
    const int count = int(m_pages.size());
    // Out-of-range requests are clamped: with 3 pages, fromPage 5 prints page 3 only.
    fromPage = std::clamp(fromPage, 1, count);
    toPage = toPage <= 0 ? count : std::clamp(toPage, fromPage, count);
    QPainter painter;
    if (!painter.begin(device))
        return false;
    // The whole A4 page scaled to the device's page, keeping its proportions.
    const double scale = std::min(device->width() / pageWidth, device->height() / pageHeight);
    // The window spans the logical A4 page; the viewport is that page scaled to fit the device's
    // page without distortion, anchored at its top left.
    painter.setViewport(0, 0, int(pageWidth * scale), int(pageHeight * scale));
    painter.setWindow(0, 0, int(pageWidth), int(pageHeight));
    for (int page = fromPage; page <= toPage; ++page) {
        // Every page after the first needs a new device page; when the device refuses one,
        // painting stops with false.
        if (page > fromPage && !device->newPage())
            return false;
        paintPage(painter, page);
    }
    return painter.end();
}

// Writes the report as an A4 PDF through a QSaveFile, so the target file is replaced only when
// everything succeeded. Errors come back as text in *error, and the page count in *pages, when
// those are given.
bool writePdf(const Document& document, const QString& path, QString* error, int* pages)
{
    const QFileInfo info(path);
    // A missing folder is reported before any file is opened.
    if (!info.absoluteDir().exists()) {
        if (error)
            *error = QStringLiteral("文件夹不存在: %1").arg(info.absolutePath());
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1: %2").arg(path, file.errorString());
        return false;
    }
    ReportRenderer renderer(document);
    bool ok = false;
    {
        // The writer lives in its own block, so it is gone before the file is committed or
        // cancelled.
        QPdfWriter writer(&file);
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("心理测评工作站"));
        writer.setResolution(300);
        // Zero margins give the renderer the whole sheet; its own margins place the content.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        ok = renderer.paint(&writer);
    }
    if (!ok) {
        // A failed rendering throws away the partial output and leaves any earlier file at path
        // untouched.
        file.cancelWriting();
        if (error)
            *error = QStringLiteral("无法生成PDF文件: %1").arg(path);
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1: %2").arg(path, file.errorString());
        return false;
    }
    if (pages)
        *pages = renderer.pageCount();
    return true;
}

} // namespace report
