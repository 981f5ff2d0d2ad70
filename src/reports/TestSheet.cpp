// Test-sheet datasets, variables and layout.
#include "TestSheet.h"

#include "data/Database.h"
#include "querybuilder/TZTQueryEx.h"

#include <cmath>

using namespace report;

QString TestSheet::listSql(const QString& condition)
{
    // All results newest first, or those matching the condition, which is appended verbatim after
    // where.
    if (condition.trimmed().isEmpty())
        return QStringLiteral("select * from jg order by id desc");
    return QStringLiteral("select * from jg where ") + condition + QStringLiteral("  ORDER BY ID desc");
}

void TestSheet::configureQuery(TZTQueryEx& query)
{
    query.clearFields();
    query.setCaption(QStringLiteral("查找记录"));
    query.setTabNameHasbracket(false);
    const QString table = QStringLiteral("jg");
    query.addField(table, QStringLiteral("id"), TFieldType::Integer, QStringLiteral("测试单号"));
    query.addField(table, QStringLiteral("userid"), TFieldType::String, QStringLiteral("用户ID"));
    query.addField(table, QStringLiteral("username"), TFieldType::String, QStringLiteral("用户姓名"));
    query.addField(table, QStringLiteral("hmna"), TFieldType::String, QStringLiteral("测试项目"));
    query.addField(table, QStringLiteral("timeing"), TFieldType::Date, QStringLiteral("测试时间"));
}

static QVariant timeValue(const QVariant& value)
{
    // A value that converts to a valid date-time is returned as QDateTime; anything else is
    // returned as read, so an unparsable time still prints.
    const QDateTime time = variantToDateTime(value);
    return time.isValid() ? QVariant(time) : value;
}

static QVariant number(const QVariant& value)
{
    // NULL stays empty instead of becoming 0; text that parses, such as "12.5", becomes the double
    // 12.5, and text that does not is kept unchanged.
    if (value.isNull())
        return {};
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? QVariant(d) : value;
}

TestSheetData TestSheet::read(Database& info, Database* bank, int resultId)
{
    TestSheetData data;
    QSqlQuery header = info.run(QStringLiteral("select * from jg where id=:j"), {resultId});
    // Without a header row, found stays false and the header fields keep their defaults, but the
    // factor rows below are still read.
    if (header.next()) {
        data.found = true;
        data.id = header.value(QStringLiteral("id")).toInt();
        data.userId = header.value(QStringLiteral("userid")).toString();
        data.userName = header.value(QStringLiteral("username")).toString();
        data.time = timeValue(header.value(QStringLiteral("timeing")));
        data.testName = header.value(QStringLiteral("hmna")).toString();
        data.itemCount = header.value(QStringLiteral("tmc"));
        data.total = number(header.value(QStringLiteral("sumcount")));
        data.scale = number(header.value(QStringLiteral("maxavgcount")));
        data.average = number(header.value(QStringLiteral("avgcount")));
        data.conclusion = header.value(QStringLiteral("type")).toString();
        data.reporter = header.value(QStringLiteral("bgr")).toString();
    }
    QSqlQuery factors = info.run(QStringLiteral("select *  from jgmx where jgid=:p order by id"), {resultId});
    while (factors.next())
        data.factors << SheetFactor{factors.value(QStringLiteral("hmna")).toString(),
                                    number(factors.value(QStringLiteral("sumcount"))),
                                    number(factors.value(QStringLiteral("avgcount"))),
                                    factors.value(QStringLiteral("type")).toString()};
    // The chart kind is looked up only when a test bank is given and the header was found;
    // otherwise profile stays None.
    if (bank && data.found)
        data.profile = profileFor(*bank, data.testName, data.factors);
    return data;
}

ProfileKind TestSheet::profileFor(Database& bank, const QString& testName, const QList<SheetFactor>& factors)
{
    // No factors means no chart, decided before any query is made.
    if (factors.isEmpty())
        return ProfileKind::None;
    // The first treename row with the test's name, by id, gives the test id; an invalid result
    // returns None.
    const QVariant id = bank.scalar(QStringLiteral("select id from treename where name=:n order by id"), {testName});
    if (!id.isValid())
        return ProfileKind::None;
    // Id 81 takes the line chart without looking at norms.
    if (id.toInt() == 81)
        return ProfileKind::TScores;
    QSqlQuery norms =
        bank.run(QStringLiteral("select distinct name from account where hmid=:h"), {id.toInt()});
    // Bars is chosen as soon as one distinct norm name equals a factor name, both compared
    // trimmed; no match at all returns None.
    while (norms.next()) {
        const QString name = norms.value(0).toString().trimmed();
        for (const SheetFactor& f : factors)
            if (f.name.trimmed() == name)
                return ProfileKind::Bars;
    }
    return ProfileKind::None;
}

QString TestSheet::combinedConclusion(const QList<SheetFactor>& factors, const QString& testConclusion)
{
    QString text;
    // Factors without an explanation are skipped: A with 偏高 and B with 正常 give A：偏高；B：正常； followed
    // directly by the test conclusion.
    for (const SheetFactor& f : factors)
        if (!f.explanation.isEmpty())
            text += f.name + QStringLiteral("：") + f.explanation + QStringLiteral("；");
    return text.trimmed() + testConclusion;
}

static Chart profileChart(const TestSheetData& data)
{
    Chart chart;
    QList<std::optional<double>> values;
    double low = 0;
    double high = 0;
    bool first = true;
    // Each factor gives one category; a sum that does not convert to a number becomes an empty
    // point, and only numeric sums move low and high. With no numeric sum both stay 0.
    for (const SheetFactor& f : data.factors) {
        chart.categories << f.name.trimmed();
        bool ok = false;
        const double v = f.sum.toDouble(&ok);
        values << (ok ? std::optional<double>(v) : std::nullopt);
        if (ok) {
            low = first ? v : std::min(low, v);
            high = first ? v : std::max(high, v);
            first = false;
        }
    }
    if (data.profile == ProfileKind::TScores) {
        chart.kind = Chart::Kind::Line;
        chart.title = QStringLiteral("T分剖面图");
        chart.series << Chart::Series{QStringLiteral("T分"), values};
        chart.referenceLines = {50, 70};
        // The axis spans at least 20 to 110 and widens in steps of ten: sums 12 and 118 give
        // floor(1.2)·10 = 10 and ceil(11.8)·10 = 120, so 10 to 120.
        chart.minimum = std::min(20.0, std::floor(low / 10) * 10);
        chart.maximum = std::max(110.0, std::ceil(high / 10) * 10);
        chart.heightMm = 80;
    } else {
        chart.kind = Chart::Kind::Bars;
        chart.title = QStringLiteral("因子得分图");
        chart.series << Chart::Series{QStringLiteral("得分"), values};
        // Bars start at zero unless a sum is negative, e.g. a low of −3 gives a minimum of −3; no
        // maximum is set here.
        chart.minimum = std::min(0.0, low);
    }
    return chart;
}

Document TestSheet::build(const TestSheetData& data, const QString& unitName)
{
    const QString hmna = data.testName + QStringLiteral("测试报告");
    const QString bgr = QStringLiteral("报告人:") + data.reporter;
    const QString zhjl = combinedConclusion(data.factors, data.conclusion);

    Document doc;
    doc.title = hmna;
    doc.pageHeader << TextLine{hmna, TextStyle::Calligraphic, Qt::AlignHCenter}
                   << TextLine{unitName, TextStyle::Bold, Qt::AlignHCenter} << Rule{};
    // With no header row the report keeps only the page header, the conclusion band and the
    // footer.
    if (data.found) {
        LabelValueRows master;
        master.rows << QList<LabelValue>{{QStringLiteral("测试单号:"), data.id}, {QStringLiteral("会员ID:"), data.userId}}
                    << QList<LabelValue>{{QStringLiteral("会员姓名:"), data.userName},
                                         {QStringLiteral("测试时间:"), data.time}}
                    << QList<LabelValue>{{QStringLiteral("总试题数:"), data.itemCount},
                                         {QStringLiteral("总得分："), data.total}}
                    << QList<LabelValue>{{QStringLiteral("分制:"), data.scale}, {QStringLiteral("平均分："), data.average}};
        doc.bands << Band{QStringLiteral("master"), {master}};

        QList<CrossCell> cells;
        // Each factor is a cell in the row of this result's id and the column of its name; a sum
        // that is not numeric becomes 0 here, unlike in the chart.
        for (const SheetFactor& f : data.factors)
            cells << CrossCell{data.id, f.name, f.sum.toDouble()};
        Band factors{QStringLiteral("factors"),
                     {Spacer{}, CrossTable::build(cells, QStringLiteral("测试单号"), QStringLiteral("因子名称"),
                                                  QStringLiteral("因子总分"))}};
        // The chart follows the cross table only when a profile kind was found and there are
        // factors to plot.
        if (data.profile != ProfileKind::None && !data.factors.isEmpty())
            factors.elements << Spacer{} << profileChart(data);
        doc.bands << factors;
    }
    doc.bands << Band{QStringLiteral("conclusion"),
                      {Spacer{}, TextBox{QStringLiteral("综合结论:"), zhjl, 45}}};
    doc.footer.left = QStringLiteral("共[TotalPages#]页[Page]");
    doc.footer.center = unitName;
    doc.footer.right = bgr;
    return doc;
}
