// psydesk-cli score --sheet for the dedicated runners: the same lines as the page for the same
// answers on every one of these tests of the demo bank, the output fields, the exit statuses
// and what --save stores.
#include "TestHome.h"
#include "DedicatedFixtures.h"

#include "testing/pages/CancellationPage.h"
#include "testing/pages/ForcedChoicePage.h"
#include "testing/pages/LifeEventsPage.h"
#include "testing/pages/PictureMatrixPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTextEdit>
#include <QtTest>

namespace {

// Outcome of one psydesk-cli run. status holds the exit code, or -1 when the process did not exit
// normally, so a crash never equals an expected status of 0, 1 or 2. json() parses all of standard
// output as one object; output that is not a JSON object yields an empty object, so field checks
// fail instead of throwing.
struct ScoreRun {
    int status = -1;
    QByteArray out;
    QString err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// Reads the result text that a page leaves in its child QTextEdit named "RzRichEdit1" and splits
// it at each newline. Empty lines are kept, so count and order compare one to one with the CLI's
// "lines".
QStringList textLines(QWidget* page)
{
    return page->findChild<QTextEdit*>("RzRichEdit1")->toPlainText().split(QLatin1Char('\n'));
}

// Collects the "lines" array of the CLI output in order. A missing key gives an empty list, and a
// non-string entry gives an empty string.
QStringList jsonLines(const QJsonObject& o)
{
    QStringList lines;
    for (const QJsonValue& v : o.value(QStringLiteral("lines")).toArray())
        lines << v.toString();
    return lines;
}

} // namespace

// initTestCase builds the demo bank once. init gives every test function and data row a fresh
// session, scripted dialogs, home and info database, so saved results and chosen tests never carry
// over between rows.
class TestDedicatedSheets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void demoBankLinesMatchThePages_data();
    void demoBankLinesMatchThePages();
    void cancellationFields();
    void refusals_data();
    void refusals();
    void saveStoresWhatThePageStores_data();
    void saveStoresWhatThePageStores();

private:
    // Writes the sheet to a new file and runs "psydesk-cli score" on it against the demo bank,
    // with extra appended after the sheet arguments.
    ScoreRun score(const QJsonObject& sheet, const QStringList& extra = {});
    // The sheet of a demo-bank test, answered in a fixed pattern.
    QJsonObject demoSheet(int hmid);
    // The lines the page shows for that sheet.
    QStringList pageLines(const QJsonObject& sheet);

    // Holds the demo bank and every sheet file for the whole run.
    QTemporaryDir m_dir;
    QString m_bankFile;
    // Read-only handle on the demo bank, shared by all tests: demoSheet takes item counts and rows
    // from it, and the pages load from it.
    std::unique_ptr<Database> m_bank;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_info;
    std::unique_ptr<ScopedScriptedDialogs> m_dialogs;
    // Incremented before each write, so the first sheet is sheet1.json and no run overwrites an
    // earlier sheet.
    int m_sheets = 0;
};

void TestDedicatedSheets::initTestCase()
{
    m_bankFile = m_dir.filePath(QStringLiteral("sysinfodb.db"));
    QString error;
    // A failed build stops the whole test case and shows the builder's message.
    QVERIFY2(buildDemoBank(m_bankFile, &error), qPrintable(error));
    m_bank = std::make_unique<Database>();
    ConnectionSettings settings;
    settings.file = m_bankFile;
    settings.readOnly = true;
    QVERIFY(m_bank->open(settings));
}

void TestDedicatedSheets::init()
{
    // The session is process-wide, so it is cleared before each test; pageLines chooses its test
    // in it.
    SessionContext::current().reset();
    m_dialogs = std::make_unique<ScopedScriptedDialogs>();
    // The info database opened from the previous home is closed before the next assignment
    // destroys that home.
    m_info.reset();
    m_home = std::make_unique<TestHome>();
    m_info = m_home->openInfo();
}

ScoreRun TestDedicatedSheets::score(const QJsonObject& sheet, const QStringList& extra)
{
    const QString file = m_dir.filePath(QStringLiteral("sheet%1.json").arg(++m_sheets));
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(sheet).toJson());
    f.close();
    QProcess p;
    p.start((testBinDir() + QStringLiteral("/psydesk-cli")),
            QStringList{QStringLiteral("score"), QStringLiteral("--bank"), m_bankFile, QStringLiteral("--sheet"), file} +
                extra);
    // Waits at most 60 seconds for the CLI to finish.
    p.waitForFinished(60000);
    ScoreRun r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    // Trimmed so that the startsWith checks in refusals are not upset by a trailing newline.
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

QJsonObject TestDedicatedSheets::demoSheet(int hmid)
{
    // Only test 102 is answered as a woman.
    QJsonObject sheet{{"test", hmid}, {"sex", hmid == 102 ? "女" : "男"}, {"name", "张三"}};
    // For the answer-sheet tests there is one answer per toplr row of the test, so the sheet has
    // as many items as the bank.
    const int items = m_bank->scalar(QStringLiteral("select count(*) from toplr where hmid=:p"), {hmid}).toInt();
    QJsonArray answers;
    switch (hmid) {
    case 18:
    case 48: {
        sheet["ageMonths"] = hmid == 18 ? 150 : 100;
        const auto rows = m_bank->rows(QStringLiteral("select ac, chc from toplr where hmid=:p order by topid"), {hmid});
        // The wrap comes from ac % chc + 1. With chc 6, ac 3 gives 4, and ac 6 wraps to 1.
        for (int k = 0; k < items; ++k) // right on two items of three, the next candidate on the third
            answers.append(k % 3 == 2 ? rows[k].value(0).toInt() % rows[k].value(1).toInt() + 1 : rows[k].value(0).toInt());
        break;
    }
    case 102:
        sheet["ageMonths"] = 400;
        // Items 1, 5, 9 and so on did not happen. Every other item k gets frequency k%3+1, nature
        // k%2, strength k%5 and duration k%4+1; for example, k = 5 gives [3, 1, 0, 2], in the
        // order that pageLines clicks them.
        for (int k = 0; k < items; ++k)
            answers.append(k % 4 == 0 ? QJsonArray{0, -1, -1, -1}
                                      : QJsonArray{k % 3 + 1, k % 2, k % 5, k % 4 + 1});
        break;
    case 103: {
        sheet["ageMonths"] = 300;
        // Six ordered pairs of two different letters, cycled every six items, so item k+1 gets
        // pairs[k % 6]. Item 8 gets C, A, and no item repeats a letter within its pair.
        const char* pairs[][2] = {{"A", "B"}, {"C", "A"}, {"B", "C"}, {"C", "B"}, {"A", "C"}, {"B", "A"}};
        for (int k = 0; k < items; ++k)
            answers.append(QJsonArray{pairs[k % 6][0], pairs[k % 6][1]});
        break;
    }
    case 133: {
        sheet["ageMonths"] = 120;
        QJsonArray grids;
        // The first four rows by topid give one digit string per grid, and only the first 35
        // digits are read.
        const auto rows = m_bank->rows(QStringLiteral("select toplr from toplr where hmid=:p order by topid limit 4"), {hmid});
        for (int g = 0; g < 4; ++g) {
            // Every 3 but the last, and cell 1 when it is not a 3.
            const QString digits = rows[g].value(0).toString();
            QJsonArray cells;
            // If the first 35 digits hold no '3', last is -1 and the grid gets only cell 1.
            // Example: 3s at 4, 9 and 30 give cells 1, 4 and 9, which leaves 30 missed and crosses
            // 1 wrongly.
            int last = digits.left(35).lastIndexOf(QLatin1Char('3'));
            for (int c = 0; c < 35; ++c)
                if ((digits[c] == QLatin1Char('3') && c != last) || (c == 1 && digits[c] != QLatin1Char('3')))
                    cells.append(c);
            grids.append(cells);
        }
        sheet["grids"] = grids;
        // The fourth grid is ended by time rather than by 下一题. pageLines mirrors this by firing
        // the timer instead of pressing the button.
        sheet["timedOut"] = true;
        // Cancellation sheets carry grids instead of answers, so they skip the common tail.
        return sheet;
    }
    }
    sheet["answers"] = answers;
    return sheet;
}

QStringList TestDedicatedSheets::pageLines(const QJsonObject& sheet)
{
    const int hmid = sheet["test"].toInt();
    SessionContext& s = SessionContext::current();
    // Sets the shared session to the sheet's test, sex, age in months and name, the same values
    // the CLI reads from the sheet.
    fixtures::chooseBankTest(*m_bank, s, hmid, sheet["sex"].toString(), sheet["ageMonths"].toInt(),
                             sheet["name"].toString());
    const QJsonArray answers = sheet["answers"].toArray();
    switch (hmid) {
    case 18:
    case 48: {
        s.age = adjustedYearsForMatrices(s.age); // as the launcher does for these tests
        PictureMatrixPage page(*m_bank, *m_info);
        page.LoadTest();
        for (const QJsonValue& v : answers)
            page.RzRadioButtonClick(v.toInt() - 1);
        return textLines(&page);
    }
    case 102: {
        LifeEventsPage page(*m_bank, *m_info);
        page.LoadTest();
        using R = LifeEventsRun;
        // The same order as the four values of each sheet item.
        const R::Rating order[] = {R::Frequency, R::Nature, R::Strength, R::Duration};
        for (const QJsonValue& item : answers) {
            for (int g = 0; g < 4; ++g) {
                const int value = item.toArray()[g].toInt();
                // A -1 in the sheet leaves that group unclicked. Any other value is a stored
                // value, which choiceOfValue turns into the group's choice.
                if (value != R::kUnrated)
                    page.RzRadioGroupClick(order[g], R::choiceOfValue(order[g], value));
            }
            page.RzBitBtn2Click();
        }
        page.RzBitBtn3Click();
        return textLines(&page);
    }
    case 103: {
        ForcedChoicePage page(*m_bank, *m_info);
        page.LoadTest();
        for (const QJsonValue& item : answers) {
            // A letter becomes its 0-based choice: A is 0 and C is 2.
            page.RzRadioGroup2Click(item.toArray()[0].toString().at(0).unicode() - 'A');
            page.RzRadioGroup3Click(item.toArray()[1].toString().at(0).unicode() - 'A');
            page.RzBitBtn2Click();
        }
        page.RzBitBtn3Click();
        return textLines(&page);
    }
    case 133: {
        CancellationPage page(*m_bank, *m_info);
        page.LoadTest();
        // One click comes before the first grid. The loop then clicks after each grid, except
        // after the last when timedOut is set, so four timed-out grids give clicks after grids 1
        // to 3 only.
        page.RzBitBtn1Click();
        const QJsonArray grids = sheet["grids"].toArray();
        for (int g = 0; g < grids.size(); ++g) {
            for (const QJsonValue& cell : grids[g].toArray())
                page.DrawGrid1MouseDown(cell.toInt());
            if (g + 1 < grids.size() || !sheet["timedOut"].toBool())
                page.RzBitBtn1Click();
        }
        // Timer ticks are fired until the page has scored, which ends the timed grid without
        // waiting in real time.
        while (!page.scored())
            page.Timer1Timer();
        return textLines(&page);
    }
    }
    // Any other test gives no lines, which can never equal the five or more lines the CLI must
    // return.
    return {};
}

void TestDedicatedSheets::demoBankLinesMatchThePages_data()
{
    QTest::addColumn<int>("hmid");
    for (int hmid : {18, 48, 102, 103, 133})
        QTest::newRow(qPrintable(QString::number(hmid))) << hmid;
}

void TestDedicatedSheets::demoBankLinesMatchThePages()
{
    QFETCH(int, hmid);
    const QJsonObject sheet = demoSheet(hmid);
    const ScoreRun r = score(sheet);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QJsonObject o = r.json();
    QCOMPARE(o.value("test").toInt(), hmid);
    const QStringList lines = jsonLines(o);
    QVERIFY(lines.size() >= 5);
    // The CLI lines must equal, line for line, what the page shows for the same answers.
    QCOMPARE(lines, pageLines(sheet));
    // Test 133 reports cancellation fields instead; cancellationFields checks those.
    if (hmid == 133)
        return;
    for (const char* key : {"testName", "items", "total", "average", "conclusion", "factors"})
        QVERIFY2(o.contains(QLatin1String(key)), key);
    // The last line carries the conclusion after the prefix "结论：".
    QCOMPARE(lines.last(), QStringLiteral("结论：") + o.value("conclusion").toString());
    QVERIFY(!o.value("conclusion").toString().isEmpty()); // the demo norms give a conclusion
    // Only the first factor is checked for its keys.
    const QJsonObject factor = o.value("factors").toArray().first().toObject();
    for (const char* key : {"name", "count", "sum", "average", "explanation"})
        QVERIFY2(factor.contains(QLatin1String(key)), key);
}

void TestDedicatedSheets::cancellationFields()
{
    const QJsonObject sheet = demoSheet(133);
    const ScoreRun r = score(sheet);
    QCOMPARE(r.status, 0);
    const QJsonObject o = r.json();
    QCOMPARE(o.value("grids").toInt(), 4);
    const int correct = o.value("correct").toInt(), wrong = o.value("wrong").toInt(), missed = o.value("missed").toInt();
    QVERIFY(correct > 0);
    QVERIFY(wrong > 0);
    QCOMPARE(missed, 3); // the last 3 of each grid left with "下一题"; none counted on grid 4
    // The score is derived from the counts: for example, 40 correct, 4 wrong and 3 missed would
    // give 33.
    QCOMPARE(o.value("score").toInt(), correct - wrong - missed);
    const QJsonArray factors = o.value("factors").toArray();
    // The three factors come in a fixed order (correct, wrong, missed), and their sums repeat the
    // top-level counts.
    QCOMPARE(factors.size(), 3);
    QCOMPARE(factors[0].toObject().value("name").toString(), QStringLiteral("正确划掉"));
    QCOMPARE(factors[0].toObject().value("sum").toInt(), correct);
    QCOMPARE(factors[1].toObject().value("name").toString(), QStringLiteral("错误划掉"));
    QCOMPARE(factors[2].toObject().value("name").toString(), QStringLiteral("落下漏划"));
    QCOMPARE(factors[2].toObject().value("sum").toInt(), missed);
    QCOMPARE(jsonLines(o).first(), QStringLiteral("    您3分钟内进行了4题测试！"));
}

void TestDedicatedSheets::refusals_data()
{
    QTest::addColumn<int>("hmid");
    QTest::addColumn<QString>("key");   // replaced in the demo sheet
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("status");
    // Status 1 rows expect the message the page gives at 统计. Status 2 rows expect the message to
    // name the bad key or item. An empty start only requires some text on stderr.
    QTest::addColumn<QString>("stderrStart");

    QJsonArray pictures;
    for (int k = 0; k < 72; ++k)
        pictures.append(k == 2 ? QJsonValue() : QJsonValue(1));
    QTest::newRow("18: item 3 not answered") << 18 << "answers" << QJsonValue(pictures) << 1 << "第3题未做!";
    QJsonArray short71 = pictures;
    short71.removeFirst();
    QTest::newRow("18: 71 answers") << 18 << "answers" << QJsonValue(short71) << 2 << "\"answers\"";
    // Item 3 is still null here, yet the expected refusal is status 2 for item 6. The out-of-range
    // candidate is therefore reported before the unanswered item.
    pictures[5] = 9;
    QTest::newRow("18: candidate 9") << 18 << "answers" << QJsonValue(pictures) << 2 << "第6题";

    QJsonArray events;
    // Thirty events that did not happen, which are complete on their own.
    for (int k = 0; k < 30; ++k)
        events.append(QJsonArray{0, -1, -1, -1});
    QJsonArray halfRated = events;
    // Event 7 happened twice and is rated bad, with no strength and a duration of 3.
    halfRated[6] = QJsonArray{2, 1, -1, 3};
    QTest::newRow("102: a happened event without its strength") << 102 << "answers" << QJsonValue(halfRated) << 1
                                                                << "第7题未做!";
    QJsonArray unrated = events;
    unrated[29] = QJsonArray{-1, -1, -1, -1};
    QTest::newRow("102: event 30 not rated") << 102 << "answers" << QJsonValue(unrated) << 1 << "第30题未做!";
    QJsonArray tooOften = events;
    // A frequency of 4 is refused with status 2, unlike a missing rating, which gets status 1.
    tooOften[0] = QJsonArray{4, 1, 1, 1};
    QTest::newRow("102: frequency 4") << 102 << "answers" << QJsonValue(tooOften) << 2 << "第1题";
    QJsonArray noDuration0 = events;
    noDuration0[1] = QJsonArray{1, 1, 1, 0};
    QTest::newRow("102: duration 0") << 102 << "answers" << QJsonValue(noDuration0) << 2 << "第2题";
    QJsonArray threeRatings = events;
    // Only three values where four are expected.
    threeRatings[2] = QJsonArray{1, 1, 1};
    QTest::newRow("102: three ratings") << 102 << "answers" << QJsonValue(threeRatings) << 2 << "第3题";

    QJsonArray pairs;
    for (int k = 0; k < 20; ++k)
        pairs.append(QJsonArray{"A", "B"});
    QJsonArray unmade = pairs;
    unmade[4] = QJsonArray{"A", QJsonValue()};
    QTest::newRow("103: item 5 without a least-like choice") << 103 << "answers" << QJsonValue(unmade) << 1
                                                             << "第5题未做!";
    QJsonArray same = pairs;
    // Item 12 picks C twice; this message names no item.
    same[11] = QJsonArray{"C", "C"};
    QTest::newRow("103: the same choice twice") << 103 << "answers" << QJsonValue(same) << 1
                                                << "最符合的与最不符合的不能是同一选项!";
    QJsonArray letterD = pairs;
    // D is not one of the three choices.
    letterD[0] = QJsonArray{"D", "A"};
    QTest::newRow("103: choice D") << 103 << "answers" << QJsonValue(letterD) << 2 << "第1题";
    // Adds a grids key to a forced-choice sheet.
    QTest::newRow("103: a cancellation sheet") << 103 << "grids" << QJsonValue(QJsonArray{QJsonArray{}}) << 2 << "";

    // Adds answers to a cancellation sheet.
    QTest::newRow("133: an answers sheet") << 133 << "answers" << QJsonValue(pairs) << 2 << "";
    // Cell 35 is refused, and the message names the grid counted from 1.
    QTest::newRow("133: cell 35") << 133 << "grids" << QJsonValue(QJsonArray{QJsonArray{0, 35}}) << 2 << "第1张";
    QTest::newRow("133: no grid") << 133 << "grids" << QJsonValue(QJsonArray{}) << 2 << "\"grids\"";
    // With timedOut false, the sheet no longer ends the fourth grid by time, and the refusal names
    // the timedOut key.
    QTest::newRow("133: left with 下一题 before the last grid")
        << 133 << "timedOut" << QJsonValue(false) << 2 << "\"timedOut\"";
    // 1 is a number, not true or false.
    QTest::newRow("133: timedOut not a truth value") << 133 << "timedOut" << QJsonValue(1) << 2 << "";
}

void TestDedicatedSheets::refusals()
{
    QFETCH(int, hmid);
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QJsonObject sheet = demoSheet(hmid);
    // Replaces the key, or adds it when the demo sheet lacks it.
    sheet[key] = value;
    const ScoreRun r = score(sheet);
    QTEST(r.status, "status");
    QFETCH(QString, stderrStart);
    QVERIFY2(!r.err.isEmpty() && r.err.startsWith(stderrStart), qPrintable(r.err));
    // A refused sheet writes nothing to standard output.
    QVERIFY(r.out.isEmpty());
}

void TestDedicatedSheets::saveStoresWhatThePageStores_data()
{
    QTest::addColumn<int>("hmid");
    QTest::addColumn<int>("factorRows");
    QTest::addColumn<int>("itemRows");
    // Whether at least one jgmx row of the saved result has a type set.
    QTest::addColumn<bool>("explanations");
    QTest::newRow("18") << 18 << 6 << 72 << false;
    QTest::newRow("102") << 102 << 5 << 30 << true;
    QTest::newRow("103") << 103 << 4 << 20 << true;
    // A cancellation result stores three factor rows and no item rows.
    QTest::newRow("133") << 133 << 3 << 0 << false;
}

void TestDedicatedSheets::saveStoresWhatThePageStores()
{
    QFETCH(int, hmid);
    QFETCH(int, factorRows);
    QFETCH(int, itemRows);
    QFETCH(bool, explanations);
    addSubject(*m_info, QStringLiteral("A001"), QStringLiteral("张三"), QStringLiteral("男"), QDate(2014, 6, 1));
    // A jg row with id 4 already exists, so the saved result must take id 5, and its rows use jgid
    // 5.
    m_info->run(QStringLiteral("insert into jg (id) values (4)"));
    const QJsonObject sheet = demoSheet(hmid);
    // --subject names the subject added above.
    const ScoreRun r = score(sheet, {"--info", m_home->infoFile(), "--subject", "A001", "--save"});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(r.json().value("id").toInt(), 5);
    const auto header = m_info->rows(QStringLiteral("select * from jg where id=5"));
    QCOMPARE(int(header.size()), 1);
    QCOMPARE(header[0].value("userid").toString(), QStringLiteral("A001"));
    // sumcount holds score for 133 and total for the other tests.
    QCOMPARE(header[0].value("sumcount").toDouble(),
             r.json().value(hmid == 133 ? "score" : "total").toDouble());
    // The header's type stays null only for the cancellation test.
    QCOMPARE(header[0].value("type").isNull(), hmid == 133);
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from jgmx where jgid=5")).toInt(), factorRows);
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from jgmx where jgid=5 and type is not null")).toInt() > 0,
             explanations);
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from jgmxx where jgid=5")).toInt(), itemRows);
}

QTEST_MAIN(TestDedicatedSheets)
#include "tst_dedicated_sheets.moc"
