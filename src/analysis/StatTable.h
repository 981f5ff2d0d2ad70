// The rows of a statistics statement as a grid shows them: named columns with captions.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

class Database;
class SpreadsheetFile;

struct StatColumn {
    QString name;    // column of the statement
    QString caption; // heading in the grid and in exported files
    bool hidden = false;
};

class StatTable {
public:
    QList<StatColumn> columns;
    std::vector<QVariantList> rows; // values in the order of columns

    // Runs the statement and keeps the given columns of every row. Throws DbError.
    static StatTable read(Database& db, const QString& sql, const QVariantList& params,
                          const QList<StatColumn>& columns);

    int rowCount() const { return int(rows.size()); }
    int columnIndex(const QString& name) const;
    QVariant value(int row, const QString& name) const;
    // The captions and cells of the columns that are shown.
    QStringList headings() const;
    QVariantList visibleCells(int row) const;

    // Every row, under the shown columns' captions, as a new table of an open file.
    bool writeTo(SpreadsheetFile& file, const QString& sheetName) const;
    // Saves the table as a file of its own (workbook or CSV by the file's suffix); false with a
    // message in Chinese on failure, and the file is then not written.
    bool save(const QString& path, const QString& sheetName, QString* error) const;
};
