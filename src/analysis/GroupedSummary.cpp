// The grouped summary's statement, built in the order of the categories.
#include "GroupedSummary.h"

#include "data/Database.h"

// Builds into a local copy, so *out is only written when every word is known and stays as it was
// on failure. Words are trimmed and lowercased, so " Age " sets byAge. A repeated word just sets
// its flag again, and an empty list returns true with every flag false. out is written without a
// check, so callers must pass a valid pointer.
bool SummaryCategories::parse(const QStringList& words, SummaryCategories* out, QString* bad)
{
    SummaryCategories c;
    for (const QString& raw : words) {
        const QString w = raw.trimmed().toLower();
        if (w == QLatin1String("group"))
            c.byGroup = true;
        else if (w == QLatin1String("age"))
            c.byAge = true;
        else if (w == QLatin1String("sex"))
            c.bySex = true;
        else if (w == QLatin1String("factor"))
            c.byFactor = true;
        else {
            // *bad receives the word exactly as given, before trimming and lowercasing, so the
            // message shows what the user typed.
            if (bad)
                *bad = raw;
            return false;
        }
    }
    *out = c;
    return true;
}

// The captions come in the same order as the byGroup, byAge, bySex and byFactor flags, so index i
// of this list matches the i-th flag.
QStringList GroupedSummary::categoryCaptions()
{
    return {QStringLiteral("按测试分组"), QStringLiteral("按年龄阶段"), QStringLiteral("按性别"),
            QStringLiteral("按明细因子")};
}

QString GroupedSummary::sourceSql(bool byFactor)
{
    // Every group holds all rows of a result (all of them, or all with one factor name when
    // grouped by factor), so numbering the rows within that partition and keeping the total on
    // the first leaves exactly one total per result and group for avg().
    const QString partition = byFactor ? QStringLiteral("jg.id, jgmx.hmna") : QStringLiteral("jg.id");
    return QStringLiteral(" from (SELECT jg.hmna AS hmna,"
                          " case when row_number() over (partition by %1) = 1 then jg.sumcount end AS hmsum,"
                          " jgmx.hmna AS ezna, jgmx.sumcount AS ezsum, username.csdate AS csdate, username.xb AS xb,"
                          " username.testgrou AS testgroup "
                          " FROM (jg INNER JOIN username ON jg.userid=username.id) INNER JOIN jgmx ON jg.id=jgmx.jgid"
                          " ) as t ")
        .arg(partition);
}

QString GroupedSummary::statement(const Dialect& dialect, const SummaryCategories& categories)
{
    // hmna is always the first selected column and the first grouping column. Each ticked category
    // below appends both its select expression and the same expression to groups, so every
    // non-aggregated column appears in the group by.
    QString select = QStringLiteral("select hmna as 项目名称");
    QStringList groups{QStringLiteral("hmna")};
    if (categories.byGroup) {
        select += QStringLiteral(",testgroup as 测试分组");
        groups << QStringLiteral("testgroup");
    }
    if (categories.byAge) {
        // The band is grouped by its full expression rather than by its alias, so the group by and
        // order by repeat the dialect's text exactly.
        const QString band = dialect.ageBandTenYears(QStringLiteral("csdate"));
        select += QStringLiteral(",%1 as 年龄段10岁").arg(band);
        groups << band;
    }
    if (categories.bySex) {
        select += QStringLiteral(",xb as 性别");
        groups << QStringLiteral("xb");
    }
    if (categories.byFactor) {
        // The factor average is taken over the factor scores in each group. The ezna grouping
        // keeps each factor name in a row of its own.
        select += QStringLiteral(",ezna as 因子名称,%1 as 因子平均分")
                      .arg(dialect.roundOneDecimal(QStringLiteral("avg(ezsum)")));
        groups << QStringLiteral("ezna");
    }
    select += QStringLiteral(",%1 as 项目平均分").arg(dialect.roundOneDecimal(QStringLiteral("avg(hmsum)")));
    // The same list serves as both the group by and the order by, so adding a category changes
    // both together.
    const QString list = groups.join(QLatin1Char(','));
    // Ordered like the grouping, so that both engines list the rows alike.
    return select + sourceSql(categories.byFactor) + QStringLiteral("group by ") + list + QStringLiteral(" order by ")
           + list;
}

QList<StatColumn> GroupedSummary::columns(const SummaryCategories& categories)
{
    // The order here must follow the select order in statement(). Each column's name and caption
    // are both the Chinese alias, so the two functions must stay in step.
    QList<StatColumn> out{{QStringLiteral("项目名称"), QStringLiteral("项目名称")}};
    auto add = [&out](const QString& alias) { out << StatColumn{alias, alias}; };
    if (categories.byGroup)
        add(QStringLiteral("测试分组"));
    if (categories.byAge)
        add(QStringLiteral("年龄段10岁"));
    if (categories.bySex)
        add(QStringLiteral("性别"));
    if (categories.byFactor) {
        add(QStringLiteral("因子名称"));
        add(QStringLiteral("因子平均分"));
    }
    add(QStringLiteral("项目平均分"));
    return out;
}

StatTable GroupedSummary::run(const SummaryCategories& categories)
{
    // The statement takes no bound parameters. A DbError from reading propagates to the caller.
    return StatTable::read(m_db, statement(m_db.dialect(), categories), {}, columns(categories));
}
