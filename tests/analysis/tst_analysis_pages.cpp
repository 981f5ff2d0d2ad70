// The statistics pages driven as an operator would: choosing a test fills the factor table
// and the chart, the summary builds its grid from the ticked boxes, and every export goes
// through the dialog seam and writes all rows.
#include "AnalysisCases.h"
#include "SpreadsheetReader.h"
#include "TestHome.h"
#include "analysis/pages/DataExportPage.h"
#include "analysis/pages/GroupedSummaryPage.h"
#include "analysis/pages/StatTableModel.h"
#include "analysis/pages/TestStatisticsPage.h"

#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QLineSeries>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// A CSV file's text after its byte-order mark.
static QString csvText(const QString& path)
{
    // Returns a marker text instead of failing, so a QCOMPARE on the result shows what went wrong.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(missing)");
    const QByteArray bytes = f.readAll();
    // The three bytes are the UTF-8 byte-order mark; a file without it gives a text no expected
    // value matches.
    return bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3)) : QStringLiteral("(no byte-order mark)");
}

// Each slot builds its own page on m_ctx over one database filled once; emptyResultTable deletes
// inside a transaction it rolls back, so the later slots still see the full fixture.
class TestAnalysisPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Fixed before the fixture is filled, so anything taken from the current time is the same
        // on every run.
        Clock::setFixed(AnalysisCases::now());
        m_db = m_home.openInfo();
        QVERIFY(m_db && m_db->isOpen());
        AnalysisCases::fillFixture(*m_db);
        // The context borrows the database that m_db owns, so m_db must outlive every page built
        // on m_ctx.
        m_ctx.info = m_db.get();
    }
    void cleanupTestCase() { Clock::setFixed({}); }
    void choosingATestFillsFactorsAndChart();
    void emptyResultTable();
    void statisticsExportWritesEveryRow();
    void summaryGridFollowsTheBoxes();
    void dataExportPage();

private:
    // Heading text of every column, read from the model's horizontal header.
    static QStringList gridHeadings(const QAbstractItemModel* model)
    {
        QStringList out;
        for (int c = 0; c < model->columnCount(); ++c)
            out << model->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // Display text of every cell in one row, in column order.
    static QStringList gridRow(const QAbstractItemModel* model, int row)
    {
        QStringList out;
        for (int c = 0; c < model->columnCount(); ++c)
            out << model->index(row, c).data().toString();
        return out;
    }

    TestHome m_home;
    std::unique_ptr<Database> m_db;
    PageContext m_ctx;
};

void TestAnalysisPages::choosingATestFillsFactorsAndChart()
{
    // Records each dialog the page would show and supplies queued file names; the last check
    // expects none was shown.
    ScopedScriptedDialogs dialogs;
    TFrame10 page(m_ctx);
    page.fill();
    QCOMPARE(page.chart()->title(), QStringLiteral("明细记录"));
    QCOMPARE(page.factorBand()->title(), QStringLiteral("项目"));
    QVERIFY(!page.chart()->legend()->isVisible());
    QCOMPARE(gridHeadings(page.testModel()), QStringList({"项目名称", "最大值", "平均值", "最小值"}));
    // 测试量表's scores are 10, 12 and 13.5 (the chart's points below): average 35.5 / 3 = 11.83,
    // shown as 11.8.
    QCOMPARE(gridRow(page.testModel(), 1), QStringList({"测试量表", "13.5", "11.8", "10"}));

    auto* grid = page.findChild<QTableView*>(QStringLiteral("dxDBGrid1"));
    // A click on column 2 still chooses the whole row's test, 测试量表 in row 1.
    page.dxDBGrid1Click(grid->model()->index(1, 2));
    QCOMPARE(page.chosenTest(), QStringLiteral("测试量表"));
    QCOMPARE(page.chart()->title(), QStringLiteral("测试量表项目测试结果明细记录"));
    QCOMPARE(page.factorBand()->title(), QStringLiteral("测试量表项目"));
    QCOMPARE(page.factorModel()->rowCount(), 2);
    QCOMPARE(gridRow(page.factorModel(), 0), QStringList({"因子甲", "6.5", "5.2", "4"}));
    // Three rising points on one red line with square markers.
    const QList<QPointF> expected{{1, 10}, {2, 12}, {3, 13.5}};
    // The x values number the results 1, 2, 3 in order; the y values are their scores.
    QCOMPARE(page.line()->points(), expected);
    QCOMPARE(page.line()->pen().color(), QColor(Qt::red));
    QVERIFY(page.line()->pointsVisible());
    const QImage marker = page.line()->lightMarker();
    QCOMPARE(marker.width(), marker.height());
    QCOMPARE(marker.width(), int(page.line()->markerSize()));
    // A round marker would leave its corners empty, so red in both opposite corners means a filled
    // square.
    for (const QPoint corner : {QPoint(0, 0), QPoint(marker.width() - 1, marker.height() - 1)})
        QCOMPARE(marker.pixelColor(corner), QColor(Qt::red)); // filled to the corners: a square
    QVERIFY(dialogs.shown().empty());
}

void TestAnalysisPages::emptyResultTable()
{
    ScopedScriptedDialogs dialogs;
    // The deletes run in a transaction so the rollback below restores the fixture for the other
    // slots.
    m_db->begin();
    m_db->run(QStringLiteral("delete from jgmx"));
    m_db->run(QStringLiteral("delete from jg"));
    TFrame10 page(m_ctx);
    page.fill();
    // The row count is taken before the rollback; the checks come after it so a failing check
    // cannot leave the transaction open.
    const int rows = page.testModel()->rowCount();
    // A click on no row does nothing.
    page.dxDBGrid1Click(QModelIndex());
    m_db->rollback();
    QCOMPARE(rows, 0);
    QCOMPARE(page.chart()->title(), QStringLiteral("明细记录"));
    QVERIFY(page.line()->points().isEmpty());
    QCOMPARE(page.factorModel()->rowCount(), 0);
    QVERIFY(dialogs.shown().empty());
}

void TestAnalysisPages::statisticsExportWritesEveryRow()
{
    ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    TFrame10 page(m_ctx);
    page.fill();
    // Cancel writes nothing.
    dialogs.pushFileName(QString());
    page.RzBitBtn1Click();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);

    // Without a suffix the workbook is chosen; the hidden "分制" stays out.
    dialogs.pushFileName(dir.filePath(QStringLiteral("项目统计")));
    page.RzBitBtn1Click();
    QString error;
    const auto book = readWorkbook(dir.filePath(QStringLiteral("项目统计.xlsx")), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(book.sheetNames, QStringList({"项目统计表格"}));
    // Four rows: the heading and one per test, the same three the grid shows.
    QCOMPARE(book.sheets.at(0), QList<QStringList>({{"项目名称", "最大值", "平均值", "最小值"},
                                                    {"另一量表", "7", "7", "7"},
                                                    {"测试量表", "13.5", "11.8", "10"},
                                                    {"第三量表", "30", "25", "20"}}));

    // Choosing row 2, 第三量表, fills the factor table that RzBitBtn2 exports.
    page.dxDBGrid1Click(page.testModel()->index(2, 0));
    dialogs.pushFileName(dir.filePath(QStringLiteral("因子.csv")));
    page.RzBitBtn2Click();
    // 第三量表 has two results; 丙 scored 30 and 8, so its average is (30 + 8) / 2 = 19.
    QCOMPARE(csvText(dir.filePath(QStringLiteral("因子.csv"))),
             QStringLiteral("因子名称,最大值,平均值,最小值\r\n丙,30,19,8\r\n丁,12,12,12\r\n戊,0,0,0\r\n"));

    // A file that cannot be written: a message, nothing else.
    dialogs.pushFileName(dir.filePath(QStringLiteral("无此文件夹/a.xlsx")));
    page.RzBitBtn1Click();
    // The failed write shows exactly one message and no success message.
    QCOMPARE(dialogs.shown().size(), size_t(1));
    QVERIFY(dialogs.lastText().contains(QStringLiteral("文件夹不存在")));
}

void TestAnalysisPages::summaryGridFollowsTheBoxes()
{
    ScopedScriptedDialogs dialogs;
    TFrame18 page(m_ctx);
    page.fill();
    QCOMPARE(page.findChild<QGroupBox*>(QStringLiteral("RzCheckGroup1"))->title(), QStringLiteral("请选择汇总类别"));
    QStringList boxes;
    for (int i = 0; i < 4; ++i) {
        auto* box = page.findChild<QCheckBox*>(QStringLiteral("category%1").arg(i));
        QVERIFY(!box->isChecked());
        boxes << box->text();
    }
    QCOMPARE(boxes, QStringList({"按测试分组", "按年龄阶段", "按性别", "按明细因子"}));
    // With no box ticked only the test name and its average remain, one row for each of the three
    // tests.
    page.findChild<QPushButton*>(QStringLiteral("RzBitBtn2"))->click();
    QCOMPARE(gridHeadings(page.model()), QStringList({"项目名称", "项目平均分"}));
    QCOMPARE(page.model()->rowCount(), 3);

    // category2 and category3 are 按性别 and 按明细因子, in the order the boxes were read above.
    page.findChild<QCheckBox*>(QStringLiteral("category2"))->setChecked(true);
    page.findChild<QCheckBox*>(QStringLiteral("category3"))->setChecked(true);
    page.findChild<QPushButton*>(QStringLiteral("RzBitBtn2"))->click();
    QCOMPARE(gridHeadings(page.model()), QStringList({"项目名称", "性别", "因子名称", "因子平均分", "项目平均分"}));
    QCOMPARE(page.model()->rowCount(), 9);

    QTemporaryDir dir;
    dialogs.pushFileName(dir.filePath(QStringLiteral("汇总.xlsx")));
    page.findChild<QPushButton*>(QStringLiteral("RzBitBtn1"))->click();
    QString error;
    const auto book = readWorkbook(dir.filePath(QStringLiteral("汇总.xlsx")), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Ten rows: the heading and the nine grid rows, so the export writes every row of the grid.
    QCOMPARE(book.sheets.at(0).size(), 10);
    QCOMPARE(book.sheets.at(0).at(0), QStringList({"项目名称", "性别", "因子名称", "因子平均分", "项目平均分"}));
    QCOMPARE(book.sheets.at(0).at(9), QStringList({"第三量表", "男", "丙", "30", "30"}));
    QVERIFY(dialogs.shown().empty());
}

void TestAnalysisPages::dataExportPage()
{
    ScopedScriptedDialogs dialogs;
    DataExportPage page(m_ctx);
    page.fill();
    QStringList tests;
    for (int i = 0; i < page.testBox()->count(); ++i)
        tests << page.testBox()->itemText(i);
    // 全部项目 comes first, then the tests; index 3 chooses 第三量表.
    QCOMPARE(tests, QStringList({"全部项目", "另一量表", "测试量表", "第三量表"}));
    page.testBox()->setCurrentIndex(3);
    QTemporaryDir dir;
    dialogs.pushFileName(dir.filePath(QStringLiteral("第三量表.csv")));
    page.exportResults();
    // The message counts the rows written: 第三量表 has two results.
    QCOMPARE(dialogs.lastText(), QStringLiteral("已导出2条测试结果到") + dir.filePath(QStringLiteral("第三量表.csv")));
    const QStringList lines = csvText(dir.filePath(QStringLiteral("第三量表.csv"))).split(QStringLiteral("\r\n"));
    // section(',', 11) keeps the text from the twelfth column on: the factor columns 丙, 丁 and 戊.
    QCOMPARE(lines.at(0).section(QLatin1Char(','), 11), QStringLiteral("丙,丁,戊"));
    // Four pieces: the heading, two results and the empty piece after the final CRLF.
    QCOMPARE(lines.size(), 4);

    // A condition from the query builder limits the rows; nothing matching writes nothing.
    page.query().Terms().clear();
    page.testBox()->setCurrentIndex(0);
    TTerm term;
    term.logic = QStringLiteral("AND");
    term.field = &page.query().field(1);
    term.op = QStringLiteral("=");
    term.value = QStringLiteral("NOBODY");
    page.query().Terms().add(term);
    // The runner accepts the builder without showing it, so chooseCondition takes the term as set.
    page.query().setDialogRunner([](TZTQueryEx&) { return true; });
    page.chooseCondition();
    dialogs.pushFileName(dir.filePath(QStringLiteral("无.xlsx")));
    page.exportResults();
    // When nothing matches the page reports it and no file is created.
    QCOMPARE(dialogs.lastText(), QStringLiteral("没有符合条件的测试结果，未写入文件。"));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("无.xlsx"))));
}

QTEST_MAIN(TestAnalysisPages)
#include "tst_analysis_pages.moc"
