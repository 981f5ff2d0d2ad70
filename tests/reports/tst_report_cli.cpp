// psydesk-cli report sheet|items|person|trend: the files written (PDF text through pdftotext,
// workbook cells), every caption of the printed reports, and the exit statuses (0 written,
// 1 nothing to report, 2 bad arguments) with no file left behind on failure.
#include "TestHome.h"
#include "data/ResultStore.h"

#include "../analysis/SpreadsheetReader.h"

#include <QProcess>
#include <QtTest>

namespace {

// The text of a PDF as pdftotext reads it in layout order, blanks and line breaks removed. The
// CJK font draws some ideographs with a glyph it shares with a radical or a variant, and the PDF
// writer names a shared glyph by its lowest code point (人 comes out as the Kangxi radical
// U+2F08, 页 as U+2EDA, 户 as 戶): those are mapped back.
QString pdfText(const QString& path)
{
    // Only two variants are looked up here; every other glyph from the Kangxi radical block is
    // handled by the normalization below.
    static const QHash<QChar, QChar> variants{{QChar(0x2EDA), QChar(0x9875)}, {QChar(0x6236), QChar(0x6237)}};
    QProcess p;
    // `-layout` keeps the page's reading order, and `-` as the output file makes pdftotext write
    // to standard output, which is read back below.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // The wait is capped at 60 seconds and its result is not checked, so a missing or slow
    // pdftotext shows up only as the text assertions failing, with the text printed.
    p.waitForFinished(60000);
    const QString raw = QString::fromUtf8(p.readAllStandardOutput());
    QString text;
    for (const QChar c : raw) {
        // All blanks go, so an expectation such as "2024-04-0110:30" matches however `-layout`
        // spaced the date and the time.
        if (c.isSpace())
            continue;
        QString one(c);
        // U+2F00 to U+2FDF is the Kangxi radicals block; NFKC turns each radical into its unified
        // ideograph, so U+2F08 becomes 人 before the variant lookup.
        if (c.unicode() >= 0x2F00 && c.unicode() <= 0x2FDF)
            one = one.normalized(QString::NormalizationForm_KC);
        // Only a single-character result is looked up in the table, so a normalization that yields
        // more than one character passes through unchanged.
        text += one.size() == 1 && variants.contains(one.front()) ? QString(variants.value(one.front())) : one;
    }
    return text;
}

} // namespace

// Every test function shares one home and one output folder, which are filled once in
// initTestCase.
class TestReportCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void reportsAsPdf_data();
    void reportsAsPdf();
    void sheetAsWorkbook();
    void statuses_data();
    void statuses();

private:
    TestHome m_home;
    QTemporaryDir m_out;
    // Holds the id of the last result saved, the only one given a reporter name.
    int m_result = 0;
};

// Saves two results for subject 1001, one month apart; on a fresh store they get ids 1 and 2,
// which the rows below rely on.
void TestReportCli::initTestCase()
{
    writeSmallChoiceTest(m_home.bank());
    m_home.finishBank();
    // The unit name here is what every report prints as 阳光医院.
    m_home.writeSetSys({"sydw=阳光医院"});
    auto info = m_home.openInfo();
    addSubject(*info, QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("男"), QDate(1990, 5, 6));
    for (int k = 0; k < 2; ++k) {
        StoredResult r;
        r.userId = QStringLiteral("1001");
        r.userName = QStringLiteral("张三");
        r.testName = QStringLiteral("测试量表");
        r.savedAt = QDateTime(QDate(2024, 3 + k, 1), QTime(10, 30));
        // The totals are 12.5 for result 1 and 13.5 for result 2; factor 因子甲 goes from 7.5 to 8.5
        // in the same way.
        r.total = 12.5 + k;
        r.average = 3.1;
        r.maxAverage = 4;
        r.itemCount = 4;
        r.conclusion = QStringLiteral("总分偏高");
        r.factors = {{QStringLiteral("因子甲"), 7.5 + k, 3.8, QStringLiteral("甲偏高")},
                     {QStringLiteral("因子乙"), 5, 2.5, QString()}};
        m_result = ResultStore(*info).save(r);
    }
    // Only result 2 names a reporter, so the sheet row expects "报告人:王医生" for `--result 2`.
    info->run(QStringLiteral("update jg set bgr='王医生' where id=:i"), {m_result});
}

void TestReportCli::reportsAsPdf_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("texts");
    // Result 2: the combined conclusion leaves out 因子乙 because its explanation is empty; "共1页1" is
    // the footer with the page count and the page number filled in.
    QTest::newRow("sheet") << QStringList{"report", "sheet", "--result", "2"}
                           << QStringList{"测试量表测试报告", "阳光医院", "测试单号:", "2", "会员ID:", "1001",
                                          "会员姓名:", "张三", "测试时间:", "2024-04-0110:30", "总试题数:", "4",
                                          "总得分：", "13.5", "分制:", "平均分：", "3.1", "因子名称", "因子总分",
                                          "因子甲", "8.5", "因子乙", "因子得分图", "综合结论:",
                                          "因子甲：甲偏高；总分偏高", "报告人:王医生", "共1页1"};
    // Here `--test` takes a numeric id, while the trend row takes the test's name.
    QTest::newRow("items") << QStringList{"report", "items", "--test", "200"}
                           << QStringList{"测试量表试题集", "题号", "题目内容", "1", "第1题的题目", "第4题的题目",
                                          "阳光医院"};
    // The values 7.5 and 3.8 are result 1's sum and average for 因子甲.
    QTest::newRow("person") << QStringList{"report", "person", "--subject", "1001"}
                            << QStringList{"个人测评总项式报表S", "用户ID", "用户姓名", "性别", "出生日期", "1001",
                                           "张三", "男", "1990-05-06", "测试单号", "测试项目", "总得分S",
                                           "平均分A", "测试时间", "结论:", "总分偏高", "因子名称", "总分S",
                                           "平均分V", "因子甲", "7.5", "3.8", "1/1"};
    // Both occasions appear, with their totals 12.5 and 13.5.
    QTest::newRow("trend") << QStringList{"report", "trend", "--subject", "1001", "--test", "测试量表"}
                           << QStringList{"测试量表", "测试者姓名:张三", "性别:男", "出生日期:1990-05-06",
                                          "测试单位:阳光医院", "测试时间", "因子明细", "总分", "2024-03-0110:30",
                                          "2024-04-0110:30", "12.5", "13.5", "因子甲", "因子乙"};
}

void TestReportCli::reportsAsPdf()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, texts);
    // Each data row writes its own file, named after its tag.
    const QString out = m_out.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf"));
    const CliRun run = runCli(args + QStringList{"--home", m_home.path(), "--out", out});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // Standard output reports the page count with spaces, unlike the PDF text, whose blanks are
    // stripped.
    QVERIFY(run.out.contains(QStringLiteral("共 1 页")));
    const QString text = pdfText(out);
    for (const QString& t : texts)
        QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" not in: ") + text));
}

void TestReportCli::sheetAsWorkbook()
{
    const QString out = m_out.filePath(QStringLiteral("sheet.xlsx"));
    // Result 1 is the first save: total 12.5, 因子甲 7.5, 因子乙 5.
    const CliRun run = runCli({"report", "sheet", "--home", m_home.path(), "--result", "1", "--out", out});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QString error;
    const auto book = readWorkbook(out, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QList<QStringList> rows = book.sheets.at(0);
    QCOMPARE(rows.at(0).first(), QStringLiteral("测试量表测试报告"));
    // Row index 2 holds the first two label/value pairs of the header.
    QCOMPARE(rows.at(2), QStringList({"测试单号:", "1", "会员ID:", "1001"}));
    QVERIFY(rows.contains(QStringList({"测试单号", "因子甲", "因子乙", "因子总分"})));
    // The total column is the sum of the factor sums: 7.5 + 5 = 12.5.
    QVERIFY(rows.contains(QStringList({"1", "7.5", "5", "12.5"})));
}

void TestReportCli::statuses_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QString home = m_home.path();
    // Status 1 covers lookups that find nothing, including a home folder that does not exist.
    QTest::newRow("no such result") << QStringList{"report", "sheet", "--home", home, "--result", "99"} << 1
                                    << "测试单号 99 不存在";
    QTest::newRow("no such test") << QStringList{"report", "items", "--home", home, "--test", "999"} << 1
                                  << "没有编号为 999 的项目";
    QTest::newRow("no such subject") << QStringList{"report", "person", "--home", home, "--subject", "X9"} << 1
                                     << "用户ID X9 不存在";
    QTest::newRow("test not taken") << QStringList{"report", "trend", "--home", home, "--subject", "1001", "--test",
                                                   "另一量表"}
                                    << 1 << "没有“另一量表”的测试结果";
    QTest::newRow("home missing") << QStringList{"report", "sheet", "--home", home + "/none", "--result", "1"} << 1
                                  << "程序目录不存在";
    // Status 2 covers malformed or missing arguments, such as a result id that is not a number or
    // a required option left out.
    QTest::newRow("result not a number") << QStringList{"report", "sheet", "--home", home, "--result", "abc"} << 2
                                         << "--result";
    QTest::newRow("no home") << QStringList{"report", "items", "--test", "200"} << 2 << "缺少 --home";
    QTest::newRow("trend without test") << QStringList{"report", "trend", "--home", home, "--subject", "1001"} << 2
                                        << "缺少 --test";
    QTest::newRow("empty subject") << QStringList{"report", "person", "--home", home, "--subject", ""} << 2
                                   << "--subject 的值为空";
}

void TestReportCli::statuses()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    const QString out = m_out.filePath(QStringLiteral("status.pdf"));
    // Every row reuses one output path, so it is removed first; the existence check then sees only
    // what this run could have written.
    QFile::remove(out);
    CliRun run = runCli(args + QStringList{"--out", out});
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!QFile::exists(out));
    // The extension check below uses its own valid arguments. It runs for every row except the
    // status-2 rows that carry `--home`.
    if (args.contains(QStringLiteral("--home")) && status == 2)
        return;
    // Another format than .pdf or .xlsx is a bad argument, whatever else is wrong.
    run = runCli({"report", "items", "--home", m_home.path(), "--test", "200", "--out", m_out.filePath("x.txt")});
    QCOMPARE(run.status, 2);
    QVERIFY(!QFile::exists(m_out.filePath("x.txt")));
}

QTEST_MAIN(TestReportCli)
#include "tst_report_cli.moc"
