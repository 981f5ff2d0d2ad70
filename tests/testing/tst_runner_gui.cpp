// The whole road on screen: launcher -> subject -> test -> "开始测试" -> answers by keys and
// clicks -> "统计" -> "保存测试", and the runner page's navigation rules.
#include "TestHome.h"

#include "data/Clock.h"
#include "testing/pages/ChoiceRunnerPage.h"
#include "testing/pages/LauncherPage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

// Drives the test-taking pages through real widget events. Each slot starts from a fresh TestHome
// bank and info database, opens the launcher TFrame3 over them, picks a subject in the combo box
// and a node in the catalogue tree, presses start, and then works the runner page by key presses
// and clicks. Checks cover both the widgets (labels, visibility, enabled state) and the rows
// written to jg, jgmx and jgmxx. ScopedScriptedDialogs answers the dialogs, so refusals and
// confirmations are read back as text and never block. cleanup tears the page down before the
// databases it points into.
class TestRunnerGui : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void wholeRoadFromLauncherToSavedResult();
    void refusalsLeaveNoRunnerPage();
    void navigationAndEarlierAnswers();
    void testWithoutItemsWarns();
    void temperamentRunFromLauncherToSavedResult();

private:
    // Opens the launcher on a home with the small test and two subjects.
    TFrame3* openLauncher();
    // Searches every depth for an item whose caption matches exactly and returns the first one, or
    // null when there is none.
    QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& caption);

    // Owns the bank files; m_info and m_bank are opened from it, so it is reset after them in
    // cleanup.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_info;
    std::unique_ptr<Database> m_bank;
    // Collects the text of every dialog shown while it lives; lastText and texts read it back.
    std::unique_ptr<ScopedScriptedDialogs> m_dialogs;
    // The launcher keeps raw pointers to m_info and m_bank through PageContext, so cleanup resets
    // it before either database.
    std::unique_ptr<TFrame3> m_page;
};

void TestRunnerGui::init()
{
    // SessionContext::current() is process-wide, so an earlier slot's hmid, factors or conclusion
    // would otherwise carry over.
    SessionContext::current().reset();
    SessionContext::current().setUnsavedResult(false);
    // Fixes "now" so that saved times compare exactly and subject ages are stable. A001, born
    // 2016-05-01, is about 127 months old, and B002, born 2025-12-01, is 12 months old.
    Clock::setFixed(QDateTime(QDate(2026, 12, 11), QTime(10, 30)));
    m_home = std::make_unique<TestHome>();
    // Node 201 gets no items and is used by testWithoutItemsWarns. Node 202 carries the sex 女 and
    // is used to refuse the boy in refusalsLeaveNoRunnerPage.
    writeSmallChoiceTest(m_home->bank());
    m_home->bank().addNode({201, 1, QStringLiteral("空量表"), 4, 4, 9999, 0, QStringLiteral("男女"), {}});
    m_home->bank().addNode({202, 1, QStringLiteral("女生量表"), 4, 4, 9999, 0, QStringLiteral("女"), {}});
    // The bank is finished before it is opened, so openBank sees the small test and both extra
    // nodes.
    m_home->finishBank();
    m_info = m_home->openInfo();
    m_bank = m_home->openBank();
    addSubject(*m_info, QStringLiteral("A001"), QStringLiteral("张三"), QStringLiteral("女"), QDate(2016, 5, 1));
    addSubject(*m_info, QStringLiteral("B002"), QStringLiteral("李四"), QStringLiteral("男"), QDate(2025, 12, 1));
    // Created last, so every dialog raised by the pages in a slot is captured.
    m_dialogs = std::make_unique<ScopedScriptedDialogs>();
}

void TestRunnerGui::cleanup()
{
    m_page.reset();
    m_dialogs.reset();
    m_bank.reset();
    m_info.reset();
    m_home.reset();
    // An empty QDateTime releases the fixed clock for whatever runs afterwards.
    Clock::setFixed({});
}

TFrame3* TestRunnerGui::openLauncher()
{
    PageContext context;
    context.info = m_info.get();
    context.bank = m_bank.get();
    // Replaces any earlier page; the combo box and catalogue tree stay empty until fill() reads
    // the two databases.
    m_page = std::make_unique<TFrame3>(context);
    // A fixed size and a shown window give the tree items real on-screen rectangles for clickNode
    // and let grab() produce a picture.
    m_page->resize(1200, 800);
    m_page->fill();
    m_page->show();
    return m_page.get();
}

QTreeWidgetItem* TestRunnerGui::findNode(QTreeWidget* tree, const QString& caption)
{
    const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// With PSYDESK_SCREENSHOTS=DIR set, pages are saved as pictures for a look by eye.
static void snapshot(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("PSYDESK_SCREENSHOTS");
    // With the variable unset nothing is written. Otherwise the file is DIR/name.png.
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

static void clickNode(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // Scrolling first keeps visualItemRect from being empty for an item out of view.
    tree->scrollToItem(item);
    const QRect rect = tree->visualItemRect(item);
    // Clicking the item's centre on the viewport sends the click through the tree's own mouse
    // handling, which is what sets the session hmid (checked after the click below).
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
}

void TestRunnerGui::wholeRoadFromLauncherToSavedResult()
{
    TFrame3* page = openLauncher();
    auto* subjects = page->findChild<QComboBox*>("RzComboBox1");
    auto* tree = page->findChild<QTreeWidget*>("catalogTree");
    // Entries read "name#id"; 张三 comes first, so index 0 is A001.
    QCOMPARE(subjects->count(), 2);
    QCOMPARE(subjects->itemText(0), QStringLiteral("张三#A001"));

    subjects->setCurrentIndex(0);
    // Choosing a subject fills the sex, birth-date and name labels from the info database.
    QCOMPARE(page->findChild<QLabel*>("sexLabel")->text(), QStringLiteral("性别:女"));
    QCOMPARE(page->findChild<QLabel*>("birthLabel")->text(), QStringLiteral("出生日期:2016-05-01"));
    QCOMPARE(page->findChild<QLabel*>("nameLabel")->text(), QStringLiteral("姓名:张三"));

    // Catalogue: a root category (green) with tests under it, sorted by caption.
    QTreeWidgetItem* root = findNode(tree, QStringLiteral("测试目录"));
    QVERIFY(root);
    QCOMPARE(root->foreground(0).color(), QColor(0, 0x80, 0));
    // Children of the root must be expanded before they get a rectangle to click.
    tree->expandAll();
    QTreeWidgetItem* node = findNode(tree, QStringLiteral("测试量表"));
    QVERIFY(node);
    clickNode(tree, node);
    // Clicking the node stores its test id, 200 for the small test, in the shared session.
    QCOMPARE(SessionContext::current().hmid, 200);

    QTest::mouseClick(page->findChild<QPushButton*>("RzBitBtn1"), Qt::LeftButton);
    // runnerPage() stays null until a start is accepted. On failure the collected dialog texts
    // explain why.
    auto* runner = qobject_cast<ChoiceRunnerPage*>(page->runnerPage());
    QVERIFY2(runner, qPrintable(m_dialogs->texts().join('|')));
    // The small test is given the TFrame103 runner; the demo temperament test below gets
    // TFrame102.
    QCOMPARE(runner->objectName(), QStringLiteral("TFrame103"));
    auto* itemText = runner->findChild<QTextEdit*>("RzRichEdit1");
    QVERIFY(itemText->toPlainText().startsWith(QStringLiteral("1、第1题的题目")));
    QCOMPARE(runner->findChild<QLabel*>("statusRight")->text(), QStringLiteral("测试进行中...1/4"));
    // With four options only buttons 1 to 4 are visible; button 5 exists but is hidden.
    QVERIFY(runner->findChild<QRadioButton*>("RzRadioButton4")->isVisibleTo(runner));
    QVERIFY(!runner->findChild<QRadioButton*>("RzRadioButton5")->isVisibleTo(runner));

    // Item 1 by key, item 2 by a click, item 3 by key; "5" is ignored on four options.
    snapshot(page, QStringLiteral("runner-first-item"));
    // Keys go to the item text box. '5' names no option, so the cursor stays on item 1.
    QTest::keyClick(itemText, '5');
    QCOMPARE(runner->run()->cursor(), 0);
    // These four steps answer items 1 to 4 with options 2, 3, 4 and 1. In this test the option
    // number is the item's score, which gives the sorc values {2, 3, 4, 1} and a total of 10
    // checked after saving.
    QTest::keyClick(itemText, '2');
    QTest::mouseClick(runner->findChild<QRadioButton*>("RzRadioButton3"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(itemText, '4');
    QTest::mouseClick(runner->findChild<QRadioButton*>("RzRadioButton1"), Qt::LeftButton, {}, QPoint(5, 5));
    // After the last answer the run is done but unsaved, and the option group is disabled so no
    // more answers can be given.
    QCOMPARE(runner->findChild<QLabel*>("statusRight")->text(), QStringLiteral("测试已完成,未保存..."));
    QVERIFY(!runner->findChild<QGroupBox*>("optionGroup")->isEnabled());

    // RzBitBtn3 on the runner scores the run and replaces the item text with the result lines.
    QTest::mouseClick(runner->findChild<QPushButton*>("RzBitBtn3"), Qt::LeftButton);
    const QString shown = itemText->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("本次测试已完成！")), qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("因子甲:甲偏高")));
    QVERIFY(shown.contains(QStringLiteral("测试总分：10")));
    QVERIFY(shown.contains(QStringLiteral("结论：总分偏高")));
    snapshot(page, QStringLiteral("runner-scored"));
    auto* save = runner->findChild<QPushButton*>("RzShapeButton1");
    // Once scored, the save button appears and the item navigation is hidden.
    QVERIFY(save->isVisibleTo(runner));
    QVERIFY(!runner->findChild<QWidget*>("navigationPanel")->isVisibleTo(runner));

    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("记录已保存！"));
    // A completed save hides the save button again.
    QVERIFY(!save->isVisibleTo(runner));
    QCOMPARE(runner->findChild<QLabel*>("statusRight")->text(), QStringLiteral("记录已保存..."));

    // One jg header with id 1 for A001. sumcount is the total of 10, tmc is the item count of 4,
    // and timeing is the fixed clock.
    const auto header = m_info->rows(QStringLiteral("select * from jg"));
    QCOMPARE(int(header.size()), 1);
    QCOMPARE(header[0].value("id").toInt(), 1);
    QCOMPARE(header[0].value("userid").toString(), QStringLiteral("A001"));
    QCOMPARE(header[0].value("sumcount").toDouble(), 10.0);
    QCOMPARE(header[0].value("tmc").toInt(), 4);
    QCOMPARE(variantToDateTime(header[0].value("timeing")), QDateTime(QDate(2026, 12, 11), QTime(10, 30)));
    // Two factor rows, because the girl gets both factor 甲 and factor 乙 of the small test.
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from jgmx where jgid=1")).toInt(), 2);
    const auto items = m_info->rows(QStringLiteral("select topid, sorc from jgmxx where jgid=1 order by id"));
    QCOMPARE(int(items.size()), 4);
    // Item rows follow item order, with topid "题号：n" and sorc the chosen option's score.
    const double expected[] = {2, 3, 4, 1};
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(items[k].value(0).toString(), QStringLiteral("题号：%1").arg(k + 1));
        QCOMPARE(items[k].value(1).toDouble(), expected[k]);
    }
}

void TestRunnerGui::refusalsLeaveNoRunnerPage()
{
    TFrame3* page = openLauncher();
    auto* start = page->findChild<QPushButton*>("RzBitBtn1");
    auto* tree = page->findChild<QTreeWidget*>("catalogTree");
    tree->expandAll();

    // Nothing has been chosen yet, so start refuses with the choose-subject message and no runner
    // page is made.
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("请选择测试会员！"));
    QVERIFY(!page->runnerPage());

    // The boy is 12 months old: the small test needs 36 months.
    page->findChild<QComboBox*>("RzComboBox1")->setCurrentIndex(1);
    clickNode(tree, findNode(tree, QStringLiteral("测试量表")));
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("该测试者的年龄不适合进行此项测试！\n年龄要求:36--1200个月!"));
    QVERIFY(!page->runnerPage());

    // Node 202 carries the sex 女, so the boy is refused on sex this time.
    clickNode(tree, findNode(tree, QStringLiteral("女生量表")));
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("该测试者的性别不适合进行此项测试！"));
    QVERIFY(!page->runnerPage());
}

void TestRunnerGui::navigationAndEarlierAnswers()
{
    TFrame3* page = openLauncher();
    page->findChild<QComboBox*>("RzComboBox1")->setCurrentIndex(0);
    auto* tree = page->findChild<QTreeWidget*>("catalogTree");
    tree->expandAll();
    clickNode(tree, findNode(tree, QStringLiteral("测试量表")));
    QTest::mouseClick(page->findChild<QPushButton*>("RzBitBtn1"), Qt::LeftButton);
    auto* runner = qobject_cast<ChoiceRunnerPage*>(page->runnerPage());
    QVERIFY(runner);
    auto* itemText = runner->findChild<QTextEdit*>("RzRichEdit1");
    auto* previous = runner->findChild<QPushButton*>("RzBitBtn1");
    auto* next = runner->findChild<QPushButton*>("RzBitBtn2");
    auto* options = runner->findChild<QGroupBox*>("optionGroup");

    // "上一题目" on the first item right after loading changes nothing.
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(runner->run()->cursor(), 0);

    // Each key answers the current item and moves on. After the fourth answer the cursor rests on
    // the last item (3) instead of passing the end.
    for (char key : {'1', '2', '3', '4'})
        QTest::keyClick(itemText, key);
    QVERIFY(!options->isEnabled());
    QCOMPARE(runner->run()->cursor(), 3);
    // "下一题目" after the last answer does nothing; "上一题目" shows item 3 with its answer in red.
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(runner->run()->cursor(), 3);
    QVERIFY(!options->isEnabled());
    // Going back re-opens the options for item 3. Its earlier answer is shown by a red style on
    // button 3, not by a checked button, and the other buttons keep an empty style.
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(runner->run()->cursor(), 2);
    QVERIFY(options->isEnabled());
    auto* third = runner->findChild<QRadioButton*>("RzRadioButton3");
    QVERIFY(third->styleSheet().contains(QStringLiteral("red")));
    for (int k = 1; k <= 4; ++k)
        QVERIFY(!runner->findChild<QRadioButton*>(QStringLiteral("RzRadioButton%1").arg(k))->isChecked());
    QVERIFY(runner->findChild<QRadioButton*>("RzRadioButton1")->styleSheet().isEmpty());
    // Choosing another option replaces the answer and moves on.
    QTest::keyClick(itemText, '1');
    QCOMPARE(runner->run()->answers().value(2), QStringLiteral("ac"));
    QCOMPARE(runner->run()->cursor(), 3);
}

void TestRunnerGui::testWithoutItemsWarns()
{
    TFrame3* page = openLauncher();
    page->findChild<QComboBox*>("RzComboBox1")->setCurrentIndex(0);
    auto* tree = page->findChild<QTreeWidget*>("catalogTree");
    tree->expandAll();
    // 空量表 has no items. Start warns that its item set is missing, yet the runner page is still
    // created.
    clickNode(tree, findNode(tree, QStringLiteral("空量表")));
    QTest::mouseClick(page->findChild<QPushButton*>("RzBitBtn1"), Qt::LeftButton);
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("数据库中不存在空量表试题集"));
    auto* runner = qobject_cast<ChoiceRunnerPage*>(page->runnerPage());
    QVERIFY(runner);
    // Nothing to answer: "统计" does nothing and stores nothing.
    QTest::mouseClick(runner->findChild<QPushButton*>("RzBitBtn3"), Qt::LeftButton);
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from jg")).toInt(), 0);
}

void TestRunnerGui::temperamentRunFromLauncherToSavedResult()
{
    // The demo bank's infant temperament test (1-4 months, eight options) on a 2-month-old.
    QTemporaryDir dir;
    const QString bankFile = dir.filePath(QStringLiteral("sysinfodb.db"));
    QString error;
    QVERIFY2(buildDemoBank(bankFile, &error), qPrintable(error));
    Database demo;
    ConnectionSettings settings;
    settings.file = bankFile;
    settings.readOnly = true;
    QVERIFY(demo.open(settings));
    // C003, born 2026-10-01, is about two months old at the fixed clock, inside the test's 1-4
    // month range.
    addSubject(*m_info, QStringLiteral("C003"), QStringLiteral("小明"), QStringLiteral("男"), QDate(2026, 10, 1));

    PageContext context;
    context.info = m_info.get();
    context.bank = &demo;
    m_page = std::make_unique<TFrame3>(context);
    m_page->resize(1200, 800);
    m_page->fill();
    m_page->show();
    auto* subjects = m_page->findChild<QComboBox*>("RzComboBox1");
    // Found by text because the combo box now also holds A001 and B002.
    subjects->setCurrentIndex(subjects->findText(QStringLiteral("小明#C003")));
    auto* tree = m_page->findChild<QTreeWidget*>("catalogTree");
    tree->expandAll();
    // Matched by caption prefix; exactly one node may match.
    const auto nodes = tree->findItems(QStringLiteral("婴儿气质问卷(1-4个月"), Qt::MatchStartsWith | Qt::MatchRecursive);
    QCOMPARE(nodes.size(), 1);
    clickNode(tree, nodes.first());
    QCOMPARE(SessionContext::current().hmid, 40);
    QTest::mouseClick(m_page->findChild<QPushButton*>("RzBitBtn1"), Qt::LeftButton);
    auto* runner = qobject_cast<ChoiceRunnerPage*>(m_page->runnerPage());
    QVERIFY2(runner, qPrintable(m_dialogs->texts().join('|')));
    QCOMPARE(runner->objectName(), QStringLiteral("TFrame102"));
    // This runner has eight option buttons and no ninth one at all, unlike the default runner,
    // which only hides its extra buttons.
    QVERIFY(runner->findChild<QRadioButton*>("RzRadioButton8")->isVisibleTo(runner));
    QVERIFY(!runner->findChild<QRadioButton*>("RzRadioButton9"));

    auto* itemText = runner->findChild<QTextEdit*>("RzRichEdit1");
    const int n = runner->run()->itemCount();
    // The temperament runner maps '0' to a tenth option, which an eight-option item does not have.
    QTest::keyClick(itemText, '0'); // no tenth option: ignored
    QCOMPARE(runner->run()->cursor(), 0);
    // Keys cycle through '1', '4', '7', '2', '5', '8', '3', '6'. Because 3 and 8 share no factor,
    // every eight consecutive items use all eight options.
    for (int k = 0; k < n; ++k)
        QTest::keyClick(itemText, char('1' + (k * 3) % 8));
    QTest::mouseClick(runner->findChild<QPushButton*>("RzBitBtn3"), Qt::LeftButton);
    snapshot(m_page.get(), QStringLiteral("temperament-scored"));
    const QString shown = itemText->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("测试总分：")), qPrintable(shown));
    // The conclusion must begin with one of the five temperament type labels.
    const QString conclusion = SessionContext::current().conclusion;
    static const QStringList types{QStringLiteral("平易型:"), QStringLiteral("麻烦型:"), QStringLiteral("缓动型:"),
                                   QStringLiteral("中间平易型:"), QStringLiteral("中间麻烦型:")};
    QVERIFY2(std::any_of(types.begin(), types.end(), [&](const QString& t) { return conclusion.startsWith(t); }),
             qPrintable(conclusion));

    QTest::mouseClick(runner->findChild<QPushButton*>("RzShapeButton1"), Qt::LeftButton);
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("记录已保存！"));
    const auto header = m_info->rows(QStringLiteral("select * from jg where userid='C003'"));
    QCOMPARE(int(header.size()), 1);
    // The stored type is the conclusion with surrounding whitespace trimmed.
    QCOMPARE(header[0].value("type").toString(), conclusion.trimmed());
    QCOMPARE(header[0].value("tmc").toInt(), n);
    const int id = header[0].value("id").toInt();
    // One jgmx row per factor in the session and one jgmxx row per item.
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from jgmx where jgid=:p"), {id}).toInt(),
             SessionContext::current().factors.size());
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from jgmxx where jgid=:p"), {id}).toInt(), n);
    // The page points at the local demo database, so it is destroyed before demo goes out of scope
    // at the end of this slot.
    m_page.reset();
}

QTEST_MAIN(TestRunnerGui)
#include "tst_runner_gui.moc"
