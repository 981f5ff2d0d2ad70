// Personal report datasets and their layouts per database kind.
#include "PersonalReports.h"

#include "data/Database.h"
#include "data/DialectJoin.h"

#include <QDateTime>

using namespace report;

QString ReportSubject::birthText() const
{
    // When variantToDate gives no valid date, for example for text that is not a date, the stored
    // value's own string is shown instead of an empty one.
    const QDate date = variantToDate(birth);
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : birth.toString();
}

QStringList PersonalReports::joinColumns()
{
    // Keep this list in the same order as the select list in joinSql. readJoined pairs the i-th
    // name from joinColumnNames with the i-th result column, so the two must change together.
    return QStringList{"jg.id",       "jg.userid",   "jg.username",   "jg.timeing",    "jg.hmna",
                       "jg.tmc",      "jg.sumcount", "jg.avgcount",   "jg.type",       "jgmx.hmna",
                       "jgmx.sumcount", "jgmx.avgcount", "jgmx.type"};
}

QString PersonalReports::joinSql(const QString& condition)
{
    // The condition is appended verbatim after the join. It must begin with "where" and use named
    // placeholders, as totalCondition and trendCondition do, and its values are bound from the
    // params passed to readJoined.
    return QStringLiteral("select jg.id,jg.userid,jg.username,jg.timeing,jg.hmna,jg.tmc,jg.sumcount,")
           + QStringLiteral("jg.avgcount,jg.type,jgmx.hmna,jgmx.sumcount,jgmx.avgcount,jgmx.type  ")
           + QStringLiteral("from jg  inner join jgmx  on jg.id=jgmx.jgid  ") + condition;
}

JoinForm PersonalReports::formOf(const Dialect& dialect)
{
    // Only Postgres connections get the Network form; every other dialect gets Local. The form
    // picks the key names in namesFor and the factor table layout in totalReport.
    return dialect.isPostgres() ? JoinForm::Network : JoinForm::Local;
}

ReportSubject PersonalReports::readSubject(Database& info, const QString& subjectId)
{
    ReportSubject subject;
    // The requested id is kept even when no username row matches. found then stays false, and
    // name, sex and birth stay empty.
    subject.id = subjectId;
    QSqlQuery q = info.run(QStringLiteral("select * from username where id=:p order by id"), {subjectId});
    if (q.next()) {
        subject.found = true;
        subject.id = q.value(QStringLiteral("id")).toString();
        subject.name = q.value(QStringLiteral("name")).toString();
        subject.sex = q.value(QStringLiteral("xb")).toString();
        subject.birth = q.value(QStringLiteral("csdate"));
    }
    return subject;
}

static QVariant normalised(const QVariant& value, const QString& name)
{
    // A null value stays an invalid QVariant, so cellText prints it as empty.
    if (value.isNull())
        return {};
    // Times become QDateTime when parseable, so CrossTable keys compare as times. sumcount and
    // avgcount columns become doubles when convertible (text "12.5" becomes 12.5); anything
    // unconvertible is kept as read.
    if (name.endsWith(QLatin1String("timeing"))) {
        const QDateTime time = variantToDateTime(value);
        return time.isValid() ? QVariant(time) : value;
    }
    if (name.contains(QLatin1String("sumcount")) || name.contains(QLatin1String("avgcount"))) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? QVariant(d) : value;
    }
    return value;
}

QList<JoinedRow> PersonalReports::readJoined(Database& info, const QString& condition, const QVariantList& params)
{
    const QStringList names = joinColumnNames(info.dialect(), joinColumns());
    QList<JoinedRow> rows;
    QSqlQuery q = info.run(joinSql(condition), params);
    while (q.next()) {
        JoinedRow row;
        for (int i = 0; i < names.size(); ++i)
            row.insert(names.at(i), normalised(q.value(i), names.at(i)));
        rows << row;
    }
    return rows;
}

QStringList PersonalReports::testsOf(Database& info, const QString& subjectId)
{
    QStringList tests;
    // The tt sum is selected but not read. Only hmna is taken, giving one entry per distinct test
    // of the subject, in the order the database returns the groups.
    QSqlQuery q = info.run(QStringLiteral("select hmna,sum(sumcount) as tt from jg where userid=:s group by hmna"),
                           {subjectId});
    while (q.next())
        tests << q.value(0).toString();
    return tests;
}

namespace {

// The names a layout reads, by database kind.
struct JoinNames {
    QString id, time, test, total, average, conclusion, factor, factorSum, factorAverage, factorConclusion;
};

JoinNames namesFor(JoinForm form)
{
    // Local keys keep the table prefix for the columns that occur in both tables, while id and
    // timeing occur once and go bare. Network keys use a _1 suffix for the second occurrence, e.g.
    // jgmx.hmna becomes hmna_1. A key that differs from what joinColumnNames produced reads an
    // invalid value and prints as an empty cell.
    if (form == JoinForm::Local)
        return {"id",       "timeing",   "jg.hmna",       "jg.sumcount",  "jg.avgcount",
                "jg.type",  "jgmx.hmna", "jgmx.sumcount", "jgmx.avgcount", "jgmx.type"};
    return {"id", "timeing", "hmna", "sumcount", "avgcount", "type", "hmna_1", "sumcount_1", "avgcount_1", "type_1"};
}

} // namespace

Document PersonalReports::totalReport(const ReportSubject& subject, const QList<JoinedRow>& rows, JoinForm form,
                                      const QString& unitName)
{
    const JoinNames n = namesFor(form);
    Document doc;
    doc.title = QStringLiteral("个人测评总项式报表S");
    doc.pageHeader << TextLine{doc.title, TextStyle::Heading, Qt::AlignHCenter}
                   << TextLine{unitName, TextStyle::Body, Qt::AlignHCenter} << Rule{};
    Table person;
    person.headings = QStringList{"用户ID", "用户姓名", "性别", "出生日期"};
    person.framed = false;
    // Without a matching subject, the table prints only its headings.
    if (subject.found)
        person.rows << QVariantList{subject.id, subject.name, subject.sex, subject.birthText()};
    doc.bands << Band{QStringLiteral("subject"), {person}};

    // Grouped on the result id; a result's rows stay together whatever order the rows came in.
    QList<QVariant> ids;
    // The hash key is the id's text, and ids keeps the first appearance of each. For example, rows
    // with ids 7, 9, 7 give two result bands: 7 with two factor lines, then 9.
    QHash<QString, QList<const JoinedRow*>> groups;
    for (const JoinedRow& row : rows) {
        const QString key = row.value(n.id).toString();
        if (!groups.contains(key))
            ids << row.value(n.id);
        groups[key] << &row;
    }
    for (const QVariant& id : ids) {
        const QList<const JoinedRow*>& group = groups[id.toString()];
        // A group is never empty, because a key enters the hash only together with a row.
        const JoinedRow& first = *group.front();
        Table header;
        header.headings = QStringList{"测试单号", "测试项目", "总得分S", "平均分A", "测试时间"};
        header.widths = {1, 2.2, 1, 1, 1.8};
        header.framed = false;
        header.rows << QVariantList{first.value(n.id), first.value(n.test), first.value(n.total),
                                    first.value(n.average), first.value(n.time)};
        Table factors;
        factors.headings = QStringList{"因子名称", "总分S", "平均分V"};
        // Network adds a conclusion column and gives it most of the width. Local keeps three
        // columns and runs them in two side-by-side blocks.
        if (form == JoinForm::Network) {
            factors.headings << QStringLiteral("测试结论");
            factors.widths = {1.6, 0.8, 0.8, 4.5};
        } else {
            factors.widths = {2, 1, 1};
            factors.sideBySide = 2;
        }
        for (const JoinedRow* row : group) {
            QVariantList line{row->value(n.factor), row->value(n.factorSum), row->value(n.factorAverage)};
            if (form == JoinForm::Network)
                line << row->value(n.factorConclusion);
            factors.rows << line;
        }
        // Each result band is marked keepTogether, so a result that fits on one page starts a new
        // page instead of breaking.
        doc.bands << Band{QStringLiteral("result ") + id.toString(),
                          {Spacer{2}, Rule{}, header,
                           TextBox{QStringLiteral("结论:"), first.value(n.conclusion).toString(), 12}, factors},
                          true};
    }
    doc.footer.center = unitName;
    doc.footer.right = QStringLiteral("[Page#]/[TotalPages#]");
    return doc;
}

Document PersonalReports::trendReport(const ReportSubject& subject, const QString& testName,
                                      const QList<JoinedRow>& rows, JoinForm form, const QString& unitName)
{
    // The form only chooses the key names here; the layout is the same for both kinds.
    const JoinNames n = namesFor(form);
    Document doc;
    doc.title = testName;
    QList<Element> title{TextLine{testName, TextStyle::Heading, Qt::AlignHCenter},
                         TextLine{QStringLiteral("测试者姓名:") + subject.name},
                         TextLine{QStringLiteral("性别:") + subject.sex},
                         TextLine{QStringLiteral("出生日期:") + subject.birthText()},
                         TextLine{QStringLiteral("测试单位:") + unitName}, Rule{}};
    doc.bands << Band{QStringLiteral("title"), title};

    QList<CrossCell> cells;
    for (const JoinedRow& row : rows)
        cells << CrossCell{row.value(n.time), row.value(n.factor).toString(), row.value(n.factorSum).toDouble()};
    const CrossTable cross =
        CrossTable::build(cells, QStringLiteral("测试时间"), QStringLiteral("因子明细"), QStringLiteral("总分"));
    Band table{QStringLiteral("cross"), {Spacer{}, cross}};
    if (!cross.rows.isEmpty()) {
        Chart chart;
        chart.kind = Chart::Kind::Line;
        chart.title = testName + QStringLiteral("各因子历次得分");
        chart.legend = true;
        chart.heightMm = 90;
        for (const CrossTable::Row& row : cross.rows)
            chart.categories << variantToDateTime(row.key).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        for (int c = 0; c < cross.columns.size(); ++c) {
            // Series c takes column c of every row. A factor missing on an occasion stays unset in
            // the series rather than becoming 0.
            Chart::Series series{cross.columns.at(c).trimmed(), {}};
            for (const CrossTable::Row& row : cross.rows)
                series.values << row.cells.at(c);
            chart.series << series;
        }
        table.elements << Spacer{} << chart;
    }
    doc.bands << table;
    doc.footer.center = QStringLiteral("测试单位:") + unitName;
    doc.footer.right = QStringLiteral("[Page#]/[TotalPages#]");
    return doc;
}
