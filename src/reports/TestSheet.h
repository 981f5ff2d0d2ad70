// The test sheet of one stored result: the result list and search of its page, the report's
// datasets and variables, the combined conclusion and the report content.
#pragma once

#include "ReportDocument.h"

#include <QList>
#include <QString>
#include <QVariant>

class Database;
class TZTQueryEx;

struct SheetFactor {
    QString name;        // jgmx.hmna
    QVariant sum;        // jgmx.sumcount
    QVariant average;    // jgmx.avgcount
    QString explanation; // jgmx.type
};

// The chart below the factor table.
enum class ProfileKind {
    None,    // no factor rows, or a test without norms on its factors
    TScores, // the multiphasic inventory: T scores joined by a line, reference lines at 50 and 70
    Bars,    // a test with norms on its factors: one bar per factor
};

struct TestSheetData {
    bool found = false; // the header row exists
    int id = 0;
    QString userId;
    QString userName;
    QVariant time;
    QString testName;
    QVariant itemCount;
    QVariant total;
    QVariant scale; // maxavgcount, "分制"
    QVariant average;
    QString conclusion; // jg.type
    QString reporter;   // jg.bgr
    QList<SheetFactor> factors;
    ProfileKind profile = ProfileKind::None;
};

class TestSheet {
public:
    // The result list, newest first, or those matching a query-builder condition.
    static QString listSql(const QString& condition = {});
    // The searchable fields of the page's "查找".
    static void configureQuery(TZTQueryEx& query);

    // The report header and factor datasets of a result; the test bank (may be null) decides
    // the chart. Throws DbError.
    static TestSheetData read(Database& info, Database* bank, int resultId);
    // The chart kind of a test, looked up by the result's test name in the test bank.
    static ProfileKind profileFor(Database& bank, const QString& testName, const QList<SheetFactor>& factors);

    // "名称：解释；" for each factor with an explanation, trimmed, then the test conclusion
    // without a separator.
    static QString combinedConclusion(const QList<SheetFactor>& factors, const QString& testConclusion);
    // The report: page header (hmna, dwna), the master band's four label rows, the factor cross
    // table and its chart, "综合结论:" with the combined conclusion, the footer.
    static report::Document build(const TestSheetData& data, const QString& unitName);
};
