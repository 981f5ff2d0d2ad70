// Statistics cases that must give the same rows on SQLite and on PostgreSQL: a fixture of
// subjects, results and factor rows, and the expected rows of both pages' statements.
#pragma once

#include "analysis/GroupedSummary.h"
#include "analysis/TestStatistics.h"
#include "data/Clock.h"
#include "data/Database.h"

#include <QSqlRecord>
#include <QTest>

namespace AnalysisCases {

// The summaries' age bands count from this year.
inline QDateTime now()
{
    return QDateTime(QDate(2009, 6, 1), QTime(10, 0));
}

// "测试量表": totals 10, 12, 13.5, two factors each. "另一量表": one result whose factor shares
// the name "因子甲". "第三量表": two results with three and one factor rows (the averages of the
// totals must not weigh by factor rows), one of a subject who has a namesake (C004 and A001 are
// both 张三) and one of a subject renamed after the run (D005, stored as 赵老六).
inline void fillFixture(Database& db)
{
    const auto subject = [&](const char* id, const char* name, const char* sex, QDate birth, const char* group) {
        db.run(QStringLiteral("insert into username (id,name,xb,csdate,TESTGROU) values (:a,:b,:c,:d,:e)"),
               {QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(sex), birth,
                QString::fromUtf8(group)});
    };
    subject("A001", "张三", "男", QDate(1990, 5, 1), "正常组");   // 19 years: band 2
    subject("A002", "李四", "女", QDate(1985, 11, 20), "对照组"); // 24: band 2
    subject("B003", "王五", "男", QDate(2000, 2, 29), "病人组");  // 9: band 1
    subject("C004", "张三", "女", QDate(1995, 1, 1), "正常组");   // 14: band 1
    subject("D005", "赵六", "男", QDate(1979, 3, 3), "对照组");   // 30: band 3

    const auto result = [&](int id, const char* user, const char* name, const char* test, double sum,
                            std::initializer_list<std::pair<const char*, double>> factors) {
        db.run(QStringLiteral("insert into jg (id,userid,username,hmna,timeing,sumcount,type,avgcount,maxavgcount,tmc) "
                              "values (:p,:o,:i,:u,:y,:t,:l,:k,:j,:g)"),
               {id, QString::fromUtf8(user), QString::fromUtf8(name), QString::fromUtf8(test),
                QDateTime(QDate(2009, 3, 1), QTime(9, 0)).addDays(id), sum, QStringLiteral("结论%1").arg(id), sum / 4, 5,
                4});
        for (const auto& [factor, value] : factors)
            db.run(QStringLiteral("insert into jgmx (jgid,hmna,sumcount,avgcount,type) values (:l,:j,:h,:g,:p)"),
                   {id, QString::fromUtf8(factor), value, value / 2, QStringLiteral("因子结论")});
    };
    result(1, "A001", "张三", "测试量表", 10, {{"因子甲", 4}, {"因子乙", 6}});
    result(2, "A002", "李四", "测试量表", 12, {{"因子甲", 5}, {"因子乙", 7}});
    result(3, "B003", "王五", "测试量表", 13.5, {{"因子甲", 6.5}, {"因子乙", 7}});
    result(4, "A001", "张三", "另一量表", 7, {{"因子甲", 3}});
    result(5, "C004", "张三", "第三量表", 20, {{"丙", 8}, {"丁", 12}, {"戊", 0}});
    result(6, "D005", "赵老六", "第三量表", 30, {{"丙", 30}});
}

// A value as the grids show it: numbers in general format, the rest as text.
inline QString cellText(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("∅");
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toDouble(), 'g', 15);
    default: {
        // PostgreSQL may hand numeric values over as text.
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        return ok ? QString::number(d, 'g', 15) : v.toString();
    }
    }
}

// Rows as "a|b|c" lines, only the columns shown.
inline QStringList rowTexts(const StatTable& table)
{
    QStringList out;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList cells;
        for (const QVariant& v : table.visibleCells(r))
            cells << cellText(v);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

inline void addSummaryColumns()
{
    QTest::addColumn<int>("mask"); // 1 group, 2 age, 4 sex, 8 factor
    QTest::addColumn<QStringList>("captions");
}

inline SummaryCategories categoriesOf(int mask)
{
    SummaryCategories c;
    c.byGroup = mask & 1;
    c.byAge = mask & 2;
    c.bySex = mask & 4;
    c.byFactor = mask & 8;
    return c;
}

// Every combination of the four boxes with the columns it must yield, in order.
inline void addSummaryRows()
{
    for (int mask = 0; mask < 16; ++mask) {
        QStringList captions{QStringLiteral("项目名称")};
        QStringList names;
        if (mask & 1) {
            captions << QStringLiteral("测试分组");
            names << QStringLiteral("分组");
        }
        if (mask & 2) {
            captions << QStringLiteral("年龄段10岁");
            names << QStringLiteral("年龄");
        }
        if (mask & 4) {
            captions << QStringLiteral("性别");
            names << QStringLiteral("性别");
        }
        if (mask & 8) {
            captions << QStringLiteral("因子名称") << QStringLiteral("因子平均分");
            names << QStringLiteral("因子");
        }
        captions << QStringLiteral("项目平均分");
        QTest::newRow(qPrintable(names.isEmpty() ? QStringLiteral("无") : names.join(QLatin1Char('+')))) << mask
                                                                                                       << captions;
    }
}

// The statement runs and the driver names its columns by the Chinese aliases, in order.
inline void checkSummaryCombination(Database& db)
{
    QFETCH(int, mask);
    QFETCH(QStringList, captions);
    const SummaryCategories categories = categoriesOf(mask);
    QSqlQuery query = db.run(GroupedSummary::statement(db.dialect(), categories));
    QStringList names;
    for (int i = 0; i < query.record().count(); ++i)
        names << query.record().fieldName(i);
    QCOMPARE(names, captions);
    const StatTable table = GroupedSummary(db).run(categories);
    QCOMPARE(table.headings(), captions);
    QVERIFY(table.rowCount() > 0);
}

// Named cases with expected rows.
inline void addSummaryValueColumns()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QStringList>("rows");
}

inline void addSummaryValueRows()
{
    // 第三量表: (20 + 30) / 2 = 25, not (20·3 + 30) / 4 = 22.5; 赵六's result counts though
    // stored under his former name, and 张三 (C004) is not merged with 张三 (A001).
    QTest::newRow("no box") << 0
                            << QStringList{QStringLiteral("另一量表|7"), QStringLiteral("测试量表|11.8"),
                                           QStringLiteral("第三量表|25")};
    QTest::newRow("sex and factor")
        << 12
        << QStringList{QStringLiteral("另一量表|男|因子甲|3|7"),   QStringLiteral("测试量表|女|因子乙|7|12"),
                       QStringLiteral("测试量表|女|因子甲|5|12"),  QStringLiteral("测试量表|男|因子乙|6.5|11.8"),
                       QStringLiteral("测试量表|男|因子甲|5.3|11.8"), QStringLiteral("第三量表|女|丁|12|20"),
                       QStringLiteral("第三量表|女|丙|8|20"),     QStringLiteral("第三量表|女|戊|0|20"),
                       QStringLiteral("第三量表|男|丙|30|30")};
    // 1990 → 2009: 19 years, 1.9, band 2; 24 years → 2; 9 → 1; 14 → 1; 30 → 3.
    QTest::newRow("age band") << 2
                              << QStringList{QStringLiteral("另一量表|2|7"), QStringLiteral("测试量表|1|13.5"),
                                             QStringLiteral("测试量表|2|11"), QStringLiteral("第三量表|1|20"),
                                             QStringLiteral("第三量表|3|30")};
    QTest::newRow("group and sex")
        << 5
        << QStringList{QStringLiteral("另一量表|正常组|男|7"), QStringLiteral("测试量表|对照组|女|12"),
                       QStringLiteral("测试量表|正常组|男|10"), QStringLiteral("测试量表|病人组|男|13.5"),
                       QStringLiteral("第三量表|对照组|男|30"), QStringLiteral("第三量表|正常组|女|20")};
    // With the factor box each result's total counts once per factor it has: 第三量表's 丙
    // group holds both results, 丁 and 戊 only the first.
    QTest::newRow("factor") << 8
                            << QStringList{QStringLiteral("另一量表|因子甲|3|7"), QStringLiteral("测试量表|因子乙|6.7|11.8"),
                                           QStringLiteral("测试量表|因子甲|5.2|11.8"), QStringLiteral("第三量表|丁|12|20"),
                                           QStringLiteral("第三量表|丙|19|25"), QStringLiteral("第三量表|戊|0|20")};
}

inline void checkSummaryValues(Database& db)
{
    QFETCH(int, mask);
    QFETCH(QStringList, rows);
    QCOMPARE(rowTexts(GroupedSummary(db).run(categoriesOf(mask))), rows);
}

// The age band of single birth dates against the fixed year 2009.
inline void addAgeBandColumns()
{
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<int>("band");
}

inline void addAgeBandRows()
{
    QTest::newRow("19 years: 1.9 -> 2") << QDate(1990, 5, 1) << 2;
    QTest::newRow("born late in the year counts by calendar year") << QDate(1990, 12, 31) << 2;
    QTest::newRow("24 years: 2.4 -> 2") << QDate(1985, 1, 1) << 2;
    QTest::newRow("25 years: 2.5 -> 3") << QDate(1984, 7, 1) << 3;
    QTest::newRow("9 years: 0.9 -> 1") << QDate(2000, 2, 29) << 1;
    QTest::newRow("4 years: 0.4 -> 0") << QDate(2005, 6, 1) << 0;
    QTest::newRow("this year") << QDate(2009, 1, 1) << 0;
    QTest::newRow("59 years: 5.9 -> 6") << QDate(1950, 1, 1) << 6;
}

inline void checkAgeBand(Database& db)
{
    QFETCH(QDate, birth);
    QFETCH(int, band);
    const QString sql = QStringLiteral("select %1").arg(db.dialect().ageBandTenYears(db.dialect().dateLiteral(birth)));
    QCOMPARE(db.scalar(sql).toInt(), band);
    QCOMPARE(db.scalar(sql).toDouble(), double(band)); // a whole number, not 1.9
}

// The per-test page: the test table, the factor tables and the chart data.
inline void checkTestStatistics(Database& db)
{
    TestStatistics stats(db);
    const StatTable tests = stats.testTable();
    QCOMPARE(tests.headings(), QStringList({QStringLiteral("项目名称"), QStringLiteral("最大值"),
                                            QStringLiteral("平均值"), QStringLiteral("最小值")}));
    QCOMPARE(rowTexts(tests), QStringList({QStringLiteral("另一量表|7|7|7"), QStringLiteral("测试量表|13.5|11.8|10"),
                                           QStringLiteral("第三量表|30|25|20")}));
    QCOMPARE(tests.value(1, QStringLiteral("mv")).toDouble(), 5.0); // "分制", hidden

    // A factor name used by two tests: only the chosen test's figures.
    const StatTable factors = stats.factorTable(QStringLiteral("测试量表"));
    QCOMPARE(factors.headings(), QStringList({QStringLiteral("因子名称"), QStringLiteral("最大值"),
                                              QStringLiteral("平均值"), QStringLiteral("最小值")}));
    QCOMPARE(rowTexts(factors), QStringList({QStringLiteral("因子甲|6.5|5.2|4"), QStringLiteral("因子乙|7|6.7|6")}));
    QCOMPARE(rowTexts(stats.factorTable(QStringLiteral("另一量表"))), QStringList({QStringLiteral("因子甲|3|3|3")}));
    // In the order the factors were stored, not by name.
    QCOMPARE(rowTexts(stats.factorTable(QStringLiteral("第三量表"))),
             QStringList({QStringLiteral("丙|30|19|8"), QStringLiteral("丁|12|12|12"), QStringLiteral("戊|0|0|0")}));
    QCOMPARE(stats.factorTable(QStringLiteral("没有的量表")).rowCount(), 0);

    QCOMPARE(stats.totals(QStringLiteral("测试量表")), QList<double>({10, 12, 13.5}));
    QCOMPARE(TestStatistics::chartTitle(), QStringLiteral("明细记录"));
    QCOMPARE(TestStatistics::chartTitle(QStringLiteral("测试量表")), QStringLiteral("测试量表项目测试结果明细记录"));
    QCOMPARE(TestStatistics::factorBandCaption(), QStringLiteral("项目"));
    QCOMPARE(TestStatistics::factorBandCaption(QStringLiteral("测试量表")), QStringLiteral("测试量表项目"));
}

// An empty result table: both tables and the chart data are empty, the summary has no rows.
inline void checkEmptyTables(Database& db)
{
    db.begin();
    db.run(QStringLiteral("delete from jgmx"));
    db.run(QStringLiteral("delete from jg"));
    TestStatistics stats(db);
    const int testRows = stats.testTable().rowCount();
    const int factorRows = stats.factorTable(QStringLiteral("测试量表")).rowCount();
    const qsizetype points = stats.totals(QStringLiteral("测试量表")).size();
    const int summaryRows = GroupedSummary(db).run(categoriesOf(15)).rowCount();
    db.rollback();
    QCOMPARE(testRows, 0);
    QCOMPARE(factorRows, 0);
    QCOMPARE(points, 0);
    QCOMPARE(summaryRows, 0);
}

} // namespace AnalysisCases
