// psydesk-cli score: its contract (JSON fields, exit statuses, --save), and that it prints the
// very lines the runner page shows for the same answers.
#include "TestHome.h"

#include "scales/SheetScoring.h"
#include "testing/pages/ChoiceRunnerPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRadioButton>
#include <QTextEdit>
#include <QtTest>

namespace {

// status stays -1 unless the tool exits normally; json() reads stdout as a JSON object.
struct ScoreRun {
    int status = -1;
    QByteArray out;
    QString err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

ScoreRun runScore(const QStringList& args)
{
    QProcess p;
    // The tool is started from the test binary directory, with "score" as the first argument
    // before the given options.
    p.start((testBinDir() + QStringLiteral("/psydesk-cli")), QStringList{QStringLiteral("score")} + args);
    p.waitForFinished(60000);
    ScoreRun r;
    // A crashed process reports -1 rather than an exit code, so it cannot match a status a row
    // expects.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    // stderr is trimmed so that the startsWith checks compare against the message text itself.
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

// The result lines the runner page shows after answering with option numbers and "统计".
QStringList pageLines(Database& bank, Database& info, int hmid, const QString& sex, int ageMonths,
                      const QString& name, const QVector<int>& options)
{
    SessionContext& s = SessionContext::current();
    // The page reads the shared current session, so it is reset and then filled with the test
    // node, sex, name and age before the page is created.
    s.reset();
    QSqlQuery node = bank.run(QStringLiteral("select * from treename where id=:p"), {hmid});
    node.next();
    chooseTest(s, catalogNodeFromRecord(node.record()));
    s.subjectSex = sex;
    s.subjectName = name;
    s.age = ageMonths;
    std::unique_ptr<RunnerPage> runner(createRunnerPage(testProfile(hmid), bank, info, nullptr));
    auto* page = qobject_cast<ChoiceRunnerPage*>(runner.get());
    // An empty list is returned when the runner is not a choice page, so the comparison with the
    // tool's lines fails instead of crashing.
    if (!page)
        return {};
    page->LoadTest();
    auto* itemText = page->findChild<QTextEdit*>("RzRichEdit1");
    for (int option : options) {
        // Option 10 is given as the 0 key in the item text box, and any other option clicks radio
        // button option - 1.
        if (option == 10)
            QTest::keyClick(itemText, '0');
        else
            page->RzRadioButtonClick(option - 1);
    }
    page->RzBitBtn3Click();
    // The result text box is split on newlines so it can be compared with the tool's "lines"
    // array.
    return itemText->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

class TestCliScore : public QObject {
    Q_OBJECT
private slots:
    // Resets the shared session before every slot, because pageLines fills it and a slot must not
    // see the previous one's choices.
    void init() { SessionContext::current().reset(); }
    void jsonContractOnFixture();
    void refusals_data();
    void refusals();
    void optionsThePageCannotAnswer_data();
    void optionsThePageCannotAnswer();
    void saveStoresTheResult();
    void demoBankLinesMatchThePage();
};

void TestCliScore::jsonContractOnFixture()
{
    TestHome home;
    writeSmallChoiceTest(home.bank());
    home.finishBank();
    const ScoreRun r = runScore({"--bank", home.bankFile(), "--test", "200", "--sex", "女", "--age-months", "120",
                             "--answers", "2,3,4,1", "--name", "张三"});
    QCOMPARE(r.status, 0);
    const QJsonObject o = r.json();
    QCOMPARE(o.value("test").toInt(), 200);
    QCOMPARE(o.value("testName").toString(), QStringLiteral("测试量表"));
    QCOMPARE(o.value("items").toInt(), 4);
    QVERIFY(o.value("total").isDouble());
    // total must be a JSON number; with four items the average is 10 / 4 = 2.5.
    QCOMPARE(o.value("total").toDouble(), 10.0);
    QCOMPARE(o.value("average").toDouble(), 2.5);
    QCOMPARE(o.value("conclusion").toString(), QStringLiteral("总分偏高"));
    const QJsonArray factors = o.value("factors").toArray();
    QCOMPARE(factors.size(), 2);
    QCOMPARE(factors[0].toObject().value("name").toString(), QStringLiteral("因子甲"));
    QCOMPARE(factors[0].toObject().value("count").toInt(), 2);
    QCOMPARE(factors[0].toObject().value("sum").toDouble(), 6.0);
    QCOMPARE(factors[0].toObject().value("average").toDouble(), 3.0);
    QCOMPARE(factors[0].toObject().value("explanation").toString(), QStringLiteral("甲偏高"));
    QCOMPARE(factors[1].toObject().value("name").toString(), QStringLiteral("因子乙"));
    QStringList lines;
    for (const QJsonValue& v : o.value("lines").toArray())
        lines << v.toString();
    QCOMPARE(lines.first(), QStringLiteral("本次测试已完成！"));
    QCOMPARE(lines.value(1), QStringLiteral("姓名：张三"));
    QCOMPARE(lines.last(), QStringLiteral("结论：总分偏高"));

    auto bank = home.openBank();
    auto info = home.openInfo();
    // The bank and info are opened only after the tool has run, and the page must produce the
    // tool's whole line list for the same answers.
    QCOMPARE(lines, pageLines(*bank, *info, 200, QStringLiteral("女"), 120, QStringLiteral("张三"), {2, 3, 4, 1}));
}

void TestCliScore::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("stderrStart");
    // base has no --bank, which refusals() adds in front; the rows expect status 1 when the
    // answers do not fit the test and 2 when the arguments themselves are malformed.
    const QStringList base{"--test", "200", "--sex", "女", "--age-months", "120"};
    QTest::newRow("unanswered item 3") << (base + QStringList{"--answers", "2,3,0,1"}) << 1 << "第3题未做!";
    QTest::newRow("fewer answers than items") << (base + QStringList{"--answers", "2,3,4"}) << 1 << "第4题未做!";
    QTest::newRow("option beyond the item's options") << (base + QStringList{"--answers", "2,3,5,1"}) << 1 << "第3题";
    QTest::newRow("more answers than items") << (base + QStringList{"--answers", "1,1,1,1,1"}) << 1 << "答案个数";
    QTest::newRow("answer not a number") << (base + QStringList{"--answers", "1,x,1,1"}) << 2 << "--answers";
    QTest::newRow("answer above 10") << (base + QStringList{"--answers", "1,11,1,1"}) << 2 << "--answers";
    QTest::newRow("bad sex") << QStringList{"--test", "200", "--sex", "M", "--age-months", "120", "--answers", "1"}
                             << 2 << "--sex";
    QTest::newRow("missing test") << QStringList{"--sex", "女", "--age-months", "120", "--answers", "1"} << 2
                                  << "缺少参数 --test";
    QTest::newRow("unknown option") << (base + QStringList{"--answers", "1,1,1,1", "--loud"}) << 2 << "未知参数";
    // With no --info given, --save is refused as a malformed argument.
    QTest::newRow("save without info") << (base + QStringList{"--answers", "1,1,1,1", "--save"}) << 2 << "--save";
    // A test number with no node in the bank gives status 1, not 2.
    QTest::newRow("unknown test") << QStringList{"--test", "999", "--sex", "女", "--age-months", "120", "--answers",
                                                 "1"}
                                  << 1 << "试题库中没有";
}

void TestCliScore::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, stderrStart);
    TestHome home;
    writeSmallChoiceTest(home.bank());
    home.finishBank();
    const ScoreRun r = runScore(QStringList{"--bank", home.bankFile()} + args);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.startsWith(stderrStart), qPrintable(r.err));
    // A refusal must print nothing on stdout, so a caller never reads a partial result.
    QVERIFY(r.out.isEmpty());
}

// Only answers the runner page itself could give are scored, and a refusal never points to
// an option the tool does not have.
void TestCliScore::optionsThePageCannotAnswer_data()
{
    QTest::addColumn<int>("hmid");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("stderrStart");
    // Each item gets ten options whose scores equal their numbers, so "9,1" totals 9 + 1 = 10 on a
    // runner that offers only options 1 to 9.
    QTest::newRow("option 9 of ten on the default runner") << 200 << "9,1" << QStringList() << 0 << "";
    QTest::newRow("option 10 has no button on the default runner") << 200 << "10,1" << QStringList() << 1
                                                                   << "第1题的答案10超出选项范围(1-9)";
    QTest::newRow("a runner with a JSON sheet") << 81 << "1,1" << QStringList() << 1
                                                << "量表(81)的答案不是选项号,请用 --sheet 提供答卷";
    QTest::newRow("--sheet with --test") << 200 << "1,1" << QStringList{"--sheet", "a.json"} << 2
                                         << "--test 不与 --sheet 一起使用";
}

void TestCliScore::optionsThePageCannotAnswer()
{
    QFETCH(int, hmid);
    QFETCH(QString, answers);
    QFETCH(QStringList, extra);
    QFETCH(int, status);
    QFETCH(QString, stderrStart);
    TestHome home;
    TestBankWriter& b = home.bank();
    b.addNode({1, 0, QStringLiteral("测试目录"), 0, 0, 0, 0, QStringLiteral("男女"), {}});
    b.addNode({hmid, 1, QStringLiteral("量表"), 10, 10, 1200, 36, QStringLiteral("男女"), {}});
    for (int k = 1; k <= 2; ++k) {
        BankItem item;
        item.hmid = hmid;
        item.number = k;
        item.text = QStringLiteral("题%1").arg(k);
        for (int o = 1; o <= 10; ++o)
            item.options.push_back({QStringLiteral("选项%1").arg(o), double(o)});
        b.addItem(item);
    }
    home.finishBank();
    const ScoreRun r = runScore(QStringList{"--bank", home.bankFile(), "--test", QString::number(hmid), "--sex", "女",
                                        "--age-months", "120", "--answers", answers} + extra);
    QCOMPARE(r.status, status);
    // An empty stderrStart means stderr must be empty.
    QVERIFY2(stderrStart.isEmpty() ? r.err.isEmpty() : r.err.startsWith(stderrStart), qPrintable(r.err));
    // --sheet is offered only for tests whose sheets can be scored.
    QVERIFY2(!r.err.contains(QLatin1String("--sheet")) || hasSheetScorer(hmid) || extra.contains(QLatin1String("--sheet")),
             qPrintable(r.err));
    if (status == 0)
        QCOMPARE(r.json().value(QStringLiteral("total")).toDouble(), 10.0);
}

void TestCliScore::saveStoresTheResult()
{
    TestHome home;
    writeSmallChoiceTest(home.bank());
    home.finishBank();
    {
        auto info = home.openInfo();
        addSubject(*info, QStringLiteral("A001"), QStringLiteral("张三"), QStringLiteral("女"), QDate(2016, 5, 1));
        // An existing jg row with id 7 makes the saved result take id 8.
        info->run(QStringLiteral("insert into jg (id) values (7)"));
    }
    const ScoreRun r = runScore({"--bank", home.bankFile(), "--test", "200", "--sex", "女", "--age-months", "120",
                             "--answers", "2,3,4,1", "--info", home.infoFile(), "--subject", "A001", "--save"});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.json().value("id").toInt(), 8);
    auto info = home.openInfo();
    const auto header = info->rows(QStringLiteral("select * from jg where id=8"));
    QCOMPARE(int(header.size()), 1);
    // The name in the header comes from subject A001, not from a --name option, and type holds the
    // conclusion text.
    QCOMPARE(header[0].value("username").toString(), QStringLiteral("张三"));
    QCOMPARE(header[0].value("type").toString(), QStringLiteral("总分偏高"));
    // The save writes two jgmx rows, one per factor of the fixture, and four jgmxx rows, one per
    // answered item.
    QCOMPARE(info->scalar(QStringLiteral("select count(*) from jgmx where jgid=8")).toInt(), 2);
    QCOMPARE(info->scalar(QStringLiteral("select count(*) from jgmxx where jgid=8")).toInt(), 4);

    const ScoreRun unknown = runScore({"--bank", home.bankFile(), "--test", "200", "--sex", "女", "--age-months", "120",
                                   "--answers", "2,3,4,1", "--info", home.infoFile(), "--subject", "Z9", "--save"});
    QCOMPARE(unknown.status, 1);
    // The unknown subject Z9 makes the save fail with status 1, and jg still holds only rows 7 and
    // 8.
    QCOMPARE(info->scalar(QStringLiteral("select count(*) from jg")).toInt(), 2);
}

void TestCliScore::demoBankLinesMatchThePage()
{
    // Every choice test of the demo bank, answered with a fixed pattern, gives the same lines
    // through the headless tool as on the runner page.
    QTemporaryDir dir;
    const QString bankFile = dir.filePath(QStringLiteral("sysinfodb.db"));
    QString error;
    QVERIFY2(buildDemoBank(bankFile, &error), qPrintable(error));

    TestHome home;
    auto info = home.openInfo();
    Database bank;
    ConnectionSettings settings;
    settings.file = bankFile;
    settings.readOnly = true;
    // The demo bank is opened read-only.
    QVERIFY(bank.open(settings));
    int compared = 0;
    for (const QSqlRecord& node : bank.rows(QStringLiteral("select * from treename order by id"))) {
        const int hmid = node.value("id").toInt();
        const RunnerKind kind = testProfile(hmid).runner;
        // Only the three choice runner kinds are compared, and tests without items are skipped.
        if (kind != RunnerKind::DefaultChoice && kind != RunnerKind::PlainChoice && kind != RunnerKind::Temperament)
            continue;
        const auto items = bank.rows(QStringLiteral("select chc from toplr where hmid=:p order by topid"), {hmid});
        if (items.empty())
            continue;
        // Sex is 女 only when the node's xb is exactly 女; any other value, such as 男女, gives 男.
        const QString sex = node.value("xb").toString() == QStringLiteral("女") ? QStringLiteral("女") : QStringLiteral("男");
        // The age in months is the midpoint of the node's min and max, for example (120 + 180) / 2
        // = 150.
        const int age = (node.value("min").toInt() + node.value("max").toInt()) / 2;
        QVector<int> options;
        QStringList answers;
        for (size_t k = 0; k < items.size(); ++k) {
            // The option count is clamped to 1..8 for Temperament and 1..9 otherwise; answer k is
            // k*7 mod count + 1, so with four options items 0, 1 and 2 get 1, 4 and 3.
            const int chc = std::max(1, std::min(items[k].value(0).toInt(), kind == RunnerKind::Temperament ? 8 : 9));
            options << int(k * 7 % chc) + 1;
            answers << QString::number(options.last());
        }
        const ScoreRun r = runScore({"--bank", bankFile, "--test", QString::number(hmid), "--sex", sex, "--age-months",
                                 QString::number(age), "--answers", answers.join(','), "--name", "王五"});
        QVERIFY2(r.status == 0, qPrintable(QStringLiteral("test %1: %2").arg(hmid).arg(r.err)));
        QStringList lines;
        for (const QJsonValue& v : r.json().value("lines").toArray())
            lines << v.toString();
        QCOMPARE(lines, pageLines(bank, *info, hmid, sex, age, QStringLiteral("王五"), options));
        ++compared;
    }
    // Requiring ten or more compared tests keeps the loop from passing after skipping every test.
    QVERIFY(compared >= 10);
}

QTEST_MAIN(TestCliScore)
#include "tst_cli_score.moc"
