// psydesk-cli stats and export: the pages' rows through the same code, the exit statuses
// (0 written, 1 nothing matched or unreadable, 2 bad arguments) and a read-only session.
#include "AnalysisCases.h"
#include "ExportCases.h"
#include "SpreadsheetReader.h"
#include "TestHome.h"

#include <QProcess>
#include <QtTest>

// The slots run psydesk-cli through runCli against one home filled once in initTestCase, and every
// output goes into m_out, so files written by earlier slots stay beside later ones for the rest of
// the run.
class TestAnalysisCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void statsWritesThePagesRows();
    void statsSummaryWorkbook();
    void exportFormats();
    void statuses_data();
    void statuses();
    void conditionCannotChangeTheDatabase();

private:
    // The program home whose information database every CLI run is pointed at with --home; each
    // slot reads the same fixture.
    TestHome m_home;
    // Folder for every file the CLI writes; statuses checks that s.csv never appears in it.
    QTemporaryDir m_out;
};

void TestAnalysisCli::initTestCase()
{
    // Opens the information database only to fill it; the CLI processes open it again themselves
    // through --home.
    auto db = m_home.openInfo();
    QVERIFY(db && db->isOpen());
    AnalysisCases::fillFixture(*db);
    // Adds the item rows on top of the fixture, giving the six results that exportFormats counts
    // and conditionCannotChangeTheDatabase re-counts.
    ExportCases::addItems(*db);
}

void TestAnalysisCli::statsWritesThePagesRows()
{
    const QString tests = m_out.filePath(QStringLiteral("tests.csv"));
    // The stats rows must match the statistics page's grid, line ends CRLF: 测试量表 has maximum 13.5,
    // minimum 10 and average 11.8.
    const CliRun run = runCli({"stats", "--home", m_home.path(), "tests", "--out", tests});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(ExportCases::readText(tests), QStringLiteral("项目名称,最大值,平均值,最小值\r\n另一量表,7,7,7\r\n"
                                                          "测试量表,13.5,11.8,10\r\n第三量表,30,25,20\r\n"));
    const QString factors = m_out.filePath(QStringLiteral("factors.csv"));
    // factors takes the test to describe from --test; without it statuses expects status 2.
    QCOMPARE(runCli({"stats", "--home", m_home.path(), "factors", "--test", "测试量表", "--out", factors}).status, 0);
    QCOMPARE(ExportCases::readText(factors),
             QStringLiteral("因子名称,最大值,平均值,最小值\r\n因子甲,6.5,5.2,4\r\n因子乙,7,6.7,6\r\n"));
}

void TestAnalysisCli::statsSummaryWorkbook()
{
    const QString path = m_out.filePath(QStringLiteral("summary.xlsx"));
    // --by sex,factor adds 性别 and 因子名称 columns and a 因子平均分 column, as ticking the same two boxes
    // on the summary page does.
    const CliRun run = runCli({"stats", "--home", m_home.path(), "summary", "--by", "sex,factor", "--out", path});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QString error;
    const auto book = readWorkbook(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const auto& rows = book.sheets.at(0);
    QCOMPARE(rows.at(0), QStringList({"项目名称", "性别", "因子名称", "因子平均分", "项目平均分"}));
    // Ten rows are the heading plus nine grouped rows, the same nine the summary page shows.
    QCOMPARE(rows.size(), 10);
    QCOMPARE(rows.at(5), QStringList({"测试量表", "男", "因子甲", "5.3", "11.8"}));
    // No box: the summary's two columns. The year comes from the clock: only shapes here.
    const QString plain = m_out.filePath(QStringLiteral("plain.csv"));
    // Without --by only the test name and its average remain, one row per test.
    QCOMPARE(runCli({"stats", "--home", m_home.path(), "summary", "--out", plain}).status, 0);
    QCOMPARE(ExportCases::readText(plain),
             QStringLiteral("项目名称,项目平均分\r\n另一量表,7\r\n测试量表,11.8\r\n第三量表,25\r\n"));
}

void TestAnalysisCli::exportFormats()
{
    // The suffix alone picks the format; --items adds the item scores, so every format's run
    // reports the same six results.
    for (const char* name : {"all.xlsx", "all.csv", "all.sav"}) {
        const QString path = m_out.filePath(QLatin1String(name));
        const CliRun run = runCli({"export", "--home", m_home.path(), "--out", path, "--items"});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(QStringLiteral("已导出 6 条测试结果")));
        QVERIFY(QFileInfo(path).size() > 0);
    }
    // For CSV the item sheet cannot share a file, so it goes beside all.csv under the sheet's
    // name.
    QVERIFY(QFile::exists(m_out.filePath(QStringLiteral("all-题目得分.csv"))));
    const QString women = m_out.filePath(QStringLiteral("women.csv"));
    // --where takes an SQL condition on the joined tables; here it keeps the women's results only.
    const CliRun run = runCli({"export", "--home", m_home.path(), "--where", "username.xb = '女'", "--out", women});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // SkipEmptyParts drops the empty piece after the final CRLF, so three lines are the heading
    // and two women.
    const QStringList lines = ExportCases::readText(women).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(1).startsWith(QStringLiteral("2,A002,李四,女")));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("5,C004,张三,女")));
}

void TestAnalysisCli::statuses_data()
{
    // Each row gives the arguments, the expected exit status and a text the error output must
    // contain.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QString home = m_home.path();
    const QString out = m_out.filePath(QStringLiteral("s.csv"));
    // items is not one of the tables stats knows (tests, factors, summary), so it is an argument
    // error.
    QTest::newRow("unknown table") << QStringList{"stats", "--home", home, "items", "--out", out} << 2 << "未知的统计表";
    QTest::newRow("factors without test") << QStringList{"stats", "--home", home, "factors", "--out", out} << 2
                                          << "factors 需要 --test";
    QTest::newRow("test with tests") << QStringList{"stats", "--home", home, "tests", "--test", "x", "--out", out}
                                     << 2 << "--test 只与 factors";
    QTest::newRow("unknown category") << QStringList{"stats", "--home", home, "summary", "--by", "sex,city", "--out", out}
                                      << 2 << "city";
    QTest::newRow("stats to pdf") << QStringList{"stats", "--home", home, "tests", "--out", "x.pdf"} << 2 << ".csv 或 .xlsx";
    QTest::newRow("stats without out") << QStringList{"stats", "--home", home, "tests"} << 2 << "缺少 --out";
    // A home that does not exist is status 1, not 2: the arguments are well formed but nothing can
    // be read.
    QTest::newRow("stats without database") << QStringList{"stats", "--home", m_out.filePath("none"), "tests", "--out", out}
                                            << 1 << "程序目录不存在";
    QTest::newRow("export without home") << QStringList{"export", "--out", out} << 2 << "缺少 --home";
    QTest::newRow("export to txt") << QStringList{"export", "--home", home, "--out", "x.txt"} << 2 << ".sav";
    QTest::newRow("nothing matched") << QStringList{"export", "--home", home, "--test", "没有的量表", "--out", out} << 1
                                     << "没有符合条件的测试结果";
    // A condition naming a column the table lacks makes the query fail, reported as an unreadable
    // result with status 1.
    QTest::newRow("refused condition") << QStringList{"export", "--home", home, "--where", "jg.nosuch = 1", "--out", out}
                                       << 1 << "读取测试结果失败";
}

void TestAnalysisCli::statuses()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    // Removes any earlier s.csv so the last check shows that this run wrote nothing.
    QFile::remove(m_out.filePath(QStringLiteral("s.csv")));
    const CliRun run = runCli(args);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Failures print only to the error stream.
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(m_out.filePath(QStringLiteral("s.csv"))));
}

void TestAnalysisCli::conditionCannotChangeTheDatabase()
{
    const QString out = m_out.filePath(QStringLiteral("x.csv"));
    // The condition tries to delete every jg row inside a subquery; the export has to fail with
    // status 1.
    const CliRun run = runCli({"export", "--home", m_home.path(), "--where",
                               "1=1 and (select count(*) from (delete from jg returning id)) > 0", "--out", out});
    QCOMPARE(run.status, 1);
    // Reopens the database here to count jg independently of the CLI process: all six rows must
    // still be there.
    auto db = m_home.openInfo();
    QCOMPARE(db->scalar(QStringLiteral("select count(*) from jg")).toInt(), 6);
}

QTEST_GUILESS_MAIN(TestAnalysisCli)
#include "tst_analysis_cli.moc"
