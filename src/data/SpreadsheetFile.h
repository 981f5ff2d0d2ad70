// Writes tables (headings and rows of cells) to an .xlsx workbook or a UTF-8 CSV file, whole or
// not at all.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

// Usage: open(), then for each table addSheet() followed by its rows in order, then finish().
// Rows stream straight to disk (the workbook in constant-memory mode), so an export of many
// thousands of rows costs little memory. Nothing appears under the chosen name until finish()
// succeeds: every file is written under a temporary name beside it and renamed at the end.
//
// A cell is a QVariant: null or invalid → empty cell; bool, integer and floating-point types →
// number; QDate and QDateTime → date (a date cell in a workbook, "yyyy-MM-dd" or
// "yyyy-MM-dd HH:mm" text in CSV); anything else → its text.
//
// Failures return false and leave a message in Chinese in errorString(); after one, further
// calls do nothing and return false, and the partial files are removed.
class SpreadsheetFile {
public:
    enum class Format { Xlsx, Csv };

    // The format a file name asks for: ".csv" (any case) is CSV, anything else a workbook.
    static Format formatForPath(const QString& path);
    // File-dialog filter offering both formats, workbook first.
    static QString fileDialogFilter();
    // The name with the extension of the filter line chosen when the user typed none.
    static QString withDefaultSuffix(const QString& path, Format format = Format::Xlsx);

    SpreadsheetFile();
    ~SpreadsheetFile(); // discards an unfinished file
    SpreadsheetFile(const SpreadsheetFile&) = delete;
    SpreadsheetFile& operator=(const SpreadsheetFile&) = delete;

    bool open(const QString& path, Format format);
    bool open(const QString& path) { return open(path, formatForPath(path)); }

    // Starts a new table with its heading row. A workbook holds each table on its own sheet
    // (names longer than 31 characters are cut, characters a sheet name cannot hold replaced);
    // in CSV the first table goes to the file itself and each further one to a file beside it,
    // named "<base>-<sheet name>.csv" (see sheetPath).
    bool addSheet(const QString& name, const QStringList& headings);
    bool addRow(const QVariantList& cells);
    // Writes out and renames into place. False (with errorString) when anything failed.
    bool finish();
    // Drops everything written so far; the target files stay as they were.
    void discard();

    QString errorString() const { return m_error; }
    // The file that holds the table of the given position (0 for the first) in the given format.
    static QString sheetPath(const QString& path, Format format, int sheetIndex, const QString& sheetName);
    // Limits of the workbook format.
    static constexpr int maxRows = 1048576;
    static constexpr int maxColumns = 16384;
    static constexpr int maxTextLength = 32767;

    struct Impl;

private:
    bool fail(const QString& message);

    std::unique_ptr<Impl> m_impl;
    QString m_error;
};
