// psydesk-cli score --sheet: the JSON answer sheets of the dedicated runners, scored with the
// page's own engine (lines equal to the page's), the common checks and their exit statuses, --save.
#include "../scales/LongTestBanks.h"
#include "TestHome.h"

#include "testing/pages/InventoryRunnerPage.h"
#include "testing/pages/ScenarioRatingPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRadioButton>
#include <QTextEdit>
#include <QtTest>

namespace {

// One run of the CLI's score command: the exit status, raw standard output and trimmed standard
// error, with the JSON report parsed on demand.
struct ScoreRun {
    int status = -1;
    QByteArray out;
    QString err;
    // Parses stdout again on each call. Output that is not a JSON object gives an empty object, so
    // lookups in it fail their comparisons rather than throw.
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
    // The report's "lines" array as strings. If the key is missing the list is empty, and any
    // element that is not a string becomes an empty string.
    QStringList lines() const
    {
        QStringList lines;
        for (const QJsonValue& v : json().value(QStringLiteral("lines")).toArray())
            lines << v.toString();
        return lines;
    }
};

// Runs psydesk-cli from the test binary directory with "score" put before the given arguments, and
// waits up to 60 seconds for it to finish.
ScoreRun runScore(const QStringList& args)
{
    QProcess p;
    p.start((testBinDir() + QStringLiteral("/psydesk-cli")), QStringList{QStringLiteral("score")} + args);
    p.waitForFinished(60000);
    ScoreRun r;
    // A crashed process maps to -1, so it can never match an expected status of 0, 1 or 2.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    // Trimming drops the trailing newline, so refusals can check a message prefix or require
    // stderr to be empty.
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

// The fields every runner's sheet starts with. The name is always the same, and the save test
// removes it.
QJsonObject header(int test, const QString& sex, int ageMonths)
{
    return QJsonObject{
        {"test", test}, {"sex", sex}, {"ageMonths", ageMonths}, {"name", QStringLiteral("王五")}};
}

// Inventory answers: 1 是, 2 否, 3 无法回答, 0 not answered.
QJsonArray inventoryAnswers(int n, int cannotSay = 0)
{
    // Only every 30th item (30, 60, ...) can be 3, and only the first cannotSay of them. The rest
    // follow k*7%11: k=1 gives 7 and so answer 2, k=2 gives 3 and so answer 1. Never yields 0, so
    // tests set 0 by hand. 566 items hold 18 multiples of 30 and 399 items hold 13.
    QJsonArray a;
    for (int k = 1; k <= n; ++k)
        a.append(k % 30 == 0 && k / 30 <= cannotSay ? 3 : (k * 7 % 11 < 5 ? 1 : 2));
    return a;
}

// Sets the global session the way the launcher would: it picks the catalogue node with this id,
// then sets sex, name and age. It is called before the page is built, so the page loads the same
// test the CLI scored.
void prepareSession(Database& bank, int hmid, const QString& sex, int age)
{
    SessionContext& s = SessionContext::current();
    s.reset();
    QSqlQuery node = bank.run(QStringLiteral("select * from treename where id=:p"), {hmid});
    node.next();
    chooseTest(s, catalogNodeFromRecord(node.record()));
    s.subjectSex = sex;
    s.subjectName = QStringLiteral("王五");
    s.age = age;
}

} // namespace

// Checks that scoring a sheet from the command line gives what the runner pages give: printed
// lines, stored rows and the refusals with their exit statuses.
class TestCliSheet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void inventoryEqualsThePage_data();
    void inventoryEqualsThePage();
    void scenarioRatingEqualsThePage();
    void refusals_data();
    void refusals();
    void saveStoresWhatThePageStores();

private:
    // Writes the sheet to a new numbered file under the test home and returns its path.
    QString writeSheet(const QJsonObject& sheet);

    // A single home serves the whole class. Every row and test scores against the same bank and
    // info files, and m_sheets gives each sheet its own file name.
    std::unique_ptr<TestHome> m_home;
    int m_sheets = 0;
};

// Builds the bank once: a small choice test with the catalogue root, an inventory with 566 items
// and 24 factors, and a scenario test. finishBank comes after all the writes.
void TestCliSheet::initTestCase()
{
    m_home = std::make_unique<TestHome>();
    writeSmallChoiceTest(m_home->bank()); // with the catalogue root
    writeInventory(m_home->bank(), 566, 24, false);
    writeScenarioTest(m_home->bank(), false);
    m_home->finishBank();
}

QString TestCliSheet::writeSheet(const QJsonObject& sheet)
{
    // The pre-increment makes the names sheet1.json, sheet2.json and so on, so no run reads an
    // earlier sheet.
    const QString path = m_home->file(QStringLiteral("sheet%1.json").arg(++m_sheets));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(sheet).toJson());
    return path;
}

// One row answers all 566 items as a man. The other stops at 399 as a woman, so both lengths and
// both sexes go through the page and the CLI.
void TestCliSheet::inventoryEqualsThePage_data()
{
    QTest::addColumn<bool>("stopAt399");
    QTest::addColumn<QString>("sex");
    QTest::newRow("566 items, man") << false << QStringLiteral("男");
    QTest::newRow("399 items, woman") << true << QStringLiteral("女");
}

// Scores the sheet through the CLI first, then types the same answers into the page, and requires
// identical report lines, counts and stored item rows.
void TestCliSheet::inventoryEqualsThePage()
{
    QFETCH(bool, stopAt399);
    QFETCH(QString, sex);
    // 10 cannot-say items stay under the limit of 16 that refusals probes, so both sides accept
    // the sheet.
    const QJsonArray answers = inventoryAnswers(stopAt399 ? 399 : 566, 10);
    QJsonObject sheet = header(81, sex, 300);
    sheet.insert("answers", answers);
    sheet.insert("stopAt399", stopAt399);
    const ScoreRun r = runScore({"--bank", m_home->bankFile(), "--sheet", writeSheet(sheet)});
    QVERIFY2(r.status == 0, qPrintable(r.err));

    // The same answers on the page.
    auto bank = m_home->openBank();
    auto info = m_home->openInfo();
    // Scripted dialogs answer the page's prompts from a queue and record their texts, which the
    // failure messages print.
    ScopedScriptedDialogs dialogs;
    prepareSession(*bank, 81, sex, 300);
    InventoryRunnerPage page(*bank, *info);
    page.load();
    auto* itemText = page.findChild<QTextEdit*>("RzRichEdit1");
    // The one scripted reply is Ok when the sheet stops at 399 and Cancel when it goes on to 566.
    // This matches the stopAt399 flag the CLI received.
    dialogs.pushAnswer(stopAt399 ? Dialogs::Answer::Ok : Dialogs::Answer::Cancel);
    // Each answer is typed as its digit key into the item text, so '0' + 1 gives '1'.
    for (const QJsonValue& v : answers)
        QTest::keyClick(itemText, char('0' + v.toInt()));
    page.RzBitBtn3Click();
    QVERIFY2(page.scored(), qPrintable(dialogs.texts().join('|')));
    // The CLI's lines must equal the page's result text split line by line.
    QCOMPARE(r.lines(), itemText->toPlainText().split(QLatin1Char('\n')));
    QCOMPARE(r.json().value("items").toInt(), stopAt399 ? 399 : 566);
    QCOMPARE(r.json().value("factors").toArray().size(), 24);

    // itemRows are the item rows the page's save stores, in item order.
    const StoredResult stored = page.inventory()->storedResult();
    const QJsonArray rows = r.json().value("itemRows").toArray();
    QCOMPARE(rows.size(), int(stored.items.size()));
    for (int k = 0; k < rows.size(); ++k) {
        QCOMPARE(rows[k].toObject().value("topid").toString(),
                 QStringLiteral("题号：%1").arg(stored.items[k].number));
        QCOMPARE(rows[k].toObject().value("sorc").toDouble(), stored.items[k].score);
    }
    // With 10 cannot-say items this is 556 rows for the full sheet and 389 for the short one.
    QCOMPARE(rows.size(), (stopAt399 ? 399 : 566) - 10); // the 无法回答 items score 0: no rows
}

void TestCliSheet::scenarioRatingEqualsThePage()
{
    // 11 months: items 7, 8, 5, 3, 4 are presented.
    const QHash<int, int> ratings{{7, 1}, {8, 0}, {5, 1}, {3, 1}, {4, 0}};
    QJsonObject given;
    for (auto it = ratings.begin(); it != ratings.end(); ++it)
        given.insert(QString::number(it.key()), it.value());
    QJsonObject sheet = header(104, QStringLiteral("女"), 11);
    sheet.insert("ratings", given);
    const ScoreRun r = runScore({"--bank", m_home->bankFile(), "--sheet", writeSheet(sheet)});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // A scenario sheet's report has no itemRows, unlike the inventory's.
    QVERIFY(!r.json().contains("itemRows"));

    auto bank = m_home->openBank();
    auto info = m_home->openInfo();
    ScopedScriptedDialogs dialogs;
    prepareSession(*bank, 104, QStringLiteral("女"), 11);
    ScenarioRatingPage page(*bank, *info);
    page.load();
    // Rates items in the order the page presents them, taking each rating by the current item's
    // number and then pressing next.
    for (int i = 0; i < page.run()->itemCount(); ++i) {
        page.RzRadioGroup2Click(ratings.value(page.run()->currentItem().number));
        page.RzBitBtn2Click();
    }
    page.RzBitBtn3Click();
    QVERIFY2(page.scored(), qPrintable(dialogs.texts().join('|')));
    QCOMPARE(r.lines(), page.findChild<QTextEdit*>("RzRichEdit1")->toPlainText().split(QLatin1Char('\n')));
    // The five items presented at 11 months.
    QCOMPARE(r.json().value("items").toInt(), 5);
}

// Status 0 accepts the sheet. Status 1 refuses a well-formed sheet for its answers or for the
// bank. Status 2 refuses the sheet's form or options. stderrStart is a prefix of the trimmed
// stderr, and an empty one means stderr must be empty.
void TestCliSheet::refusals_data()
{
    QTest::addColumn<QJsonObject>("sheet");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("stderrStart");

    // stop defaults to JSON false and takes any JSON value, so a row can pass a number instead of
    // a boolean.
    auto inventory = [](const QJsonArray& answers, const QJsonValue& stop = QJsonValue(false)) {
        QJsonObject s = header(81, QStringLiteral("男"), 300);
        s.insert("answers", answers);
        s.insert("stopAt399", stop);
        return s;
    };
    QJsonArray unanswered = inventoryAnswers(566);
    // Index 211 is item 212, hence the message 第212题.
    unanswered[211] = 0;
    QTest::newRow("81: unanswered item") << inventory(unanswered) << 1 << "第212题未做!";
    // 17 cannot-say items are refused with status 1, while 16 pass with status 0 and no stderr.
    // The boundary lies between them.
    QTest::newRow("81: 17 cannot say")
        << inventory(inventoryAnswers(566, 17)) << 1 << "不回答的选项大于16项,此次测试无效!请重新开始测试.";
    QTest::newRow("81: 16 cannot say") << inventory(inventoryAnswers(566, 16)) << 0 << "";
    // The length must match the flag: 399 answers need stopAt399 true, and 566 answers need it
    // false.
    QTest::newRow("81: short sheet without the stop")
        << inventory(inventoryAnswers(399)) << 2 << "\"answers\" 有399项";
    QTest::newRow("81: full sheet with the stop")
        << inventory(inventoryAnswers(566), true) << 2 << "\"answers\" 有566项";
    QJsonArray outOfRange = inventoryAnswers(566);
    // Index 4 is reported as item 5, with the offending value 4 in parentheses.
    outOfRange[4] = 4;
    QTest::newRow("81: option 4 of three") << inventory(outOfRange) << 2 << "\"answers\" 的第5项(4)";
    QJsonArray notNumber = inventoryAnswers(566);
    notNumber[0] = QStringLiteral("是");
    QTest::newRow("81: answer not a number") << inventory(notNumber) << 2 << "\"answers\" 的第1项";
    QTest::newRow("81: stop not a boolean")
        << inventory(inventoryAnswers(566), QJsonValue(1)) << 2 << "答卷的 \"stopAt399\"";
    // "ratings" belongs to the scenario runner, so it is refused on the inventory test.
    QJsonObject otherRunner = header(81, QStringLiteral("男"), 300);
    otherRunner.insert("ratings", QJsonObject{{"1", 1}});
    QTest::newRow("81: a scenario sheet") << otherRunner << 2 << "答卷中的 \"ratings\" 不属于";

    auto scenario = [](const QJsonObject& ratings) {
        QJsonObject s = header(104, QStringLiteral("女"), 11);
        s.insert("ratings", ratings);
        return s;
    };
    // Item 3 is left out of the five presented at 11 months. It is refused as undone with status
    // 1, as the page would refuse it.
    QTest::newRow("104: presented item missing")
        << scenario({{"7", 1}, {"8", 0}, {"5", 1}, {"4", 0}}) << 1 << "第3题未做!";
    // Item 1 is not presented at 11 months, so rating it is a form error with status 2, not a
    // content refusal.
    QTest::newRow("104: item not presented")
        << scenario({{"7", 1}, {"8", 0}, {"5", 1}, {"3", 1}, {"4", 0}, {"1", 1}}) << 2
        << "\"ratings\" 中的 \"1\" 不是11个月时呈现的题号";
    // The accepted sheets rate only 0 or 1, and 2 is refused.
    QTest::newRow("104: rating 2") << scenario({{"7", 2}}) << 2 << "\"ratings\" 中第7题的评分";
    QJsonObject noRatings = header(104, QStringLiteral("女"), 11);
    noRatings.insert("answers", QJsonArray{1, 1});
    QTest::newRow("104: an answers array") << noRatings << 2 << "答卷中的 \"answers\" 不属于";

    // A choice test has no sheet runner, and the message points to --test and --answers.
    QJsonObject choice = header(200, QStringLiteral("女"), 120);
    choice.insert("answers", QJsonArray{1, 2, 3, 4});
    QTest::newRow("choice test") << choice << 2 << "测试量表(200)是选择题,请用 --test 和 --answers";
    QJsonObject noTest = header(81, QStringLiteral("男"), 300);
    noTest.remove("test");
    QTest::newRow("no test") << noTest << 2 << "答卷缺少整数 \"test\"";
    QJsonObject badSex = header(81, QStringLiteral("M"), 300);
    QTest::newRow("bad sex") << badSex << 2 << "答卷的 \"sex\"";
    QJsonObject badAge = header(81, QStringLiteral("男"), -1);
    QTest::newRow("negative age") << badAge << 2 << "答卷的 \"ageMonths\"";
    // A well-formed sheet for a test number not in the bank gets status 1, not 2.
    QJsonObject unknown = header(999, QStringLiteral("男"), 300);
    QTest::newRow("unknown test") << unknown << 1 << "试题库中没有编号为999的测试";
}

// Runs each refusal row against the CLI.
void TestCliSheet::refusals()
{
    QFETCH(QJsonObject, sheet);
    QFETCH(int, status);
    QFETCH(QString, stderrStart);
    const ScoreRun r = runScore({"--bank", m_home->bankFile(), "--sheet", writeSheet(sheet)});
    QCOMPARE(r.status, status);
    QVERIFY2(stderrStart.isEmpty() ? r.err.isEmpty() : r.err.startsWith(stderrStart), qPrintable(r.err));
    // Any refusal must leave stdout empty, so no partial report is printed.
    if (status != 0)
        QVERIFY(r.out.isEmpty());
}

// Scores with --save against a registered subject, then checks the stored jg, jgmx and jgmxx rows
// against the report.
void TestCliSheet::saveStoresWhatThePageStores()
{
    auto info = m_home->openInfo();
    // The sheet has no name, so the report and the jg row must take 赵六 from subject P01 in the
    // information database.
    addSubject(*info, QStringLiteral("P01"), QStringLiteral("赵六"), QStringLiteral("男"), QDate(1990, 1, 1));
    QJsonObject sheet = header(81, QStringLiteral("男"), 300);
    sheet.remove("name"); // the subject's name from the information database
    // 399 answers with the stop flag and 5 cannot-say items.
    sheet.insert("answers", inventoryAnswers(399, 5));
    sheet.insert("stopAt399", true);
    const QString file = writeSheet(sheet);
    const ScoreRun r = runScore({"--bank", m_home->bankFile(), "--sheet", file, "--info", m_home->infoFile(),
                             "--subject", "P01", "--save"});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // The report carries the new jg row's id, and the queries below look it up.
    const int id = r.json().value("id").toInt();
    QVERIFY(id > 0);
    // value(1) gives an empty string when the report has fewer than two lines, so a short report
    // fails the comparison.
    QCOMPARE(r.lines().value(1), QStringLiteral("姓名：赵六"));
    QCOMPARE(info->scalar(QStringLiteral("select username from jg where id=:p"), {id}).toString(),
             QStringLiteral("赵六"));
    QCOMPARE(info->scalar(QStringLiteral("select tmc from jg where id=:p"), {id}).toInt(), 399);
    QCOMPARE(info->scalar(QStringLiteral("select count(*) from jgmx where jgid=:p"), {id}).toInt(), 14);
    // As many jgmxx rows as the report's itemRows, which ties the report to what was stored.
    QCOMPARE(info->scalar(QStringLiteral("select count(*) from jgmxx where jgid=:p"), {id}).toInt(),
             r.json().value("itemRows").toArray().size());

    // Options that only belong with --answers, and --save without its subject.
    QCOMPARE(runScore({"--bank", m_home->bankFile(), "--sheet", file, "--test", "81"}).status, 2);
    const ScoreRun noSubject = runScore({"--bank", m_home->bankFile(), "--sheet", file, "--save"});
    QCOMPARE(noSubject.status, 2);
    QVERIFY(noSubject.err.contains(QStringLiteral("--save 需要 --info 和 --subject")));

    // Option numbers for a test with a sheet scorer point to --sheet, which then works.
    const ScoreRun numbers = runScore({"--bank", m_home->bankFile(), "--test", "81", "--sex", "男",
                                   "--age-months", "300", "--answers", "1,2,1"});
    QCOMPARE(numbers.status, 1);
    QVERIFY2(numbers.err.contains(QStringLiteral("请用 --sheet 提供答卷")), qPrintable(numbers.err));
}

QTEST_MAIN(TestCliSheet)
#include "tst_cli_sheet.moc"
