// The life-events run: the product score, the good- and bad-event totals of factors 4 and 5,
// the check of "下一题目", unanswered and half-rated events at "统计", and the result lines.
#include "DedicatedFixtures.h"

#include "testing/LifeEventsRun.h"

#include <QtTest>

using R = LifeEventsRun;

// Each test builds a bank with loadRun, calls load itself, then scores into m_session. cleanup
// drops the bank and then the home.
class TestLifeEvents : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void eventScores_data();
    void eventScores();
    void nextChecksHappenedEvents_data();
    void nextChecksHappenedEvents();
    void scoringRefusals_data();
    void scoringRefusals();
    void resultLinesAndSave();
    void fewerThanFiveFactorsIsRefused();

private:
    std::unique_ptr<LifeEventsRun> loadRun(int factors = 5);
    static void rate(LifeEventsRun& run, int index, QVector<int> ratings);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_bank;
    SessionContext m_session;
};

void TestLifeEvents::init()
{
}

void TestLifeEvents::cleanup()
{
    // The bank handle is closed before the home it was opened from.
    m_bank.reset();
    m_home.reset();
}

// Builds a life-events bank with the given factor count but does not load the run, so
// fewerThanFiveFactorsIsRefused can watch load refuse.
std::unique_ptr<LifeEventsRun> TestLifeEvents::loadRun(int factors)
{
    m_home = std::make_unique<TestHome>();
    m_home->bank().addNode({1, 0, QStringLiteral("测试目录"), 0, 0, 0, 0, QStringLiteral("男女"), {}});
    fixtures::writeLifeEventsTest(m_home->bank(), factors);
    m_home->finishBank();
    m_bank = m_home->openBank();
    // Test 102, chosen for a woman aged 360 months.
    fixtures::chooseBankTest(*m_bank, m_session, 102, QStringLiteral("女"), 360);
    auto run = std::make_unique<LifeEventsRun>(*m_bank, m_session);
    return run;
}

// Ratings as stored values [frequency, nature, strength, duration]; -1 leaves a group unchosen.
void TestLifeEvents::rate(LifeEventsRun& run, int index, QVector<int> ratings)
{
    // Moving first makes the choices below apply to that event.
    run.moveTo(index);
    const R::Rating order[] = {R::Frequency, R::Nature, R::Strength, R::Duration};
    for (int g = 0; g < 4; ++g)
        if (ratings[g] != R::kUnrated)
            run.choose(order[g], R::choiceOfValue(order[g], ratings[g]));
}

void TestLifeEvents::eventScores_data()
{
    QTest::addColumn<QVector<int>>("ratings"); // of event 5 (factor 工作); the others did not happen
    QTest::addColumn<double>("score");
    QTest::addColumn<int>("goodCount");
    QTest::addColumn<double>("goodSum");
    QTest::addColumn<int>("badCount");
    QTest::addColumn<double>("badSum");
    // An event's score is frequency times strength times duration: 2 x 2 x 3 = 12. Nature 1 counts
    // the event as bad, and nature 0 counts it as good.
    QTest::newRow("twice, bad, moderate, within a year: 2x2x3")
        << QVector<int>{2, 1, 2, 3} << 12.0 << 0 << 0.0 << 1 << 12.0;
    QTest::newRow("did not happen: 0, neither") << QVector<int>{0, -1, -1, -1} << 0.0 << 0 << 0.0 << 0 << 0.0;
    QTest::newRow("once, good, no effect, three months: 0 but one more good event")
        << QVector<int>{1, 0, 0, 1} << 0.0 << 1 << 0.0 << 0 << 0.0;
    QTest::newRow("three times or more, good, extreme, over a year: 3x4x4")
        << QVector<int>{3, 0, 4, 4} << 48.0 << 1 << 48.0 << 0 << 0.0;
    // The subject first said it happened and called it good, then chose "未发生": the hidden
    // rating does not make it a good event.
    QTest::newRow("nature left from before 未发生") << QVector<int>{0, 0, 2, 2} << 0.0 << 0 << 0.0 << 0 << 0.0;
}

void TestLifeEvents::eventScores()
{
    QFETCH(QVector<int>, ratings);
    auto run = loadRun();
    QVERIFY(run->load(nullptr));
    for (int k = 0; k < run->itemCount(); ++k)
        rate(*run, k, {0, -1, -1, -1});
    // For the row with a hidden nature, event 5 is first rated as happened once with the given
    // nature, strength and duration, then changed to 未发生.
    if (ratings[0] == 0 && ratings[1] != R::kUnrated) {
        rate(*run, 4, {1, ratings[1], ratings[2], ratings[3]});
        rate(*run, 4, {0, -1, -1, -1});
    } else {
        rate(*run, 4, ratings);
    }
    const ScoreOutcome out = run->score();
    QVERIFY2(out.complete, qPrintable(out.message));
    // With only event 5 happening, its score, the total and the 工作 sum are the same number.
    QTEST(run->itemScores()[4], "score");
    QTEST(m_session.total, "score");
    QTEST(m_session.factors[1].sum, "score"); // 工作 holds events 4 to 6
    QCOMPARE(m_session.factors[1].count, 3);
    // factors[3] counts good events and factors[4] counts bad ones; an event scoring 0 still
    // counts.
    QTEST(m_session.factors[3].count, "goodCount");
    QTEST(m_session.factors[3].sum, "goodSum");
    QTEST(m_session.factors[4].count, "badCount");
    QTEST(m_session.factors[4].sum, "badSum");
}

void TestLifeEvents::nextChecksHappenedEvents_data()
{
    QTest::addColumn<QVector<int>>("ratings");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<bool>("details");
    // details tells whether the run shows nature, strength and duration, which these rows expect
    // once a frequency above 0 is chosen.
    QTest::newRow("no frequency yet") << QVector<int>{-1, -1, -1, -1} << false << false;
    QTest::newRow("未发生 moves on without the others") << QVector<int>{0, -1, -1, -1} << true << false;
    QTest::newRow("happened without a nature") << QVector<int>{1, -1, 2, 2} << false << true;
    QTest::newRow("happened without a strength") << QVector<int>{2, 1, -1, 2} << false << true;
    QTest::newRow("happened without a duration") << QVector<int>{3, 0, 1, -1} << false << true;
    QTest::newRow("happened with all three") << QVector<int>{1, 1, 0, 4} << true << true;
}

void TestLifeEvents::nextChecksHappenedEvents()
{
    QFETCH(QVector<int>, ratings);
    QFETCH(bool, moves);
    auto run = loadRun();
    QVERIFY(run->load(nullptr));
    rate(*run, 0, ratings);
    QTEST(run->detailsShown(), "details");
    QString message;
    // A happened event missing any of its three ratings blocks next with the same message,
    // whichever rating is missing.
    QCOMPARE(run->next(&message), moves);
    QCOMPARE(run->cursor(), moves ? 1 : 0);
    QCOMPARE(message, moves ? QString() : QStringLiteral("漏选掉了选项!请重选!"));
    if (moves) {
        // Revisiting shows exactly the ratings made, the duration included.
        QVERIFY(run->previous());
        const R::Ratings& kept = run->currentRatings();
        // Unchosen groups come back as -1.
        QCOMPARE((QVector<int>{kept.frequency, kept.nature, kept.strength, kept.duration}), ratings);
        QVERIFY(!run->previous()); // the first item
    }
}

void TestLifeEvents::scoringRefusals_data()
{
    QTest::addColumn<int>("gap");           // 0-based event left as given below
    QTest::addColumn<QVector<int>>("ratings");
    QTest::addColumn<QString>("message");
    QTest::newRow("event 5 not rated") << 4 << QVector<int>{-1, -1, -1, -1} << QStringLiteral("第5题未做!");
    QTest::newRow("event 3 happened without a duration")
        << 2 << QVector<int>{2, 1, 3, -1} << QStringLiteral("第3题未做!");
    QTest::newRow("event 6 happened without a nature")
        << 5 << QVector<int>{1, -1, 3, 2} << QStringLiteral("第6题未做!");
}

void TestLifeEvents::scoringRefusals()
{
    QFETCH(int, gap);
    QFETCH(QVector<int>, ratings);
    auto run = loadRun();
    QVERIFY(run->load(nullptr));
    for (int k = 0; k < run->itemCount(); ++k)
        rate(*run, k, k == gap ? ratings : QVector<int>{1, 1, 1, 1});
    run->moveTo(0);
    const ScoreOutcome out = run->score();
    QVERIFY(!out.complete);
    QTEST(out.message, "message");
    QCOMPARE(run->cursor(), gap); // the page shows the item reported
    // A refused score leaves the run unscored and nothing to save.
    QVERIFY(!run->scored());
    QVERIFY(!m_session.unsavedResult());
}

void TestLifeEvents::resultLinesAndSave()
{
    auto run = loadRun();
    QVERIFY(run->load(nullptr));
    rate(*run, 0, {1, 0, 2, 2});  // 4, good
    rate(*run, 1, {0, -1, -1, -1});
    rate(*run, 2, {3, 1, 3, 3});  // 27, bad
    rate(*run, 3, {1, 1, 1, 3});  // 3, bad
    rate(*run, 4, {2, 0, 4, 1});  // 8, good
    rate(*run, 5, {0, -1, -1, -1});
    const ScoreOutcome out = run->score();
    QVERIFY2(out.complete, qPrintable(out.message));
    QVERIFY(m_session.unsavedResult());
    // 家庭 holds events 1 to 3, so 4 + 0 + 27 = 31. 工作 is 3 + 8 + 0 = 11, good events sum to 4 + 8 =
    // 12, and bad events to 27 + 3 = 30. The total of 42 over 6 events averages 7.
    const QStringList expected{QStringLiteral("本次测试已完成！"),
                               QStringLiteral("姓名：张三"),
                               QStringLiteral("详细测试结果："),
                               QStringLiteral("家庭:家庭影响大"),    // 31
                               QStringLiteral("工作:得分: 11"),      // no norm: the sum unrounded
                               QStringLiteral("其他:得分: 0"),
                               QStringLiteral("正性事件:好事不多"), // 12
                               QStringLiteral("负性事件:得分: 30"),
                               QStringLiteral("生活事件测试结果："),
                               QStringLiteral("测试总分：42"),
                               QStringLiteral("测试试题数：6"),
                               QStringLiteral("测试平均分：7"),
                               QStringLiteral("结论：总影响大")};
    QCOMPARE(out.lines, expected);
    // 31 over 3 events is 10.33, kept as 10.3.
    QCOMPARE(m_session.factors[0].average, 10.3);
    // Two good and two bad events; the two that did not happen count as neither.
    QCOMPARE(m_session.factors[3].count, 2);
    QCOMPARE(m_session.factors[4].count, 2);

    auto info = m_home->openInfo();
    const SaveOutcome saved = saveScoredResult(*info, run->storedResult(), m_session);
    QVERIFY(saved.saved);
    // The header stores the total and the overall conclusion.
    QCOMPARE(info->scalar(QStringLiteral("select sumcount from jg where id=:p"), {saved.id}).toDouble(), 42.0);
    QCOMPARE(info->scalar(QStringLiteral("select type from jg where id=:p"), {saved.id}).toString(),
             QStringLiteral("总影响大"));
    const auto factors = info->rows(QStringLiteral("select * from jgmx where jgid=:p"), {saved.id});
    // One row for each of the five factors, including the good and bad totals.
    QCOMPARE(int(factors.size()), 5);
    QCOMPARE(info->scalar(QStringLiteral("select type from jgmx where jgid=:p and hmna='家庭'"), {saved.id}).toString(),
             QStringLiteral("家庭影响大"));
    const auto items = info->rows(QStringLiteral("select * from jgmxx where jgid=:p"), {saved.id});
    QCOMPARE(int(items.size()), 6);
    // Event 3 is stored under "题号：3" with its product of 27.
    QCOMPARE(info->scalar(QStringLiteral("select sorc from jgmxx where jgid=:p and topid=:t"),
                          {saved.id, QStringLiteral("题号：3")})
                 .toDouble(),
             27.0);
}

void TestLifeEvents::fewerThanFiveFactorsIsRefused()
{
    auto run = loadRun(4);
    QString warning;
    // With four factors, load fails and fills in the warning.
    QVERIFY(!run->load(&warning));
    QVERIFY2(warning.contains(QStringLiteral("至少需要5个")), qPrintable(warning));
}

QTEST_MAIN(TestLifeEvents)
#include "tst_lifeevents.moc"
