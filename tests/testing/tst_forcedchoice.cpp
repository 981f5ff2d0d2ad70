// The forced-choice run: the fixed key of items 1 to 20, the three checks of "下一题目", items
// after the 20th, refusals at "统计", and the result lines and save.
#include "DedicatedFixtures.h"

#include "testing/ForcedChoiceRun.h"

#include <QtTest>

// The three choices as 0-based indices, the values passed to chooseMost, chooseLeast and
// forcedChoiceKey.
enum { A, B, C };

// Each test builds its own bank with loadRun and scores into m_session. cleanup drops the bank and
// then the home after every test.
class TestForcedChoice : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void key_data();
    void key();
    void nextChecks_data();
    void nextChecks();
    void itemsAfterTheTwentiethScoreZero();
    void scoringRefusals_data();
    void scoringRefusals();
    void resultLinesAndSave();

private:
    std::unique_ptr<ForcedChoiceRun> loadRun(int items = 20);
    static void chooseAll(ForcedChoiceRun& run, int most, int least);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_bank;
    SessionContext m_session;
};

void TestForcedChoice::cleanup()
{
    // The bank handle is closed before the home it was opened from.
    m_bank.reset();
    m_home.reset();
}

std::unique_ptr<ForcedChoiceRun> TestForcedChoice::loadRun(int items)
{
    m_home = std::make_unique<TestHome>();
    // A single root directory node for both sexes, under which the fixture writes test 103.
    m_home->bank().addNode({1, 0, QStringLiteral("测试目录"), 0, 0, 0, 0, QStringLiteral("男女"), {}});
    fixtures::writeForcedChoiceTest(m_home->bank(), items);
    m_home->finishBank();
    m_bank = m_home->openBank();
    // m_session is the run's session; totals and factors are read from it after score.
    fixtures::chooseBankTest(*m_bank, m_session, 103, QStringLiteral("男"), 300);
    auto run = std::make_unique<ForcedChoiceRun>(*m_bank, m_session);
    // A failed load gives nullptr, which every caller checks with QVERIFY.
    if (!run->load(nullptr))
        return nullptr;
    return run;
}

void TestForcedChoice::chooseAll(ForcedChoiceRun& run, int most, int least)
{
    // moveTo makes each choice apply to item k.
    for (int k = 0; k < run.itemCount(); ++k) {
        run.moveTo(k);
        run.chooseMost(most);
        run.chooseLeast(least);
    }
}

void TestForcedChoice::key_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("most");
    QTest::addColumn<int>("least");
    QTest::addColumn<int>("score");
    // Swapping most and least changes the score: A most with C least scores 1 on item 1, while C
    // most with A least scores 7.
    QTest::newRow("item 1, A most, C least") << 1 << int(A) << int(C) << 1;
    QTest::newRow("item 1, C most, A least") << 1 << int(C) << int(A) << 7;
    QTest::newRow("item 7, B most, A least") << 7 << int(B) << int(A) << 1;
    // One cell of each key row, read across its six columns.
    QTest::newRow("item 17, A B") << 17 << int(A) << int(B) << 3;
    QTest::newRow("item 13, A C") << 13 << int(A) << int(C) << 7;
    QTest::newRow("item 20, B A") << 20 << int(B) << int(A) << 7;
    QTest::newRow("item 7, B C") << 7 << int(B) << int(C) << 3;
    QTest::newRow("item 16, C A") << 16 << int(C) << int(A) << 3;
    QTest::newRow("item 19, C B") << 19 << int(C) << int(B) << 7;
    QTest::newRow("item 3, C B") << 3 << int(C) << int(B) << 3;
    QTest::newRow("item 10, A B") << 10 << int(A) << int(B) << 1;
    QTest::newRow("item 14, B C") << 14 << int(B) << int(C) << 1;
}

void TestForcedChoice::key()
{
    QFETCH(int, item);
    QFETCH(int, most);
    QFETCH(int, least);
    // value_or(-1) turns a missing key entry into -1, which no row expects.
    QTEST(forcedChoiceKey(item, most, least).value_or(-1), "score");
}

void TestForcedChoice::nextChecks_data()
{
    QTest::addColumn<int>("most");
    QTest::addColumn<int>("least");
    QTest::addColumn<QString>("message");
    // A missing most-like choice is reported first, whether or not a least-like choice was made.
    QTest::newRow("nothing chosen") << -1 << -1 << QStringLiteral("最符合的选项未选!");
    QTest::newRow("least-like only") << -1 << int(A) << QStringLiteral("最符合的选项未选!");
    QTest::newRow("most-like only") << int(C) << -1 << QStringLiteral("最不符合的选项未选!");
    QTest::newRow("B for both") << int(B) << int(B) << QStringLiteral("最符合的与最不符合的不能是同一选项!");
    QTest::newRow("two different choices") << int(A) << int(B) << QString();
}

void TestForcedChoice::nextChecks()
{
    QFETCH(int, most);
    QFETCH(int, least);
    QFETCH(QString, message);
    auto run = loadRun();
    QVERIFY(run);
    // A loaded run starts on item 1, showing its number line and then its three statements.
    QCOMPARE(run->itemLines(),
             (QStringList{QStringLiteral("1、"), QStringLiteral("甲句1"), QStringLiteral("乙句1"), QStringLiteral("丙句1")}));
    run->chooseMost(most);
    run->chooseLeast(least);
    QString shown;
    // next succeeds only when no message is given, and only then does the cursor move to item 2.
    QCOMPARE(run->next(&shown), message.isEmpty());
    QCOMPARE(shown, message);
    QCOMPARE(run->cursor(), message.isEmpty() ? 1 : 0);
}

void TestForcedChoice::itemsAfterTheTwentiethScoreZero()
{
    auto run = loadRun(24);
    QVERIFY(run);
    // After chooseAll, the cursor is on the last item, index 23.
    chooseAll(*run, A, B);
    // Items 21 to 24 still need both choices.
    run->moveTo(22);
    run->chooseLeast(A);
    run->chooseMost(A);
    ScoreOutcome out = run->score();
    QVERIFY(!out.complete);
    QCOMPARE(out.message, QStringLiteral("最符合的与最不符合的不能是同一选项!"));
    // The refusal leaves the cursor on the item it names.
    QCOMPARE(run->cursor(), 22);
    run->chooseLeast(C);
    // Walk to the end: the last item stays, at its end.
    QString message;
    // From index 22, the first next moves to 23. The second still succeeds but stays on the last
    // item.
    QVERIFY(run->next(&message));
    QVERIFY(run->next(&message));
    QCOMPARE(run->cursor(), 23);
    QVERIFY(run->atEnd());
    out = run->score();
    QVERIFY2(out.complete, qPrintable(out.message));
    for (int k = 20; k < 24; ++k)
        QCOMPARE(run->itemScores()[k], 0.0);
    // A, B on items 1-20: rows score 3, 5, 1, 7, 3, 5 by key row.
    double expected = 0;
    // The expected total sums the key for items 1 to 20 only, while itemCount still counts all 24.
    for (int k = 1; k <= 20; ++k)
        expected += *forcedChoiceKey(k, A, B);
    QCOMPARE(m_session.total, expected);
    QCOMPARE(m_session.itemCount, 24);
}

void TestForcedChoice::scoringRefusals_data()
{
    QTest::addColumn<int>("item"); // 0-based
    QTest::addColumn<int>("most");
    QTest::addColumn<int>("least");
    QTest::addColumn<QString>("message");
    // The item column is 0-based and the message is 1-based, so index 3 is item 4.
    QTest::newRow("item 4 without a least-like choice") << 3 << int(A) << -1 << QStringLiteral("第4题未做!");
    QTest::newRow("item 9 without any choice") << 8 << -1 << -1 << QStringLiteral("第9题未做!");
    QTest::newRow("item 20 with the same choice twice")
        << 19 << int(C) << int(C) << QStringLiteral("最符合的与最不符合的不能是同一选项!");
}

void TestForcedChoice::scoringRefusals()
{
    QFETCH(int, item);
    QFETCH(int, most);
    QFETCH(int, least);
    auto run = loadRun();
    QVERIFY(run);
    for (int k = 0; k < run->itemCount(); ++k) {
        run->moveTo(k);
        run->chooseMost(k == item ? most : int(A));
        run->chooseLeast(k == item ? least : int(B));
    }
    // The cursor starts at 0, so score must move it to the refused item.
    run->moveTo(0);
    const ScoreOutcome out = run->score();
    QVERIFY(!out.complete);
    QTEST(out.message, "message");
    QCOMPARE(run->cursor(), item);
    // A refused score leaves no result waiting to be saved.
    QVERIFY(!m_session.unsavedResult());
}

void TestForcedChoice::resultLinesAndSave()
{
    auto run = loadRun();
    QVERIFY(run);
    chooseAll(*run, C, A);
    const ScoreOutcome out = run->score();
    QVERIFY2(out.complete, qPrintable(out.message));
    // C, A by key row: 7, 1, 5, 3, 3, 5. F1 = items 1, 5, 9, 13, 17 = 7 + 5 + 3 + 1 + 7.
    QCOMPARE(m_session.factors[0].sum, 23.0);
    // A sum of 23 over 5 items gives 4.6.
    QCOMPARE(m_session.factors[0].average, 4.6);
    QStringList lines = out.lines;
    QCOMPARE(lines.mid(0, 4), (QStringList{QStringLiteral("本次测试已完成！"), QStringLiteral("姓名：张三"),
                                           QStringLiteral("详细测试结果："), QStringLiteral("F1:F1一般")}));
    // F2 is shown as its sum, not as a conclusion text.
    QCOMPARE(lines[4], QStringLiteral("F2:得分: ") + QString::number(m_session.factors[1].sum));
    QCOMPARE(lines.mid(7), (QStringList{QStringLiteral("迫选问卷测试结果："),
                                        QStringLiteral("测试总分：") + QString::number(m_session.total),
                                        QStringLiteral("测试试题数：20"),
                                        QStringLiteral("测试平均分：") + QString::number(m_session.average),
                                        QStringLiteral("结论：均衡")}));
    auto info = m_home->openInfo();
    const SaveOutcome saved = saveScoredResult(*info, run->storedResult(), m_session);
    QVERIFY(saved.saved);
    // Four factor rows, and one item row for each of the 20 items.
    QCOMPARE(info->scalar(QStringLiteral("select count(*) from jgmx where jgid=:p"), {saved.id}).toInt(), 4);
    QCOMPARE(info->scalar(QStringLiteral("select count(*) from jgmxx where jgid=:p"), {saved.id}).toInt(), 20);
    // Item 1 is stored under topid "题号：1" with score 7, its key for C most and A least.
    QCOMPARE(info->scalar(QStringLiteral("select sorc from jgmxx where jgid=:p and topid=:t"),
                          {saved.id, QStringLiteral("题号：1")})
                 .toDouble(),
             7.0);
}

QTEST_MAIN(TestForcedChoice)
#include "tst_forcedchoice.moc"
