// Statements of the per-test statistics page.
#include "TestStatistics.h"

#include "data/Database.h"

QString TestStatistics::testTableSql(const Dialect& dialect)
{
    // One row per test: mv is the average of maxavgcount and is hidden in the grid, x and i are
    // the highest and lowest totals, and v is the average total rounded to one decimal by the
    // dialect's own expression.
    return QStringLiteral("select hmna,avg(maxavgcount) as mv,max(sumcount) as x,%1 as v,min(sumcount) as i"
                          " from jg group by hmna order by hmna")
        .arg(dialect.roundOneDecimal(QStringLiteral("avg(sumcount)")));
}

QList<StatColumn> TestStatistics::testColumns()
{
    return {{QStringLiteral("hmna"), QStringLiteral("项目名称")},
            {QStringLiteral("mv"), QStringLiteral("分制"), true},
            {QStringLiteral("x"), QStringLiteral("最大值")},
            {QStringLiteral("v"), QStringLiteral("平均值")},
            {QStringLiteral("i"), QStringLiteral("最小值")}};
}

// The inner query pairs each result with its factor rows, and the outer filter keeps the rows of
// the test named by :p. x, v and i are that factor's highest score, rounded average score and
// lowest score.
QString TestStatistics::factorTableSql(const Dialect& dialect)
{
    // Ordered by each factor's first stored row: the factors appear in the test's own order.
    return QStringLiteral("select jgmx_hmna,max(sumcount) as x,%1 as v,min(sumcount) as i "
                          " from (SELECT jg.id, jg.hmna AS jg_hmna, jgmx.hmna AS jgmx_hmna, jgmx.sumcount as sumcount,"
                          " jgmx.id as jgmx_id  FROM jg INNER JOIN jgmx ON jg.id = jgmx.jgid ) as d where jg_hmna=:p "
                          " group by jgmx_hmna order by min(jgmx_id)")
        .arg(dialect.roundOneDecimal(QStringLiteral("avg(sumcount)")));
}

QList<StatColumn> TestStatistics::factorColumns()
{
    // Unlike the test table with its mv, this table has no hidden column.
    return {{QStringLiteral("jgmx_hmna"), QStringLiteral("因子名称")},
            {QStringLiteral("x"), QStringLiteral("最大值")},
            {QStringLiteral("v"), QStringLiteral("平均值")},
            {QStringLiteral("i"), QStringLiteral("最小值")}};
}

QString TestStatistics::factorBandCaption(const QString& testName)
{
    return testName + QStringLiteral("项目");
}

QString TestStatistics::totalsSql()
{
    // Only the totals are drawn; a result without a total has no point.
    return QStringLiteral("select sumcount from jg  where hmna=:o and sumcount is not null order by sumcount");
}

QString TestStatistics::chartTitle(const QString& testName)
{
    if (testName.isEmpty())
        return QStringLiteral("明细记录");
    return testName + QStringLiteral("项目测试结果明细记录");
}

StatTable TestStatistics::testTable()
{
    return StatTable::read(m_db, testTableSql(m_db.dialect()), {}, testColumns());
}

StatTable TestStatistics::factorTable(const QString& testName)
{
    // The test name is the one parameter, filling :p; testTable passes none.
    return StatTable::read(m_db, factorTableSql(m_db.dialect()), {testName}, factorColumns());
}

QList<double> TestStatistics::totals(const QString& testName)
{
    QList<double> out;
    QSqlQuery query = m_db.run(totalsSql(), {testName});
    while (query.next())
        out << query.value(0).toDouble();
    return out;
}
