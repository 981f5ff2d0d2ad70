// The digit-cancellation run: the tallies of a grid left with "下一题" or by the time limit,
// crossing and uncrossing, the countdown, finishing every grid, the result text and the save.
#include "DedicatedFixtures.h"

#include "testing/CancellationRun.h"

#include <QtTest>

// Every slot builds a fresh home and bank through loadRun, while m_session is a member and stays
// the same object for all slots.
class TestCancellation : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void gridTally_data();
    void gridTally();
    void clicksOnlyWhileRunningAndTwiceUncrosses();
    void countdownEndsOnTheTickAfterZero();
    void finishingEveryGridStopsTheCountdown();
    void nothingCrossedAndTimeUpScoresZero();
    void shortGridIsRefused();
    void shortSaveStoresScoreAndThreeRows();

private:
    std::unique_ptr<CancellationRun> loadRun(const QStringList& grids);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_bank;
    SessionContext m_session;
};

void TestCancellation::cleanup()
{
    // The bank is released before the home it was opened from.
    m_bank.reset();
    m_home.reset();
}

// Writes a bank with root catalog node 1 and a cancellation test made from the given digit
// strings, then opens it and chooses test 133 in m_session for a male subject aged 120.
std::unique_ptr<CancellationRun> TestCancellation::loadRun(const QStringList& grids)
{
    m_home = std::make_unique<TestHome>();
    m_home->bank().addNode({1, 0, QStringLiteral("测试目录"), 0, 0, 0, 0, QStringLiteral("男女"), {}});
    fixtures::writeCancellationTest(m_home->bank(), grids);
    m_home->finishBank();
    m_bank = m_home->openBank();
    fixtures::chooseBankTest(*m_bank, m_session, 133, QStringLiteral("男"), 120);
    return std::make_unique<CancellationRun>(*m_bank, m_session);
}

void TestCancellation::gridTally_data()
{
    QTest::addColumn<QVector<int>>("cells");
    QTest::addColumn<bool>("timeUp");
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<int>("missed");
    // Every row reads 3245678: 3s in cells 0, 7, 14, 21, 28; an 8 in cell 6.
    const QVector<int> fourThreesAndAnEight{0, 7, 14, 21, 6};
    QTest::newRow("four of five 3s and an 8, 下一题") << fourThreesAndAnEight << false << 4 << 1 << 1;
    // The tallies match the row above except that missed is 0: when time runs out, the uncrossed 3
    // in cell 28 is not counted as missed.
    QTest::newRow("the same when time runs out") << fourThreesAndAnEight << true << 4 << 1 << 0;
    QTest::newRow("nothing crossed, 下一题") << QVector<int>{} << false << 0 << 0 << 5;
    QTest::newRow("every 3 and nothing else") << QVector<int>{0, 7, 14, 21, 28} << false << 5 << 0 << 0;
    // Crossing cell 0 twice leaves it uncrossed, so only the 8 in cell 6 counts, as 1 wrong, and
    // all five 3s are missed.
    QTest::newRow("a cell crossed twice is uncrossed") << QVector<int>{0, 0, 6} << false << 0 << 1 << 5;
    // Cell 34 is the last of the 35 cells and holds an 8, so crossing it counts as wrong; with
    // time up nothing is missed.
    QTest::newRow("last cell of the grid") << QVector<int>{34} << true << 0 << 1 << 0;
}

void TestCancellation::gridTally()
{
    QFETCH(QVector<int>, cells);
    QFETCH(bool, timeUp);
    // Two grids are loaded so that nextGrid moves on to a second grid instead of ending the run.
    auto run = loadRun({fixtures::gridOfFiveThrees(), fixtures::gridOfFiveThrees()});
    QVERIFY(run->load(nullptr));
    QVERIFY(run->start());
    for (int cell : cells)
        QVERIFY(run->toggle(cell));
    if (timeUp) {
        // There are kSeconds + 1 ticks because the countdown ends only on the tick after it
        // reaches zero.
        for (int t = 0; t <= CancellationRun::kSeconds; ++t)
            run->tick();
        QCOMPARE(run->ending(), CancellationRun::Ending::TimeUp);
    } else {
        run->nextGrid();
        QCOMPARE(run->gridsStarted(), 2);
        QCOMPARE(run->marks(), QStringLiteral("0").repeated(36)); // a fresh grid
    }
    // The second grid is untouched, so the tallies come from the first grid alone.
    QTEST(run->tally().correct, "correct");
    QTEST(run->tally().wrong, "wrong");
    QTEST(run->tally().missed, "missed");
}

void TestCancellation::clicksOnlyWhileRunningAndTwiceUncrosses()
{
    auto run = loadRun({fixtures::gridOfFiveThrees()});
    QVERIFY(run->load(nullptr));
    QCOMPARE(run->state(), CancellationRun::State::Loaded);
    QCOMPARE(run->timeText(), QStringLiteral("限时：180秒"));
    // With seven digits a row, row 1 column 0 is cell 7, a 3, and row 4 column 6 is cell 34, an 8.
    QCOMPARE(run->digit(1, 0), QLatin1Char('3'));
    QCOMPARE(run->digit(4, 6), QLatin1Char('8'));
    QVERIFY(!run->toggle(3)); // the grid does not accept clicks before "开始测试"
    QVERIFY(!run->tick());
    QVERIFY(run->start());
    // A second start is refused once the run is already running.
    QVERIFY(!run->start());
    QVERIFY(run->toggle(3));
    QVERIFY(run->crossed(3));
    QVERIFY(run->toggle(3));
    QVERIFY(!run->crossed(3));
    // Cell 35 is past the last cell, 34, so the toggle is refused.
    QVERIFY(!run->toggle(35));
}

void TestCancellation::countdownEndsOnTheTickAfterZero()
{
    auto run = loadRun({fixtures::gridOfFiveThrees(), fixtures::gridOfFiveThrees()});
    QVERIFY(run->load(nullptr));
    QVERIFY(run->start());
    // The first tick takes 180 seconds down to 179.
    QVERIFY(run->tick());
    QCOMPARE(run->timeText(), QStringLiteral("剩余时间:179秒"));
    // Ticks 2 to 180 bring the count to 0, but the run stays Running and nothing is yet marked
    // unsaved.
    for (int t = 2; t <= 180; ++t)
        run->tick();
    QCOMPARE(run->remaining(), 0);
    QCOMPARE(run->timeText(), QStringLiteral("剩余时间:0秒"));
    QCOMPARE(run->state(), CancellationRun::State::Running);
    QVERIFY(!m_session.unsavedResult());
    // Tick 181 ends the run, shows the time-up text and marks the session as holding an unsaved
    // result.
    QVERIFY(run->tick());
    QCOMPARE(run->state(), CancellationRun::State::Finished);
    QCOMPARE(run->timeText(), QStringLiteral("时间到，测试结束！"));
    QVERIFY(m_session.unsavedResult());
    // Once finished, both tick and toggle are refused.
    QVERIFY(!run->tick());
    QVERIFY(!run->toggle(0));
}

void TestCancellation::finishingEveryGridStopsTheCountdown()
{
    // The second grid is 35 threes, so crossing every cell gives 35 correct and none wrong.
    auto run = loadRun({fixtures::gridOfFiveThrees(), QStringLiteral("3").repeated(35)});
    QVERIFY(run->load(nullptr));
    QVERIFY(run->start());
    run->tick();
    run->toggle(0);
    // Only cell 0 was crossed in the first grid, which leaves 4 of its five 3s missed.
    run->nextGrid();
    for (int cell = 0; cell < 35; ++cell)
        run->toggle(cell);
    // Calling nextGrid on the last grid finishes the run with Ending::LastGrid.
    run->nextGrid();
    QCOMPARE(run->state(), CancellationRun::State::Finished);
    QCOMPARE(run->ending(), CancellationRun::Ending::LastGrid);
    QCOMPARE(run->gridsStarted(), 2);
    QCOMPARE(run->tally().correct, 36);
    QCOMPARE(run->tally().missed, 4);
    QVERIFY(!run->tick()); // the countdown is over
    // Only one tick ran before the finish, and the countdown does not advance afterwards.
    QCOMPARE(run->remaining(), 179);
    // The total is correct minus wrong minus missed: 36 - 0 - 4 = 32.
    QCOMPARE(run->resultLines(),
             (QStringList{QStringLiteral("    您3分钟内进行了2题测试！"), QStringLiteral("    正确划掉36个3！"),
                          QStringLiteral("    错误划掉0个3！"), QStringLiteral("    落下漏划4个3！"),
                          QStringLiteral("    您测试的总得分:32分。")}));
}

void TestCancellation::nothingCrossedAndTimeUpScoresZero()
{
    auto run = loadRun({fixtures::gridOfFiveThrees(), fixtures::gridOfFiveThrees()});
    QVERIFY(run->load(nullptr));
    QVERIFY(run->start());
    // Ticks until the run leaves Running, which here happens only when time runs out.
    while (run->state() == CancellationRun::State::Running)
        run->tick();
    QCOMPARE(run->score(), 0);
    // Only the first grid was started, and with nothing crossed and time up the score is 0.
    QCOMPARE(run->resultLines().first(), QStringLiteral("    您3分钟内进行了1题测试！"));
    QCOMPARE(run->resultLines().last(), QStringLiteral("    您测试的总得分:0分。"));
}

void TestCancellation::shortGridIsRefused()
{
    // The second grid is 28 digits, short of the 35 a grid needs, so load fails and the warning
    // names grid 2.
    auto run = loadRun({fixtures::gridOfFiveThrees(), QStringLiteral("3245678").repeated(4)});
    QString warning;
    QVERIFY(!run->load(&warning));
    QCOMPARE(warning, QStringLiteral("划消测验第2题的数字表不足35个数字，无法进行此项测试"));
}

void TestCancellation::shortSaveStoresScoreAndThreeRows()
{
    auto run = loadRun({fixtures::gridOfFiveThrees(), fixtures::gridOfFiveThrees()});
    QVERIFY(run->load(nullptr));
    QVERIFY(run->start());
    // Cells 0 and 7 hold 3s and count as correct; cells 6 and 5 do not and count as wrong.
    for (int cell : {0, 7, 6, 5})
        run->toggle(cell);
    run->nextGrid(); // correct 2, wrong 2, missed 3
    run->toggle(0);
    while (run->state() == CancellationRun::State::Running)
        run->tick(); // + correct 1
    // Total correct is 2 + 1 = 3, wrong 2 and missed 3, so the score is -2.
    QCOMPARE(run->score(), 3 - 2 - 3);
    auto info = m_home->openInfo();
    // The saved header row holds the score, the test name and the user id, and leaves type and tmc
    // empty.
    const SaveOutcome saved = saveScoredResult(*info, run->storedResult(), m_session);
    QVERIFY(saved.saved);
    const auto header = info->rows(QStringLiteral("select * from jg where id=:p"), {saved.id});
    QCOMPARE(header.at(0).value("sumcount").toDouble(), -2.0);
    QCOMPARE(header.at(0).value("hmna").toString(), QStringLiteral("划消测验"));
    QCOMPARE(header.at(0).value("userid").toString(), QStringLiteral("A001"));
    QVERIFY(header.at(0).value("type").isNull());
    QVERIFY(header.at(0).value("tmc").isNull());
    // Exactly three jgmx rows are written, one for each tally, each with a sum and no average or
    // type.
    QCOMPARE(info->scalar(QStringLiteral("select count(*) from jgmx where jgid=:p"), {saved.id}).toInt(), 3);
    const std::pair<const char*, double> expected[] = {{"正确划掉", 3}, {"错误划掉", 2}, {"落下漏划", 3}};
    for (const auto& [name, sum] : expected) {
        const auto row = info->rows(QStringLiteral("select sumcount, avgcount, type from jgmx where jgid=:p and hmna=:n"),
                                    {saved.id, QString::fromUtf8(name)});
        QCOMPARE(int(row.size()), 1);
        QCOMPARE(row[0].value(0).toDouble(), sum);
        QVERIFY(row[0].value(1).isNull());
        QVERIFY(row[0].value(2).isNull());
    }
    // The count covers the whole jgmxx table, so a cancellation save writes no rows there.
    QCOMPARE(info->scalar(QStringLiteral("select count(*) from jgmxx")).toInt(), 0);
}

QTEST_MAIN(TestCancellation)
#include "tst_cancellation.moc"
