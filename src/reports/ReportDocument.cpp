// The report model: cross-table building, value texts, footer counters.
#include "ReportDocument.h"

#include "testing/NumberFormat.h"

#include <QDateTime>

#include <algorithm>

namespace report {

// Row keys are the same when their full values are: times to the second, whatever is shown.
static QString keyText(const QVariant& key)
{
    // Other keys are matched by their printed text from cellText.
    if (key.typeId() == QMetaType::QDateTime)
        return key.toDateTime().toString(Qt::ISODate);
    return cellText(key);
}

static bool keyLess(const QVariant& a, const QVariant& b)
{
    // Two date-times compare by time. Two non-string values that both convert to numbers compare
    // numerically, so 2 comes before 10. Strings and mixed pairs compare by text, so "10" comes
    // before "2".
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() < b.toDateTime();
    bool okA = false;
    bool okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    if (okA && okB && a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString)
        return x < y;
    return cellText(a) < cellText(b);
}

CrossTable CrossTable::build(const QList<CrossCell>& cells, const QString& rowHeading, const QString& columnHeading,
                             const QString& totalHeading)
{
    CrossTable table;
    table.rowHeading = rowHeading;
    table.columnHeading = columnHeading;
    table.totalHeading = totalHeading;
    QList<QVariant> keys;
    // The first pass collects column names by first appearance and distinct row keys by keyText.
    // Then it sorts the keys stably, so keys that compare equal keep their input order.
    for (const CrossCell& cell : cells) {
        if (!table.columns.contains(cell.column))
            table.columns << cell.column;
        const QString text = keyText(cell.rowKey);
        if (std::none_of(keys.begin(), keys.end(), [&](const QVariant& k) { return keyText(k) == text; }))
            keys << cell.rowKey;
    }
    std::stable_sort(keys.begin(), keys.end(), keyLess);
    for (const QVariant& key : keys) {
        Row row;
        row.key = key;
        row.cells.resize(table.columns.size());
        table.rows << row;
    }
    // Example: cells (t1,A,3), (t1,A,2), (t2,B,4) give columns A, B. Row t1 gets A=5, B unset,
    // total 5; row t2 gets A unset, B=4, total 4.
    for (const CrossCell& cell : cells) {
        const QString text = keyText(cell.rowKey);
        // The search always finds a row, because the first pass made one for every distinct key
        // text.
        auto row = std::find_if(table.rows.begin(), table.rows.end(),
                                [&](const Row& r) { return keyText(r.key) == text; });
        std::optional<double>& slot = row->cells[table.columns.indexOf(cell.column)];
        // value_or(0) starts a cell's sum at zero on its first value. A column with no cell for a
        // row stays unset, which toTable prints as empty.
        slot = slot.value_or(0) + cell.value;
        row->total += cell.value;
    }
    return table;
}

Table CrossTable::toTable() const
{
    Table table;
    table.spanHeading = columnHeading;
    table.headings << rowHeading;
    table.headings << columns;
    table.headings << totalHeading;
    // The key column gets width 1.6, and each factor column and the total get 1. This keeps widths
    // and headings the same length: columns plus two.
    table.widths << 1.6;
    for (int i = 0; i < columns.size(); ++i)
        table.widths << 1.0;
    table.widths << 1.0;
    for (const Row& row : rows) {
        QVariantList line{row.key};
        for (const auto& cell : row.cells)
            line << (cell ? QVariant(*cell) : QVariant());
        line << row.total;
        table.rows << line;
    }
    return table;
}

QString cellText(const QVariant& value)
{
    // Both an invalid and a null value print as empty text.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return value.toString();
    }
}

QString expandCounters(const QString& text, int page, int pageCount)
{
    QString out = text;
    // For example, "[Page#]/[TotalPages#]" on page 2 of 5 becomes "2/5".
    out.replace(QStringLiteral("[TotalPages#]"), QString::number(pageCount));
    out.replace(QStringLiteral("[Page#]"), QString::number(page));
    out.replace(QStringLiteral("[Page]"), QString::number(page));
    return out;
}

static void collect(const Element& element, QStringList& out)
{
    // Rules and spacers add nothing. A cross table goes through toTable so its cells read as
    // printed. A chart contributes its title and categories, but not its series values.
    std::visit(
        [&out](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, TextLine>) {
                out << e.text;
            } else if constexpr (std::is_same_v<T, LabelValueRows>) {
                for (const auto& row : e.rows)
                    for (const LabelValue& pair : row)
                        out << pair.label << cellText(pair.value);
            } else if constexpr (std::is_same_v<T, Table>) {
                out << e.headings;
                for (const QVariantList& row : e.rows)
                    for (const QVariant& cell : row)
                        out << cellText(cell);
            } else if constexpr (std::is_same_v<T, CrossTable>) {
                const Table t = e.toTable();
                out << e.rowHeading << e.columnHeading << e.columns << e.totalHeading;
                for (const QVariantList& row : t.rows)
                    for (const QVariant& cell : row)
                        out << cellText(cell);
            } else if constexpr (std::is_same_v<T, TextBox>) {
                out << e.label << e.text;
            } else if constexpr (std::is_same_v<T, Chart>) {
                out << e.title << e.categories;
            }
        },
        element);
}

QStringList Document::texts() const
{
    QStringList out;
    for (const Element& e : pageHeader)
        collect(e, out);
    for (const Band& band : bands)
        for (const Element& e : band.elements)
            collect(e, out);
    for (const QString& t : {footer.left, footer.center, footer.right})
        if (!t.isEmpty())
            out << t;
    // Empty strings are dropped, so blank cells and empty headings leave no entries.
    out.removeAll(QString());
    return out;
}

const Band* Document::band(const QString& name) const
{
    // Returns the first band with that name, or null when there is none. The pointer points into
    // bands and is only good while bands is not changed.
    for (const Band& b : bands)
        if (b.name == name)
            return &b;
    return nullptr;
}

} // namespace report
