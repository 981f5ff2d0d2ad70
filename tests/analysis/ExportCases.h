// Raw data export cases run on both engines: files read back by real readers (openpyxl for
// workbooks, readstat for SPSS files), CSV with its Chinese intact, conditions, refusals.
#pragma once

#include "AnalysisCases.h"
#include "SpreadsheetReader.h"
#include "analysis/ResultExport.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>

namespace ExportCases {

// Item rows for the first two results of the statistics fixture.
inline void addItems(Database& db)
{
    // Results 1 and 2 get item scores stored as "题号：N". Item 10 exists only for result 1, so the
    // items sheet below needs a 题10 column that is empty for result 2.
    for (const auto& [jgid, item, score] : {std::tuple{1, 1, 2.0}, {1, 2, 3.0}, {1, 10, 1.0}, {2, 1, 4.0}, {2, 2, 1.0}})
        db.run(QStringLiteral("insert into jgmxx (jgid,topid,sorc) values (:a,:b,:c)"),
               {jgid, QStringLiteral("题号：%1").arg(item), score});
}

// Returns an empty string when the file cannot be opened. Returns a fixed marker text when the
// file has no UTF-8 byte-order mark, so a comparison fails with a readable value. Otherwise
// returns the text after the mark.
inline QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral("(no byte-order mark)");
    return QString::fromUtf8(bytes.mid(3));
}

// With no test name, every result is exported; with items set, a second sheet of item scores
// follows.
inline void workbookOfAllTests(Database& db)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("全部.xlsx"));
    ExportRequest request;
    request.items = true;
    const auto outcome = ResultExport(db).write(path, request);
    QVERIFY2(outcome.written, qPrintable(outcome.error));
    // All six results of the statistics fixture.
    QCOMPARE(outcome.results, 6);
    QString error;
    const auto book = readWorkbook(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(book.sheetNames, QStringList({QStringLiteral("测试结果"), QStringLiteral("题目得分")}));
    const auto& rows = book.sheets.at(0);
    // One heading row plus six result rows.
    QCOMPARE(rows.size(), 7);
    // Factor columns of every test, each test's in stored order, named with their test.
    const QStringList headings = ResultExport::fixedCaptions()
                                 + QStringList{QStringLiteral("另一量表/因子甲"), QStringLiteral("测试量表/因子甲"),
                                               QStringLiteral("测试量表/因子乙"), QStringLiteral("第三量表/丙"),
                                               QStringLiteral("第三量表/丁"), QStringLiteral("第三量表/戊")};
    QCOMPARE(rows.at(0), headings);
    // Result 1's test time is 2009-03-01 09:00 plus one day, from its id. The average 2.5 is the
    // stored 10 / 4. After the eleven fixed columns, the six factor cells run: 另一量表/因子甲 empty,
    // 测试量表's two as 4 and 6, then 第三量表's three empty.
    QCOMPARE(rows.at(1), QStringList({"1", "A001", "张三", "男", "1990-05-01 00:00:00", "正常组", "测试量表",
                                      "2009-03-02 09:00:00", "10", "2.5", "结论1", "", "4", "6", "", "", ""}));
    // The subject's current name, not the one stored with the result.
    QCOMPARE(rows.at(6).mid(0, 4), QStringList({"6", "D005", "赵六", "男"}));
    // From column 11 on are the factor cells; result 6 has only 第三量表/丙 = 30.
    QCOMPARE(rows.at(6).mid(11), QStringList({"", "", "", "30", "", ""}));
    const auto& items = book.sheets.at(1);
    // Item columns are in numeric order, 题1, 题2, 题10; text order would put 题10 before 题2.
    QCOMPARE(items.at(0), QStringList({"测试ID", "用户ID", "姓名", "测试项目", "题1", "题2", "题10"}));
    QCOMPARE(items.at(1), QStringList({"1", "A001", "张三", "测试量表", "2", "3", "1"}));
    QCOMPARE(items.at(2), QStringList({"2", "A002", "李四", "测试量表", "4", "1", ""}));
    // Heading plus all six results, including the four that have no item rows.
    QCOMPARE(items.size(), 7);
}

inline void csvOfOneTestWithCondition(Database& db)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("测试量表.csv"));
    ExportRequest request;
    request.testName = QStringLiteral("测试量表");
    // Extra spaces and a trailing carriage return in the condition must not stop it from matching.
    request.condition = QStringLiteral(" username.xb  =  '男' \r");
    const auto outcome = ResultExport(db).write(path, request);
    QVERIFY2(outcome.written, qPrintable(outcome.error));
    // Of 测试量表's three results, only A001 and B003 are male; A002 is female.
    QCOMPARE(outcome.results, 2);
    // A single CSV file is written at exactly the requested path.
    QCOMPARE(outcome.files, QStringList({path}));
    // One test: the factor columns carry the factor names alone.
    QCOMPARE(readText(path),
             QStringLiteral("测试ID,用户ID,姓名,性别,出生日期,测试分组,测试项目,测试时间,总分,平均分,结论,因子甲,因子乙\r\n"
                            "1,A001,张三,男,1990-05-01,正常组,测试量表,2009-03-02 09:00,10,2.5,结论1,4,6\r\n"
                            "3,B003,王五,男,2000-02-29,病人组,测试量表,2009-03-04 09:00,13.5,3.375,结论3,6.5,7\r\n"));
}

inline void savReadsBack(Database& db)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spss.sav"));
    ExportRequest request;
    request.testName = QStringLiteral("测试量表");
    request.items = true;
    const auto outcome = ResultExport(db).write(path, request);
    QVERIFY2(outcome.written, qPrintable(outcome.error));
    // The external readstat program must be runnable; the case waits up to 30 seconds for it.
    QProcess readstat;
    readstat.start(QStringLiteral("readstat"), {path, QStringLiteral("-")});
    QVERIFY(readstat.waitForFinished(30000));
    QCOMPARE(readstat.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(readstat.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Variable names are ASCII. Factors are F1, F2 and items I1, I2, I10, while the Chinese text
    // goes into the labels checked below.
    QCOMPARE(lines.at(0), QStringLiteral("\"result_id\",\"subject_id\",\"name\",\"sex\",\"birth_date\",\"test_group\","
                                         "\"test\",\"test_time\",\"total\",\"average\",\"conclusion\",\"F1\",\"F2\","
                                         "\"I1\",\"I2\",\"I10\""));
    // Dates as SPSS keeps them: seconds since 14 October 1582.
    const double birth = QDate(1582, 10, 14).daysTo(QDate(1990, 5, 1)) * 86400.0;
    // The test-time field is copied from readstat's own output line, so only the other fields are
    // compared exactly.
    QCOMPARE(lines.at(1), QStringLiteral("1.000000,\"A001\",\"张三\",\"男\",%1.000000,\"正常组\",\"测试量表\",")
                                  .arg(qlonglong(birth))
                              + lines.at(1).section(QLatin1Char(','), 7, 7)
                              + QStringLiteral(",10.000000,2.500000,\"结论1\",4.000000,6.000000,2.000000,3.000000,"
                                               "1.000000"));
    QVERIFY(lines.at(3).startsWith(QStringLiteral("3.000000,\"B003\",\"王五\"")));

    // Chinese variable labels.
    const QString json = dir.filePath(QStringLiteral("meta.json"));
    // The extract_metadata program writes the file's variable list as JSON, and each variable's
    // label is read from it.
    QProcess meta;
    meta.start(QStringLiteral("extract_metadata"), {path, json});
    QVERIFY(meta.waitForFinished(30000));
    QFile f(json);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringList labels;
    for (const auto& v : QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("variables")).toArray())
        labels << v.toObject().value(QStringLiteral("label")).toString();
    const QStringList expected = ResultExport::fixedCaptions()
                                 + QStringList{QStringLiteral("因子甲"), QStringLiteral("因子乙"), QStringLiteral("题1"),
                                               QStringLiteral("题2"), QStringLiteral("题10")};
    // Labels are the fixed captions followed by the bare factor and item names, without the test
    // prefix.
    QCOMPARE(labels, expected);
}

// For each of the three formats, a test with no results writes nothing and reports no error: an
// empty match is not a failure.
inline void nothingMatchedWritesNothing(Database& db)
{
    QTemporaryDir dir;
    for (const QString name : {QStringLiteral("x.xlsx"), QStringLiteral("x.csv"), QStringLiteral("x.sav")}) {
        ExportRequest request;
        request.testName = QStringLiteral("没有的量表");
        const auto outcome = ResultExport(db).write(dir.filePath(name), request);
        QVERIFY(!outcome.written);
        QVERIFY(outcome.error.isEmpty());
        QCOMPARE(outcome.results, 0);
    }
    // A condition the database refuses: a message, no file.
    ExportRequest bad;
    // The database rejects an unknown column, and the export must pass that on as its error.
    bad.condition = QStringLiteral("jg.nosuchcolumn = 1");
    const auto outcome = ResultExport(db).write(dir.filePath(QStringLiteral("y.xlsx")), bad);
    QVERIFY(!outcome.written);
    QVERIFY2(outcome.error.startsWith(QStringLiteral("读取测试结果失败")), qPrintable(outcome.error));
    // None of the four attempts may leave a file, hidden temporary files included.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Results spread over several pages keep their factor scores, written while they are read; a
// factor first met on the last page still gets its column (the file is written again); a
// cancelled export, while reading or while writing, leaves no file.
inline void manyPages(Database& db)
{
    // Committed, so that on the server the second connection, which reads the factor scores,
    // sees them too; taken out again however the case ends.
    const auto cleanUp = qScopeGuard([&db] {
        // The fixture's ids are 1 to 6, so ids from 100 up are only this case's rows.
        db.run(QStringLiteral("delete from jgmx where jgid>=100"));
        db.run(QStringLiteral("delete from jg where id>=100"));
    });
    db.transaction([&db] {
        db.runBatch(QStringLiteral("insert into jg (id,userid,username,hmna,sumcount) values (:a,:b,:c,:d,:e)"),
                    [n = 100](QVariantList& p) mutable {
                        // Ids 100 to 100 + 2·pageSize + 9 fill two full pages and ten rows of a
                        // third.
                        if (n >= 100 + ResultExport::pageSize * 2 + 10)
                            return false;
                        p = {n, QStringLiteral("A001"), QStringLiteral("张三"), QStringLiteral("批量量表"), double(n)};
                        ++n;
                        return true;
                    });
        // Each batch result gets one factor 因子 scored at half its id.
        db.runBatch(QStringLiteral("insert into jgmx (jgid,hmna,sumcount) values (:a,:b,:c)"),
                    [n = 100](QVariantList& p) mutable {
                        if (n >= 100 + ResultExport::pageSize * 2 + 10)
                            return false;
                        p = {n, QStringLiteral("因子"), double(n) / 2};
                        ++n;
                        return true;
                    });
    });
    QTemporaryDir dir;
    ExportRequest request;
    request.testName = QStringLiteral("批量量表");
    // Every page with the columns of the first: written while read.
    for (const QString name : {QStringLiteral("same.csv"), QStringLiteral("same.xlsx")}) {
        const auto outcome = ResultExport(db).write(dir.filePath(name), request);
        QVERIFY2(outcome.written, qPrintable(outcome.error));
    }
    const QStringList same = readText(dir.filePath(QStringLiteral("same.csv"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One heading line plus 2·pageSize + 10 result lines.
    QCOMPARE(same.size(), ResultExport::pageSize * 2 + 11);
    QVERIFY2(same.at(0).endsWith(QStringLiteral(",结论,因子")), qPrintable(same.at(0)));
    QVERIFY2(same.last().startsWith(QStringLiteral("%1,").arg(100 + ResultExport::pageSize * 2 + 9)), qPrintable(same.last()));
    QString error;
    const auto book = readWorkbook(dir.filePath(QStringLiteral("same.xlsx")), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(book.sheets.at(0).size(), ResultExport::pageSize * 2 + 11);
    // The last workbook row ends with the factor score of the last id, halved.
    QCOMPARE(book.sheets.at(0).last().last(), QString::number((100 + ResultExport::pageSize * 2 + 9) / 2.0, 'g', 15));
    for (const QString name : {QStringLiteral("same.csv"), QStringLiteral("same.xlsx")})
        QFile::remove(dir.filePath(name));

    const int lastId = 100 + ResultExport::pageSize * 2 + 9;
    // The last result alone gets a second factor. Its column is found only on the last page, so
    // the file must be written again.
    db.run(QStringLiteral("insert into jgmx (jgid,hmna,sumcount) values (:a,:b,:c)"),
           {lastId, QStringLiteral("新因子"), 7.0});
    const QString path = dir.filePath(QStringLiteral("many.csv"));
    for (const int cancelAt : {2, 5}) {
        int calls = 0;
        // The callback returns false on its cancelAt-th call. With cancelAt 2, the first call
        // gives 1 < 2, true, and the second gives 2 < 2, false.
        const auto cancelled = ResultExport(db).write(path, request, [&](int, int) { return ++calls < cancelAt; });
        QVERIFY(!cancelled.written);
        QCOMPARE(cancelled.error, QStringLiteral("导出已取消。"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // Cancelling must not leave the export's transaction open.
        QVERIFY(!db.inTransaction()); // the export's own snapshot ended with it
    }
    QList<int> progress;
    const auto outcome = ResultExport(db).write(path, request, [&](int done, int) {
        progress << done;
        return true;
    });
    QVERIFY2(outcome.written, qPrintable(outcome.error));
    QVERIFY(!db.inTransaction());
    QCOMPARE(outcome.results, ResultExport::pageSize * 2 + 10);
    // Reported at least once a page while reading and while writing, rising to the total.
    QVERIFY2(progress.size() >= 6, qPrintable(QString::number(progress.size())));
    // Reported counts never go down.
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    QCOMPARE(progress.last(), ResultExport::pageSize * 2 + 10);
    const QStringList lines = readText(path).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), ResultExport::pageSize * 2 + 11);
    QVERIFY2(lines.at(0).endsWith(QStringLiteral(",结论,因子,新因子")), qPrintable(lines.at(0)));
    // The last line ends with its 因子 score, then 7 for 新因子.
    QVERIFY2(lines.last().endsWith(QStringLiteral(",%1,7").arg(QString::number(lastId / 2.0, 'g', 15))),
             qPrintable(lines.last()));
    for (const int i : {1, ResultExport::pageSize, ResultExport::pageSize + 1, ResultExport::pageSize * 2 + 10}) {
        const int id = 99 + i;
        QVERIFY2(lines.at(i).startsWith(QStringLiteral("%1,").arg(id)), qPrintable(lines.at(i)));
        // Only the last id has a 新因子 score; every other row ends with that column empty.
        const QString tail = id == lastId ? QStringLiteral(",%1,7") : QStringLiteral(",%1,");
        QVERIFY2(lines.at(i).endsWith(tail.arg(QString::number(id / 2.0, 'g', 15))), qPrintable(lines.at(i)));
    }
}

} // namespace ExportCases
