// Statistics rows read from a statement and written to spreadsheet files.
#include "StatTable.h"

#include "data/Database.h"
#include "data/SpreadsheetFile.h"

StatTable StatTable::read(Database& db, const QString& sql, const QVariantList& params,
                          const QList<StatColumn>& columns)
{
    StatTable table;
    table.columns = columns;
    QSqlQuery query = db.run(sql, params);
    // Column positions are looked up once by name. A column the statement lacks gets -1 and yields
    // a null cell in every row, so each row keeps one value per column.
    QList<int> fields;
    const QSqlRecord record = query.record();
    for (const StatColumn& c : columns)
        fields << record.indexOf(c.name);
    while (query.next()) {
        QVariantList values;
        values.reserve(fields.size());
        for (const int f : fields)
            values << (f < 0 ? QVariant() : query.value(f));
        table.rows.push_back(std::move(values));
    }
    return table;
}

int StatTable::columnIndex(const QString& name) const
{
    // The first column whose name matches, ignoring case, wins; -1 when none does.
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant StatTable::value(int row, const QString& name) const
{
    const int c = columnIndex(name);
    // An unknown name or a row out of range gives an invalid QVariant rather than throwing.
    if (row < 0 || row >= rowCount() || c < 0)
        return {};
    return rows.at(size_t(row)).value(c);
}

QStringList StatTable::headings() const
{
    QStringList out;
    for (const StatColumn& c : columns)
        if (!c.hidden)
            out << c.caption;
    return out;
}

QVariantList StatTable::visibleCells(int row) const
{
    QVariantList out;
    // row must be in range, because rows.at throws std::out_of_range otherwise.
    const QVariantList& values = rows.at(size_t(row));
    for (int i = 0; i < columns.size(); ++i)
        if (!columns.at(i).hidden)
            out << values.value(i);
    return out;
}

bool StatTable::writeTo(SpreadsheetFile& file, const QString& sheetName) const
{
    if (!file.addSheet(sheetName, headings()))
        return false;
    // Stops at the first row the file refuses, so the file's error string tells which step failed.
    for (int r = 0; r < rowCount(); ++r)
        if (!file.addRow(visibleCells(r)))
            return false;
    return true;
}

bool StatTable::save(const QString& path, const QString& sheetName, QString* error) const
{
    SpreadsheetFile file;
    // Each step runs only if the one before it succeeded, and the message for whichever step
    // failed comes from the file.
    const bool ok = file.open(path) && writeTo(file, sheetName) && file.finish();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}
