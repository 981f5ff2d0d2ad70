// The answer journal on the local database: its rows, which stored run the next start offers,
// the runner pages continuing and discarding runs, the save and the subject delete clearing it,
// and runner processes killed at random points losing no acknowledged answer.
#include "KillCases.h"
#include "TestHome.h"

#include "data/Clock.h"
#include "shell/pages/MainWindow.h"
#include "subjects/SubjectList.h"
#include "testing/AnswerJournal.h"
#include "testing/ChoiceRun.h"
#include "testing/pages/CancellationPage.h"
#include "testing/pages/ForcedChoicePage.h"
#include "testing/pages/InventoryRunnerPage.h"
#include "testing/pages/LauncherPage.h"
#include "testing/pages/LifeEventsPage.h"
#include "testing/pages/PictureMatrixPage.h"
#include "testing/pages/RunnerPage.h"
#include "testing/pages/ScenarioRatingPage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Every test starts with the clock fixed to this moment; the journal's lastAnswered values and the
// answer time quoted in resume questions come from it, so the expected question texts in
// resumeOffer and launcherOffers change with it.
const QDateTime kNow(QDate(2026, 12, 11), QTime(10, 30));

// Searches captions at every depth of the tree and returns the first exact match, or null when no
// node has that caption.
QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& caption)
{
    const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Subject and test chosen on the launcher, as the operator does it.
void choose(TFrame3* launcher, int subjectIndex, const QString& test)
{
    // Index 0 is the subject whose journal rows later show up under userid A001, and index 1 is a
    // subject whose start leaves those rows alone. The combo is set before the tree click, which
    // is the order the operator uses.
    launcher->findChild<QComboBox*>("RzComboBox1")->setCurrentIndex(subjectIndex);
    auto* tree = launcher->findChild<QTreeWidget*>("catalogTree");
    QTreeWidgetItem* node = findNode(tree, test);
    // QVERIFY returns only from this helper, so a missing node marks the test failed while the
    // caller goes on; the caller's own check on the page it gets back then stops it.
    QVERIFY(node);
    launcher->treeNodeClicked(node);
}

// Clicks the launcher's start button and returns its runner page as a choice runner page. The
// result is null when no page was opened or the page is of another kind, as happens for the
// item-less second test.
ChoiceRunnerPage* start(TFrame3* launcher)
{
    QTest::mouseClick(launcher->findChild<QPushButton*>("RzBitBtn1"), Qt::LeftButton);
    return qobject_cast<ChoiceRunnerPage*>(launcher->runnerPage());
}

void answerByKeys(ChoiceRunnerPage* runner, const QString& keys)
{
    // Keys go to the item text widget, where the page takes answers. The keys "23" record bc and
    // cc on the first two items, and "2341" fills all four items of the small test with bc, cc,
    // dc, ac.
    auto* itemText = runner->findChild<QTextEdit*>("RzRichEdit1");
    for (const QChar key : keys)
        QTest::keyClick(itemText, key.toLatin1());
}

// The condition is pasted into the SQL as given. The default 1=1 counts the rows of every subject
// and every test.
int journalRows(Database& info, const QString& where = QStringLiteral("1=1"))
{
    return info.scalar(QStringLiteral("select count(*) from testjournal where ") + where).toInt();
}

// The session a launcher leaves for a runner page, for the pages the test opens directly.
void sessionFor(Database& bank, Database& info, const QString& subject, int hmid)
{
    // The session is filled the way the worker process fills it: test node from the bank, subject
    // looked up with the prefixed id, and age in months from birth to Clock::now, which init
    // fixes.
    SessionContext& s = SessionContext::current();
    chooseTest(s, catalogNodeFromRecord(bank.rows("select * from treename where id=:p", {hmid}).front()));
    const auto chosen = chooseSubject(info, s, QStringLiteral("x#") + subject);
    // On failure this returns from the helper before the age is set, leaving the session half
    // filled.
    QVERIFY(chosen);
    s.age = monthsBetween(QDateTime(chosen->birth, QTime(0, 0)), Clock::now());
}

} // namespace

// Each test function runs between init and cleanup, which give it a fresh home with the small
// choice test, an item-less test 201, three subjects and scripted dialogs. Tests that need the
// long demo tests swap in the demo bank first.
class TestAnswerJournal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowsOfOneRun();
    void resumeOffer_data();
    void resumeOffer();
    void saveClearsTheJournalOnlyWhenItSucceeds();
    void subjectDeleteTakesItsJournals();

    void launcherOffers_data();
    void launcherOffers();
    void anotherToolbarEntryMidRunAndBack();
    void inventoryAsksOnceAboutTheNewer_data();
    void inventoryAsksOnceAboutTheNewer();
    void inventoryInterruptedAtTheStopQuestion();
    void scenarioRatingContinues();
    void dedicatedRunnersContinue_data();
    void dedicatedRunnersContinue();
    void cancellationRunEndedByACrash_data();
    void cancellationRunEndedByACrash();

    void killedRunnersLoseNoAnswer();

private:
    TFrame3* openLauncher();
    // A home with the demo bank (the long tests) instead of the small test.
    void useDemoBank();

    // Holds the demo bank built once in initTestCase. useDemoBank copies it over the current
    // home's bank, so a test that changes its bank does not change the next test's bank.
    QTemporaryDir m_demo;
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_info;
    std::unique_ptr<Database> m_bank;
    // Collects every dialog text shown and hands out the answers pushed beforehand, in the order
    // they were pushed.
    std::unique_ptr<ScopedScriptedDialogs> m_dialogs;
    // Declared last, so it is destroyed first, before the databases it points into. cleanup also
    // resets it first explicitly.
    std::unique_ptr<TFrame3> m_launcher;
};

void TestAnswerJournal::initTestCase()
{
    QString error;
    // The demo bank is built once for the whole binary. If the build fails, the test case aborts
    // with the builder's error.
    QVERIFY2(buildDemoBank(m_demo.filePath("sysinfodb.db"), &error), qPrintable(error));
}

void TestAnswerJournal::init()
{
    // The session is process-wide, so each test clears the previous test's subject, test and
    // unsaved-result flag before it starts.
    SessionContext::current().reset();
    SessionContext::current().setUnsavedResult(false);
    Clock::setFixed(kNow);
    m_home = std::make_unique<TestHome>();
    // Test 201 gets only a catalog node and no items. This is how launcherOffers sees a test's own
    // warning about missing items instead of a resume question.
    writeSmallChoiceTest(m_home->bank());
    m_home->bank().addNode({201, 1, QStringLiteral("第二量表"), 4, 4, 9999, 0, QStringLiteral("男女"), {}});
    m_home->finishBank();
    m_info = m_home->openInfo();
    m_bank = m_home->openBank();
    // Birth dates are measured against the fixed clock. C003 comes out about ten months old, which
    // scenarioRatingContinues relies on when it runs test 104.
    addSubject(*m_info, "A001", "张三", "女", QDate(1990, 5, 1));
    addSubject(*m_info, "B002", "李四", "男", QDate(1992, 12, 1));
    addSubject(*m_info, "C003", "小宝", "男", QDate(2026, 2, 1));
    // Created last, so every dialog shown during setup of the page under test and after it goes to
    // the script.
    m_dialogs = std::make_unique<ScopedScriptedDialogs>();
}

void TestAnswerJournal::cleanup()
{
    // The launcher goes before the dialogs and databases it uses, the databases before the home
    // directory that holds their files, and the fixed clock is released last.
    m_launcher.reset();
    m_dialogs.reset();
    m_bank.reset();
    m_info.reset();
    m_home.reset();
    Clock::setFixed({});
}

void TestAnswerJournal::useDemoBank()
{
    // The connection is closed before its file is replaced. QFile::copy does not overwrite an
    // existing file, which is why the old bank is removed first.
    m_bank.reset();
    QFile::remove(m_home->bankFile());
    QVERIFY(QFile::copy(m_demo.filePath("sysinfodb.db"), m_home->bankFile()));
    m_bank = m_home->openBank();
}

TFrame3* TestAnswerJournal::openLauncher()
{
    // The launcher keeps raw pointers to both databases, so it must not outlive m_info and m_bank;
    // cleanup resets it before them.
    PageContext context;
    context.info = m_info.get();
    context.bank = m_bank.get();
    m_launcher = std::make_unique<TFrame3>(context);
    // Sized, filled and shown so that the mouse and key events sent by QTest reach visible
    // widgets.
    m_launcher->resize(1200, 800);
    m_launcher->fill();
    m_launcher->show();
    return m_launcher.get();
}

void TestAnswerJournal::rowsOfOneRun()
{
    // Journals are keyed by test id and subject. These three share one table, and each must see
    // only its own rows.
    AnswerJournal run(*m_info, 200, "A001");
    AnswerJournal other(*m_info, 200, "B002");
    AnswerJournal otherTest(*m_info, 201, "A001");
    QVERIFY(run.record(0, "ac"));
    QVERIFY(run.record(2, "cc"));
    // The clock moves 90 seconds before position 0 is answered again. lastAnswered therefore shows
    // the time of the replacing write, not of the first one.
    Clock::setFixed(kNow.addSecs(90));
    QVERIFY(run.record(0, "bc")); // answered again: replaced, not added
    QVERIFY(run.setNote(0, "continue"));
    QVERIFY(other.record(0, "dc"));
    QVERIFY(otherTest.record(1, "ac"));

    // The answers come back ordered by position, 0 then 2. Position 0 holds the replacement bc,
    // and there is no second row for it.
    const auto answers = run.answers();
    QCOMPARE(int(answers.size()), 2);
    QCOMPARE(answers[0].position, 0);
    QCOMPARE(answers[0].answer, QStringLiteral("bc"));
    QCOMPARE(answers[1].position, 2);
    QCOMPARE(answers[1].answer, QStringLiteral("cc"));
    const JournalSummary summary = run.summary();
    QCOMPARE(summary.answers, 2); // the note is no answer
    QCOMPARE(summary.lastAnswered, kNow.addSecs(90));
    QCOMPARE(run.note(0), std::optional<QString>(QStringLiteral("continue")));
    QVERIFY(!run.note(1));

    // clear removes only this test and subject. The other subject's row and the other test's row
    // stay, as the last two checks show.
    run.clear();
    QVERIFY(run.summary().isEmpty());
    QCOMPARE(journalRows(*m_info, "hmid=200 and userid='A001'"), 0);
    QCOMPARE(other.answers().size(), size_t(1));
    QCOMPARE(otherTest.answers().size(), size_t(1));

    // A write the database refuses is told once and the run goes on.
    QStringList told;
    // The handler records each message it receives.
    run.setFailureHandler([&](const QString& message) { told << message; });
    // With the table gone, every later write fails. record returns false for each attempt, but the
    // handler is called once for the two failures.
    m_info->run("drop table testjournal");
    QVERIFY(!run.record(3, "ac"));
    QVERIFY(!run.record(4, "ac"));
    QCOMPARE(told.size(), 1);
    QVERIFY(told[0].startsWith(QStringLiteral("答案未能及时写入数据库")));
}

void TestAnswerJournal::resumeOffer_data()
{
    QTest::addColumn<int>("journalAnswers");
    QTest::addColumn<bool>("progressSavedLast"); // "保存测试,下次继续" after the last answer
    QTest::addColumn<int>("savedAnswers");
    QTest::addColumn<bool>("longTest");
    QTest::addColumn<int>("source"); // ResumeOffer::Source
    QTest::addColumn<int>("restored");

    const int none = int(ResumeOffer::Source::None);
    const int saved = int(ResumeOffer::Source::SavedSet);
    const int journal = int(ResumeOffer::Source::Journal);
    QTest::newRow("nothing stored") << 0 << false << 0 << true << none << 0;
    QTest::newRow("journal only") << 3 << false << 0 << false << journal << 3;
    QTest::newRow("saved set only") << 0 << false << 4 << true << saved << 4;
    QTest::newRow("answered after the save: journal") << 5 << false << 4 << true << journal << 5;
    QTest::newRow("saved after the last answer: saved set") << 4 << true << 4 << true << saved << 4;
    QTest::newRow("not a long test: its saved set is not asked") << 0 << false << 4 << false << none << 0;
}

void TestAnswerJournal::resumeOffer()
{
    QFETCH(int, journalAnswers);
    QFETCH(bool, progressSavedLast);
    QFETCH(int, savedAnswers);
    QFETCH(bool, longTest);
    QFETCH(int, source);
    QFETCH(int, restored);
    // Saved-set answers are all ac and journal answers all bc, on positions starting at 0, so the
    // two sources overlap on the same items.
    std::vector<SavedAnswer> set;
    for (int k = 0; k < savedAnswers; ++k)
        set.push_back({k, "ac"});
    if (!set.empty())
        SavedProgress(*m_info).replace(81, "A001", set);
    AnswerJournal journal(*m_info, 81, "A001");
    for (int k = 0; k < journalAnswers; ++k)
        journal.record(k, "bc");
    if (progressSavedLast)
        journal.markProgressSaved();

    // The test name goes into the question text. The journal question also carries the answer
    // count and the fixed clock's minute, as the expected string shows.
    const ResumeOffer offer = pendingResume(*m_info, 81, "A001", "多相人格测试", longTest);
    QCOMPARE(int(offer.source), source);
    QCOMPARE(int(offer.answers.size()), restored);
    // savedSetExists is true only for a long test with a saved set. It stays true even when the
    // journal is the source offered.
    QCOMPARE(offer.savedSetExists, longTest && savedAnswers > 0);
    if (offer.source == ResumeOffer::Source::SavedSet)
        QCOMPARE(offer.question, resumeQuestion());
    if (offer.source == ResumeOffer::Source::Journal) {
        QCOMPARE(offer.question, QStringLiteral("该测试者上次的“多相人格测试”测试没有完成就中断了,已保留%1个答案,"
                                                "最后一次作答时间:2026-12-11 10:30。\n"
                                                "选择OK将继续上次的测试,从第一道未做的题目开始!\n"
                                                "选择CANCEL将删除上次的答案,重新开始测试!")
                                     .arg(journalAnswers));
    }
    // Another subject and another test are offered nothing.
    QCOMPARE(int(pendingResume(*m_info, 81, "B002", "多相人格测试", longTest).source), int(ResumeOffer::Source::None));
    // Test 104 for the same subject has no stored run, so the offer is keyed by test as well as
    // subject.
    QCOMPARE(int(pendingResume(*m_info, 104, "A001", "情景", longTest).source), int(ResumeOffer::Source::None));

    // Discarding removes both the journal rows and the saved set of this run. Nothing else was
    // stored, so both whole tables are empty afterwards.
    discardRun(*m_info, 81, "A001");
    QCOMPARE(journalRows(*m_info), 0);
    QCOMPARE(m_info->scalar("select count(*) from testsave").toInt(), 0);
}

void TestAnswerJournal::saveClearsTheJournalOnlyWhenItSucceeds()
{
    AnswerJournal journal(*m_info, 200, "A001");
    AnswerJournal other(*m_info, 200, "B002");
    journal.record(0, "ac");
    other.record(0, "ac");
    StoredResult result;
    result.userId = "A001";
    result.userName = "张三";
    result.testName = "测试量表";
    result.items = {{1, 1.0}};

    // A save that fails (its item rows are refused) keeps the journal with the result.
    m_info->run("create trigger refuse before insert on jgmxx begin select raise(abort, 'refused'); end");
    // The flag is set the way a scored but unsaved run leaves it.
    SessionContext::current().setUnsavedResult(true);
    SaveOutcome outcome = saveScoredResult(*m_info, result, SessionContext::current(), &journal);
    QVERIFY(!outcome.saved);
    QCOMPARE(outcome.message, QStringLiteral("保存数据失败,请重新保存!"));
    // A failed save leaves the journal row in place, so the answers are not lost with the failure.
    QCOMPARE(journalRows(*m_info, "userid='A001'"), 1);
    QCOMPARE(m_info->scalar("select count(*) from jg").toInt(), 0);

    m_info->run("drop trigger refuse");
    // With the trigger gone, the same result saves. Only A001's journal is cleared; B002's row for
    // the same test stays.
    outcome = saveScoredResult(*m_info, result, SessionContext::current(), &journal);
    QVERIFY(outcome.saved);
    QCOMPARE(journalRows(*m_info, "userid='A001'"), 0);
    QCOMPARE(journalRows(*m_info, "userid='B002'"), 1);
}

void TestAnswerJournal::subjectDeleteTakesItsJournals()
{
    // Each temporary writes its row and is destroyed at once. The rows stay in the table, so
    // journal state belongs to the database, not to the object.
    AnswerJournal(*m_info, 200, "A001").record(0, "ac");
    AnswerJournal(*m_info, 81, "A001").record(5, "bc");
    AnswerJournal(*m_info, 200, "B002").record(0, "ac");
    addStoredResult(*m_info, "A001", "张三");
    SavedProgress(*m_info).replace(81, "A001", {{0, "ac"}});
    // Removing the subject takes its journal rows for both tests, its stored result and its saved
    // set. The other subject's journal row is not touched.
    SubjectList(*m_info).remove("A001");
    QCOMPARE(journalRows(*m_info, "userid='A001'"), 0);
    QCOMPARE(journalRows(*m_info, "userid='B002'"), 1);
    QCOMPARE(m_info->scalar("select count(*) from jg").toInt(), 0);
    QCOMPARE(m_info->scalar("select count(*) from testsave").toInt(), 0);
}

void TestAnswerJournal::launcherOffers_data()
{
    QTest::addColumn<QString>("firstKeys");   // answered by subject 0 before the page went
    QTest::addColumn<bool>("saveResult");     // the first run was scored and saved
    QTest::addColumn<int>("secondSubject");   // who starts next
    QTest::addColumn<QString>("secondTest");
    QTest::addColumn<int>("answer");          // to the question, when one is expected: 1 OK, 0 Cancel, -1 none asked
    QTest::addColumn<QString>("restored");    // answers after loading, "-" for none
    QTest::addColumn<QString>("status");

    QTest::newRow("same subject continues") << "23" << false << 0 << "测试量表" << 1 << "bc,cc,-,-"
                                            << "测试进行中...3/4";
    QTest::newRow("same subject starts afresh") << "23" << false << 0 << "测试量表" << 0 << "-,-,-,-"
                                                << "测试进行中...1/4";
    QTest::newRow("every item answered, not scored") << "2341" << false << 0 << "测试量表" << 1 << "bc,cc,dc,ac"
                                                     << "测试已完成,未保存...";
    QTest::newRow("another subject is not asked") << "23" << false << 1 << "测试量表" << -1 << "-,-,-,-"
                                                  << "测试进行中...1/4";
    // Test 201 has no items, so the test returns before restored and status are compared; both are
    // left empty.
    QTest::newRow("another test is not asked") << "23" << false << 0 << "第二量表" << -1 << "" << "";
    QTest::newRow("a saved result leaves nothing to continue") << "2341" << true << 0 << "测试量表" << -1
                                                               << "-,-,-,-" << "测试进行中...1/4";
}

void TestAnswerJournal::launcherOffers()
{
    QFETCH(QString, firstKeys);
    QFETCH(bool, saveResult);
    QFETCH(int, secondSubject);
    QFETCH(QString, secondTest);
    QFETCH(int, answer);
    QFETCH(QString, restored);
    QFETCH(QString, status);

    TFrame3* launcher = openLauncher();
    choose(launcher, 0, "测试量表");
    ChoiceRunnerPage* runner = start(launcher);
    QVERIFY(runner);
    answerByKeys(runner, firstKeys);
    // Every key writes its journal row at once, before any scoring or save, so the row count
    // equals the number of keys.
    QCOMPARE(journalRows(*m_info, "hmid=200 and userid='A001'"), int(firstKeys.size()));
    if (saveResult) {
        // The scoring button and then the save button. A successful save confirms with its message
        // and empties the whole journal.
        QTest::mouseClick(runner->findChild<QPushButton*>("RzBitBtn3"), Qt::LeftButton);
        QTest::mouseClick(runner->findChild<QPushButton*>("RzShapeButton1"), Qt::LeftButton);
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("记录已保存！"));
        QCOMPARE(journalRows(*m_info), 0);
    }
    // Cleared so that only the dialogs of the second start are counted.
    m_dialogs->clear();

    choose(launcher, secondSubject, secondTest);
    // An answer is pushed only in rows that expect a question. Its text must carry the answer
    // count and the fixed clock's minute.
    if (answer >= 0)
        m_dialogs->pushAnswer(answer ? Dialogs::Answer::Ok : Dialogs::Answer::Cancel);
    runner = start(launcher);
    // The item-less test shows only its warning, and subject A001's rows for the small test stay
    // untouched.
    if (secondTest != QStringLiteral("测试量表")) {
        // The second test has no items: only its own warning, no question.
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("数据库中不存在第二量表试题集")});
        QCOMPARE(journalRows(*m_info, "hmid=200 and userid='A001'"), int(firstKeys.size()));
        return;
    }
    QVERIFY(runner);
    if (answer < 0) {
        QVERIFY2(m_dialogs->texts().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
    } else {
        QCOMPARE(m_dialogs->texts().size(), 1);
        QVERIFY(m_dialogs->texts()[0].contains(QStringLiteral("已保留%1个答案").arg(firstKeys.size())));
        QVERIFY(m_dialogs->texts()[0].contains(QStringLiteral("2026-12-11 10:30")));
    }
    QStringList shown;
    for (const QString& a : runner->run()->answers())
        shown << (a.isEmpty() ? QStringLiteral("-") : a);
    QCOMPARE(shown.join(','), restored);
    QCOMPARE(runner->findChild<QLabel*>("statusRight")->text(), status);
    // Cancel deletes A001's journal before the run restarts at item 1.
    if (answer == 0)
        QCOMPARE(journalRows(*m_info, "userid='A001'"), 0);
    // A start for another subject leaves A001's stored answers in place for a later offer.
    if (secondSubject != 0)
        QCOMPARE(journalRows(*m_info, "userid='A001'"), int(firstKeys.size()));

    // Whatever was restored is scored like answers given now.
    if (restored == QLatin1String("bc,cc,dc,ac")) {
        QVERIFY(!runner->findChild<QGroupBox*>("optionGroup")->isEnabled());
        QTest::mouseClick(runner->findChild<QPushButton*>("RzBitBtn3"), Qt::LeftButton);
        QVERIFY(runner->findChild<QTextEdit*>("RzRichEdit1")->toPlainText().contains(QStringLiteral("测试总分：10")));
    }
}

void TestAnswerJournal::anotherToolbarEntryMidRunAndBack()
{
    // The main window opens its own connections from the home path, so the test's connections are
    // closed first and only the window's stay open.
    m_bank.reset();
    m_info.reset();
    Tmainf window(m_home->path());
    QVERIFY(window.openPage("TFrame3"));
    auto* launcher = qobject_cast<TFrame3*>(window.currentPage());
    QVERIFY(launcher);
    choose(launcher, 0, "测试量表");
    ChoiceRunnerPage* runner = start(launcher);
    QVERIFY(runner);
    answerByKeys(runner, "42");

    // Another toolbar entry frees the launcher and its runner page.
    QPointer<QWidget> gone(runner);
    QVERIFY(window.openPage("TFrame1"));
    QTRY_VERIFY(gone.isNull());

    QVERIFY(window.openPage("TFrame3"));
    launcher = qobject_cast<TFrame3*>(window.currentPage());
    QVERIFY(launcher);
    choose(launcher, 0, "测试量表");
    m_dialogs->clear();
    m_dialogs->pushAnswer(Dialogs::Answer::Ok);
    runner = start(launcher);
    QVERIFY(runner);
    QCOMPARE(m_dialogs->texts().size(), 1);
    QVERIFY(m_dialogs->texts()[0].contains(QStringLiteral("已保留2个答案")));
    // Keys "42" left dc and bc on the first two items. The run resumes on the third item, cursor
    // 2, which shows as 3/4.
    QCOMPARE(runner->run()->answers(), (QStringList{"dc", "bc", "", ""}));
    QCOMPARE(runner->run()->cursor(), 2);
    QCOMPARE(runner->findChild<QLabel*>("statusRight")->text(), QStringLiteral("测试进行中...3/4"));
}

void TestAnswerJournal::inventoryAsksOnceAboutTheNewer_data()
{
    QTest::addColumn<int>("beforeSave");  // answers before "保存测试,下次继续"
    QTest::addColumn<int>("afterSave");   // answers after it
    QTest::addColumn<bool>("continues");
    QTest::addColumn<bool>("journalAsked");
    QTest::addColumn<int>("restored");
    QTest::addColumn<int>("shownItem");

    QTest::newRow("answered after the save: the journal") << 5 << 3 << true << true << 8 << 9;
    QTest::newRow("nothing after the save: the saved set") << 5 << 0 << true << false << 5 << 6;
    QTest::newRow("journal only") << 0 << 7 << true << true << 7 << 8;
    QTest::newRow("declined: both go") << 5 << 3 << false << true << 0 << 1;
}

void TestAnswerJournal::inventoryAsksOnceAboutTheNewer()
{
    QFETCH(int, beforeSave);
    QFETCH(int, afterSave);
    QFETCH(bool, continues);
    QFETCH(bool, journalAsked);
    QFETCH(int, restored);
    QFETCH(int, shownItem);
    useDemoBank();
    // Test 81 in the demo bank is the long inventory with 566 items, which allows a saved set.
    sessionFor(*m_bank, *m_info, "A001", 81);
    {
        InventoryRunnerPage page(*m_bank, *m_info);
        page.LoadTest();
        QVERIFY2(page.inventory()->choice().itemCount() == 566, qPrintable(m_dialogs->texts().join('|')));
        int position = 0;
        auto answer = [&](int count) {
            // Keys alternate 1 and 2 from position 0, so even positions hold ac and odd ones bc,
            // which the check after reload relies on.
            for (int k = 0; k < count; ++k, ++position)
                page.RzRichEdit1KeyPress(QChar(u'1' + position % 2));
        };
        answer(beforeSave);
        if (beforeSave > 0) {
            // OK answers the save button's confirmation question, and the last text must be the
            // progress-saved message.
            m_dialogs->pushAnswer(Dialogs::Answer::Ok);
            page.RzBitBtn4Click();
            QCOMPARE(m_dialogs->lastText(), progressSavedMessage());
        }
        answer(afterSave);
    }
    m_dialogs->clear();
    m_dialogs->pushAnswer(continues ? Dialogs::Answer::Ok : Dialogs::Answer::Cancel);
    InventoryRunnerPage page(*m_bank, *m_info);
    page.LoadTest();
    QCOMPARE(m_dialogs->texts().size(), 1);
    if (journalAsked)
        QVERIFY(m_dialogs->texts()[0].contains(QStringLiteral("已保留%1个答案").arg(beforeSave + afterSave)));
    else
        QCOMPARE(m_dialogs->texts()[0], resumeQuestion());
    const QStringList& answers = page.inventory()->choice().answers();
    int given = 0;
    for (int k = 0; k < answers.size(); ++k)
        if (!answers[k].isEmpty()) {
            ++given;
            QCOMPARE(answers[k], k % 2 ? QStringLiteral("bc") : QStringLiteral("ac"));
        }
    QCOMPARE(given, restored);
    // The shown item is the first unanswered one: one past the restored count, or item 1 after
    // declining.
    QCOMPARE(page.inventory()->choice().currentItem().number, shownItem);
    // resumed is true only when the run continued and a saved set existed. A run continued from
    // the journal alone does not count.
    QCOMPARE(page.inventory()->resumed(), continues && beforeSave > 0);
    // Declining removes both the journal and the saved set.
    if (!continues) {
        QCOMPARE(journalRows(*m_info), 0);
        QCOMPARE(m_info->scalar("select count(*) from testsave").toInt(), 0);
    } else {
        // The journal holds what is on the page, so a crash now loses nothing either.
        QCOMPARE(int(AnswerJournal(*m_info, 81, "A001").answers().size()), restored);
    }
}

void TestAnswerJournal::inventoryInterruptedAtTheStopQuestion()
{
    useDemoBank();
    sessionFor(*m_bank, *m_info, "A001", 81);
    AnswerJournal journal(*m_info, 81, "A001");
    // 399 stored answers put the restored run exactly where the inventory asks whether to stop.
    for (int k = 0; k < 399; ++k)
        journal.record(k, "ac");
    m_dialogs->pushAnswer(Dialogs::Answer::Ok);     // continue the run
    m_dialogs->pushAnswer(Dialogs::Answer::Cancel); // and go on past item 399
    InventoryRunnerPage page(*m_bank, *m_info);
    page.LoadTest();
    QCOMPARE(m_dialogs->texts().size(), 2);
    QVERIFY(m_dialogs->texts()[1].contains(QStringLiteral("399项")));
    // Going on past 399 disarms the stop and shows item 400. The decision is kept as note
    // "continue" at position 0.
    QVERIFY(!page.inventory()->stopArmed());
    QCOMPARE(page.inventory()->choice().currentItem().number, 400);
    QCOMPARE(journal.note(0), std::optional<QString>(QStringLiteral("continue")));

    // Ending at 399 instead: the engine's fill-ins stay out of the journal, the decision is kept.
    page.inventory()->endAt399();
    // Ending at 399 after going on adds no rows, so answers the engine fills in itself stay out of
    // the journal.
    QCOMPARE(int(journal.answers().size()), 399);
    m_dialogs->clear();
    m_dialogs->pushAnswer(Dialogs::Answer::Ok);
    InventoryRunnerPage again(*m_bank, *m_info);
    // The reload asks only the resume question, not the stop question again, and the run is
    // already at its end.
    again.LoadTest();
    QCOMPARE(m_dialogs->texts().size(), 1);
    QVERIFY(again.inventory()->endedAt399());
    QVERIFY(again.inventory()->choice().atEnd());
}

void TestAnswerJournal::scenarioRatingContinues()
{
    useDemoBank();
    // Test 104 runs for C003, the subject who is months old.
    sessionFor(*m_bank, *m_info, "C003", 104);
    QVector<int> given;
    {
        ScenarioRatingPage page(*m_bank, *m_info);
        page.LoadTest();
        QVERIFY2(page.run()->itemCount() > 5, qPrintable(m_dialogs->texts().join('|')));
        // Four items are rated 0, 1, 0, 1, each followed by the next button. Item numbers are kept
        // because ratings are read back by item number, not by position.
        for (int k = 0; k < 4; ++k) {
            page.RzRadioGroup2Click(k % 2);
            given << page.run()->currentItem().number;
            page.RzBitBtn2Click();
        }
    }
    // No dialog is shown during the first run.
    QVERIFY(m_dialogs->texts().isEmpty());
    m_dialogs->pushAnswer(Dialogs::Answer::Ok);
    ScenarioRatingPage page(*m_bank, *m_info);
    page.LoadTest();
    QCOMPARE(m_dialogs->texts().size(), 1);
    QVERIFY(m_dialogs->texts()[0].contains(QStringLiteral("已保留4个答案")));
    for (int k = 0; k < 4; ++k)
        QCOMPARE(page.run()->rating(given[k]), k % 2);
    // Cursor 4 is the fifth position, the first one not rated.
    QCOMPARE(page.run()->cursor(), 4);
    // The status label must show the run's own progress text after a restore.
    QCOMPARE(page.findChild<QLabel*>("statusRight")->text(), page.run()->progressText());
}

void TestAnswerJournal::dedicatedRunnersContinue_data()
{
    QTest::addColumn<int>("hmid");
    // shownIndex is the zero-based cursor. Picture matrices get three complete answers and resume
    // at 3. The other two runners get two complete items and a half-done third, and resume on that
    // third item, index 2.
    QTest::addColumn<int>("shownIndex"); // the first item without a complete answer
    QTest::newRow("picture matrices") << 18 << 3;
    QTest::newRow("life events") << 102 << 2;
    QTest::newRow("forced choice") << 103 << 2;
}

void TestAnswerJournal::dedicatedRunnersContinue()
{
    QFETCH(int, hmid);
    QFETCH(int, shownIndex);
    useDemoBank();
    sessionFor(*m_bank, *m_info, "A001", hmid);
    // Test 18 takes its age through adjustedYearsForMatrices instead of the month count that
    // sessionFor sets.
    if (hmid == 18)
        SessionContext::current().age = adjustedYearsForMatrices(SessionContext::current().age);
    // Three answers: complete ones, and for the rated runners a third item left half done.
    auto answer = [&](RunnerPage* page) {
        if (auto* matrices = qobject_cast<PictureMatrixPage*>(page)) {
            for (int k = 0; k < 3; ++k)
                matrices->RzRadioButtonClick(k % 2);
        } else if (auto* events = qobject_cast<LifeEventsPage*>(page)) {
            for (int k = 0; k < 2; ++k) {
                // A life event counts as answered after all four ratings and the next button. The
                // third event gets only a frequency.
                events->RzRadioGroupClick(LifeEventsRun::Frequency, 1);
                events->RzRadioGroupClick(LifeEventsRun::Nature, k % 2);
                events->RzRadioGroupClick(LifeEventsRun::Strength, 2);
                events->RzRadioGroupClick(LifeEventsRun::Duration, 1);
                events->RzBitBtn2Click();
            }
            events->RzRadioGroupClick(LifeEventsRun::Frequency, 2);
        } else if (auto* forced = qobject_cast<ForcedChoicePage*>(page)) {
            for (int k = 0; k < 2; ++k) {
                // Forced choice stores most = k and least = 2 for two items. The third item gets
                // only its most choice.
                forced->RzRadioGroup2Click(k);
                forced->RzRadioGroup3Click(2);
                forced->RzBitBtn2Click();
            }
            forced->RzRadioGroup2Click(1);
        }
    };
    QStringList before;
    {
        std::unique_ptr<RunnerPage> page(createRunnerPage(testProfile(hmid), *m_bank, *m_info));
        QVERIFY(page);
        page->load();
        QVERIFY2(m_dialogs->texts().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        answer(page.get());
        QVERIFY2(m_dialogs->texts().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        // The journal is read before the page goes, as the positions and answers a crash at that
        // moment would leave.
        for (const SavedAnswer& a : AnswerJournal(*m_info, hmid, "A001").answers())
            before << QString::number(a.position) + '=' + a.answer;
    }
    // Three rows, so the half-done item was journaled too, not only the complete ones.
    QCOMPARE(before.size(), 3);
    m_dialogs->pushAnswer(Dialogs::Answer::Ok);
    std::unique_ptr<RunnerPage> page(createRunnerPage(testProfile(hmid), *m_bank, *m_info));
    page->load();
    QCOMPARE(m_dialogs->texts().size(), 1);
    QVERIFY(m_dialogs->texts()[0].contains(QStringLiteral("已保留3个答案")));
    if (auto* matrices = qobject_cast<PictureMatrixPage*>(page.get())) {
        QCOMPARE(matrices->run()->cursor(), shownIndex);
    } else if (auto* events = qobject_cast<LifeEventsPage*>(page.get())) {
        QCOMPARE(events->run()->cursor(), shownIndex);
        QCOMPARE(events->run()->ratings(1).nature, 1);
        QCOMPARE(events->run()->ratings(2).frequency, 2);
        QCOMPARE(events->run()->ratings(2).nature, int(LifeEventsRun::kUnrated));
    } else if (auto* forced = qobject_cast<ForcedChoicePage*>(page.get())) {
        QCOMPARE(forced->run()->cursor(), shownIndex);
        QCOMPARE(forced->run()->choices(1).most, 1);
        QCOMPARE(forced->run()->choices(1).least, 2);
        QCOMPARE(forced->run()->choices(2).most, 1);
        QCOMPARE(forced->run()->choices(2).least, int(ForcedChoiceRun::kNone));
    }
    // Nothing was written twice by the restore itself.
    QStringList after;
    for (const SavedAnswer& a : AnswerJournal(*m_info, hmid, "A001").answers())
        after << QString::number(a.position) + '=' + a.answer;
    // Identical rows after loading show the restore neither rewrote nor added any journal row.
    QCOMPARE(after, before);
}

void TestAnswerJournal::cancellationRunEndedByACrash_data()
{
    QTest::addColumn<bool>("finished"); // the time was up before the program ended
    QTest::newRow("finished, not saved: the result comes back") << true;
    QTest::newRow("ended halfway: told, nothing to continue") << false;
}

void TestAnswerJournal::cancellationRunEndedByACrash()
{
    QFETCH(bool, finished);
    useDemoBank();
    sessionFor(*m_bank, *m_info, "A001", 133);
    int score = 0;
    {
        // The run as the program left it: started, two grids, perhaps the time up; never saved.
        CancellationPage page(*m_bank, *m_info);
        page.LoadTest();
        QVERIFY2(m_dialogs->texts().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        CancellationRun* run = page.run();
        // The timed run starts, marks cell 0 of grid one, moves on and marks cell 3 of grid two,
        // so two grids are started.
        QVERIFY(run->start());
        run->toggle(0);
        run->nextGrid();
        run->toggle(3);
        if (finished)
            while (run->state() != CancellationRun::State::Finished)
                run->tick();
        score = run->score();
    }
    SessionContext::current().setUnsavedResult(false); // a new process
    CancellationPage page(*m_bank, *m_info);
    page.LoadTest();
    // Exactly one message, telling rather than asking whether to continue.
    QCOMPARE(m_dialogs->texts().size(), 1);
    QVERIFY(!m_dialogs->texts()[0].contains(QStringLiteral("是否继续"))); // told, not asked
    if (finished) {
        QVERIFY(m_dialogs->texts()[0].contains(QStringLiteral("尚未保存")));
        QVERIFY(page.scored());
        QVERIFY(SessionContext::current().unsavedResult());
        QCOMPARE(page.run()->score(), score);
        QCOMPARE(page.run()->gridsStarted(), 2);
        // "保存测试" stores it and the journal goes.
        QTest::mouseClick(page.findChild<QPushButton*>("RzBitBtn1"), Qt::LeftButton);
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("记录已保存！"));
        // The stored total equals the score the first page computed.
        QCOMPARE(m_info->scalar("select sumcount from jg").toInt(), score);
    } else {
        QVERIFY(m_dialogs->texts()[0].contains(QStringLiteral("不能接着做")));
        QVERIFY(!page.scored());
        QCOMPARE(page.run()->state(), CancellationRun::State::Loaded);
    }
    // Both branches end with an empty journal: after the save, or after telling that a half-done
    // cancellation run cannot be continued.
    QCOMPARE(journalRows(*m_info), 0);
}

void TestAnswerJournal::killedRunnersLoseNoAnswer()
{
    useDemoBank();
    // Ages come from the real date, because the worker processes run with their own clock, not
    // this test's fixed one.
    const QDate today = QDate::currentDate();
    addSubject(*m_info, "K1", "甲", "男", today.addYears(-30));
    addSubject(*m_info, "K2", "乙", "女", today.addYears(-25));
    addSubject(*m_info, "K3", "丙", "女", today.addYears(-5));
    addSubject(*m_info, "K4", "丁", "男", today.addMonths(-10));
    // Five runners taken round-robin by cycle. K1 runs two tests, so its two journals must stay
    // apart.
    const QVector<KillCases::Runner> runners{{81, "K1"}, {10, "K2"}, {147, "K1"}, {125, "K3"}, {104, "K4"}};
    // 55 cycles, 11 per runner, with a fixed seed, so the answer counts and kill delays repeat
    // from run to run.
    const KillCases::Tally tally = KillCases::killAndRestart({"--sqlite", m_home->infoFile()}, m_home->bankFile(), runners,
                                                             55, 20261213, *m_info);
    // killAndRestart reports problems through qFail and returns a partial tally, so the counts
    // below are skipped after a failure.
    if (QTest::currentTestFailed())
        return;
    qInfo("%d kills, %d answers acknowledged before a kill, %d checked after restarts, %d runs finished",
          tally.kills, tally.answers, tally.restored, tally.finished);
    QCOMPARE(tally.kills, 55);
    // Runs that finished are cleared and started afresh, so some acknowledged answers are never
    // re-checked. At least half of them must be checked after a restart.
    QVERIFY(tally.restored > tally.answers / 2);
}

QTEST_MAIN(TestAnswerJournal)
#include "tst_answerjournal.moc"
