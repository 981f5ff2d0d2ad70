// The whole road on screen for the four dedicated runner pages: launcher -> subject -> test ->
// "开始测试" -> answers by clicks -> result -> "保存测试" -> the stored jg, jgmx and jgmxx rows.
#include "DedicatedFixtures.h"

#include "data/Clock.h"
#include "testing/pages/CancellationPage.h"
#include "testing/pages/ForcedChoicePage.h"
#include "testing/pages/LauncherPage.h"
#include "testing/pages/LifeEventsPage.h"
#include "testing/pages/PictureMatrixPage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

// Each test clicks through the launcher to one dedicated runner page, answers it, and checks the
// shown result and the saved rows.
class TestDedicatedPages : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pictureMatrixRoad();
    void lifeEventsRoad();
    void forcedChoiceRoad();
    void cancellationRoadToTimeUp();
    void cancellationFinishedBeforeTheLimit();

private:
    // Opens the launcher, chooses the boy of 12 and starts the test of the given caption.
    QWidget* start(const QString& caption);
    // The index-th radio button in the named group box, in findChildren order. Returns nullptr
    // when the group is missing or the index is out of range.
    QRadioButton* choice(QWidget* page, const QString& group, int index);
    // Clicks at point (5, 5) inside the button rather than at its centre.
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); }

    // Rebuilt in init and released in cleanup: the launcher first, the databases last.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_info;
    std::unique_ptr<Database> m_bank;
    std::unique_ptr<ScopedScriptedDialogs> m_dialogs;
    std::unique_ptr<TFrame3> m_launcher;
};

// With PSYDESK_SCREENSHOTS=DIR set, pages are saved as pictures for a look by eye.
static void snapshot(QWidget* widget, const QString& name)
{
    // Does nothing when the variable is unset or empty. Otherwise it writes name.png into that
    // directory.
    const QString dir = qEnvironmentVariable("PSYDESK_SCREENSHOTS");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A 240 by 240 grayscale PNG with a square frame and a circle, written into memory through a
// QBuffer. It serves as the picture for the picture test's items.
static QByteArray figurePng()
{
    QImage image(240, 240, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(10, 10, 220, 220);
    p.drawEllipse(40, 40, 60, 60);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Each test gets a fresh home, bank and information database. Each save is therefore the first,
// and the queries can use id=1 and jgid=1.
void TestDedicatedPages::init()
{
    SessionContext::current().reset();
    // A fixed clock makes the subject's age in months the same on every run.
    Clock::setFixed(QDateTime(QDate(2026, 12, 11), QTime(10, 30)));
    m_home = std::make_unique<TestHome>();
    TestBankWriter& bank = m_home->bank();
    // Catalogue root node 1 under parent 0, open to both sexes ("男女").
    bank.addNode({1, 0, QStringLiteral("测试目录"), 0, 0, 0, 0, QStringLiteral("男女"), {}});
    fixtures::writePictureTest(bank, figurePng());
    fixtures::writeLifeEventsTest(bank);
    fixtures::writeForcedChoiceTest(bank);
    // Two identical grids for the cancellation test. Leaving both with nothing crossed counts 10
    // missed, five per grid.
    fixtures::writeCancellationTest(bank, {fixtures::gridOfFiveThrees(), fixtures::gridOfFiveThrees()});
    m_home->finishBank();
    m_info = m_home->openInfo();
    m_bank = m_home->openBank();
    // 150 months on the fixed day: 12 years for the picture tests.
    addSubject(*m_info, QStringLiteral("A001"), QStringLiteral("张三"), QStringLiteral("男"), QDate(2014, 6, 1));
    m_dialogs = std::make_unique<ScopedScriptedDialogs>();
}

// Releases the launcher before the databases its pages use, then clears the fixed time and the
// second length so no test's clock carries into the next.
void TestDedicatedPages::cleanup()
{
    m_launcher.reset();
    m_dialogs.reset();
    m_bank.reset();
    m_info.reset();
    m_home.reset();
    Clock::setFixed({});
    Clock::setSecondMs(0);
}

// Returns nullptr when the caption is not in the tree. Otherwise it returns whatever page the
// launcher opened, which callers check with qobject_cast and report with the dialog texts.
QWidget* TestDedicatedPages::start(const QString& caption)
{
    PageContext context;
    context.info = m_info.get();
    context.bank = m_bank.get();
    m_launcher = std::make_unique<TFrame3>(context);
    m_launcher->resize(1280, 860);
    m_launcher->fill();
    m_launcher->show();
    // Index 0 picks the only subject, A001.
    m_launcher->findChild<QComboBox*>("RzComboBox1")->setCurrentIndex(0);
    auto* tree = m_launcher->findChild<QTreeWidget*>("catalogTree");
    // Expanding and scrolling makes the item's visual rectangle real and on screen before the
    // click lands on its centre.
    tree->expandAll();
    const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return nullptr;
    tree->scrollToItem(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    QTest::mouseClick(m_launcher->findChild<QPushButton*>("RzBitBtn1"), Qt::LeftButton);
    return m_launcher->runnerPage();
}

QRadioButton* TestDedicatedPages::choice(QWidget* page, const QString& group, int index)
{
    auto* box = page->findChild<QGroupBox*>(group);
    if (!box)
        return nullptr;
    const auto buttons = box->findChildren<QRadioButton*>();
    return index < buttons.size() ? buttons[index] : nullptr;
}

void TestDedicatedPages::pictureMatrixRoad()
{
    auto* page = qobject_cast<PictureMatrixPage*>(start(QStringLiteral("图形测验")));
    QVERIFY2(page, qPrintable(m_dialogs->texts().join('|')));
    QCOMPARE(page->objectName(), QStringLiteral("TFrame101"));
    // The session holds the age in whole years for this test: 150 months gives 12.
    QCOMPARE(SessionContext::current().age, 12.0);
    auto* hint = page->findChild<QGroupBox*>("hintGroup");
    QCOMPARE(hint->title(), QStringLiteral("测试提示:"));
    QVERIFY(page->findChild<QTextEdit*>("RzRichEdit1")->toPlainText().startsWith(QStringLiteral("        本测验共由72组图片组成")));
    QVERIFY(!page->findChild<QLabel*>("Image1")->pixmap().isNull());
    QCOMPARE(page->findChild<QLabel*>("statusRight")->text(), QStringLiteral("测试进行中...1/24"));

    // Six candidates: buttons 1 to 6 in three rows of two, a group 106 high.
    auto* options = page->findChild<QGroupBox*>("optionGroup");
    auto button = [&](int k) { return page->findChild<QRadioButton*>(QStringLiteral("RzRadioButton%1").arg(k)); };
    QVERIFY(button(6)->isVisibleTo(page));
    QVERIFY(!button(7)->isVisibleTo(page));
    // Six candidates fit a group 106 high. From item 13 on, eight candidates make it 130.
    QCOMPARE(options->height(), 106);
    QCOMPARE(button(1)->y(), button(2)->y());
    QCOMPARE(button(5)->y(), 72);
    QVERIFY(button(1)->x() < button(2)->x());
    QCOMPARE(button(3)->text(), QStringLiteral("3.图3"));
    snapshot(page, QStringLiteral("picture-matrix-item"));

    // Set A: 9 of 12 right; set B: all right. Each click moves on.
    for (int k = 1; k <= 24; ++k) {
        const int right = fixtures::pictureAnswer(k);
        // Three wrong answers in set A (items 1 to 12) give 9 right. Set B is all right, so 21 of
        // 24 in all.
        const bool wrong = k == 1 || k == 5 || k == 9;
        QVERIFY(options->isEnabled());
        // right%6+1 always differs from right for answers 1 to 6: 6 becomes 1 and 3 becomes 4.
        click(button(wrong ? right % 6 + 1 : right));
        if (k == 12) {
            QCOMPARE(options->height(), 130); // eight candidates from item 13 on
            QVERIFY(button(8)->isVisibleTo(page));
        }
    }
    QCOMPARE(hint->title(), QStringLiteral("测试结果:"));
    // Once the result shows, none of the candidate buttons is visible.
    for (int k = 1; k <= 8; ++k)
        QVERIFY(!button(k)->isVisibleTo(page));
    const QString shown = page->findChild<QTextEdit*>("RzRichEdit1")->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("A组:题目数12  正确数：9")), qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("结论：该测试人员智商:103，等级:中等（一般）")));
    QCOMPARE(page->findChild<QLabel*>("statusRight")->text(), QStringLiteral("测试已完成,未保存..."));
    QVERIFY(page->hasUnsavedResult());
    snapshot(page, QStringLiteral("picture-matrix-result"));

    auto* save = page->findChild<QPushButton*>("RzShapeButton1");
    QVERIFY(save->isVisibleTo(page));
    click(save);
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("记录已保存！"));
    QVERIFY(!save->isVisibleTo(page));
    QVERIFY(!page->hasUnsavedResult());
    const auto header = m_info->rows(QStringLiteral("select * from jg"));
    QCOMPARE(int(header.size()), 1);
    QCOMPARE(header[0].value("hmna").toString(), QStringLiteral("图形测验"));
    // 21 is set A's 9 plus set B's 12.
    QCOMPARE(header[0].value("sumcount").toDouble(), 21.0);
    QCOMPARE(header[0].value("avgcount").toDouble(), 0.9);
    QCOMPARE(header[0].value("tmc").toInt(), 24);
    QCOMPARE(header[0].value("type").toString(), QStringLiteral("该测试人员智商:103，等级:中等（一般）"));
    const auto sets = m_info->rows(QStringLiteral("select hmna, sumcount, avgcount, type from jgmx where jgid=1 order by id"));
    QCOMPARE(int(sets.size()), 2);
    QCOMPARE(sets[0].value(1).toDouble(), 9.0);
    QCOMPARE(sets[0].value(2).toDouble(), 0.7);
    // Set rows store no type; only the jg row has the conclusion.
    QVERIFY(sets[0].value(3).isNull());
    // One row per item. Item 5, answered wrong, still has a row, with a score of 0.
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from jgmxx where jgid=1")).toInt(), 24);
    QCOMPARE(m_info->scalar(QStringLiteral("select sorc from jgmxx where jgid=1 and topid='题号：5'")).toDouble(), 0.0);
}

void TestDedicatedPages::lifeEventsRoad()
{
    auto* page = qobject_cast<LifeEventsPage*>(start(QStringLiteral("生活事件")));
    QVERIFY2(page, qPrintable(m_dialogs->texts().join('|')));
    QCOMPARE(page->objectName(), QStringLiteral("TFrame104"));
    auto* text = page->findChild<QTextEdit*>("RzRichEdit1");
    auto* details = page->findChild<QWidget*>("detailPanel");
    auto* next = page->findChild<QPushButton*>("RzBitBtn2");
    auto* previous = page->findChild<QPushButton*>("RzBitBtn1");
    QCOMPARE(text->toPlainText(), QStringLiteral("1、搬家"));
    QCOMPARE(page->findChild<QGroupBox*>("itemGroup")->height(), 129);
    // The rating panel stays hidden until an event is marked as having happened.
    QVERIFY(!details->isVisibleTo(page));
    QCOMPARE(page->findChild<QGroupBox*>("RzRadioGroup1")->title(), QStringLiteral("事件发生次数:"));

    // Event 1 did not happen: on without the other groups.
    click(choice(page, "RzRadioGroup1", 0));
    click(next);
    QCOMPARE(text->toPlainText(), QStringLiteral("2、结婚"));
    // Event 2 happened once: the panel shows; without its ratings "下一题目" refuses.
    click(choice(page, "RzRadioGroup1", 1));
    QVERIFY(details->isVisibleTo(page));
    click(choice(page, "RzRadioGroup2", 0));
    click(next);
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("漏选掉了选项!请重选!"));
    QCOMPARE(text->toPlainText(), QStringLiteral("2、结婚"));
    click(choice(page, "RzRadioGroup3", 2)); // 中度
    click(choice(page, "RzRadioGroup4", 2)); // 一年内
    snapshot(page, QStringLiteral("life-events-item"));
    click(next);                             // 1 x 2 x 3 = 6, good
    // Event 3: twice, bad, moderate, within a year: 12.
    click(choice(page, "RzRadioGroup1", 2));
    click(choice(page, "RzRadioGroup2", 1));
    click(choice(page, "RzRadioGroup3", 2));
    click(choice(page, "RzRadioGroup4", 2));
    click(next);
    // Back to event 2: exactly its four choices, the duration included.
    click(previous);
    click(previous);
    QCOMPARE(text->toPlainText(), QStringLiteral("2、结婚"));
    QVERIFY(choice(page, "RzRadioGroup1", 1)->isChecked());
    QVERIFY(choice(page, "RzRadioGroup2", 0)->isChecked());
    QVERIFY(choice(page, "RzRadioGroup3", 2)->isChecked());
    QVERIFY(choice(page, "RzRadioGroup4", 2)->isChecked());
    QVERIFY(!choice(page, "RzRadioGroup4", 3)->isChecked());
    click(next);
    click(next);
    // Event 4 has no choice shown yet.
    for (int k = 0; k < 4; ++k)
        QVERIFY(!choice(page, "RzRadioGroup1", k)->isChecked());
    click(choice(page, "RzRadioGroup1", 0));
    click(next);
    click(choice(page, "RzRadioGroup1", 0));
    click(next);
    // Event 6 is on screen, happened, but has only a nature when "统计" is pressed.
    click(choice(page, "RzRadioGroup1", 3));
    click(choice(page, "RzRadioGroup2", 1));
    click(page->findChild<QPushButton*>("RzBitBtn3"));
    // 统计 checks the unfinished event on screen and stays on it, and no jg row is written.
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("第6题未做!"));
    QCOMPARE(text->toPlainText(), QStringLiteral("6、升职"));
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from jg")).toInt(), 0);
    click(choice(page, "RzRadioGroup3", 1));
    click(choice(page, "RzRadioGroup4", 0)); // 3 x 1 x 1 = 3, bad
    click(page->findChild<QPushButton*>("RzBitBtn3"));
    const QString shown = text->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("家庭:家庭影响大")), qPrintable(shown)); // 18
    QVERIFY(shown.contains(QStringLiteral("工作:得分: 3")));
    QVERIFY(shown.contains(QStringLiteral("负性事件:得分: 15")));
    // 21 is the good event 2's 6 plus the bad events 3 and 6 (12 + 3 = 15).
    QVERIFY(shown.contains(QStringLiteral("测试总分：21")));
    QVERIFY(shown.contains(QStringLiteral("结论：总影响大")));
    // The navigation buttons hide once the result shows.
    QVERIFY(!page->findChild<QWidget*>("navigationPanel")->isVisibleTo(page));
    snapshot(page, QStringLiteral("life-events-result"));

    click(page->findChild<QPushButton*>("RzShapeButton1"));
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("记录已保存！"));
    QCOMPARE(m_info->scalar(QStringLiteral("select sumcount from jg where id=1")).toDouble(), 21.0);
    QCOMPARE(m_info->scalar(QStringLiteral("select type from jg where id=1")).toString(), QStringLiteral("总影响大"));
    QCOMPARE(m_info->scalar(QStringLiteral("select sumcount from jgmx where jgid=1 and hmna='正性事件'")).toDouble(), 6.0);
    QCOMPARE(m_info->scalar(QStringLiteral("select type from jgmx where jgid=1 and hmna='家庭'")).toString(),
             QStringLiteral("家庭影响大"));
    // One row for each of the six events, including those marked as not happened.
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from jgmxx where jgid=1")).toInt(), 6);
    QCOMPARE(m_info->scalar(QStringLiteral("select sorc from jgmxx where jgid=1 and topid='题号：3'")).toDouble(), 12.0);
}

void TestDedicatedPages::forcedChoiceRoad()
{
    auto* page = qobject_cast<ForcedChoicePage*>(start(QStringLiteral("迫选问卷")));
    QVERIFY2(page, qPrintable(m_dialogs->texts().join('|')));
    QCOMPARE(page->objectName(), QStringLiteral("TFrame105"));
    auto* text = page->findChild<QTextEdit*>("RzRichEdit1");
    auto* next = page->findChild<QPushButton*>("RzBitBtn2");
    // The item number on the first line, then the three statements one per line.
    QCOMPARE(text->toPlainText(), QStringLiteral("1、\n甲句1\n乙句1\n丙句1"));
    QCOMPARE(page->findChild<QGroupBox*>("itemGroup")->height(), 176);
    QCOMPARE(page->findChild<QGroupBox*>("RzRadioGroup2")->title(), QStringLiteral("最符合的:"));
    QCOMPARE(choice(page, "RzRadioGroup3", 2)->text(), QStringLiteral("选项C"));

    // The three checks run in order: most fitting missing, least fitting missing, then both the
    // same. The cursor stays on item 1 throughout.
    click(next);
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("最符合的选项未选!"));
    click(choice(page, "RzRadioGroup2", 1));
    click(next);
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("最不符合的选项未选!"));
    click(choice(page, "RzRadioGroup3", 1));
    click(next);
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("最符合的与最不符合的不能是同一选项!"));
    QCOMPARE(page->run()->cursor(), 0);
    // Item 1: C most, A least scores 7; then every other item A most, C least.
    click(choice(page, "RzRadioGroup2", 2));
    click(choice(page, "RzRadioGroup3", 0));
    snapshot(page, QStringLiteral("forced-choice-item"));
    click(next);
    for (int k = 2; k <= 20; ++k) {
        QVERIFY(text->toPlainText().startsWith(QString::number(k) + QStringLiteral("、")));
        click(choice(page, "RzRadioGroup2", 0));
        click(choice(page, "RzRadioGroup3", 2));
        click(next);
    }
    // After item 20 the status reads finished, but item 20 stays on screen, so its choices can
    // still change before 统计.
    QCOMPARE(page->findChild<QLabel*>("statusRight")->text(), QStringLiteral("测试已完成,未保存..."));
    QVERIFY(text->toPlainText().startsWith(QStringLiteral("20、")));
    // Item 20 changed to B for both groups and "统计" at once: refused with the check's text.
    click(choice(page, "RzRadioGroup2", 1));
    click(choice(page, "RzRadioGroup3", 1));
    click(page->findChild<QPushButton*>("RzBitBtn3"));
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("最符合的与最不符合的不能是同一选项!"));
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from jg")).toInt(), 0);
    click(choice(page, "RzRadioGroup3", 0)); // B, A on item 20: 7
    click(page->findChild<QPushButton*>("RzBitBtn3"));
    // Item 1 scores 7. Items 2 to 19 score the key for A most and C least, and item 20, changed to
    // B most and A least, adds another 7.
    double total = 7;
    for (int k = 2; k <= 19; ++k)
        total += *forcedChoiceKey(k, 0, 2);
    total += 7;
    const QString shown = text->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("测试总分：") + QString::number(total)), qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("F1:F1一般")));
    QVERIFY(shown.contains(QStringLiteral("结论：均衡")));
    snapshot(page, QStringLiteral("forced-choice-result"));

    click(page->findChild<QPushButton*>("RzShapeButton1"));
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("记录已保存！"));
    QCOMPARE(m_info->scalar(QStringLiteral("select sumcount from jg where id=1")).toDouble(), total);
    // Four jgmx rows for this bank's forced-choice test.
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from jgmx where jgid=1")).toInt(), 4);
    QCOMPARE(m_info->scalar(QStringLiteral("select sorc from jgmxx where jgid=1 and topid='题号：1'")).toDouble(), 7.0);
    QCOMPARE(m_info->scalar(QStringLiteral("select sorc from jgmxx where jgid=1 and topid='题号：20'")).toDouble(), 7.0);
}

void TestDedicatedPages::cancellationRoadToTimeUp()
{
    // Each countdown second lasts 1 ms, so the 180-second limit runs out within the QTRY wait
    // below.
    Clock::setSecondMs(1);
    auto* page = qobject_cast<CancellationPage*>(start(QStringLiteral("划消测验")));
    QVERIFY2(page, qPrintable(m_dialogs->texts().join('|')));
    QCOMPARE(page->objectName(), QStringLiteral("TFrame108"));
    auto* button = page->findChild<QPushButton*>("RzBitBtn1");
    auto* time = page->findChild<QLabel*>("timeLabel");
    auto* grid = page->findChild<DigitGrid*>("DrawGrid1");
    QCOMPARE(button->text(), QStringLiteral("开始测试"));
    QCOMPARE(time->text(), QStringLiteral("限时：180秒"));
    QVERIFY(grid->isVisibleTo(page));
    // Seven columns and five rows of 80-pixel cells, plus one pixel for the closing grid line.
    QCOMPARE(grid->size(), QSize(7 * 80 + 1, 5 * 80 + 1));
    auto clickCell = [&](int cell) { QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(cell).center()); };
    clickCell(0);
    QVERIFY(!page->run()->crossed(0)); // not before "开始测试"

    // Seconds of one millisecond: clicks run without the event loop, so no tick comes between
    // them; the countdown runs once the test waits below.
    click(button);
    QCOMPARE(button->text(), QStringLiteral("下一题"));
    QVERIFY(page->timer()->isActive());
    QCOMPARE(page->timer()->interval(), 1);
    // Cells 0, 7, 14 and 21 head the first four rows of the seven-column grid, and cell 5 is
    // clicked twice so it ends uncrossed.
    for (int cell : {0, 7, 14, 21, 6, 5, 5})
        clickCell(cell); // four 3s, an 8, and a 7 crossed and uncrossed
    QVERIFY(!page->run()->crossed(5));
    snapshot(page, QStringLiteral("cancellation-grid"));
    click(button); // correct 4, wrong 1, missed 1
    QCOMPARE(page->run()->gridsStarted(), 2);
    // Grid 2's two clicks add one correct and one wrong: 4 becomes 5 and 1 becomes 2.
    clickCell(28);
    clickCell(1);
    // 181 one-millisecond ticks end the test on grid 2.
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("保存测试"), 10000);
    QCOMPARE(time->text(), QStringLiteral("时间到，测试结束！"));
    QVERIFY(!page->timer()->isActive());
    QVERIFY(!grid->isVisibleTo(page));
    const QString shown = page->findChild<QTextEdit*>("RzRichEdit1")->toPlainText();
    // Score 2 is 5 correct minus 2 wrong minus 1 missed. Grid 2's uncrossed threes do not count as
    // missed when time runs out.
    QCOMPARE(shown, QStringLiteral("    您3分钟内进行了2题测试！\n    正确划掉5个3！\n    错误划掉2个3！\n"
                                   "    落下漏划1个3！\n    您测试的总得分:2分。"));
    QVERIFY(page->hasUnsavedResult());
    snapshot(page, QStringLiteral("cancellation-result"));

    click(button);
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("记录已保存！"));
    QVERIFY(!button->isEnabled());
    QVERIFY(!page->hasUnsavedResult());
    const auto header = m_info->rows(QStringLiteral("select * from jg"));
    QCOMPARE(int(header.size()), 1);
    QCOMPARE(header[0].value("sumcount").toDouble(), 2.0);
    QCOMPARE(header[0].value("hmna").toString(), QStringLiteral("划消测验"));
    // This test stores no item count and no jgmxx rows, only the three tallies in jgmx.
    QVERIFY(header[0].value("tmc").isNull());
    QCOMPARE(m_info->scalar(QStringLiteral("select sumcount from jgmx where jgid=1 and hmna='正确划掉'")).toDouble(), 5.0);
    QCOMPARE(m_info->scalar(QStringLiteral("select sumcount from jgmx where jgid=1 and hmna='错误划掉'")).toDouble(), 2.0);
    QCOMPARE(m_info->scalar(QStringLiteral("select sumcount from jgmx where jgid=1 and hmna='落下漏划'")).toDouble(), 1.0);
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from jgmxx")).toInt(), 0);
}

void TestDedicatedPages::cancellationFinishedBeforeTheLimit()
{
    // Sixty-second seconds keep the timer from firing during the test, so the end comes from the
    // button alone.
    Clock::setSecondMs(60000);
    auto* page = qobject_cast<CancellationPage*>(start(QStringLiteral("划消测验")));
    QVERIFY(page);
    auto* button = page->findChild<QPushButton*>("RzBitBtn1");
    click(button);
    click(button);
    click(button); // both grids left with "下一题", nothing crossed: 10 missed
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("您已在限定时间内完成测试！"));
    QVERIFY(!page->timer()->isActive());
    QCOMPARE(button->text(), QStringLiteral("保存测试"));
    // 0 correct, 0 wrong and 10 missed give -10, by the same rule as the timed-out run.
    QVERIFY(page->findChild<QTextEdit*>("RzRichEdit1")->toPlainText().endsWith(QStringLiteral("您测试的总得分:-10分。")));
}

QTEST_MAIN(TestDedicatedPages)
#include "tst_dedicated_pages.moc"
