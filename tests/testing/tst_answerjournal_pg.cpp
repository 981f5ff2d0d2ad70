// The answer journal on the network database: runner processes killed at random points lose no
// acknowledged answer, and a save clears the journal in its transaction.
#include "KillCases.h"
#include "TestHome.h"

#include "testing/AnswerJournal.h"
#include "testing/ChoiceRun.h"

#include <QtTest>

// Slots share one network database: initTestCase creates it and fills m_settings, m_info stays
// open on it for both tests, and m_demo holds the demo bank file that the killed runner processes
// read.
class TestAnswerJournalPg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void saveClearsTheJournal();
    void killedRunnersLoseNoAnswer();

private:
    QTemporaryDir m_demo;
    ConnectionSettings m_settings;
    Database m_info;
};

void TestAnswerJournalPg::initTestCase()
{
    QString why;
    QVERIFY2(PgTestServer::createDatabase("answerjournal", &m_settings, &why), qPrintable(why));
    QVERIFY2(m_info.open(m_settings), qPrintable(m_info.lastError()));
    // The demo bank is built once here because killAndRestart needs its path for every runner it
    // starts.
    QVERIFY2(buildDemoBank(m_demo.filePath("sysinfodb.db"), &why), qPrintable(why));
}

void TestAnswerJournalPg::saveClearsTheJournal()
{
    // Both journals use test 200 but different user ids, so the save below can show that it clears
    // only the saved user's entries.
    AnswerJournal journal(m_info, 200, "A001");
    AnswerJournal other(m_info, 200, "B002");
    QVERIFY(journal.record(0, "ac"));
    QVERIFY(journal.record(0, "bc")); // replaced in place
    QVERIFY(journal.record(1, "cc"));
    QVERIFY(other.record(0, "ac"));
    // Two, not three: recording item 0 a second time replaced "ac" with "bc" instead of adding a
    // row.
    QCOMPARE(journal.summary().answers, 2);
    QCOMPARE(journal.answers()[0].answer, QStringLiteral("bc"));
    StoredResult result;
    result.userId = "A001";
    result.testName = "测试量表";
    SessionContext::current().setUnsavedResult(true);
    // The journal is passed to the save, and afterwards it is empty while B002's single answer is
    // still there.
    QVERIFY(saveScoredResult(m_info, result, SessionContext::current(), &journal).saved);
    QVERIFY(journal.summary().isEmpty());
    QCOMPARE(other.summary().answers, 1);
    // Empties the testjournal table so rows from this slot do not reach the kill test.
    m_info.run("delete from testjournal");
}

void TestAnswerJournalPg::killedRunnersLoseNoAnswer()
{
    const QDate today = QDate::currentDate();
    addSubject(m_info, "K1", "甲", "男", today.addYears(-30));
    addSubject(m_info, "K4", "丁", "男", today.addMonths(-10));
    // Each runner pairs a number with one of the subject ids added above, and K1 is used by two
    // runners.
    const QVector<KillCases::Runner> runners{{81, "K1"}, {104, "K4"}, {116, "K1"}};
    // The child processes get the network database on their command line as "--pg", then host,
    // port, database name and user.
    const QStringList connection{"--pg", m_settings.host, QString::number(m_settings.port), m_settings.database,
                                 m_settings.user};
    // The 6 passed here is the number of kills that is checked below.
    const KillCases::Tally tally =
        KillCases::killAndRestart(connection, m_demo.filePath("sysinfodb.db"), runners, 6, 77, m_info);
    // killAndRestart can fail the test through QtTest checks of its own, so the tally is not
    // compared after such a failure.
    if (QTest::currentTestFailed())
        return;
    qInfo("%d kills, %d answers acknowledged before a kill, %d checked after restarts", tally.kills, tally.answers,
          tally.restored);
    QCOMPARE(tally.kills, 6);
    // At least one answer must have been checked after a restart, or the test would pass without
    // restoring anything.
    QVERIFY(tally.restored > 0);
}

QTEST_MAIN(TestAnswerJournalPg)
#include "tst_answerjournal_pg.moc"
