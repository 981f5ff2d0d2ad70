// The picture-matrix run: the IQ and its grade, scoring as answers come, the sets, the result
// lines, the places where the norm gives no IQ, and what the save stores.
#include "DedicatedFixtures.h"

#include "testing/PictureMatrixRun.h"

#include <QtTest>

// The run tests build a bank in a TestHome, choose test 18 for a subject, then drive a
// PictureMatrixRun; the IQ tests call the free functions directly.
class TestPictureMatrix : public QObject {
    Q_OBJECT
private slots:
    void iqAndGrade_data();
    void iqAndGrade();
    void gradeBands_data();
    void gradeBands();
    void runScoresSetsAndIq();
    void iqLeftOpen_data();
    void iqLeftOpen();
    void answersAreForwardOnly();
    void storedResultHasNoExplanations();
    void testWithoutItemsWarns();

private:
    // Answers item k correctly when correct(k), else with a wrong candidate.
    static void answerAll(PictureMatrixRun& run, const std::function<bool(int)>& correct);
};

// Answers every item from 1 to itemCount in order; a refused answer fails the QVERIFY, which
// returns from this helper only.
void TestPictureMatrix::answerAll(PictureMatrixRun& run, const std::function<bool(int)>& correct)
{
    for (int k = 1; k <= run.itemCount(); ++k) {
        // The fixture gives the right candidate for item k.
        const int right = fixtures::pictureAnswer(k);
        // Maps 1–6 onto 2–6 and then 1: a right answer of 6 gives 1, one of 3 gives 4.
        QVERIFY(run.answer(correct(k) ? right : right % 6 + 1)); // right % 6 + 1 is never right
    }
}

void TestPictureMatrix::iqAndGrade_data()
{
    // IQ = (total − mean) / sd × 15 + 100, with the fraction dropped: 52 against 40/8 gives 22.5 +
    // 100 = 122.5, and so 122.
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("mean");
    QTest::addColumn<double>("sd");
    QTest::addColumn<int>("iq");
    QTest::addColumn<QString>("grade");
    QTest::newRow("52 against 40/8: 122.5 truncated") << 52.0 << 40 << 8.0 << 122 << QStringLiteral("优秀");
    QTest::newRow("total equal to the mean") << 40.0 << 40 << 8.0 << 100 << QStringLiteral("中等（一般）");
    QTest::newRow("24: exactly 70") << 24.0 << 40 << 8.0 << 70 << QStringLiteral("边缘");
    // −17 / 8 × 15 = −31.875, so 68.125, and so 68, below the 70 that opens 边缘.
    QTest::newRow("23: 68.125") << 23.0 << 40 << 8.0 << 68 << QStringLiteral("弱智");
    // 32 / 8 × 15 = 60, so 160.
    QTest::newRow("far above") << 72.0 << 40 << 8.0 << 160 << QStringLiteral("极优");
    QTest::newRow("fraction dropped: 14.29") << 0.0 << 40 << 7.0 << 14 << QStringLiteral("弱智");
    // −40 / 3.5 × 15 = −171.43, so −71.43, which truncates to −71, not −72.
    QTest::newRow("negative IQ truncates toward zero: -71.43") << 0.0 << 40 << 3.5 << -71 << QStringLiteral("弱智");
}

void TestPictureMatrix::iqAndGrade()
{
    QFETCH(double, total);
    QFETCH(int, mean);
    QFETCH(double, sd);
    // An empty result would mean no IQ; every row here expects one.
    const auto iq = iqFor(total, mean, sd);
    QVERIFY(iq);
    QTEST(iq->iq, "iq");
    QTEST(iq->grade, "grade");
}

void TestPictureMatrix::gradeBands_data()
{
    QTest::addColumn<int>("iq");
    QTest::addColumn<QString>("grade");
    // Each band edge is tested on both sides: 130 and up, 120–129, 110–119, 90–109, 80–89, 70–79,
    // below 70.
    const std::pair<int, const char*> bands[] = {{130, "极优"}, {129, "优秀"}, {120, "优秀"}, {119, "中上（聪明）"},
                                                {110, "中上（聪明）"}, {109, "中等（一般）"}, {90, "中等（一般）"},
                                                {89, "中下（迟钝）"}, {80, "中下（迟钝）"}, {79, "边缘"},
                                                {70, "边缘"}, {69, "弱智"}};
    // Each row is named by its IQ.
    for (const auto& [iq, grade] : bands)
        QTest::newRow(qPrintable(QString::number(iq))) << iq << QString::fromUtf8(grade);
}

void TestPictureMatrix::gradeBands()
{
    QFETCH(int, iq);
    QTEST(iqGradeText(iq), "grade");
}

void TestPictureMatrix::runScoresSetsAndIq()
{
    TestHome home;
    home.bank().addNode({1, 0, QStringLiteral("测试目录"), 0, 0, 0, 0, QStringLiteral("男女"), {}});
    fixtures::writePictureTest(home.bank(), QByteArray("\x89PNG"));
    home.finishBank();
    auto bank = home.openBank();
    SessionContext s;
    // 12 years: the launcher has already turned the months into adjusted years.
    fixtures::chooseBankTest(*bank, s, 18, QStringLiteral("男"), 12);
    PictureMatrixRun run(*bank, s);
    // nullptr: no warning text is wanted from a successful load.
    QVERIFY(run.load(nullptr));
    QCOMPARE(run.itemCount(), 24);
    QCOMPARE(s.factors.size(), 2); // every set, whatever the rows' age and sex
    QCOMPARE(run.progressText(), QStringLiteral("测试进行中...1/24"));

    // Set A: 9 of 12 right (items 1, 5, 9 wrong); set B: all 12 right.
    answerAll(run, [](int k) { return !(k == 1 || k == 5 || k == 9); });
    QVERIFY(run.finished());
    QVERIFY(s.unsavedResult());
    QCOMPARE(s.factors[0].count, 12);
    // The set sum counts right answers as 1 each.
    QCOMPARE(s.factors[0].sum, 9.0);
    QCOMPARE(s.factors[0].average, 0.7); // 0.75: an exact half rounds down
    QCOMPARE(s.total, 21.0);
    QCOMPARE(s.average, 0.9);            // 21 / 24 = 0.875
    // Item 1 was wrong and item 2 right.
    QCOMPARE(run.itemScores()[0], 0.0);
    QCOMPARE(run.itemScores()[1], 1.0);
    // (21 - 20) / 4 x 15 + 100 = 103.75
    const QStringList expected{QStringLiteral("本次测试已完成！"),
                               QStringLiteral("姓名：张三"),
                               QStringLiteral("详细测试结果："),
                               QStringLiteral("A组:题目数12  正确数：9"),
                               QStringLiteral("B组:题目数12  正确数：12"),
                               QStringLiteral("图形测验测试结果："),
                               QStringLiteral("测试总分：21"),
                               QStringLiteral("测试试题数：24"),
                               QStringLiteral("测试平均分：0.9"),
                               QStringLiteral("结论：该测试人员智商:103，等级:中等（一般）")};
    // 103.75 is truncated to 103, in the 90–109 band.
    QCOMPARE(run.resultLines(), expected);
}

void TestPictureMatrix::iqLeftOpen_data()
{
    QTest::addColumn<QString>("sex");
    QTest::addColumn<double>("years");
    QTest::addColumn<bool>("emptySet");
    QTest::addColumn<QString>("conclusion");
    QTest::addColumn<QString>("setLine");
    QTest::newRow("no AverageSD row for the age")
        << QStringLiteral("男") << 5.0 << false
        << QStringLiteral("常模表(AverageSD)中没有5岁男性的平均数和标准差，无法计算智商") << QString();
    QTest::newRow("sd 0") << QStringLiteral("女") << 12.0 << false
                          << QStringLiteral("常模表(AverageSD)中12岁女性的标准差为0，无法计算智商") << QString();
    QTest::newRow("a set naming no item")
        << QStringLiteral("男") << 12.0 << true << QStringLiteral("该测试人员智商:115，等级:中上（聪明）")
        << QStringLiteral("空组:题目数0  正确数：0（本组在试题库中没有题目，无平均分）");
}

void TestPictureMatrix::iqLeftOpen()
{
    QFETCH(QString, sex);
    QFETCH(double, years);
    QFETCH(bool, emptySet);
    TestHome home;
    home.bank().addNode({1, 0, QStringLiteral("测试目录"), 0, 0, 0, 0, QStringLiteral("男女"), {}});
    fixtures::writePictureTest(home.bank(), QByteArray("\x89PNG"), emptySet);
    home.finishBank();
    auto bank = home.openBank();
    SessionContext s;
    fixtures::chooseBankTest(*bank, s, 18, sex, years);
    PictureMatrixRun run(*bank, s);
    QVERIFY(run.load(nullptr));
    // All 24 right; for 12-year-old males that gives (24 − 20) / 4 × 15 + 100 = 115 in the third
    // row.
    answerAll(run, [](int) { return true; });
    QVERIFY(run.finished());
    QTEST(s.conclusion, "conclusion");
    // The conclusion closes the result lines, whether it holds an IQ or the reason there is none.
    QCOMPARE(run.resultLines().last(), QStringLiteral("结论：") + s.conclusion);
    QFETCH(QString, setLine);
    // Only the empty-set row expects a line for its set.
    if (!setLine.isEmpty()) {
        QVERIFY(run.resultLines().contains(setLine));
        // A set with no items gets average 0 instead of a division by zero.
        QCOMPARE(s.factors.last().average, 0.0);
    }
}

void TestPictureMatrix::answersAreForwardOnly()
{
    TestHome home;
    home.bank().addNode({1, 0, QStringLiteral("测试目录"), 0, 0, 0, 0, QStringLiteral("男女"), {}});
    fixtures::writePictureTest(home.bank(), QByteArray("\x89PNG"));
    // An item in no set: right or wrong, it counts for nothing.
    BankItem extra;
    // Item 25 of test 18, in no set; candidate 1 scores 2 and the others have no score.
    extra.hmid = 18;
    extra.number = 25;
    for (int o = 1; o <= 6; ++o)
        extra.options.push_back({QStringLiteral("图%1").arg(o), o == 1 ? std::optional<double>(2) : std::nullopt});
    extra.picture = QByteArray("\x89PNG");
    home.bank().addItem(extra);
    home.finishBank();
    auto bank = home.openBank();
    SessionContext s;
    fixtures::chooseBankTest(*bank, s, 18, QStringLiteral("男"), 12);
    PictureMatrixRun run(*bank, s);
    QVERIFY(run.load(nullptr));
    // Item 1 has six candidates, so 7 is refused and the cursor stays on item 1.
    QVERIFY(!run.answer(7)); // beyond the six candidates of item 1: nothing happens
    QCOMPARE(run.cursor(), 0);
    for (int k = 1; k <= 24; ++k)
        QVERIFY(run.answer(fixtures::pictureAnswer(k)));
    // 24 answers leave item 25 open.
    QVERIFY(!run.finished());
    QVERIFY(run.answer(2));
    QVERIFY(run.finished());
    // Index 24 is item 25; it scores 0 here.
    QCOMPARE(run.itemScores()[24], 0.0);
    // The total sums only the two sets, so item 25 adds nothing.
    QCOMPARE(s.total, 24.0);
    QVERIFY(!run.answer(1)); // no answer after the last item
}

void TestPictureMatrix::storedResultHasNoExplanations()
{
    TestHome home;
    home.bank().addNode({1, 0, QStringLiteral("测试目录"), 0, 0, 0, 0, QStringLiteral("男女"), {}});
    fixtures::writePictureTest(home.bank(), QByteArray("\x89PNG"));
    home.finishBank();
    auto bank = home.openBank();
    auto info = home.openInfo();
    SessionContext s;
    fixtures::chooseBankTest(*bank, s, 18, QStringLiteral("男"), 12);
    PictureMatrixRun run(*bank, s);
    QVERIFY(run.load(nullptr));
    // Items 1 and 2 wrong: 22 right, 10 of them in set A.
    answerAll(run, [](int k) { return k > 2; });
    const StoredResult r = run.storedResult();
    QCOMPARE(r.columns, StoredResult::Columns::WithoutFactorExplanations);
    QCOMPARE(int(r.items.size()), 24);
    // 1.0, as a right answer scores 1.
    QCOMPARE(r.maxAverage, 1.0);
    const SaveOutcome saved = saveScoredResult(*info, r, s);
    QVERIFY(saved.saved);
    const auto factors = info->rows(QStringLiteral("select * from jgmx where jgid=:p order by hmna"), {saved.id});
    QCOMPARE(int(factors.size()), 2);
    QCOMPARE(factors[0].value("sumcount").toDouble(), 10.0);
    // 10 / 12 = 0.833, stored as 0.8.
    QCOMPARE(factors[0].value("avgcount").toDouble(), 0.8);
    QVERIFY(factors[0].value("type").isNull());
    QCOMPARE(info->scalar(QStringLiteral("select sum(sorc) from jgmxx where jgid=:p"), {saved.id}).toDouble(), 22.0);
    // (22 − 20) / 4 × 15 + 100 = 107.5, truncated to 107.
    QCOMPARE(info->scalar(QStringLiteral("select type from jg where id=:p"), {saved.id}).toString(),
             QStringLiteral("该测试人员智商:107，等级:中等（一般）"));
}

void TestPictureMatrix::testWithoutItemsWarns()
{
    TestHome home;
    // Node 48 with no items written for it.
    home.bank().addNode({48, 0, QStringLiteral("空图形"), 8, 1, 1199, 60, QStringLiteral("男女"), {}});
    home.finishBank();
    auto bank = home.openBank();
    SessionContext s;
    fixtures::chooseBankTest(*bank, s, 48, QStringLiteral("男"), 12);
    PictureMatrixRun run(*bank, s);
    QString warning;
    // load fails and fills the warning with the test's name.
    QVERIFY(!run.load(&warning));
    QCOMPARE(warning, QStringLiteral("数据库中不存在空图形试题集"));
}

QTEST_MAIN(TestPictureMatrix)
#include "tst_picturematrix.moc"
