// The saved-progress store: a save replaces the stored set whole or not at all, sets are kept
// by test and subject, and removal takes only its own set.
#include "TestHome.h"

#include "testing/SavedProgress.h"

#include <QtTest>

// Exercises SavedProgress over a fresh info database in each slot. replace writes the answer set
// for a test id and subject id, load reads it back as position/answer pairs, and remove drops one
// set. A trigger makes a save fail partway, showing that replace throws DbError, keeps the earlier
// set and leaves no transaction open. The last slot pins the wording of the save and resume
// prompts.
class TestSavedProgress : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void saveReplacesTheStoredSet();
    void failedSaveKeepsTheEarlierSet();
    void setsAreKeptByTestAndSubject();
    void texts();

private:
    std::unique_ptr<TestHome> m_home;
    // Opened from m_home and reset before it in cleanup.
    std::unique_ptr<Database> m_info;
};

void TestSavedProgress::init()
{
    m_home = std::make_unique<TestHome>();
    m_info = m_home->openInfo();
}

void TestSavedProgress::cleanup()
{
    m_info.reset();
    m_home.reset();
}

// Builds count answers at positions 0 to count-1 with one code, so answers(3, "ac") gives
// {0,"ac"}, {1,"ac"}, {2,"ac"}.
static std::vector<SavedAnswer> answers(int count, const QString& code)
{
    std::vector<SavedAnswer> out;
    for (int i = 0; i < count; ++i)
        out.push_back({i, code});
    return out;
}

void TestSavedProgress::saveReplacesTheStoredSet()
{
    SavedProgress store(*m_info);
    store.replace(81, QStringLiteral("A1"), answers(120, QStringLiteral("ac")));
    // The shorter set must replace the first one completely: 90 rows from the 120-row set would
    // otherwise remain.
    store.replace(81, QStringLiteral("A1"), answers(30, QStringLiteral("bc")));
    const auto loaded = store.load(81, QStringLiteral("A1"));
    QCOMPARE(int(loaded.size()), 30);
    for (const SavedAnswer& a : loaded)
        QCOMPARE(a.answer, QStringLiteral("bc"));
    // The last loaded entry has position 29, so load returns the set in position order.
    QCOMPARE(loaded.back().position, 29);
}

void TestSavedProgress::failedSaveKeepsTheEarlierSet()
{
    SavedProgress store(*m_info);
    store.replace(81, QStringLiteral("A1"), answers(120, QStringLiteral("ac")));
    // The database refuses the 50th row of the next save, as a full disk or a lost server would.
    m_info->run(QStringLiteral("create trigger refuse_row before insert on testsave when new.topid = 49 and new.ch = 'bc' "
                               "begin select raise(abort, 'disk full'); end"));
    QVERIFY_THROWS_EXCEPTION(DbError, store.replace(81, QStringLiteral("A1"), answers(200, QStringLiteral("bc"))));
    const auto loaded = store.load(81, QStringLiteral("A1"));
    // All 120 'ac' rows survive, so the rows deleted or inserted before the refusal were undone
    // together.
    QCOMPARE(int(loaded.size()), 120);
    for (const SavedAnswer& a : loaded)
        QCOMPARE(a.answer, QStringLiteral("ac"));
    QVERIFY(!m_info->inTransaction());
}

void TestSavedProgress::setsAreKeptByTestAndSubject()
{
    SavedProgress store(*m_info);
    // Three sets keyed by test id and subject: two subjects under test 81 and one under test 104.
    store.replace(81, QStringLiteral("A1"), answers(3, QStringLiteral("ac")));
    store.replace(81, QStringLiteral("B2"), answers(4, QStringLiteral("bc")));
    store.replace(104, QStringLiteral("A1"), answers(5, QStringLiteral("1")));
    QCOMPARE(int(store.load(81, QStringLiteral("B2")).size()), 4);
    // A subject with no stored set loads as empty.
    QCOMPARE(int(store.load(81, QStringLiteral("C3")).size()), 0);
    // Removing 81/A1 leaves 81/B2 and 104/A1 untouched.
    store.remove(81, QStringLiteral("A1"));
    QCOMPARE(int(store.load(81, QStringLiteral("A1")).size()), 0);
    QCOMPARE(int(store.load(81, QStringLiteral("B2")).size()), 4);
    QCOMPARE(store.load(104, QStringLiteral("A1")).back().answer, QStringLiteral("1"));
    // Saving nothing leaves nothing stored.
    store.replace(104, QStringLiteral("A1"), {});
    QCOMPARE(m_info->scalar(QStringLiteral("select count(*) from testsave where hmid=104")).toInt(), 0);
}

void TestSavedProgress::texts()
{
    // The flag only decides whether the question contains "此次".
    QCOMPARE(saveProgressQuestion(true),
             QStringLiteral("中途退出测试!是否要保存此次测试记录?\n选OK将下次可以继续接着测试!"));
    QCOMPARE(saveProgressQuestion(false), QStringLiteral("中途退出测试!是否要保存测试记录?\n选OK将下次可以继续接着测试!"));
    QCOMPARE(progressSavedMessage(), QStringLiteral("测试记录已保存!您下次测试此项目时,\n系统将自动加载您这次的测试记录!"));
    QCOMPARE(resumeQuestion(), QStringLiteral("是否继续您上次的测试?选择OK将继续上次的测试!\n"
                                              "选择CANCEL将删除上次的测试,重新开始测试!"));
}

QTEST_MAIN(TestSavedProgress)
#include "tst_savedprogress.moc"
