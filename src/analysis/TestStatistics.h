// Per-test statistics: maximum, average and minimum totals per test and per factor of a test,
// and the totals of one test for the chart.
#pragma once

#include "StatTable.h"

class Database;
class Dialect;

class TestStatistics {
public:
    explicit TestStatistics(Database& db) : m_db(db) {}

    // The test table: one row per test name, in name order.
    static QString testTableSql(const Dialect& dialect);
    static QList<StatColumn> testColumns();
    static QString testBandCaption() { return QStringLiteral("项目统计表格"); }

    // The factor table of one test (parameter: the test name), one row per factor name in the
    // order the factors are stored.
    static QString factorTableSql(const Dialect& dialect);
    static QList<StatColumn> factorColumns();
    // "项目" before a test is chosen, then the test name + "项目".
    static QString factorBandCaption(const QString& testName = {});

    // The totals of one test in ascending order (parameter: the test name).
    static QString totalsSql();
    // "明细记录" before a test is chosen, then the test name + "项目测试结果明细记录".
    static QString chartTitle(const QString& testName = {});

    // Throw DbError.
    StatTable testTable();
    StatTable factorTable(const QString& testName);
    QList<double> totals(const QString& testName);

private:
    Database& m_db;
};
