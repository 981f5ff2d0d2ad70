// Report content to a workbook through the shared spreadsheet writer.
#include "ReportWorkbook.h"

#include "data/SpreadsheetFile.h"

namespace report {

namespace {

// Values keep their type (numbers stay numbers); texts print as the report prints them.
QVariant cellValue(const QVariant& value)
{
    // Integer, floating and date/time values pass through unchanged, so the writer gets them with
    // their own type. Every other type, strings included, goes through cellText, so a cell shows
    // the same text the printed report does.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return value;
    default:
        return cellText(value);
    }
}

bool addElement(SpreadsheetFile& file, const Element& element)
{
    return std::visit(
        [&file](const auto& e) -> bool {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, TextLine>) {
                // An empty line adds no row and still counts as success; otherwise the result is
                // whether the row was written.
                return e.text.isEmpty() || file.addRow({e.text});
            } else if constexpr (std::is_same_v<T, LabelValueRows>) {
                for (const auto& row : e.rows) {
                    QVariantList cells;
                    // Each pair adds two cells, so a row of two pairs becomes label, value, label,
                    // value across four columns.
                    for (const LabelValue& pair : row)
                        cells << pair.label << cellValue(pair.value);
                    if (!file.addRow(cells))
                        return false;
                }
                return true;
            } else if constexpr (std::is_same_v<T, Table> || std::is_same_v<T, CrossTable>) {
                // A cross table is first turned into a plain table, so both kinds share the one
                // writing path below.
                Table table;
                if constexpr (std::is_same_v<T, CrossTable>)
                    table = e.toTable();
                else
                    table = e;
                // The span heading sits in the second column above the headings, with the first
                // cell left empty.
                if (!table.spanHeading.isEmpty() && !file.addRow({QString(), table.spanHeading}))
                    return false;
                QVariantList headings;
                for (const QString& h : table.headings)
                    headings << h;
                if (!headings.isEmpty() && !file.addRow(headings))
                    return false;
                for (const QVariantList& row : table.rows) {
                    QVariantList cells;
                    for (const QVariant& v : row)
                        cells << cellValue(v);
                    if (!file.addRow(cells))
                        return false;
                }
                return true;
            } else if constexpr (std::is_same_v<T, TextBox>) {
                return file.addRow({e.label, e.text});
            } else {
                return true; // rules, charts and spaces have no cells
            }
        },
        element);
}

} // namespace

bool writeWorkbook(const Document& document, const QString& path, QString* error)
{
    SpreadsheetFile file;
    // The sheet is named after the title, or 报表 when the title is empty, so the sheet always gets
    // a non-empty name.
    bool ok = file.open(path, SpreadsheetFile::Format::Xlsx)
              && file.addSheet(document.title.isEmpty() ? QStringLiteral("报表") : document.title, {document.title});
    for (const Element& e : document.pageHeader) {
        if (!ok)
            break;
        // The title is the first row already.
        if (const auto* line = std::get_if<TextLine>(&e); line && line->text == document.title)
            continue;
        ok = addElement(file, e);
    }
    // Once ok is false, the && skips every further element, so writing stops at the first failed
    // row, as the break does for the page header.
    for (const Band& band : document.bands)
        for (const Element& e : band.elements)
            ok = ok && addElement(file, e);
    ok = ok && file.finish();
    // The message is taken from the writer only on failure, and only when the caller passed a
    // place for it.
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

} // namespace report
