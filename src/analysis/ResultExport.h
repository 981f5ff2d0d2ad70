// The raw data export: one row per stored result with the subject's data, the total, the
// average, the conclusion and one column per factor score; optionally the item scores. Written
// to .xlsx, CSV (UTF-8 with a byte-order mark) or SPSS .sav, whole or not at all.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Database;
class Dialect;
class TZTQueryEx;

struct ExportRequest {
    QString testName;  // one test; empty for all tests
    QString condition; // a query-builder condition on the fields of configureQuery, or empty
    bool items = false; // also the item scores
};

class ResultExport {
public:
    enum class Format { Xlsx, Csv, Sav };

    explicit ResultExport(Database& db) : m_db(db) {}

    // By the file's suffix; false for any other suffix.
    static bool formatForPath(const QString& path, Format* format);
    // The file dialog's filter: workbook, CSV, SPSS.
    static QString fileDialogFilter();
    // The searchable fields of the export's query builder (results and their subjects).
    static void configureQuery(TZTQueryEx& query);

    // The fixed columns before the factor scores: captions and the .sav variable names.
    static QStringList fixedCaptions();
    static QStringList fixedVariableNames();
    static QString resultSheetName() { return QStringLiteral("测试结果"); }
    static QString itemSheetName() { return QStringLiteral("题目得分"); }

    // The statement of the exported results (parameter: the test name when one is given).
    static QString resultSql(const Dialect& dialect, const ExportRequest& request);

    struct Outcome {
        bool written = false;
        int results = 0;     // rows written (0: nothing matched, no file written)
        QString error;       // Chinese; empty when written or when nothing matched
        QStringList files;   // every file written (CSV item scores go to a file beside)
    };
    // Progress: how far the export is, in results of the total (reading the results and
    // writing them count half each); return false to cancel (nothing is then written). Throws
    // nothing: database errors come back in Outcome::error.
    using Progress = std::function<bool(int done, int total)>;
    Outcome write(const QString& path, const ExportRequest& request, const Progress& progress = {});

    // Results per statement while exporting: bounds the memory a network export holds.
    static constexpr int pageSize = 2000;

private:
    Database& m_db;
};
