// Report content: the combined conclusion, cross-table shapes, the item set over several pages,
// the personal reports in both column-naming forms, read from a real information database.
#include "TestHome.h"
#include "data/DialectJoin.h"
#include "data/ResultStore.h"
#include "reports/ItemSet.h"
#include "reports/PersonalReports.h"
#include "reports/ReportWorkbook.h"
#include "reports/TestSheet.h"
#include "reports/render/ReportRenderer.h"

#include "../analysis/SpreadsheetReader.h"

#include <QtTest>

using namespace report;

namespace {

// Returns the first cross table in the named band. It returns null when the band is missing or
// holds no cross table, which the tests use to assert absence.
const CrossTable* crossIn(const Document& doc, const QString& band)
{
    const Band* b = doc.band(band);
    if (!b)
        return nullptr;
    for (const Element& e : b->elements)
        if (const auto* cross = std::get_if<CrossTable>(&e))
            return cross;
    return nullptr;
}

// Copies every element of type T from all bands, in band order then element order, so tests may
// index the first one.
template <typename T> QList<T> elementsOf(const Document& doc)
{
    QList<T> out;
    for (const Band& b : doc.bands)
        for (const Element& e : b.elements)
            if (const auto* t = std::get_if<T>(&e))
                out << *t;
    return out;
}

// Turns each row, key and total cells included, into one string of cell texts joined by '|', for
// example "1|6|4|10".
QStringList rowTexts(const CrossTable& cross)
{
    QStringList out;
    for (const QVariantList& row : cross.toTable().rows) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << cellText(v);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The total adds up the factor sums, and the average divides it by the fixed item count of 10. For
// example, factors 6 and 4 give a total of 10 and an average of 1.
int saveResult(Database& info, const QString& user, const QString& name, const QString& test, const QDateTime& at,
               const QList<StoredFactor>& factors, const QString& conclusion = QStringLiteral("总体正常"))
{
    StoredResult r;
    r.userId = user;
    r.userName = name;
    r.testName = test;
    r.savedAt = at;
    r.conclusion = conclusion;
    r.itemCount = 10;
    r.maxAverage = 4;
    for (const StoredFactor& f : factors) {
        r.factors.push_back(f);
        r.total += f.sum;
    }
    r.average = r.total / 10;
    return ResultStore(info).save(r);
}

} // namespace

class TestReportContent : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void combinedConclusion_data();
    void combinedConclusion();
    void testSheetCrossTableAndVariables();
    void testSheetWithoutResultOrFactors();
    void profileKinds();
    void itemSetOverSeveralPages();
    void groupNodePrintsEmptyList();
    void joinColumnNames_data();
    void joinColumnNames();
    void totalReportGroupsResults();
    void totalReportLayoutPerForm();
    void trendReportOneRowPerOccasion();
    void resultGroupsStartOnANewPageRatherThanBreak();
    void valuesPrintAsStored();
    void workbookHoldsHeaderAndCrossTable();
    void longTextsWrapAndTablesBreak();

private:
    TestHome m_home;
    std::unique_ptr<Database> m_info;
    std::unique_ptr<Database> m_bank;
    // Holds the id of the first result saved in initTestCase; the sheet checks expect this to be
    // 1.
    int m_sheet = 0;
};

void TestReportContent::initTestCase()
{
    writeSmallChoiceTest(m_home.bank());
    // A test of 90 items for the item set, and a group node above it.
    TestBankWriter& bank = m_home.bank();
    bank.addNode({900, 0, QStringLiteral("分组甲"), 0, 0, 0, 0, QStringLiteral("男女"), {}});
    bank.addNode({300, 900, QStringLiteral("九十题量表"), 2, 2, 1200, 0, QStringLiteral("男女"), {}});
    for (int k = 1; k <= 90; ++k) {
        BankItem item;
        item.hmid = 300;
        item.number = k;
        // Each text contains its own number, so the page check can pair every number with its
        // text.
        item.text = QStringLiteral("第%1题：我经常感到很有精力，愿意和别人交往。").arg(k);
        item.options = {{QStringLiteral("是"), 1.0}, {QStringLiteral("否"), 2.0}};
        bank.addItem(item);
    }
    m_home.finishBank();
    m_info = m_home.openInfo();
    m_bank = m_home.openBank();
    QVERIFY(m_info && m_bank);
    addSubject(*m_info, QStringLiteral("S1"), QStringLiteral("张三"), QStringLiteral("男"), QDate(1990, 5, 6));
    // This is the sheet under test. The later saves add another test and two more occasions of
    // this one.
    m_sheet = saveResult(*m_info, "S1", "张三", "测试量表", QDateTime(QDate(2024, 3, 1), QTime(10, 30)),
                         {{"因子甲", 6, 1.5, "轻度因子甲"}, {"因子乙", 4, 1, ""}}, "需要关注");
    saveResult(*m_info, "S1", "张三", "另一量表", QDateTime(QDate(2024, 4, 1), QTime(9, 0)),
               {{"甲", 1, 1, "甲说明"}, {"乙", 2, 2, "乙说明"}, {"丙", 3, 3, "丙说明"}});
    saveResult(*m_info, "S1", "张三", "测试量表", QDateTime(QDate(2024, 5, 1), QTime(9, 0)),
               {{"因子甲", 8, 2, "中度因子甲"}, {"因子乙", 5, 1.25, ""}});
    // This result is saved last but is the earliest in time, so the trend report's ordering by
    // time is really exercised.
    saveResult(*m_info, "S1", "张三", "测试量表", QDateTime(QDate(2023, 12, 24), QTime(16, 45)),
               {{"因子甲", 3, 0.75, ""}, {"因子乙", 2, 0.5, ""}});
}

void TestReportContent::combinedConclusion_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("explanations");
    QTest::addColumn<QString>("conclusion");
    QTest::addColumn<QString>("expected");
    // A factor with an explanation contributes "name：explanation；", the conclusion follows, and
    // factors with empty explanations are skipped.
    QTest::newRow("empty explanation left out") << QStringList{"A", "B"} << QStringList{"X", ""} << "Y"
                                                << "A：X；Y";
    QTest::newRow("no explanations: the conclusion alone") << QStringList{"A", "B"} << QStringList{"", ""} << "Y"
                                                           << "Y";
    QTest::newRow("no factor rows") << QStringList{} << QStringList{} << "Y" << "Y";
    // With an empty conclusion, the trailing "；" of the last factor remains.
    QTest::newRow("all factors, in order") << QStringList{"A", "B", "C"} << QStringList{"X", "Z", "W"} << ""
                                           << "A：X；B：Z；C：W；";
    // As expected here, the name's leading blank is dropped, while the explanation's trailing
    // blank and the conclusion's leading blank stay.
    QTest::newRow("blanks around the factor text trimmed, not the conclusion")
        << QStringList{" A"} << QStringList{"X "} << " Y" << "A：X ； Y";
    QTest::newRow("quotes kept") << QStringList{"It's"} << QStringList{"'x'"} << "\"y\"" << "It's：'x'；\"y\"";
}

void TestReportContent::combinedConclusion()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, explanations);
    QFETCH(QString, conclusion);
    QFETCH(QString, expected);
    QList<SheetFactor> factors;
    // Sum and average are fixed at 1.0; only the names and explanations feed the combined text.
    for (int i = 0; i < names.size(); ++i)
        factors << SheetFactor{names[i], 1.0, 1.0, explanations[i]};
    QCOMPARE(TestSheet::combinedConclusion(factors, conclusion), expected);
}

void TestReportContent::testSheetCrossTableAndVariables()
{
    const TestSheetData data = TestSheet::read(*m_info, m_bank.get(), m_sheet);
    QVERIFY(data.found);
    const Document doc = TestSheet::build(data, QStringLiteral("阳光医院"));
    QCOMPARE(doc.title, QStringLiteral("测试量表测试报告"));
    QCOMPARE(std::get<TextLine>(doc.pageHeader[0]).text, QStringLiteral("测试量表测试报告"));
    QCOMPARE(std::get<TextLine>(doc.pageHeader[1]).text, QStringLiteral("阳光医院"));
    QCOMPARE(doc.footer.right, QStringLiteral("报告人:"));
    QCOMPARE(doc.footer.center, QStringLiteral("阳光医院"));
    // The footer keeps its counter placeholders; the renderer fills them in, giving for example
    // "共1页1".
    QCOMPARE(doc.footer.left, QStringLiteral("共[TotalPages#]页[Page]"));

    const auto master = std::get<LabelValueRows>(doc.band("master")->elements[0]);
    QStringList pairs;
    for (const auto& row : master.rows)
        for (const LabelValue& p : row)
            pairs << p.label + cellText(p.value);
    // Worked numbers: 总得分 is 6 + 4 = 10, 平均分 is 10 / 10 = 1, and 分制 is the stored maxAverage of 4.
    QCOMPARE(pairs, QStringList({"测试单号:1", "会员ID:S1", "会员姓名:张三", "测试时间:2024-03-01 10:30",
                                 "总试题数:10", "总得分：10", "分制:4", "平均分：1"}));

    // One row for the result, one column per factor in factor order, the total; no grand total.
    const CrossTable* cross = crossIn(doc, "factors");
    QVERIFY(cross);
    QCOMPARE(cross->toTable().headings, QStringList({"测试单号", "因子甲", "因子乙", "因子总分"}));
    QCOMPARE(cross->toTable().spanHeading, QStringLiteral("因子名称"));
    // The key column holds result id 1, then the factor sums 6 and 4, then their total of 10.
    QCOMPARE(rowTexts(*cross), QStringList({"1|6|4|10"}));

    const auto boxes = elementsOf<TextBox>(doc);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].label, QStringLiteral("综合结论:"));
    // 因子乙 is left out because its explanation is empty.
    QCOMPARE(boxes[0].text, QStringLiteral("因子甲：轻度因子甲；需要关注"));
    // The small test has norms on its factors: one bar per factor.
    const auto charts = elementsOf<Chart>(doc);
    QCOMPARE(charts.size(), 1);
    QCOMPARE(charts[0].kind, Chart::Kind::Bars);
    QCOMPARE(charts[0].categories, QStringList({"因子甲", "因子乙"}));
    QCOMPARE(ReportRenderer(doc).pageCount(), 1);
}

void TestReportContent::testSheetWithoutResultOrFactors()
{
    // Nothing chosen yet: the header reads "测试报告" and the data bands are empty.
    const Document none = TestSheet::build(TestSheet::read(*m_info, m_bank.get(), 0), QStringLiteral("U"));
    QCOMPARE(none.title, QStringLiteral("测试报告"));
    QVERIFY(!none.band("master"));
    QVERIFY(!crossIn(none, "factors"));
    QCOMPARE(elementsOf<TextBox>(none).at(0).text, QString());
    QCOMPARE(ReportRenderer(none).pageCount(), 1);

    // A result without factor rows: an empty cross table and no chart.
    const int id = saveResult(*m_info, "S9", "李四", "测试量表", QDateTime(QDate(2024, 1, 1), QTime(8, 0)), {}, "结论Y");
    const Document doc = TestSheet::build(TestSheet::read(*m_info, m_bank.get(), id), QStringLiteral("U"));
    // The result is deleted straight after building, so later tests count only the results from
    // initTestCase.
    ResultStore(*m_info).deleteResult(id);
    const CrossTable* cross = crossIn(doc, "factors");
    QVERIFY(cross);
    QVERIFY(cross->rows.isEmpty());
    QVERIFY(cross->columns.isEmpty());
    QVERIFY(elementsOf<Chart>(doc).isEmpty());
    QCOMPARE(elementsOf<TextBox>(doc).at(0).text, QStringLiteral("结论Y"));
}

void TestReportContent::profileKinds()
{
    QList<SheetFactor> factors{{"因子甲", 6.0, 1.5, ""}};
    // Bars need both norms for the test and at least one factor; an empty factor list gives no
    // chart.
    QCOMPARE(TestSheet::profileFor(*m_bank, QStringLiteral("测试量表"), factors), ProfileKind::Bars);
    QCOMPARE(TestSheet::profileFor(*m_bank, QStringLiteral("测试量表"), {}), ProfileKind::None);
    // No norms on these factors, or a test the bank does not hold: no chart.
    QCOMPARE(TestSheet::profileFor(*m_bank, QStringLiteral("九十题量表"), factors), ProfileKind::None);
    QCOMPARE(TestSheet::profileFor(*m_bank, QStringLiteral("无此量表"), factors), ProfileKind::None);

    // The inventory's T-score profile: one point per scale on one line, reference lines 50 and 70.
    TestSheetData data;
    data.found = true;
    data.testName = QStringLiteral("多相人格问卷");
    data.profile = ProfileKind::TScores;
    for (int k = 0; k < 24; ++k)
        data.factors << SheetFactor{QStringLiteral("量表%1").arg(k + 1), 40.0 + k * 2, 0.0, QString()};
    const auto charts = elementsOf<Chart>(TestSheet::build(data, QString()));
    QCOMPARE(charts.size(), 1);
    QCOMPARE(charts[0].kind, Chart::Kind::Line);
    QCOMPARE(charts[0].series.size(), 1);
    QCOMPARE(charts[0].series[0].values.size(), 24);
    QCOMPARE(charts[0].referenceLines, QList<double>({50, 70}));
}

void TestReportContent::itemSetOverSeveralPages()
{
    const ItemSetData data = ItemSet::read(*m_bank, 300);
    QVERIFY(data.found);
    QCOMPARE(data.items.size(), 90);
    ReportRenderer renderer(ItemSet::build(data, QStringLiteral("阳光医院")));
    const int pages = renderer.pageCount();
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    QStringList numbers;
    for (int p = 1; p <= pages; ++p) {
        const QStringList texts = renderer.pageTexts(p);
        // Every page: title, both headings, the unit and the page number at the foot.
        QCOMPARE(texts.mid(0, 3), QStringList({"九十题量表试题集", "题号", "题目内容"}));
        QCOMPARE(texts.mid(texts.size() - 2), QStringList({"阳光医院", QString::number(p)}));
        // Between the three heading texts and the two footer texts, each page holds number/text
        // pairs, so the loop steps by two.
        for (int i = 3; i < texts.size() - 2; i += 2) {
            numbers << texts[i];
            QCOMPARE(texts[i + 1], QStringLiteral("第%1题：我经常感到很有精力，愿意和别人交往。").arg(texts[i]));
        }
    }
    QStringList expected;
    for (int k = 1; k <= 90; ++k)
        expected << QString::number(k);
    // The numbers gathered across all pages must be exactly 1 to 90 in order, so a page break
    // neither drops nor repeats an item.
    QCOMPARE(numbers, expected);
}

void TestReportContent::groupNodePrintsEmptyList()
{
    const ItemSetData data = ItemSet::read(*m_bank, 900);
    QVERIFY(data.found);
    QVERIFY(data.items.isEmpty());
    ReportRenderer renderer(ItemSet::build(data, QStringLiteral("U")));
    QCOMPARE(renderer.pageCount(), 1);
    // Even with no items, a page is produced with the title, the headings and the footer.
    QCOMPARE(renderer.pageTexts(1), QStringList({"分组甲试题集", "题号", "题目内容", "U", "1"}));
    QVERIFY(!ItemSet::read(*m_bank, 12345).found);
}

void TestReportContent::joinColumnNames_data()
{
    QTest::addColumn<bool>("network");
    QTest::addColumn<QStringList>("expected");
    // Columns found in only one table keep bare names. A column repeated in jg and jgmx is
    // prefixed with its table in the local form, and the second occurrence gets "_1" in the
    // network form.
    QTest::newRow("local: repeated columns by table")
        << false
        << QStringList{"id",        "userid",        "username",      "timeing",  "jg.hmna",
                       "tmc",       "jg.sumcount",   "jg.avgcount",   "jg.type",  "jgmx.hmna",
                       "jgmx.sumcount", "jgmx.avgcount", "jgmx.type"};
    QTest::newRow("network: the repeat numbered")
        << true
        << QStringList{"id",  "userid",   "username", "timeing", "hmna",       "tmc",   "sumcount",
                       "avgcount", "type", "hmna_1",   "sumcount_1", "avgcount_1", "type_1"};
}

void TestReportContent::joinColumnNames()
{
    QFETCH(bool, network);
    QFETCH(QStringList, expected);
    const Dialect dialect = network ? Dialect::postgres() : Dialect::sqlite();
    QCOMPARE(::joinColumnNames(dialect, PersonalReports::joinColumns()), expected);
}

void TestReportContent::totalReportGroupsResults()
{
    const ReportSubject subject = PersonalReports::readSubject(*m_info, QStringLiteral("S1"));
    QVERIFY(subject.found);
    QCOMPARE(subject.birthText(), QStringLiteral("1990-05-06"));
    // Nine rows, one per result and factor: 3 for the other test plus 2 for each of three
    // occasions. The results saved by other tests have already been deleted.
    const auto rows = PersonalReports::readJoined(*m_info, PersonalReports::totalCondition(), {QStringLiteral("S1")});
    QCOMPARE(rows.size(), 9);
    QVERIFY(rows[0].contains(QStringLiteral("jgmx.hmna"))); // this connection is the local kind
    const Document doc = PersonalReports::totalReport(subject, rows, JoinForm::Local, QStringLiteral("U"));
    QCOMPARE(doc.title, QStringLiteral("个人测评总项式报表S"));
    QCOMPARE(doc.footer.right, QStringLiteral("[Page#]/[TotalPages#]"));
    const auto subjectTable = std::get<Table>(doc.band("subject")->elements[0]);
    QCOMPARE(subjectTable.headings, QStringList({"用户ID", "用户姓名", "性别", "出生日期"}));
    QCOMPARE(subjectTable.rows[0], QVariantList({"S1", "张三", "男", "1990-05-06"}));
    // One group per result, each with its own factor lines: 3 for the other test, 2 for each of
    // the three occasions of the small test.
    QList<int> lines;
    QStringList tests;
    for (const Band& band : doc.bands) {
        // Each result gets a band named "result <id>". Element 2 is its header table, 3 its
        // conclusion box and 4 its factor table.
        if (!band.name.startsWith(QLatin1String("result ")))
            continue;
        const auto header = std::get<Table>(band.elements[2]);
        QCOMPARE(header.headings, QStringList({"测试单号", "测试项目", "总得分S", "平均分A", "测试时间"}));
        tests << header.rows[0][1].toString();
        QCOMPARE(std::get<TextBox>(band.elements[3]).label, QStringLiteral("结论:"));
        lines << int(std::get<Table>(band.elements[4]).rows.size());
    }
    // The group order is not save order: the other test's group comes before the three occasions
    // of the small test.
    QCOMPARE(tests, QStringList({"另一量表", "测试量表", "测试量表", "测试量表"}));
    QCOMPARE(lines, QList<int>({3, 2, 2, 2}));
    // A subject without results: the subject band alone.
    const Document empty = PersonalReports::totalReport(PersonalReports::readSubject(*m_info, "none"), {},
                                                        JoinForm::Local, QStringLiteral("U"));
    QCOMPARE(empty.bands.size(), 1);
    QVERIFY(std::get<Table>(empty.bands[0].elements[0]).rows.isEmpty());
}

void TestReportContent::totalReportLayoutPerForm()
{
    // The same joined row under each kind's names.
    JoinedRow local{{"id", 7},          {"timeing", QDateTime(QDate(2024, 1, 2), QTime(3, 4))},
                    {"jg.hmna", "X"},   {"jg.sumcount", 9.0},
                    {"jg.avgcount", 4.5}, {"jg.type", "结论Y"},
                    {"jgmx.hmna", "甲"}, {"jgmx.sumcount", 9.0},
                    {"jgmx.avgcount", 4.5}, {"jgmx.type", "甲的解释"}};
    JoinedRow network{{"id", 7},          {"timeing", QDateTime(QDate(2024, 1, 2), QTime(3, 4))},
                      {"hmna", "X"},      {"sumcount", 9.0},
                      {"avgcount", 4.5},  {"type", "结论Y"},
                      {"hmna_1", "甲"},   {"sumcount_1", 9.0},
                      {"avgcount_1", 4.5}, {"type_1", "甲的解释"}};
    ReportSubject subject;
    const Document a = PersonalReports::totalReport(subject, {local}, JoinForm::Local, "U");
    const Document b = PersonalReports::totalReport(subject, {network}, JoinForm::Network, "U");
    // The result band is named after the joined row's id, 7.
    const auto localFactors = std::get<Table>(a.band("result 7")->elements[4]);
    const auto networkFactors = std::get<Table>(b.band("result 7")->elements[4]);
    QCOMPARE(localFactors.headings, QStringList({"因子名称", "总分S", "平均分V"}));
    // The local form prints factors two to a row with no conclusion column; the network form adds
    // 测试结论 and prints one per row.
    QCOMPARE(localFactors.sideBySide, 2);
    QCOMPARE(localFactors.rows[0], QVariantList({"甲", 9.0, 4.5}));
    QCOMPARE(networkFactors.headings, QStringList({"因子名称", "总分S", "平均分V", "测试结论"}));
    QCOMPARE(networkFactors.sideBySide, 1);
    QCOMPARE(networkFactors.rows[0], QVariantList({"甲", 9.0, 4.5, "甲的解释"}));
    for (const Document* doc : {&a, &b}) {
        const auto header = std::get<Table>(doc->band("result 7")->elements[2]);
        // The header row is id, test, total, average and time, whichever naming form it was read
        // from.
        QCOMPARE(header.rows[0], QVariantList({7, "X", 9.0, 4.5, QDateTime(QDate(2024, 1, 2), QTime(3, 4))}));
        QCOMPARE(std::get<TextBox>(doc->band("result 7")->elements[3]).text, QStringLiteral("结论Y"));
    }
}

void TestReportContent::trendReportOneRowPerOccasion()
{
    QCOMPARE(PersonalReports::testsOf(*m_info, "S1"), QStringList({"另一量表", "测试量表"}));
    ReportSubject subject = PersonalReports::readSubject(*m_info, "S1");
    const auto rows = PersonalReports::readJoined(*m_info, PersonalReports::trendCondition(), {"S1", "测试量表"});
    // Six rows: three occasions of the test, two factors each.
    QCOMPARE(rows.size(), 6);
    const Document doc = PersonalReports::trendReport(subject, "测试量表", rows, JoinForm::Local, "阳光医院");
    QStringList title;
    for (const Element& e : doc.band("title")->elements)
        if (const auto* line = std::get_if<TextLine>(&e))
            title << line->text;
    QCOMPARE(title, QStringList({"测试量表", "测试者姓名:张三", "性别:男", "出生日期:1990-05-06", "测试单位:阳光医院"}));
    const CrossTable* cross = crossIn(doc, "cross");
    QVERIFY(cross);
    QCOMPARE(cross->rowHeading, QStringLiteral("测试时间"));
    QCOMPARE(cross->columnHeading, QStringLiteral("因子明细"));
    QCOMPARE(cross->toTable().headings, QStringList({"测试时间", "因子甲", "因子乙", "总分"}));
    // In time order, whatever order the results were saved in; no grand-total row.
    QCOMPARE(rowTexts(*cross), QStringList({"2023-12-24 16:45|3|2|5", "2024-03-01 10:30|6|4|10",
                                            "2024-05-01 09:00|8|5|13"}));
    const auto charts = elementsOf<Chart>(doc);
    QCOMPARE(charts.size(), 1);
    QCOMPARE(charts[0].series.size(), 2);
    QCOMPARE(charts[0].series[0].name, QStringLiteral("因子甲"));
    // There is one series per factor and one value per occasion, in time order.
    QCOMPARE(charts[0].series[0].values, QList<std::optional<double>>({3.0, 6.0, 8.0}));
    QCOMPARE(charts[0].categories.size(), 3);
}

void TestReportContent::resultGroupsStartOnANewPageRatherThanBreak()
{
    // Three results whose groups do not all fit on the first page: no group is split, each
    // page that shows a result's conclusion also shows that result's factor lines.
    QList<JoinedRow> rows;
    // This gives 3 results with 26 factor lines each, 78 rows in all.
    for (int id = 1; id <= 3; ++id)
        for (int k = 1; k <= 26; ++k)
            rows << JoinedRow{{"id", id},
                              {"jg.hmna", QStringLiteral("量表%1").arg(id)},
                              {"jg.type", QStringLiteral("结论%1").arg(id)},
                              {"jgmx.hmna", QStringLiteral("第%1组因子%2").arg(id).arg(k)},
                              {"jgmx.sumcount", double(k)}};
    ReportRenderer renderer(PersonalReports::totalReport(ReportSubject{}, rows, JoinForm::Local, "U"));
    QVERIFY(renderer.pageCount() >= 2);
    for (int page = 1; page <= renderer.pageCount(); ++page) {
        const QStringList texts = renderer.pageTexts(page);
        // A page showing a result's conclusion must also show that result's last factor line, and
        // the other way round, so a group is never split across pages.
        for (int id = 1; id <= 3; ++id)
            QCOMPARE(texts.contains(QStringLiteral("结论%1").arg(id)),
                     texts.contains(QStringLiteral("第%1组因子26").arg(id)));
    }
}

void TestReportContent::valuesPrintAsStored()
{
    // A single quote, brackets and an expression-like text come out exactly as stored.
    const QString odd = QStringLiteral("O'Brien [Page] <b>'x'</b> \"q\"");
    const int id = saveResult(*m_info, "Q1", odd, odd, QDateTime(QDate(2024, 2, 2), QTime(2, 2)),
                              {{odd, 1, 1, odd}}, odd);
    const Document doc = TestSheet::build(TestSheet::read(*m_info, m_bank.get(), id), odd);
    ResultStore(*m_info).deleteResult(id);
    // The title is the test name followed by "测试报告".
    QVERIFY(doc.texts().contains(odd + QStringLiteral("测试报告")));
    QVERIFY(doc.texts().contains(odd));
    QCOMPARE(elementsOf<TextBox>(doc).at(0).text, odd + QStringLiteral("：") + odd + QStringLiteral("；") + odd);
    // Counters are filled in the footer texts only.
    ReportRenderer renderer(doc);
    // After rendering, the literal "[Page]" in the title is still unchanged.
    QVERIFY(renderer.pageTexts(1).contains(odd + QStringLiteral("测试报告")));
}

void TestReportContent::workbookHoldsHeaderAndCrossTable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.xlsx"));
    QString error;
    QVERIFY2(writeWorkbook(TestSheet::build(TestSheet::read(*m_info, m_bank.get(), m_sheet), "U"), path, &error),
             qPrintable(error));
    const auto book = readWorkbook(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QList<QStringList> rows;
    for (QStringList row : book.sheets.at(0)) {
        // Trailing empty cells are dropped, so rows compare by content only.
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
        rows << row;
    }
    QCOMPARE(rows.at(0), QStringList({"测试量表测试报告"}));
    QCOMPARE(rows.at(1), QStringList({"U"}));
    QCOMPARE(rows.at(2), QStringList({"测试单号:", "1", "会员ID:", "S1"}));
    // The span heading sits above the factor headings, with an empty first cell.
    QVERIFY(rows.contains(QStringList({"", "因子名称"})));
    QVERIFY(rows.contains(QStringList({"测试单号", "因子甲", "因子乙", "因子总分"})));
    QVERIFY(rows.contains(QStringList({"1", "6", "4", "10"})));
    // The conclusion box comes out as the sheet's last row.
    QCOMPARE(rows.last(), QStringList({"综合结论:", "因子甲：轻度因子甲；需要关注"}));
    // A folder that does not exist: a message and no file.
    QVERIFY(!writeWorkbook(Document{}, dir.filePath(QStringLiteral("no/such.xlsx")), &error));
    QVERIFY(!error.isEmpty());
}

void TestReportContent::longTextsWrapAndTablesBreak()
{
    // A conclusion far longer than a page continues in boxes on the following pages.
    TestSheetData data;
    data.found = true;
    data.testName = QStringLiteral("长文本");
    // The conclusion is 900 repeats of a 10-character sentence, 9000 characters in all.
    data.conclusion = QString(QStringLiteral("这是一段很长的结论。")).repeated(900);
    ReportRenderer renderer(TestSheet::build(data, QString()));
    QVERIFY(renderer.pageCount() >= 2);
    QString printed;
    // Joining every printed piece must give back the conclusion exactly, so wrapping neither drops
    // nor duplicates text.
    for (int p = 1; p <= renderer.pageCount(); ++p)
        for (const QString& t : renderer.pageTexts(p))
            if (t.contains(QStringLiteral("结论。")))
                printed += t;
    QCOMPARE(printed, data.conclusion);
    // A continuation page repeats the header title and the footer.
    QCOMPARE(renderer.pageTexts(2).last(), QStringLiteral("报告人:"));
    QCOMPARE(renderer.pageTexts(2).first(), QStringLiteral("长文本测试报告"));
    // The footer on page 1 reads "共N页1", with N the real page count.
    QVERIFY(renderer.pageTexts(1).contains(QStringLiteral("共%1页1").arg(renderer.pageCount())));

    // A cross table of 24 factors is wider than the page: it continues below with the key
    // column repeated, every factor printed once and the total at the end.
    QList<CrossCell> cells;
    for (int k = 1; k <= 24; ++k)
        cells << CrossCell{5, QStringLiteral("量表名称%1").arg(k), double(k)};
    Document doc;
    doc.bands << Band{"x", {CrossTable::build(cells, "测试单号", "因子名称", "因子总分")}};
    ReportRenderer wide(doc);
    const QStringList texts = wide.pageTexts(1);
    // The key heading appears at least twice because the table continues below with its key column
    // repeated.
    QVERIFY(texts.count(QStringLiteral("测试单号")) >= 2);
    for (int k = 1; k <= 24; ++k)
        QCOMPARE(texts.count(QStringLiteral("量表名称%1").arg(k)), 1);
    QCOMPARE(texts.count(QStringLiteral("因子总分")), 1);
    QVERIFY(texts.contains(QStringLiteral("300")));
}

QTEST_MAIN(TestReportContent)
#include "tst_reportcontent.moc"
