// A printed report as data: page header, bands of elements in order, page footer. Rendering
// onto pages lives in reports/render; the spreadsheet export in ReportWorkbook.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <variant>

namespace report {

enum class TextStyle {
    Body,
    Bold,
    Heading,     // large and bold
    Calligraphic // large, in the title type
};

// One line (wrapped when long).
struct TextLine {
    QString text;
    TextStyle style = TextStyle::Body;
    Qt::Alignment align = Qt::AlignLeft;
};

// A horizontal line across the printable width.
struct Rule {};

// Label and value pairs in columns, one list per printed row, e.g. {{"测试单号:", 7}, {"会员ID:", "A1"}}.
struct LabelValue {
    QString label;
    QVariant value;
};
struct LabelValueRows {
    QList<QList<LabelValue>> rows;
    bool bold = true;
};

// Headings above rows of cells. A table that does not fit breaks across pages with its headings
// repeated; with sideBySide 2 the rows run down two blocks of columns next to each other.
struct Table {
    QStringList headings;
    QList<double> widths; // relative column widths; empty: equal
    QList<QVariantList> rows;
    int sideBySide = 1;
    bool boldHeadings = true;
    bool framed = true;          // cells in boxes, centred; otherwise left-aligned under a rule
    bool centerFirstColumn = false; // unframed: the first column centred (item numbers)
    // Cross tables: a heading row above the headings, over every column but the first and the
    // last; a table too wide for the page continues below with its first column repeated.
    QString spanHeading;
};

// One summed value of a cross table.
struct CrossCell {
    QVariant rowKey;
    QString column;
    double value = 0;
};

// Rows by a key, one column per distinct column name, cells summed, a total column at the right
// summing each row; no grand-total row. Rows are ordered by key (times in time order), columns
// by first appearance, so factor columns keep the order of the factor rows.
struct CrossTable {
    QString rowHeading;    // corner heading over the row keys
    QString columnHeading; // corner heading over the column names
    QString totalHeading;
    QStringList columns;
    struct Row {
        QVariant key;
        QList<std::optional<double>> cells;
        double total = 0;
    };
    QList<Row> rows;

    static CrossTable build(const QList<CrossCell>& cells, const QString& rowHeading, const QString& columnHeading,
                            const QString& totalHeading);
    // The table as printed and exported: headings (corner, columns, total) and one line per row.
    Table toTable() const;
};

// A label and a framed box of (multi-line) text below it.
struct TextBox {
    QString label;
    QString text;
    double minHeightMm = 30;
};

// A chart of values per category: a line with points (profiles, trends over time) or bars.
struct Chart {
    enum class Kind { Line, Bars };
    Kind kind = Kind::Line;
    QString title;
    QStringList categories;
    struct Series {
        QString name;
        QList<std::optional<double>> values; // one per category
    };
    QList<Series> series;
    QList<double> referenceLines; // horizontal lines at these values
    std::optional<double> minimum; // the value axis' range; unset: from the values
    std::optional<double> maximum;
    bool legend = false;
    double heightMm = 70;
};

// Vertical space.
struct Spacer {
    double mm = 3;
};

using Element = std::variant<TextLine, Rule, LabelValueRows, Table, CrossTable, TextBox, Chart, Spacer>;

struct Band {
    QString name; // what the band shows ("master", "factors"); for readers of the code and tests
    QList<Element> elements;
    // Starts on a new page rather than break, when it fits on one page.
    bool keepTogether = false;
};

// Footer texts; "[Page]" and "[Page#]" become the page number, "[TotalPages#]" the page count.
struct PageFooter {
    QString left;
    QString center;
    QString right;
    bool rule = false; // a line above the footer
    bool centerBold = false;
};

struct Document {
    QString title; // the preview window's title and the default file name
    QList<Element> pageHeader; // repeated at the top of every page
    QList<Band> bands;
    PageFooter footer;

    // Every text the report prints, in order (footers with their counters unexpanded); for
    // tests and searches.
    QStringList texts() const;
    const Band* band(const QString& name) const;
};

// The text of a value as a report prints it: numbers in general format, date-times as
// "yyyy-MM-dd HH:mm" (results are stored to the minute; dates alone as "yyyy-MM-dd"), null as empty, anything else as stored.
QString cellText(const QVariant& value);
// A footer text with its counters filled in.
QString expandCounters(const QString& text, int page, int pageCount);

} // namespace report
