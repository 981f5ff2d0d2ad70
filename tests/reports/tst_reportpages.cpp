// The four report pages driven from their menu entries in the main window to a print preview
// whose pages are counted through the dialog seam; the preview's exports.
#include "TestHome.h"
#include "data/LazyQueryModel.h"
#include "data/ResultStore.h"
#include "reports/pages/ItemSetPage.h"
#include "reports/pages/PersonReportPages.h"
#include "reports/pages/TestSheetPage.h"
#include "reports/render/RenderedReport.h"
#include "shell/pages/MainWindow.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// Looks the action up by object name, so a renamed action shows up here as nullptr.
QAction* action(QWidget& window, const QString& name)
{
    return window.findChild<QAction*>(name);
}

// Saves a result for S1 over four items: total a + b and average (a + b) / 4. For example, 6 and 4
// give total 10 and average 2.5. The conclusion is "结论" followed by the test name, which reappears
// in the combined test sheet text.
int saveResult(Database& info, const QString& test, const QDateTime& at, double a, double b)
{
    StoredResult r;
    r.userId = QStringLiteral("S1");
    r.userName = QStringLiteral("张三");
    r.testName = test;
    r.savedAt = at;
    r.total = a + b;
    r.conclusion = QStringLiteral("结论") + test;
    r.itemCount = 4;
    r.maxAverage = 4;
    r.average = (a + b) / 4;
    // Only 因子甲 has an explanation; 因子乙's explanation is empty.
    r.factors = {{QStringLiteral("因子甲"), a, a / 2, QStringLiteral("甲解释")}, {QStringLiteral("因子乙"), b, b / 2, {}}};
    return ResultStore(info).save(r);
}

} // namespace

// Shares one TestHome across all slots: initTestCase fills it once, so every slot sees the same
// three results for S1 and no results for S2.
class TestReportPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void testSheetFromMenu();
    void itemSetFromMenu();
    void totalReportFromMenu();
    void singleTestReportFromMenu();
    void previewExports();

private:
    // Triggers the menu action named "act" plus the page class. Returns nullptr if the action is
    // missing or disabled, or if the page now shown is not of type Page.
    template <typename Page> Page* open(Tmainf& window, const QString& pageClass)
    {
        QAction* act = action(window, QStringLiteral("act") + pageClass);
        if (!act || !act->isEnabled())
            return nullptr;
        act->trigger();
        return qobject_cast<Page*>(window.currentPage());
    }

    TestHome m_home;
    int m_first = 0;
    // Id of the February result, which the test sheet page is expected to select from row 1.
    int m_second = 0;
};

void TestReportPages::initTestCase()
{
    // Node 300 gets 120 items with long texts so that its item set spreads over at least three
    // preview pages.
    writeSmallChoiceTest(m_home.bank());
    BankItem item;
    m_home.bank().addNode({300, 1, QStringLiteral("长量表"), 2, 2, 1200, 0, QStringLiteral("男女"), {}});
    for (int k = 1; k <= 120; ++k) {
        item.hmid = 300;
        item.number = k;
        item.text = QStringLiteral("第%1题的题目，用来把试题集排到好几页上。").arg(k);
        item.options = {{QStringLiteral("是"), 1.0}, {QStringLiteral("否"), 2.0}};
        m_home.bank().addItem(item);
    }
    m_home.finishBank();
    // The sydw setting provides the unit name 阳光医院 that the reports print.
    m_home.writeSetSys({"sydw=阳光医院"});
    auto info = m_home.openInfo();
    addSubject(*info, QStringLiteral("S1"), QStringLiteral("张三"), QStringLiteral("男"), QDate(1990, 5, 6));
    // S2 has no saved results; it only appears in the subject lists.
    addSubject(*info, QStringLiteral("S2"), QStringLiteral("李四"), QStringLiteral("女"), QDate(1991, 1, 1));
    // Two results of 测试量表 (January and March) and one of 另一量表 (February), all for S1.
    m_first = saveResult(*info, QStringLiteral("测试量表"), QDateTime(QDate(2024, 1, 5), QTime(9, 0)), 6, 4);
    m_second = saveResult(*info, QStringLiteral("另一量表"), QDateTime(QDate(2024, 2, 5), QTime(9, 0)), 2, 3);
    saveResult(*info, QStringLiteral("测试量表"), QDateTime(QDate(2024, 3, 5), QTime(9, 0)), 7, 1);
}

// The page selections are static and outlive their pages, so each slot starts with none selected.
void TestReportPages::init()
{
    TFrame5::resetSelection();
    TFrame6::resetSelection();
    TFrame14::resetSelection();
}

void TestReportPages::testSheetFromMenu()
{
    // The scripted dialogs record previews and messages instead of showing them, so page counts
    // and titles can be read afterwards.
    ScopedScriptedDialogs dialogs;
    Tmainf window(m_home.path());
    auto* page = open<TFrame5>(window, QStringLiteral("TFrame5"));
    QVERIFY(page);
    QCOMPARE(page->resultModel()->rowCount(), 3);
    QStringList headings;
    for (int c = 0; c < page->resultModel()->columnCount(); ++c)
        headings << page->resultModel()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headings, QStringList({"测试单号", "用户ID", "用户姓名", "测试时间", "测试项目", "题目数", "总得分",
                                    "分制", "平均分", "测试结论", "报告人"}));

    // Nothing clicked yet: an empty test sheet.
    page->findChild<QPushButton*>(QStringLiteral("RzBitBtn2"))->click();
    // Printing with nothing selected still produces one preview with one empty page.
    QCOMPARE(dialogs.previews().size(), size_t(1));
    QCOMPARE(dialogs.previews().back().title, QStringLiteral("测试报告"));
    QCOMPARE(dialogs.previews().back().pages, 1);

    // Newest first: row 1 is the second result.
    page->RzDBGrid1CellClick(page->resultModel()->index(1, 3));
    // The list is newest first: March is row 0, February is row 1.
    QCOMPARE(TFrame5::selection().id, m_second);
    QCOMPARE(TFrame5::selection().testName, QStringLiteral("另一量表"));
    page->findChild<QPushButton*>(QStringLiteral("RzBitBtn2"))->click();
    QCOMPARE(dialogs.previews().back().title, QStringLiteral("另一量表测试报告"));
    QCOMPARE(dialogs.previews().back().pages, 1);
    // The combined conclusion puts the factor explanation first, then the overall conclusion text.
    QVERIFY(page->lastReport()->texts().contains(QStringLiteral("因子甲：甲解释；结论另一量表")));

    // The selection outlives the page.
    action(window, QStringLiteral("actTFrame4"))->trigger();
    // Switching to another page and back builds a new page. The static selection still prints
    // February, which makes three previews in all.
    page = open<TFrame5>(window, QStringLiteral("TFrame5"));
    QVERIFY(page);
    page->findChild<QPushButton*>(QStringLiteral("RzBitBtn2"))->click();
    QCOMPARE(dialogs.previews().size(), size_t(3));
    QCOMPARE(dialogs.previews().back().title, QStringLiteral("另一量表测试报告"));

    // "查找" through the query builder; a cancelled dialog changes nothing.
    page->query().setDialogRunner([](TZTQueryEx& q) {
        // This runner stands in for the query dialog. It adds the term "测试项目 = 测试量表" and returns
        // true, as if confirmed.
        TTerm term;
        term.logic = QStringLiteral("AND");
        term.field = &q.field(3);
        term.op = QStringLiteral("=");
        term.value = QStringLiteral("测试量表");
        q.Terms().add(term);
        return true;
    });
    QCOMPARE(page->query().field(3).DisplayName(), QStringLiteral("测试项目"));
    page->RzBitBtn1Click();
    // Only the two 测试量表 results match the term.
    QCOMPARE(page->resultModel()->rowCount(), 2);
    // Finding keeps the newest-first order at the end of the SQL.
    QVERIFY(page->listSql().endsWith(QStringLiteral("  ORDER BY ID desc")));
    // A runner returning false acts as a cancelled dialog, so the earlier find stays in force with
    // two rows.
    page->query().setDialogRunner([](TZTQueryEx&) { return false; });
    page->RzBitBtn1Click();
    QCOMPARE(page->resultModel()->rowCount(), 2);
    QVERIFY(dialogs.shown().empty());
}

void TestReportPages::itemSetFromMenu()
{
    ScopedScriptedDialogs dialogs;
    Tmainf window(m_home.path());
    auto* page = open<TFrame4>(window, QStringLiteral("TFrame4"));
    QVERIFY(page);
    // Node 200 is the catalog entry shown as 测试量表; its item set fits on one page.
    QVERIFY(page->chooseNode(200));
    QCOMPARE(page->catalogBox()->currentText(), QStringLiteral("测试量表"));
    page->findChild<QPushButton*>(QStringLiteral("RzBitBtn1"))->click();
    QCOMPARE(dialogs.previews().back().title, QStringLiteral("测试量表试题集"));
    QCOMPARE(dialogs.previews().back().pages, 1);

    QVERIFY(page->chooseNode(300));
    page->findChild<QPushButton*>(QStringLiteral("RzBitBtn1"))->click();
    QCOMPARE(dialogs.previews().back().title, QStringLiteral("长量表试题集"));
    // Node 300's 120 items need at least three pages. On failure, the actual count is printed.
    QVERIFY2(dialogs.previews().back().pages >= 3, qPrintable(QString::number(dialogs.previews().back().pages)));

    // A group node: its name, an empty list.
    QVERIFY(page->chooseNode(1));
    // Node 1 is a group node: the preview has its name as title and no items.
    page->findChild<QPushButton*>(QStringLiteral("RzBitBtn1"))->click();
    QCOMPARE(dialogs.previews().back().title, QStringLiteral("测试目录试题集"));
    QCOMPARE(dialogs.previews().back().pages, 1);
    // The only texts are the title, the two column headings, the unit from sydw and the
    // page-number field, so no item rows were printed.
    QCOMPARE(page->lastReport()->texts(), QStringList({"测试目录试题集", "题号", "题目内容", "阳光医院", "[Page#]"}));
    QCOMPARE(dialogs.previews().size(), size_t(3));
    QVERIFY(dialogs.shown().empty());
}

void TestReportPages::totalReportFromMenu()
{
    ScopedScriptedDialogs dialogs;
    Tmainf window(m_home.path());
    auto* page = open<TFrame6>(window, QStringLiteral("TFrame6"));
    QVERIFY(page);
    QStringList entries;
    for (int i = 0; i < page->subjectBox()->count(); ++i)
        entries << page->subjectBox()->itemText(i);
    // Entries are "name#id" in the order S1, then S2.
    QCOMPARE(entries, QStringList({"张三#S1", "李四#S2"}));
    // Choosing an entry sets the static selection immediately, before anything is printed.
    page->subjectBox()->setCurrentIndex(0);
    QCOMPARE(TFrame6::selection().id, QStringLiteral("S1"));
    page->findChild<QPushButton*>(QStringLiteral("RzBitBtn1"))->click();
    QCOMPARE(dialogs.previews().size(), size_t(1));
    QCOMPARE(dialogs.previews().back().title, QStringLiteral("个人测评总项式报表S"));
    QCOMPARE(dialogs.previews().back().pages, 1);
    int groups = 0;
    for (const report::Band& band : page->lastReport()->bands)
        groups += band.name.startsWith(QLatin1String("result ")) ? 1 : 0;
    // S1 has three saved results, so there are three result groups.
    QCOMPARE(groups, 3);

    // Reopened, the page still prints the chosen subject.
    action(window, QStringLiteral("actTFrame14"))->trigger();
    // The reopened page restores the chosen subject in its combo box from the static selection.
    page = open<TFrame6>(window, QStringLiteral("TFrame6"));
    QCOMPARE(page->subjectBox()->currentText(), QStringLiteral("张三#S1"));
    page->findChild<QPushButton*>(QStringLiteral("RzBitBtn1"))->click();
    QCOMPARE(dialogs.previews().size(), size_t(2));
    QVERIFY(page->lastReport()->texts().contains(QStringLiteral("S1")));
    QVERIFY(dialogs.shown().empty());
}

void TestReportPages::singleTestReportFromMenu()
{
    ScopedScriptedDialogs dialogs;
    Tmainf window(m_home.path());
    auto* page = open<TFrame14>(window, QStringLiteral("TFrame14"));
    QVERIFY(page);
    // No test chosen: the message, no preview.
    page->findChild<QPushButton*>(QStringLiteral("RzBitBtn1"))->click();
    // Printing without a chosen test only shows this message and opens no preview.
    QCOMPARE(dialogs.texts(), QStringList({"请择要对比的项目名称!"}));
    QVERIFY(dialogs.previews().empty());

    // Choosing a subject fills the test box. Its order is not fixed, so the list is sorted before
    // comparing.
    page->subjectBox()->setCurrentIndex(0);
    QStringList tests;
    for (int i = 0; i < page->testBox()->count(); ++i)
        tests << page->testBox()->itemText(i);
    tests.sort();
    QCOMPARE(tests, QStringList({"另一量表", "测试量表"}));
    page->testBox()->setCurrentText(QStringLiteral("测试量表"));
    page->findChild<QPushButton*>(QStringLiteral("RzBitBtn1"))->click();
    QCOMPARE(dialogs.previews().size(), size_t(1));
    QCOMPARE(dialogs.previews().back().title, QStringLiteral("测试量表"));
    QCOMPARE(dialogs.previews().back().pages, 1);
    const QStringList texts = page->lastReport()->texts();
    // The report must show the subject header, the unit from sydw, and one row per 测试量表 result
    // (January and March).
    for (const char* expected : {"测试者姓名:张三", "性别:男", "出生日期:1990-05-06", "测试单位:阳光医院", "测试时间",
                                 "因子明细", "总分", "2024-01-05 09:00", "2024-03-05 09:00"})
        QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
    // Still only the earlier message; the successful print added none.
    QCOMPARE(dialogs.texts().size(), 1);
}

void TestReportPages::previewExports()
{
    ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    report::Document doc;
    doc.title = QStringLiteral("导出测试");
    // A minimal document with one band and one text line is enough for the exports.
    doc.bands << report::Band{"b", {report::TextLine{QStringLiteral("一行字")}}};
    RenderedReport rendered(doc);
    // Cancelled: nothing written.
    dialogs.pushFileName(QString());
    // An empty file name counts as cancel: the export returns false and writes nothing.
    QVERIFY(!rendered.exportWithDialog(PrintDocument::Export::Pdf));
    QVERIFY(QDir(dir.path()).isEmpty());
    // Without a suffix the format's own is added.
    dialogs.pushFileName(dir.filePath(QStringLiteral("报表")));
    // "报表" has no suffix, so the PDF export writes 报表.pdf.
    QVERIFY(rendered.exportWithDialog(PrintDocument::Export::Pdf));
    QFile pdf(dir.filePath(QStringLiteral("报表.pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // Checks the PDF signature at the start of the file.
    QVERIFY(pdf.read(5) == "%PDF-");
    dialogs.pushFileName(dir.filePath(QStringLiteral("报表.xlsx")));
    QVERIFY(rendered.exportWithDialog(PrintDocument::Export::Spreadsheet));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("报表.xlsx"))));
    QVERIFY(dialogs.shown().empty());
    // A folder that is not there: a message.
    dialogs.pushFileName(dir.filePath(QStringLiteral("无此文件夹/报表.pdf")));
    // A path inside a folder that does not exist makes the export fail with exactly one message.
    QVERIFY(!rendered.exportWithDialog(PrintDocument::Export::Pdf));
    QCOMPARE(dialogs.shown().size(), size_t(1));
    QVERIFY(dialogs.lastText().startsWith(QStringLiteral("导出失败")));
}

QTEST_MAIN(TestReportPages)
#include "tst_reportpages.moc"
