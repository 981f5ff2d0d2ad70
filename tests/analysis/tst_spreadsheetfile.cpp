// The tabular file writer: workbooks read back by a real reader, CSV quoting and encoding,
// files written whole or not at all.
#include "SpreadsheetReader.h"
#include "data/SpreadsheetFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Each slot uses its own temporary folder; a write goes open, addSheet (a name and a heading row),
// addRow for that sheet's rows, then finish, or discard to abandon it.
class TestSpreadsheetFile : public QObject {
    Q_OBJECT

private slots:
    void workbookReadsBack();
    void csvFields_data();
    void csvFields();
    void csvHasByteOrderMarkAndChinese();
    void csvFurtherSheetsGoBeside();
    void failureKeepsOldFile();
    void missingFolderIsRefused();
    void sheetNamesAreCleaned();
};

void TestSpreadsheetFile::workbookReadsBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("统计.xlsx"));
    SpreadsheetFile file;
    QVERIFY(file.open(path));
    QVERIFY(file.addSheet(QStringLiteral("项目统计表格"), {QStringLiteral("项目名称"), QStringLiteral("最大值"),
                                                           QStringLiteral("出生日期"), QStringLiteral("备注")}));
    // One row mixes a text, a number, a date and a null QVariant.
    QVERIFY(file.addRow({QStringLiteral("症状自评量表"), 13.5, QDate(1990, 5, 1), QVariant()}));
    // Commas, quotes and line breaks go into a workbook cell as they are; only CSV quotes them.
    QVERIFY(file.addRow({QStringLiteral("抑郁,焦虑 \"量表\""), 10, QVariant(), QStringLiteral("第一行\n第二行")}));
    QVERIFY(file.addSheet(QStringLiteral("第二页"), {QStringLiteral("编号")}));
    QVERIFY(file.addRow({7}));
    // finish writes the file; errorString explains a false result.
    QVERIFY2(file.finish(), qPrintable(file.errorString()));

    QString error;
    const auto book = readWorkbook(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(book.sheetNames, QStringList({QStringLiteral("项目统计表格"), QStringLiteral("第二页")}));
    const auto& rows = book.sheets.at(0);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0), QStringList({QStringLiteral("项目名称"), QStringLiteral("最大值"), QStringLiteral("出生日期"),
                                      QStringLiteral("备注")}));
    // Numbers are number cells, dates date cells, an empty cell stays empty.
    QCOMPARE(rows.at(1), QStringList({QStringLiteral("症状自评量表"), QStringLiteral("13.5"),
                                      QStringLiteral("1990-05-01 00:00:00"), QString()}));
    // The reader gives the date back with a time, so QDate(1990, 5, 1) returns as 1990-05-01
    // 00:00:00.
    QCOMPARE(rows.at(2), QStringList({QStringLiteral("抑郁,焦虑 \"量表\""), QStringLiteral("10"), QString(),
                                      QStringLiteral("第一行\n第二行")}));
    QCOMPARE(book.sheets.at(1), QList<QStringList>({{QStringLiteral("编号")}, {QStringLiteral("7")}}));
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("统计.xlsx")}));
}

void TestSpreadsheetFile::csvFields_data()
{
    // Each row gives one cell value and its expected CSV text.
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain Chinese") << QVariant(QStringLiteral("正常组")) << QStringLiteral("正常组");
    // A field containing a comma, quote, line break or edge blank is wrapped in quotes.
    QTest::newRow("comma") << QVariant(QStringLiteral("甲,乙")) << QStringLiteral("\"甲,乙\"");
    // Inner quotes are doubled: 说"好" becomes "说""好""".
    QTest::newRow("quote") << QVariant(QStringLiteral("说\"好\"")) << QStringLiteral("\"说\"\"好\"\"\"");
    QTest::newRow("line break") << QVariant(QStringLiteral("一\r\n二")) << QStringLiteral("\"一\r\n二\"");
    QTest::newRow("edge blank") << QVariant(QStringLiteral(" 前")) << QStringLiteral("\" 前\"");
    QTest::newRow("empty") << QVariant() << QString();
    // A whole double is written without a fraction: 12.0 becomes 12.
    QTest::newRow("whole number") << QVariant(12.0) << QStringLiteral("12");
    QTest::newRow("decimal") << QVariant(11.8) << QStringLiteral("11.8");
    // Negative zero is written as 0, not -0.
    QTest::newRow("negative zero") << QVariant(-0.0) << QStringLiteral("0");
    // Numbers read as the program shows them: up to 15 significant digits, Qt's 'g' text.
    for (const double v : {0.1 + 0.2, 3.375, -2.25, 1e20, 1e-5, 100000.0, 123456789012345.0, 1234567890123456.0,
                           2.0 / 3.0, 1e15 + 0.5, 5e-324, 1.7976931348623157e308})
        QTest::addRow("number %.17g", v) << QVariant(v) << QString::number(v, 'g', 15);
    QTest::newRow("date") << QVariant(QDate(2009, 1, 2)) << QStringLiteral("2009-01-02");
    // Seconds are left out when they are zero.
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2009, 1, 2), QTime(8, 5))) << QStringLiteral("2009-01-02 08:05");
    // Milliseconds are dropped: 08:05:07.300 is written 08:05:07.
    QTest::newRow("date-time, seconds") << QVariant(QDateTime(QDate(2009, 1, 2), QTime(8, 5, 7, 300)))
                                        << QStringLiteral("2009-01-02 08:05:07");
    // A UTC time is written with the wall clock it holds, not converted to local time.
    QTest::newRow("wall clock kept in UTC") << QVariant(QDateTime(QDate(2009, 1, 2), QTime(23, 59), Qt::UTC))
                                            << QStringLiteral("2009-01-02 23:59");
    // Years are padded to four digits.
    QTest::newRow("early year") << QVariant(QDate(999, 3, 4)) << QStringLiteral("0999-03-04");
    // Invalid dates and date-times are written as empty fields.
    QTest::newRow("invalid date") << QVariant(QDate()) << QString();
    QTest::newRow("invalid date-time") << QVariant(QDateTime()) << QString();
}

void TestSpreadsheetFile::csvFields()
{
    QFETCH(QVariant, cell);
    QFETCH(QString, written);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    SpreadsheetFile file;
    QVERIFY(file.open(path));
    QVERIFY(file.addSheet({}, {QStringLiteral("前"), QStringLiteral("值"), QStringLiteral("后")}));
    // The cell sits between 1 and 2 so the surrounding commas show whether it was quoted.
    QVERIFY(file.addRow({1, cell, 2}));
    QVERIFY(file.finish());
    QFile in(path);
    QVERIFY(in.open(QIODevice::ReadOnly));
    // mid(3) skips the byte-order mark every CSV begins with.
    const QString text = QString::fromUtf8(in.readAll().mid(3));
    QCOMPARE(text, QStringLiteral("前,值,后\r\n1,%1,2\r\n").arg(written));
}

void TestSpreadsheetFile::csvHasByteOrderMarkAndChinese()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("导出.CSV"));
    // The suffix is matched without regard to case: .CSV is still CSV.
    QCOMPARE(SpreadsheetFile::formatForPath(path), SpreadsheetFile::Format::Csv);
    SpreadsheetFile file;
    QVERIFY(file.open(path));
    QVERIFY(file.addSheet({}, {QStringLiteral("姓名")}));
    QVERIFY(file.addRow({QStringLiteral("张三")}));
    QVERIFY(file.finish());
    QFile in(path);
    QVERIFY(in.open(QIODevice::ReadOnly));
    // The exact bytes: mark, UTF-8 text, CRLF after each row, including the last.
    QCOMPARE(in.readAll(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("姓名\r\n张三\r\n").toUtf8());
}

void TestSpreadsheetFile::csvFurtherSheetsGoBeside()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("结果.csv"));
    SpreadsheetFile file;
    QVERIFY(file.open(path));
    QVERIFY(file.addSheet(QStringLiteral("测试结果"), {QStringLiteral("测试ID")}));
    QVERIFY(file.addRow({1}));
    // A second sheet in CSV cannot share the file, so it is written to a file of its own.
    QVERIFY(file.addSheet(QStringLiteral("题目得分"), {QStringLiteral("测试ID"), QStringLiteral("题1")}));
    QVERIFY(file.addRow({1, 3}));
    QVERIFY(file.finish());
    // sheetPath names that file from the main path and the sheet name: 结果.csv with 题目得分 gives
    // 结果-题目得分.csv.
    const QString second = SpreadsheetFile::sheetPath(path, SpreadsheetFile::Format::Csv, 1, QStringLiteral("题目得分"));
    QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("结果-题目得分.csv"));
    QFile in(second);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(in.readAll().mid(3)), QStringLiteral("测试ID,题1\r\n1,3\r\n"));
    // Exactly two files: the main one and the second sheet's, with no temporary left over.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestSpreadsheetFile::failureKeepsOldFile()
{
    // Each format in turn: a write that fails or is discarded must leave an existing file
    // untouched.
    for (const QString name : {QStringLiteral("old.xlsx"), QStringLiteral("old.csv")}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier export");
        }
        SpreadsheetFile file;
        QVERIFY(file.open(path));
        QVERIFY(file.addSheet(QStringLiteral("表"), {QStringLiteral("结论")}));
        // Five thousand rows go in before the stop.
        for (int i = 0; i < 5000; ++i)
            QVERIFY(file.addRow({QStringLiteral("正常")}));
        // A text no spreadsheet cell can hold stops the export part-way; for CSV the same
        // stop comes from discarding.
        if (name.endsWith(QLatin1String("xlsx"))) {
            // One character past maxTextLength is refused and the error names the limit.
            QVERIFY(!file.addRow({QString(SpreadsheetFile::maxTextLength + 1, QLatin1Char('x'))}));
            QVERIFY(file.errorString().contains(QStringLiteral("上限")));
            // After that failure every later row is refused and finish reports failure.
            QVERIFY(!file.addRow({QStringLiteral("后来")}));
            QVERIFY(!file.finish());
        } else {
            // discard abandons the write, which leaves the old file as well.
            file.discard();
        }
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("earlier export"));
        // Only the old file remains, so no partial or temporary file is left.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({name}));
    }
}

void TestSpreadsheetFile::missingFolderIsRefused()
{
    QTemporaryDir dir;
    for (const QString name : {QStringLiteral("无/a.xlsx"), QStringLiteral("无/a.csv")}) {
        SpreadsheetFile file;
        // The refusal may come from open or from the first addSheet, so either is accepted, but
        // the error must name the missing folder.
        QVERIFY(!file.open(dir.filePath(name)) || !file.addSheet({}, {QStringLiteral("a")}));
        QVERIFY2(file.errorString().contains(QStringLiteral("文件夹不存在")), qPrintable(file.errorString()));
        // finish after the refusal also fails.
        QVERIFY(!file.finish());
    }
    // Nothing is created, not even the missing folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// Sheet names lose the characters a workbook forbids, are cut to 31 characters, and a repeated
// name gets a (2) suffix.
void TestSpreadsheetFile::sheetNamesAreCleaned()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("n.xlsx"));
    SpreadsheetFile file;
    QVERIFY(file.open(path));
    // Forty copies of one character push the name well past 31 characters.
    const QString longName = QStringLiteral("因子[a/b]:") + QString(40, QChar(0x8868));
    QVERIFY(file.addSheet(longName, {QStringLiteral("a")}));
    QVERIFY(file.addSheet(longName, {QStringLiteral("b")}));
    QVERIFY(file.finish());
    QString error;
    const auto book = readWorkbook(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(book.sheetNames.size(), 2);
    // [ / ] and : each become _, so 因子[a/b]: starts 因子_a_b__.
    QVERIFY(book.sheetNames.at(0).startsWith(QStringLiteral("因子_a_b__")));
    QCOMPARE(book.sheetNames.at(0).size(), 31);
    // The second sheet of the same name keeps the 31-character limit and ends with (2).
    QVERIFY(book.sheetNames.at(1).endsWith(QStringLiteral("(2)")));
}

QTEST_GUILESS_MAIN(TestSpreadsheetFile)
#include "tst_spreadsheetfile.moc"
