// The scenario rating: the age conversion examples, the presented items and their order,
// rating and revisiting, factor sums over the presented items, the total and the save content.
#include "LongTestBanks.h"
#include "TestHome.h"

#include "scales/ScenarioAgeConversion.h"
#include "scales/ScenarioRatingRun.h"
#include "testing/NormLookup.h"

#include <QtTest>

namespace {

// Aliases for the scenario bank's constants, so each SessionContext built by session() names the
// same test that initTestCase() writes into the bank.
constexpr int kHmid = kScenarioHmid;
const QString kTestName = kScenarioName;

} // namespace

class TestScenarioRating : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void conversionExamples_data();
    void conversionExamples();
    void remainderKeepsTheDividendSign();
    void tableCoversEveryMonth();
    void presentedItemsByAgeInSceneOrder_data();
    void presentedItemsByAgeInSceneOrder();
    void ratingMovingAndRevisiting();
    void scoringOverPresentedItemNumbers();
    void restoreFromSavedRatings();

private:
    SessionContext session(double age);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_bank;
};

// Runs once before the other slots, which all share m_bank: the scenario test is written and
// finishBank() is called before openBank(), so the bank that is opened already holds that test.
void TestScenarioRating::initTestCase()
{
    m_home = std::make_unique<TestHome>();
    writeScenarioTest(m_home->bank());
    m_home->finishBank();
    m_bank = m_home->openBank();
}

// The subject fields are the same for every slot. Only the age changes, given in months as the
// data rows use it, and it decides which items load() presents.
SessionContext TestScenarioRating::session(double age)
{
    SessionContext s;
    s.hmid = kHmid;
    s.testName = kTestName;
    s.subjectId = QStringLiteral("K01");
    s.subjectName = QStringLiteral("小红");
    s.subjectSex = QStringLiteral("女");
    s.age = age;
    return s;
}

// Each row gives the raw factor sum, the formula's value for that factor and month, and the final
// value. Rows where the last two differ show the limits: at 3 months the formula gives 36, which
// is raised to 50, and at 17 months it gives 153, which is lowered to 150. From 31 months there is
// no formula, so the formula column repeats the sum and only the limits apply.
void TestScenarioRating::conversionExamples_data()
{
    QTest::addColumn<int>("months");
    QTest::addColumn<int>("factor");
    QTest::addColumn<double>("sum");
    QTest::addColumn<double>("formula"); // the formula's value before the limits
    QTest::addColumn<double>("value");
    QTest::newRow("11 months, factor 1, 40") << 11 << 1 << 40.0 << 84.0 << 84.0;
    QTest::newRow("11 months, factor 2, 80") << 11 << 2 << 80.0 << 72.0 << 72.0;
    QTest::newRow("6 months, factor 1, 20: + 3 rem 2") << 6 << 1 << 20.0 << 66.0 << 66.0;
    QTest::newRow("5 months, factor 2, 40: - 9 rem 5") << 5 << 2 << 40.0 << 65.0 << 65.0;
    QTest::newRow("3 months, factor 1, 5: -2 rem 3 = -2, limited") << 3 << 1 << 5.0 << 36.0 << 50.0;
    QTest::newRow("17 months, factor 1, 60: limited") << 17 << 1 << 60.0 << 153.0 << 150.0;
    QTest::newRow("0 months, factor 1, 10") << 0 << 1 << 10.0 << 90.0 << 90.0;
    QTest::newRow("1 month, factor 1, 10") << 1 << 1 << 10.0 << 90.0 << 90.0;
    QTest::newRow("2 months, factor 2, 20") << 2 << 2 << 20.0 << 74.0 << 74.0;
    QTest::newRow("0 months, factor 2, 20") << 0 << 2 << 20.0 << 74.0 << 74.0;
    QTest::newRow("28 months, factor 1, 62: + 5 rem 3") << 28 << 1 << 62.0 << 75.0 << 75.0;
    QTest::newRow("30 months, factor 2, 160") << 30 << 2 << 160.0 << 114.0 << 114.0;
    QTest::newRow("13 months, factor 2, 89: - (-1 rem 3)") << 13 << 2 << 89.0 << 50.0 << 50.0;
    QTest::newRow("31 months: no conversion, limited up") << 31 << 1 << 30.0 << 30.0 << 50.0;
    QTest::newRow("31 months: no conversion") << 31 << 2 << 80.0 << 80.0 << 80.0;
    QTest::newRow("40 months: limited down") << 40 << 2 << 200.0 << 200.0 << 150.0;
}

void TestScenarioRating::conversionExamples()
{
    QFETCH(int, months);
    QFETCH(int, factor);
    QFETCH(double, sum);
    QFETCH(double, formula);
    QFETCH(double, value);
    const ScenarioAgeConversion& table = ScenarioAgeConversion::builtIn();
    // formula() yields nothing past 30 months, and the test then expects the raw sum, which
    // matches the rows marked as having no conversion.
    const auto f = table.formula(factor, months);
    QCOMPARE(f ? f->apply(sum) : sum, formula);
    // convert() is checked on its own because it also applies the 50..150 limits that the formula
    // alone does not.
    QCOMPARE(table.convert(factor, months, sum), value);
}

// The result keeps the dividend's sign, as C++ fmod does. So -2 rem 3 is -2 and -7 rem 2 is -1,
// not the 1 that a floored modulus gives in both cases.
void TestScenarioRating::remainderKeepsTheDividendSign()
{
    QCOMPARE(remainderWithDividendSign(-2, 3), -2.0);
    QCOMPARE(remainderWithDividendSign(7, 3), 1.0);
    QCOMPARE(remainderWithDividendSign(-7, 2), -1.0);
    QCOMPARE(remainderWithDividendSign(0, 5), 0.0);
}

void TestScenarioRating::tableCoversEveryMonth()
{
    const ScenarioAgeConversion& table = ScenarioAgeConversion::builtIn();
    // 58 formulas answer 62 lookups (months 0..30 for two factors), so some formulas must span
    // several months, like the 0-30 ranges in the parse text below.
    QCOMPARE(table.formulas().size(), 58);
    for (int m = 0; m <= 30; ++m)
        QVERIFY(table.formula(1, m) && table.formula(2, m));
    QVERIFY(!table.formula(1, 31));
    // A table with a month twice, or one missing, is refused.
    QString error;
    // The first row covers months 0..30 for factor 1, and the third row adds month 3 for factor 1
    // again. Month 3 therefore has two formulas, and the error must name factor 1, month 3 and the
    // count 2.
    ScenarioAgeConversion::parse(QStringLiteral("0-30 | 1 | 5 | 8 | 50 | |\n0-30 | 2 | 14 | 4 | 50 | + | 3\n3 | 1 | 1 | 1 | 1 | |\n"),
                                 &error);
    QVERIFY2(error.contains(QStringLiteral("第1因子3个月的公式有2条")), qPrintable(error));
}

// Expected item numbers in presentation order. Fewer items are presented as the age rises: eight
// at 0 months, down to two at 25.
void TestScenarioRating::presentedItemsByAgeInSceneOrder_data()
{
    QTest::addColumn<double>("age");
    QTest::addColumn<QVector<int>>("presented");
    // Scene labels sort 喂养 < 洗澡 < 游戏 (by code point), then item number.
    QTest::newRow("0 months: all") << 0.0 << QVector<int>{7, 8, 5, 6, 1, 2, 3, 4};
    QTest::newRow("4 months: ac below, bc at the age") << 4.0 << QVector<int>{7, 8, 5, 6, 2, 3, 4};
    QTest::newRow("8 months: ac 20 with bc 8") << 8.0 << QVector<int>{7, 8, 5, 3, 4};
    QTest::newRow("25 months") << 25.0 << QVector<int>{7, 3};
}

void TestScenarioRating::presentedItemsByAgeInSceneOrder()
{
    QFETCH(double, age);
    QFETCH(QVector<int>, presented);
    SessionContext s = session(age);
    ScenarioRatingRun run(*m_bank, s);
    // load() fills items() and writes the item count into s, which shows that the run works on the
    // caller's session and not on a copy of it.
    QVERIFY(run.load(nullptr));
    QVector<int> numbers;
    for (const ScenarioItem& item : run.items())
        numbers << item.number;
    QCOMPARE(numbers, presented);
    QCOMPARE(s.itemCount, presented.size());
    QCOMPARE(run.progressText(), QStringLiteral("测试进行中...1/%1").arg(presented.size()));
    // ratings() has 244 slots at every age, however many items are presented.
    QCOMPARE(run.ratings().size(), 244);
}

// At 8 months the order is 7, 8, 5, 3, 4. rate() never moves the cursor, previous() fails at the
// first item and next() fails at the last. position() reads one more than the index given to
// moveTo().
void TestScenarioRating::ratingMovingAndRevisiting()
{
    SessionContext s = session(8);
    ScenarioRatingRun run(*m_bank, s);
    QVERIFY(run.load(nullptr));
    QVERIFY(!run.previous());
    run.rate(1);
    QCOMPARE(run.cursor(), 0); // rating does not move
    QVERIFY(run.next());
    QCOMPARE(run.progressText(), QStringLiteral("测试进行中...2/5"));
    run.rate(0);
    QVERIFY(run.previous());
    // Going back keeps the rating given earlier, here the 1 for item 7.
    QCOMPARE(run.currentRating(), 1);
    run.rate(0); // replaces the earlier rating
    // rating() takes the item number, so 7 here means the first presented item, not index 7.
    QCOMPARE(run.rating(7), 0);
    run.moveTo(4);
    QVERIFY(!run.next());
    QVERIFY(run.atEnd());
    QCOMPARE(run.position(), 5);
    QVERIFY(run.previous());
    QCOMPARE(run.position(), 4);
}

void TestScenarioRating::scoringOverPresentedItemNumbers()
{
    // 8 months presents 7, 8, 5, 3, 4 (m = 5); items 1, 2 and 6 are not presented.
    SessionContext s = session(8);
    ScenarioRatingRun run(*m_bank, s);
    QVERIFY(run.load(nullptr));
    const QMap<int, int> ratings{{7, 1}, {8, 1}, {5, 0}, {3, 1}};
    // The map is keyed by item number and has no entry for item 4, so one presented item stays
    // unrated.
    for (int i = 0; i < run.itemCount(); ++i) {
        run.moveTo(i);
        if (ratings.contains(run.currentItem().number))
            run.rate(ratings[run.currentItem().number]);
    }
    // score() refuses while any item is unrated. It returns an incomplete outcome that names item
    // 4 and moves the cursor to that item, which is why currentItem() is item 4 afterwards.
    ScoreOutcome out = run.score();
    QVERIFY(!out.complete);
    QCOMPARE(out.message, QStringLiteral("第4题未做!"));
    QCOMPARE(run.currentItem().number, 4);
    run.rate(1);
    out = run.score();
    QVERIFY2(out.complete, qPrintable(out.message));

    // Sums walk the presented items' numbers. Walking numbers 1..m (m = 5) instead would count
    // the unpresented items 1 and 2 for factor 1 and miss the presented items 7 and 8 of factor 2.
    QCOMPARE(s.factors[0].count, 3);
    QCOMPARE(s.factors[1].count, 2);
    QCOMPARE(s.factors[2].count, 3); // items 3, 5, 7
    // Factor 3 keeps its raw sum: the ratings 1, 0 and 1 for items 3, 5 and 7 add up to 2.
    QCOMPARE(s.factors[2].sum, 2.0);
    // 8 months: factor 1 (2 - 11) x 2 + 50 = 32 -> 50; factor 2 (2 - 58) x 2 + 51 + (-56 rem 10) -> 50.
    QCOMPARE(s.factors[0].sum, 50.0);
    QCOMPARE(s.factors[1].sum, 50.0);
    // Factor 1's average is its converted sum over its count, 50 / 3 = 16.67, shown to one
    // decimal.
    QCOMPARE(s.factors[0].average, 16.7);
    // The total of 100 matches the two converted sums, 50 + 50. The result lines then give 100 / 5
    // items = 20 as the average.
    QCOMPARE(s.total, 100.0);
    QCOMPARE(out.lines, (QStringList{QStringLiteral("本次测试已完成！"), QStringLiteral("姓名：小红"),
                                     QStringLiteral("详细测试结果："), QStringLiteral("动作:动作偏慢"),
                                     QStringLiteral("交流:得分: 50"), QStringLiteral("情绪:得分: 2"),
                                     kTestName + QStringLiteral("测试结果："), QStringLiteral("测试总分：100"),
                                     QStringLiteral("测试试题数：5"), QStringLiteral("测试平均分：20"),
                                     QStringLiteral("结论：总体偏慢")}));
    // The stored list holds items 3, 4, 7 and 8, the ones rated 1, in number order. Item 5, rated
    // 0, is not among them.
    const StoredResult r = run.storedResult();
    QCOMPARE(r.itemCount, 5);
    QCOMPARE(r.total, 100.0);
    QCOMPARE(int(r.factors.size()), 3);
    QVector<int> stored;
    for (const StoredItem& item : r.items)
        stored << item.number;
    QCOMPARE(stored, (QVector<int>{3, 4, 7, 8})); // "记分" only, by item number
}

// Saved positions sit one below item numbers: position 6 gives item 7 a 1, and position 7 gives
// item 8 a 0. The entry at position 300 and the answer 5 at position 2 are the two entries counted
// as unrestored.
void TestScenarioRating::restoreFromSavedRatings()
{
    SessionContext s = session(8);
    ScenarioRatingRun run(*m_bank, s);
    QVERIFY(run.load(nullptr));
    const auto restored = run.restore({{6, QStringLiteral("1")}, {7, QStringLiteral("0")}, {300, QStringLiteral("1")},
                                       {2, QStringLiteral("5")}});
    QCOMPARE(restored.restored, 2);
    QCOMPARE(restored.unrestored, 2);
    QVERIFY(run.resumed());
    QCOMPARE(run.rating(7), 1);
    QCOMPARE(run.rating(8), 0);
    // After restoring, the run resumes at the third presented item, item 5, which is the first one
    // still unrated.
    QCOMPARE(run.position(), 3);
    // progress() returns the same position-and-answer form that restore() accepts, here two
    // entries for the two ratings.
    const auto saved = run.progress();
    QCOMPARE(int(saved.size()), 2);
    QCOMPARE(saved[0].position, 6);
    QCOMPARE(saved[0].answer, QStringLiteral("1"));
}

QTEST_MAIN(TestScenarioRating)
#include "tst_scenariorating.moc"
