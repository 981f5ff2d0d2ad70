// Grouped summary: average totals per test, optionally by test group, ten-year age band, sex
// and factor, from one aggregate statement built from the ticked categories.
#pragma once

#include "StatTable.h"

class Database;
class Dialect;

struct SummaryCategories {
    bool byGroup = false;  // "按测试分组"
    bool byAge = false;    // "按年龄阶段"
    bool bySex = false;    // "按性别"
    bool byFactor = false; // "按明细因子"

    // From a list of words: group, age, sex, factor (the command line's --by). False with the
    // unknown word in *bad.
    static bool parse(const QStringList& words, SummaryCategories* out, QString* bad = nullptr);
};

class GroupedSummary {
public:
    explicit GroupedSummary(Database& db) : m_db(db) {}

    static QString title() { return QStringLiteral("请选择汇总类别"); }
    // The four boxes' captions, in order.
    static QStringList categoryCaptions();

    // The source rows: one per factor row of each result whose subject exists, with the
    // subject's data. Results are joined to their subject by the subject id. The total of a
    // result (hmsum) is given on one of its rows only (on one row per factor name when the
    // summary is by factor), so that "项目平均分" averages each result's total once.
    static QString sourceSql(bool byFactor);
    // The whole statement: select list, source, grouping list (and the same order).
    static QString statement(const Dialect& dialect, const SummaryCategories& categories);
    // The columns the statement yields, named and captioned by its Chinese aliases.
    static QList<StatColumn> columns(const SummaryCategories& categories);

    // Throws DbError.
    StatTable run(const SummaryCategories& categories);

private:
    Database& m_db;
};
