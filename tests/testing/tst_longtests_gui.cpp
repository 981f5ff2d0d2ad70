// The two long tests on screen, from the launcher to the stored result: the multiphasic inventory
// (the 399-item stop, the validity rule) and the scenario rating, and saved progress on both
// (save, leave, start again, continue or start afresh).
#include "../scales/LongTestBanks.h"
#include "TestHome.h"

#include "data/Clock.h"
#include "scales/InventoryRun.h"
#include "testing/SavedProgress.h"
#include "testing/pages/InventoryRunnerPage.h"
#include "testing/pages/LauncherPage.h"
#include "testing/pages/ScenarioRatingPage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The stop question the inventory page must show after item 399 is answered on a fresh run;
// questionsAsked counts how often it appeared, so the tests can check it is asked once or never.
const QString kStopQuestion = QStringLiteral("您已经完成了多相人格测试(399项),是否继续多相人格测试(566项)\n"
                                             "选OK将结束测试\n选CANCEL继续测试!");
// The question shown when a subject starts a test for which progress was saved; an OK answer
// restores the saved answers, and a Cancel answer deletes them and starts at item 1.
const QString kResumeQuestion = QStringLiteral("是否继续您上次的测试?选择OK将继续上次的测试!\n"
                                               "选择CANCEL将删除上次的测试,重新开始测试!");
// Expected with a Warning icon when scoring a 566-item run with 17 无法回答 answers; 16 still pass,
// per inventoryValidityRule.
const QString kTooManyUnanswered = QStringLiteral("不回答的选项大于16项,此次测试无效!请重新开始测试.");

// With PSYDESK_SCREENSHOTS=DIR set, pages are saved as pictures for a look by eye.
void snapshot(QWidget* widget, const QString& name)
{
    // With the variable unset or empty, nothing is saved, so ordinary runs write no files.
    const QString dir = qEnvironmentVariable("PSYDESK_SCREENSHOTS");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// Each slot with a _data partner is data-driven: QtTest runs it once per row added there, with
// init and cleanup around every row.
class TestLongTestsGui : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every data row, so each starts from a new bank, new databases, an
    // empty dialog script and a new launcher.
    void init();
    // Tears down in the reverse order of init, so the launcher goes before the databases its
    // context points to.
    void cleanup();
    void inventoryResumeAfter120_data();
    void inventoryResumeAfter120();
    void inventoryStopAt399_data();
    void inventoryStopAt399();
    void inventoryValidityRule_data();
    void inventoryValidityRule();
    void resumedInventoryOf420NeverAsksTheStop();
    void answersBeyondTheItemsAreNotRestoredAndTold();
    void scenarioRatingWholeRoad();
    void scenarioRatingResume_data();
    void scenarioRatingResume();
    void progressOfAFreshRunStaysAndOthersAreNotAsked();
    void incompleteInventoryBankIsRefusedAtLoad_data();
    void incompleteInventoryBankIsRefusedAtLoad();

private:
    // Opens the launcher, picks the subject and the test and presses "开始测试".
    RunnerPage* start(const QString& subject, const QString& test);
    // Returns null when the launcher finds no such node, or when the page it opens is not an
    // InventoryRunnerPage.
    InventoryRunnerPage* startInventory() { return qobject_cast<InventoryRunnerPage*>(start(QStringLiteral("王五#P01"), kInventoryName)); }
    ScenarioRatingPage* startScenario() { return qobject_cast<ScenarioRatingPage*>(start(QStringLiteral("小红#K01"), kScenarioName)); }
    // Answers items by digit keys on the item area, from the item shown on.
    void answerByKeys(RunnerPage* page, const QVector<char>& keys);
    // The same text area shows the current item and, after scoring, the result lines, so tests
    // read both through it.
    QString itemShown(RunnerPage* page) const { return page->findChild<QTextEdit*>("RzRichEdit1")->toPlainText(); }
    // Counts exact matches among all dialog texts recorded since the last clear, not only the
    // latest one.
    int questionsAsked(const QString& text) const;

    // Declared first so it is destroyed last, after the databases and the launcher built on its
    // files.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_info;
    std::unique_ptr<Database> m_bank;
    // Supplies queued answers (pushAnswer) to the dialogs the pages raise, and records each one
    // shown (texts, shown, lastText).
    std::unique_ptr<ScopedScriptedDialogs> m_dialogs;
    // Holds raw pointers to m_info and m_bank through its PageContext, so it must not outlive
    // them.
    std::unique_ptr<TFrame3> m_launcher;
};

void TestLongTestsGui::init()
{
    // Clears any selection or unsaved result that an earlier test left in the shared session.
    SessionContext::current().reset();
    // A fixed day makes ages exact: K01, born 2026-01-01, is 11 months old on 2026-12-11, which
    // decides the scenario items shown.
    Clock::setFixed(QDateTime(QDate(2026, 12, 11), QTime(10, 30)));
    m_home = std::make_unique<TestHome>();
    writeInventory(m_home->bank());
    writeScenarioTest(m_home->bank(), false);
    // The bank is finished before it is opened below; the two writes above must come first.
    m_home->finishBank();
    m_info = m_home->openInfo();
    m_bank = m_home->openBank();
    addSubject(*m_info, QStringLiteral("P01"), QStringLiteral("王五"), QStringLiteral("男"), QDate(1990, 3, 1));
    // 11 months old on the fixed day.
    addSubject(*m_info, QStringLiteral("K01"), QStringLiteral("小红"), QStringLiteral("女"), QDate(2026, 1, 1));
    // Created before the launcher, so every dialog raised while filling it or starting a test is
    // scripted and recorded.
    m_dialogs = std::make_unique<ScopedScriptedDialogs>();
    PageContext context;
    context.info = m_info.get();
    context.bank = m_bank.get();
    m_launcher = std::make_unique<TFrame3>(context);
    m_launcher->resize(1200, 800);
    // Loads subjects and the catalogue; the tests call it again after saving progress to refresh
    // the launcher.
    m_launcher->fill();
    m_launcher->show();
}

void TestLongTestsGui::cleanup()
{
    // The launcher and its pages go first because they refer to the databases reset after them.
    m_launcher.reset();
    m_dialogs.reset();
    m_bank.reset();
    m_info.reset();
    m_home.reset();
    // A default QDateTime undoes the fixed time set in init.
    Clock::setFixed({});
}

RunnerPage* TestLongTestsGui::start(const QString& subject, const QString& test)
{
    auto* subjects = m_launcher->findChild<QComboBox*>("RzComboBox1");
    // findText gives -1 for a missing name, which leaves no subject selected rather than failing
    // here.
    subjects->setCurrentIndex(subjects->findText(subject));
    auto* tree = m_launcher->findChild<QTreeWidget*>("catalogTree");
    tree->expandAll();
    const auto nodes = tree->findItems(test, Qt::MatchExactly | Qt::MatchRecursive);
    // A missing test yields null, which the caller's QVERIFY reports.
    if (nodes.isEmpty())
        return nullptr;
    // Called directly to select the node, as a click on the tree would.
    m_launcher->treeNodeClicked(nodes.first());
    // The launcher's own button; the runner page has an "RzBitBtn1" of its own.
    for (QPushButton* button : m_launcher->findChildren<QPushButton*>("RzBitBtn1"))
        if (button->text() == QStringLiteral("开始测试")) {
            QTest::mouseClick(button, Qt::LeftButton); // frees the earlier runner page
            break;
        }
    // May be null if the launcher refused to open a page.
    return m_launcher->runnerPage();
}

void TestLongTestsGui::answerByKeys(RunnerPage* page, const QVector<char>& keys)
{
    // Each digit key answers the shown item and moves on, so n keys answer n items in order from
    // the current one.
    auto* itemText = page->findChild<QTextEdit*>("RzRichEdit1");
    for (char key : keys)
        QTest::keyClick(itemText, key);
}

int TestLongTestsGui::questionsAsked(const QString& text) const
{
    return int(m_dialogs->texts().count(text));
}

void TestLongTestsGui::inventoryResumeAfter120_data()
{
    QTest::addColumn<bool>("resume");
    QTest::newRow("OK continues at item 121") << true;
    QTest::newRow("Cancel starts afresh") << false;
}

void TestLongTestsGui::inventoryResumeAfter120()
{
    QFETCH(bool, resume);
    InventoryRunnerPage* page = startInventory();
    QVERIFY2(page, qPrintable(m_dialogs->texts().join('|')));
    QCOMPARE(page->objectName(), QStringLiteral("TFrame107"));
    // A fresh run opens on item 1.
    QVERIFY(itemShown(page).startsWith(QStringLiteral("1、第1句")));
    // 是, 否 and 无法回答 in turn.
    QVector<char> keys;
    // Keys cycle 1, 2, 3; item 120 (k = 119) gets 3.
    for (int k = 0; k < 120; ++k)
        keys << "123"[k % 3];
    answerByKeys(page, keys);
    // After 120 answers, item 121 is on screen.
    QVERIFY(itemShown(page).startsWith(QStringLiteral("121、")));

    // Queued before the click, because the save question is shown while the click is handled.
    m_dialogs->pushAnswer(Dialogs::Answer::Ok);
    QTest::mouseClick(page->findChild<QPushButton*>("RzBitBtn4"), Qt::LeftButton);
    QCOMPARE(m_dialogs->texts().value(0), saveProgressQuestion(true));
    QCOMPARE(m_dialogs->lastText(), progressSavedMessage());
    // One testsave row per answered item; 81 is the inventory's hmid in this bank.
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from testsave where hmid=81 and userid='P01'")).toInt(), 120);

    // Leave, and start the same test again for the same subject.
    m_launcher->fill();
    // Clears the record, so the check below sees only the dialogs of the restart.
    m_dialogs->clear();
    m_dialogs->pushAnswer(resume ? Dialogs::Answer::Ok : Dialogs::Answer::Cancel);
    page = startInventory();
    QVERIFY(page);
    QCOMPARE(m_dialogs->texts(), QStringList{kResumeQuestion});
    const QStringList answers = page->inventory()->choice().answers();
    if (resume) {
        QVERIFY2(itemShown(page).startsWith(QStringLiteral("121、")), qPrintable(itemShown(page)));
        for (int k = 0; k < 120; ++k)
            QCOMPARE(answers[k], QStringList({"ac", "bc", "cc"})[k % 3]);
        QVERIFY(answers[120].isEmpty());
        // The counter shows the next item to answer, 121, out of 566.
        QCOMPARE(page->findChild<QLabel*>("statusRight")->text(), QStringLiteral("测试进行中...121/566"));
    } else {
        QVERIFY(itemShown(page).startsWith(QStringLiteral("1、第1句")));
        QCOMPARE(int(answers.count(QString())), 566);
        // Cancel removed the saved rows, so none remain in any test.
        QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from testsave")).toInt(), 0);
    }
}

void TestLongTestsGui::inventoryStopAt399_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("OK ends at 399") << true;
    QTest::newRow("Cancel goes on to 566") << false;
}

void TestLongTestsGui::inventoryStopAt399()
{
    QFETCH(bool, stop);
    InventoryRunnerPage* page = startInventory();
    QVERIFY(page);
    // 398 answers bring the run to item 399 without any question yet.
    answerByKeys(page, QVector<char>(398, '1'));
    QCOMPARE(m_dialogs->texts(), QStringList{});
    // Queued first, because the stop question comes up while the key for item 399 is handled.
    m_dialogs->pushAnswer(stop ? Dialogs::Answer::Ok : Dialogs::Answer::Cancel);
    // Item 399 gets 2, which is the score checked in jgmxx at the end.
    answerByKeys(page, {'2'});
    QCOMPARE(m_dialogs->texts(), QStringList{kStopQuestion});
    auto* status = page->findChild<QLabel*>("statusRight");
    if (stop) {
        QCOMPARE(status->text(), QStringLiteral("测试已完成,未保存..."));
        // On stop the answer options are hidden, leaving nothing to answer.
        QVERIFY(!page->findChild<QGroupBox*>("optionGroup")->isVisibleTo(page));
    } else {
        QVERIFY(itemShown(page).startsWith(QStringLiteral("400、")));
        // 399 + 167 = 566 items answered.
        answerByKeys(page, QVector<char>(167, '2'));
        QCOMPARE(status->text(), QStringLiteral("测试已完成,未保存..."));
        // Answering past 399 did not ask again.
        QCOMPARE(questionsAsked(kStopQuestion), 1);
    }
    // RzBitBtn3 scores the run; the result stays unsaved until RzShapeButton1.
    QTest::mouseClick(page->findChild<QPushButton*>("RzBitBtn3"), Qt::LeftButton);
    QVERIFY2(page->scored(), qPrintable(m_dialogs->texts().join('|')));
    QVERIFY(page->hasUnsavedResult());
    const QString lines = itemShown(page);
    QVERIFY(lines.contains(QStringLiteral("测试试题数：") + QString::number(stop ? 399 : 566)));
    // Saving progress is no longer offered once the run is scored.
    QVERIFY(!page->findChild<QPushButton*>("RzBitBtn4")->isVisibleTo(page));
    snapshot(page, stop ? QStringLiteral("inventory-scored-399") : QStringLiteral("inventory-scored-566"));

    QTest::mouseClick(page->findChild<QPushButton*>("RzShapeButton1"), Qt::LeftButton);
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("记录已保存！"));
    QVERIFY(!page->hasUnsavedResult());
    // tmc stores the number of items the run ended with.
    QCOMPARE(m_info->scalar(QStringLiteral("select tmc from jg")).toInt(), stop ? 399 : 566);
    // The short form stores 14 jgmx rows, the full form 24.
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from jgmx")).toInt(), stop ? 14 : 24);
    // Item rows for scores 1 and 2 only: the 167 items after 399 are 无法回答 on the short form.
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from jgmxx")).toInt(), stop ? 399 : 566);
    // Item 399 was answered with key 2 in both rows.
    QCOMPARE(m_info->scalar(QStringLiteral("select sorc from jgmxx where topid=:p"), {QStringLiteral("题号：399")}).toDouble(),
             2.0);
}

void TestLongTestsGui::inventoryValidityRule_data()
{
    QTest::addColumn<int>("cannotSay");
    QTest::newRow("16 accepted") << 16;
    QTest::newRow("17 refused") << 17;
}

void TestLongTestsGui::inventoryValidityRule()
{
    QFETCH(int, cannotSay);
    InventoryRunnerPage* page = startInventory();
    QVERIFY(page);
    QVector<char> keys;
    for (int k = 1; k <= 566; ++k)
        keys << (k % 30 == 0 && k / 30 <= cannotSay ? '3' : '1');
    // Cancel answers the stop question at item 399, so all 566 items are asked.
    m_dialogs->pushAnswer(Dialogs::Answer::Cancel); // go on past item 399
    answerByKeys(page, keys);
    QTest::mouseClick(page->findChild<QPushButton*>("RzBitBtn3"), Qt::LeftButton);
    // Compared against the run's own limit rather than a literal, so the rows mark the accepted
    // side and the refused side.
    if (cannotSay <= InventoryRun::kMaxUnanswered) {
        QVERIFY2(page->scored(), qPrintable(m_dialogs->texts().join('|')));
        return;
    }
    QVERIFY(!page->scored());
    QCOMPARE(m_dialogs->lastText(), kTooManyUnanswered);
    QCOMPARE(m_dialogs->shown().back().icon, Dialogs::Icon::Warning);
    // A refused run starts again at item 1.
    QVERIFY(itemShown(page).startsWith(QStringLiteral("1、")));
    // Nothing is stored for a refused run.
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from jg")).toInt(), 0);
}

void TestLongTestsGui::resumedInventoryOf420NeverAsksTheStop()
{
    std::vector<SavedAnswer> stored;
    // Indices 0 to 419 alternate ac and bc, so 420 items are answered.
    for (int k = 0; k < 420; ++k)
        stored.push_back({k, k % 2 ? QStringLiteral("bc") : QStringLiteral("ac")});
    // Replaces any saved set for hmid 81 and subject P01.
    SavedProgress(*m_info).replace(81, QStringLiteral("P01"), stored);
    // OK resumes from the stored answers.
    m_dialogs->pushAnswer(Dialogs::Answer::Ok);
    InventoryRunnerPage* page = startInventory();
    QVERIFY(page);
    QVERIFY(itemShown(page).startsWith(QStringLiteral("421、")));
    // 420 + 146 = 566, which completes the run.
    answerByKeys(page, QVector<char>(146, '1'));
    QCOMPARE(page->findChild<QLabel*>("statusRight")->text(), QStringLiteral("测试已完成,未保存..."));
    // Even going back over item 399 and answering it again asks nothing.
    page->inventory()->choice().moveTo(398);
    // Redisplays the item after the cursor was moved directly.
    page->ShowItem();
    answerByKeys(page, {'2'});
    QCOMPARE(questionsAsked(kStopQuestion), 0);

    // Moved to the last index before scoring.
    page->inventory()->choice().moveTo(565);
    QTest::mouseClick(page->findChild<QPushButton*>("RzBitBtn3"), Qt::LeftButton);
    QVERIFY2(page->scored(), qPrintable(m_dialogs->texts().join('|')));
    QVERIFY(itemShown(page).contains(QStringLiteral("测试试题数：566")));
    // A resumed run, completed: its stored answers go.
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from testsave")).toInt(), 0);
    // The resume question was the only dialog in the whole test.
    QCOMPARE(m_dialogs->texts(), QStringList{kResumeQuestion});
}

void TestLongTestsGui::answersBeyondTheItemsAreNotRestoredAndTold()
{
    // Saved against a bank that had more items, or with a code the item no longer has.
    SavedProgress(*m_info).replace(81, QStringLiteral("P01"),
                                   {{0, QStringLiteral("ac")}, {1, QStringLiteral("bc")}, {2, QStringLiteral("cc")},
                                    {566, QStringLiteral("ac")}, {700, QStringLiteral("bc")}, {3, QStringLiteral("dc")}});
    // OK asks for the saved answers to be restored.
    m_dialogs->pushAnswer(Dialogs::Answer::Ok);
    InventoryRunnerPage* page = startInventory();
    QVERIFY(page);
    // Indices 566 and 700 lie past the last index, 565, and dc is not a code of item 4, so 3
    // answers are not restored and the message says so.
    QCOMPARE(m_dialogs->texts(), (QStringList{kResumeQuestion, unrestoredAnswersMessage(3)}));
    QCOMPARE(m_dialogs->shown().back().icon, Dialogs::Icon::Warning);
    // The dropped answer leaves item 4 as the first unanswered, so it is shown.
    QVERIFY2(itemShown(page).startsWith(QStringLiteral("4、")), qPrintable(itemShown(page)));
    QCOMPARE(page->inventory()->choice().answers().mid(0, 4), (QStringList{"ac", "bc", "cc", QString()}));
}

void TestLongTestsGui::scenarioRatingWholeRoad()
{
    ScenarioRatingPage* page = startScenario();
    QVERIFY2(page, qPrintable(m_dialogs->texts().join('|')));
    QCOMPARE(page->objectName(), QStringLiteral("TFrame106"));
    // 11 months: items with ac or bc of at least 11, by scene then number.
    const QVector<int> presented{7, 8, 5, 3, 4};
    // Only the five items that pass the age rule are run.
    QCOMPARE(page->run()->itemCount(), presented.size());
    auto* next = page->findChild<QPushButton*>("RzBitBtn2");
    auto* status = page->findChild<QLabel*>("statusRight");
    for (int i = 0; i < presented.size(); ++i) {
        QVERIFY2(itemShown(page).startsWith(QString::number(presented[i]) + QStringLiteral("、")), qPrintable(itemShown(page)));
        // The counter follows the shown position: 1/5 to 5/5.
        QCOMPARE(status->text(), QStringLiteral("测试进行中...%1/5").arg(i + 1));
        if (i == 0)
            snapshot(page, QStringLiteral("scenario-first-item"));
        // Even positions (items 7, 5, 4) get rating1 and odd ones (8, 3) get rating0; the click
        // point is set to (5, 5) rather than the default centre of the radio button.
        QTest::mouseClick(page->findChild<QRadioButton*>(i % 2 ? "rating0" : "rating1"), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(next, Qt::LeftButton);
    }
    QCOMPARE(status->text(), QStringLiteral("测试已完成,未保存..."));
    // Past the last item the page stays on it; going back shows the item before with its rating.
    QTest::mouseClick(page->findChild<QPushButton*>("RzBitBtn1"), Qt::LeftButton);
    // Item 3 is the fourth shown and was rated 0 at i = 3.
    QVERIFY2(itemShown(page).startsWith(QStringLiteral("3、")), qPrintable(itemShown(page)));
    QVERIFY(page->findChild<QRadioButton*>("rating0")->isChecked());
    QVERIFY(!page->findChild<QRadioButton*>("rating1")->isChecked());

    QTest::mouseClick(page->findChild<QPushButton*>("RzBitBtn3"), Qt::LeftButton);
    QVERIFY2(page->scored(), qPrintable(m_dialogs->texts().join('|')));
    const QString lines = itemShown(page);
    QVERIFY2(lines.contains(QStringLiteral("测试试题数：5")), qPrintable(lines));
    snapshot(page, QStringLiteral("scenario-scored"));
    QTest::mouseClick(page->findChild<QPushButton*>("RzShapeButton1"), Qt::LeftButton);
    QCOMPARE(m_dialogs->lastText(), QStringLiteral("记录已保存！"));
    QCOMPARE(m_info->scalar(QStringLiteral("select tmc from jg")).toInt(), 5);
    // Three jgmx rows for this test.
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from jgmx")).toInt(), 3);
    // Rated 记分: items 7, 5 and 4 (the first, third and fifth shown).
    QStringList items;
    for (const QSqlRecord& r : m_info->rows(QStringLiteral("select topid from jgmxx order by id")))
        items << r.value(0).toString();
    // Ordered by id the rows come out by item number, 4, 5, 7, not in the order shown.
    QCOMPARE(items, (QStringList{"题号：4", "题号：5", "题号：7"}));
}

void TestLongTestsGui::scenarioRatingResume_data()
{
    QTest::addColumn<bool>("resume");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestLongTestsGui::scenarioRatingResume()
{
    QFETCH(bool, resume);
    ScenarioRatingPage* page = startScenario();
    QVERIFY(page);
    auto* next = page->findChild<QPushButton*>("RzBitBtn2");
    // Rates the first three shown, items 7, 8 and 5, with 1.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(page->findChild<QRadioButton*>("rating1"), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(next, Qt::LeftButton);
    }
    m_dialogs->pushAnswer(Dialogs::Answer::Ok);
    QTest::mouseClick(page->findChild<QPushButton*>("RzBitBtn4"), Qt::LeftButton);
    // The inventory asks saveProgressQuestion(true); this test asks the false form.
    QCOMPARE(m_dialogs->texts().value(0), saveProgressQuestion(false));
    // 104 is the scenario test's hmid; one row per rated item.
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from testsave where hmid=104")).toInt(), 3);

    m_launcher->fill();
    m_dialogs->clear();
    m_dialogs->pushAnswer(resume ? Dialogs::Answer::Ok : Dialogs::Answer::Cancel);
    page = startScenario();
    QVERIFY(page);
    QCOMPARE(m_dialogs->texts(), QStringList{kResumeQuestion});
    if (!resume) {
        // After Cancel the run restarts at item 7 with no rating kept.
        QVERIFY(itemShown(page).startsWith(QStringLiteral("7、")));
        QCOMPARE(page->run()->rating(7), ScenarioRatingRun::kUnrated);
        QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from testsave")).toInt(), 0);
        return;
    }
    // Three restored: the fourth presented item (3) is shown; 7, 8 and 5 keep their ratings.
    QVERIFY2(itemShown(page).startsWith(QStringLiteral("3、")), qPrintable(itemShown(page)));
    QCOMPARE(page->findChild<QLabel*>("statusRight")->text(), QStringLiteral("测试进行中...4/5"));
    for (int number : {7, 8, 5})
        QCOMPARE(page->run()->rating(number), 1);
    next = page->findChild<QPushButton*>("RzBitBtn2");
    // The last two items, 3 and 4, get rating0.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(page->findChild<QRadioButton*>("rating0"), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(next, Qt::LeftButton);
    }
    QTest::mouseClick(page->findChild<QPushButton*>("RzBitBtn3"), Qt::LeftButton);
    QVERIFY2(page->scored(), qPrintable(m_dialogs->texts().join('|')));
    // Scoring a resumed run removes its saved rows.
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from testsave")).toInt(), 0);
}

void TestLongTestsGui::progressOfAFreshRunStaysAndOthersAreNotAsked()
{
    // A second subject of the same age, so the same scenario items apply.
    addSubject(*m_info, QStringLiteral("K02"), QStringLiteral("小明"), QStringLiteral("男"), QDate(2026, 1, 1));
    // Refill so the launcher lists the new subject.
    m_launcher->fill();
    ScenarioRatingPage* page = startScenario();
    QVERIFY(page);
    // Queued for the save-progress question raised by RzBitBtn4 below.
    m_dialogs->pushAnswer(Dialogs::Answer::Ok);
    // Only the first item is rated, so the saved set holds one row.
    QTest::mouseClick(page->findChild<QRadioButton*>("rating1"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(page->findChild<QPushButton*>("RzBitBtn4"), Qt::LeftButton);
    // Rating every item again completes the run without touching the stored set.
    for (int i = 0; i < page->run()->itemCount(); ++i) {
        QTest::mouseClick(page->findChild<QRadioButton*>("rating1"), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(page->findChild<QPushButton*>("RzBitBtn2"), Qt::LeftButton);
    }
    QTest::mouseClick(page->findChild<QPushButton*>("RzBitBtn3"), Qt::LeftButton);
    QVERIFY(page->scored());
    // The run did not start from the stored set: the set stays.
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from testsave where userid='K01'")).toInt(), 1);

    // Another subject starting the same test is not asked about it.
    m_dialogs->clear();
    // K02 has no saved set, so no resume question comes.
    page = qobject_cast<ScenarioRatingPage*>(start(QStringLiteral("小明#K02"), kScenarioName));
    QVERIFY(page);
    QCOMPARE(m_dialogs->texts(), QStringList{});
    // Nothing carried over from K01's answers.
    QCOMPARE(page->run()->rating(7), ScenarioRatingRun::kUnrated);
}

void TestLongTestsGui::incompleteInventoryBankIsRefusedAtLoad_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("factors");
    QTest::addColumn<QString>("named");
    QTest::newRow("565 items") << 565 << 24 << QStringLiteral("试题只有565道");
    QTest::newRow("23 factors") << 566 << 23 << QStringLiteral("因子只有23个");
}

void TestLongTestsGui::incompleteInventoryBankIsRefusedAtLoad()
{
    QFETCH(int, items);
    QFETCH(int, factors);
    QFETCH(QString, named);
    // A separate home with a bank that is short of items or factors; m_info is reused.
    TestHome home;
    writeInventory(home.bank(), items, factors);
    home.finishBank();
    auto bank = home.openBank();
    PageContext context;
    context.info = m_info.get();
    context.bank = bank.get();
    // Replaces the launcher built in init with one on the short bank.
    m_launcher = std::make_unique<TFrame3>(context);
    m_launcher->fill();
    InventoryRunnerPage* page = startInventory();
    QVERIFY(page);
    // The load warning is the only dialog.
    QCOMPARE(m_dialogs->shown().size(), size_t(1));
    QCOMPARE(m_dialogs->shown().front().icon, Dialogs::Icon::Warning);
    QVERIFY2(m_dialogs->lastText().contains(named), qPrintable(m_dialogs->lastText()));
    // No item is shown on a refused bank.
    QVERIFY(itemShown(page).isEmpty());
    // Nothing can be answered or scored on it.
    answerByKeys(page, {'1'});
    QTest::mouseClick(page->findChild<QPushButton*>("RzBitBtn3"), Qt::LeftButton);
    QVERIFY(!page->scored());
    // Neither the key nor the score click raised another dialog.
    QCOMPARE(m_dialogs->shown().size(), size_t(1));
    // Reset here because the launcher refers to bank, which is destroyed at the end of this scope,
    // before cleanup runs.
    m_launcher.reset();
}

QTEST_MAIN(TestLongTestsGui)
#include "tst_longtests_gui.moc"
