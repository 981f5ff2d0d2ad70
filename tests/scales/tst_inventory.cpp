// The multiphasic inventory: the answer key, the validity rule, the conversion by sex, the
// 399-item form, the save content, the 399-item stop and a bank that lacks what scoring needs.
#include "LongTestBanks.h"
#include "TestHome.h"

#include "scales/InventoryAnswerKey.h"
#include "scales/InventoryRun.h"
#include "testing/NormLookup.h"

#include <QtTest>

namespace {

constexpr int kHmid = kInventoryHmid;
const QString kTestName = kInventoryName;
const auto& kEntries = kInventoryEntries;

// Codes: 1 true (ac), 2 false (bc), 0 cannot say (cc).
QStringList sheet(int trueUpTo, int n = 566)
{
    // Items 1..trueUpTo are answered "ac" and the rest "bc". For example, sheet(200) gives 200
    // "ac" followed by 366 "bc".
    QStringList answers;
    for (int k = 1; k <= n; ++k)
        answers << (k <= trueUpTo ? QStringLiteral("ac") : QStringLiteral("bc"));
    return answers;
}

} // namespace

// Every slot shares one bank, built once in initTestCase. session() and scoreSheet score against
// that bank, while incompleteBankIsRefused builds its own so the shared bank keeps all 566 items
// and 24 factors.
class TestInventory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void builtInKeyHasItsShape();
    void keyCases_data();
    void keyCases();
    void validityRule_data();
    void validityRule();
    void conversionBySex_data();
    void conversionBySex();
    void shortFormLinesAndSave();
    void longFormLinesAndSave();
    void unansweredItemIsNamed();
    void stopAt399();
    void resumedRunDisarmsTheStop_data();
    void resumedRunDisarmsTheStop();
    void incompleteBankIsRefused_data();
    void incompleteBankIsRefused();

private:
    SessionContext session(const QString& sex = QStringLiteral("男"));
    InventoryOutcome scoreSheet(const QStringList& answers, bool shortForm, SessionContext& s);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_bank;
    ChoiceItems m_items;
};

// Runs once before all slots. m_items is loaded here and reused by every scoring call; the size
// check stops the run early if the bank writer produced fewer items.
void TestInventory::initTestCase()
{
    m_home = std::make_unique<TestHome>();
    writeInventory(m_home->bank());
    m_home->finishBank();
    m_bank = m_home->openBank();
    m_items = loadChoiceItems(*m_bank, kHmid);
    QCOMPARE(m_items.size(), 566);
}

// Factors are loaded for this test, a 300-month age and the given sex, and factorCount is taken
// from how many were loaded. Scoring writes each factor's sum back into s.
SessionContext TestInventory::session(const QString& sex)
{
    SessionContext s;
    s.hmid = kHmid;
    s.testName = kTestName;
    s.subjectId = QStringLiteral("P01");
    s.subjectName = QStringLiteral("王五");
    s.subjectSex = sex;
    s.age = 300;
    s.factors = loadFactors(*m_bank, kHmid, s.age, sex);
    s.factorCount = s.factors.size();
    return s;
}

InventoryOutcome TestInventory::scoreSheet(const QStringList& answers, bool shortForm, SessionContext& s)
{
    return scoreInventory(*m_bank, m_items, answers, shortForm, s);
}

void TestInventory::builtInKeyHasItsShape()
{
    const InventoryAnswerKey& key = InventoryAnswerKey::builtIn();
    // 1136 is the sum of the 24 entry counts in kEntries.
    QCOMPARE(key.entryCount(), 1136);
    QCOMPARE(key.highestItem(), 562);
    for (int k = 1; k <= 24; ++k) {
        QCOMPARE(key.scale(k).size(), kEntries[k - 1]);
        // Scales 1..14 use only items up to 399. These are the 14 factors that the 399-item form
        // stores.
        if (k <= 14)
            for (const auto& e : key.scale(k))
                QVERIFY2(e.item <= 399, qPrintable(QStringLiteral("量表%1 第%2题").arg(k).arg(e.item)));
    }
    // A malformed key is refused with the reason, not read halfway.
    QString error;
    // A line that declares 3 entries but lists two is refused with the count it expected. A key
    // that ends after scale 1 names the first missing scale.
    InventoryAnswerKey::parse(QStringLiteral("1 | 3 | 1, 2 | \n"), &error);
    QVERIFY(error.contains(QStringLiteral("应有3个条目")));
    error.clear();
    InventoryAnswerKey::parse(QStringLiteral("1 | 0 | | \n"), &error);
    QVERIFY(error.contains(QStringLiteral("缺少量表2")));
}

void TestInventory::keyCases_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("score"); // 1 true, 2 false
    QTest::addColumn<QVector<int>>("scales");
    QTest::addColumn<QVector<int>>("expected"); // raw score of each listed scale

    // Items that stand twice under one answer add 2.
    QTest::newRow("171 false: scale 3 twice") << 171 << 2 << QVector<int>{3, 7, 13} << QVector<int>{2, 1, 1};
    QTest::newRow("324 true: scale 12 twice") << 324 << 1 << QVector<int>{12, 23} << QVector<int>{2, 0};
    QTest::newRow("324 false: scale 23 twice") << 324 << 2 << QVector<int>{12, 23} << QVector<int>{0, 2};
    QTest::newRow("391 false: scale 14 twice") << 391 << 2 << QVector<int>{14} << QVector<int>{2};
    QTest::newRow("391 true: nothing") << 391 << 1 << QVector<int>{14} << QVector<int>{0};
    // Items under both answers of a scale add 1 either way.
    QTest::newRow("282 true: scale 9 once") << 282 << 1 << QVector<int>{8, 9, 12, 16} << QVector<int>{1, 1, 1, 0};
    QTest::newRow("282 false: scale 9 once") << 282 << 2 << QVector<int>{8, 9, 12, 16} << QVector<int>{0, 1, 0, 1};
    QTest::newRow("51 true: scale 18 once") << 51 << 1 << QVector<int>{18} << QVector<int>{1};
    QTest::newRow("51 false: scale 18 once") << 51 << 2 << QVector<int>{4, 5, 6, 16, 18} << QVector<int>{1, 1, 1, 1, 1};
    // The last item of the short form counts like any other.
    QTest::newRow("399 true: scales 14 and 19") << 399 << 1 << QVector<int>{14, 19} << QVector<int>{1, 1};
    QTest::newRow("562 false: scale 20") << 562 << 2 << QVector<int>{20} << QVector<int>{1};
    QTest::newRow("0 counts for nothing") << 171 << 0 << QVector<int>{3} << QVector<int>{0};
}

// Exactly one item is answered and all others are left at 0. Each listed scale must score its
// expected raw value, and the unlisted scales together must score exactly the key entries they
// have for that item in the answered direction.
void TestInventory::keyCases()
{
    QFETCH(int, item);
    QFETCH(int, score);
    QFETCH(QVector<int>, scales);
    QFETCH(QVector<int>, expected);
    QVector<int> scores(566, 0);
    scores[item - 1] = score;
    const auto raw = InventoryAnswerKey::builtIn().rawScores(scores);
    int elsewhere = 0;
    for (int k = 1; k <= 24; ++k) {
        const int at = scales.indexOf(k);
        if (at >= 0)
            QCOMPARE(raw[k - 1], expected[at]);
        else
            elsewhere += raw[k - 1];
    }
    // The listed scales are all the item counts for.
    int keyed = 0;
    // An entry counts here only when it is for this item, its keyed direction matches the answer
    // (1 true, 2 false), and its scale is not listed. An answer of 0 matches no entry.
    for (int k = 1; k <= 24; ++k)
        for (const auto& e : InventoryAnswerKey::builtIn().scale(k))
            if (e.item == item && score != 0 && e.keyedTrue == (score == 1) && !scales.contains(k))
                ++keyed;
    QCOMPARE(elsewhere, keyed);
}

void TestInventory::validityRule_data()
{
    QTest::addColumn<int>("cannotSay");  // items 1.. answered 无法回答
    QTest::addColumn<bool>("shortForm");
    QTest::addColumn<bool>("valid");
    QTest::newRow("566: 16 accepted") << 16 << false << true;
    QTest::newRow("566: 17 refused") << 17 << false << false;
    QTest::newRow("399: 16 accepted") << 16 << true << true;
    QTest::newRow("399: 17 refused") << 17 << true << false;
    QTest::newRow("399: the filled items do not count") << 0 << true << true;
}

// The cannot-say answers land on items 4, 24, 44 and so on. Even the 17th, at index 323, is below
// 399, so both forms count the same ones, and answers filled after 399 are not counted.
void TestInventory::validityRule()
{
    QFETCH(int, cannotSay);
    QFETCH(bool, shortForm);
    QFETCH(bool, valid);
    QStringList answers = sheet(200);
    for (int k = 0; k < cannotSay; ++k)
        answers[k * 20 + 3] = QStringLiteral("cc");
    if (shortForm)
        for (int k = 399; k < 566; ++k)
            answers[k] = QStringLiteral("cc");
    SessionContext s = session();
    const InventoryOutcome out = scoreSheet(answers, shortForm, s);
    // In these cases complete and tooManyUnanswered are always opposites.
    QCOMPARE(out.complete, valid);
    QCOMPARE(out.tooManyUnanswered, !valid);
    if (!valid)
        QCOMPARE(out.message, QStringLiteral("不回答的选项大于16项,此次测试无效!请重新开始测试."));
}

void TestInventory::conversionBySex_data()
{
    // With a raw score of 3, men get 3 + 40.5 = 43.5 and women 3 × 2 + 30 = 36. The sex text 男女
    // matches neither table, so the raw 3 is kept.
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("stored");
    // Sheet: items 1..200 true, the rest false. Scale 1 is keyed false only, on items up to 285:
    // of its 15 items, those above 200 (225, 255, 285) score 3.
    QTest::newRow("男: fraction kept") << QStringLiteral("男") << QStringLiteral("量表1:得分: 43.5") << 43.5;
    QTest::newRow("女: other table") << QStringLiteral("女") << QStringLiteral("量表1:得分: 36") << 36.0;
    QTest::newRow("no table: raw") << QStringLiteral("男女") << QStringLiteral("量表1:得分: 3") << 3.0;
}

void TestInventory::conversionBySex()
{
    QFETCH(QString, sex);
    QFETCH(QString, line);
    QFETCH(double, stored);
    SessionContext s = session(sex);
    const InventoryOutcome out = scoreSheet(sheet(200), false, s);
    QVERIFY(out.complete);
    QVERIFY2(out.lines.contains(line), qPrintable(out.lines.join('\n')));
    QCOMPARE(s.factors[0].sum, stored);
    // A scale without conversion rows keeps its raw score; a norm row gives the text.
    const auto raw = InventoryAnswerKey::builtIn().rawScores(QVector<int>(200, 1) + QVector<int>(366, 2));
    QCOMPARE(s.factors[2].sum, double(raw[2]));
    QCOMPARE(out.lines.contains(QStringLiteral("量表2:二低")), raw[1] < 10);
}

void TestInventory::shortFormLinesAndSave()
{
    InventoryRun run(*m_bank, SessionContext::current());
    SessionContext::current() = session();
    QString warning;
    QVERIFY2(run.load(&warning), qPrintable(warning));
    // 399 answers: true on even items, false on odd, one cannot-say.
    InventoryRun::Recorded last{};
    // Items 1..398 move on, and the answer to item 399 asks whether to stop there.
    for (int k = 1; k <= 399; ++k)
        last = run.recordAnswer(k == 5 ? QStringLiteral("cc") : k % 2 ? QStringLiteral("bc") : QStringLiteral("ac"));
    QCOMPARE(last, InventoryRun::Recorded::AskStop399);
    // Stopping at 399 keeps the 14 short-form factors and puts the run at its end. Items 400..566
    // are filled with "cc", and any further answer is ignored.
    run.endAt399();
    QCOMPARE(SessionContext::current().factorCount, 14);
    QVERIFY(run.choice().atEnd());
    QCOMPARE(run.recordAnswer(QStringLiteral("ac")), InventoryRun::Recorded::Ignored);
    QCOMPARE(run.choice().answers().value(565), QStringLiteral("cc"));

    const InventoryOutcome out = run.score();
    QVERIFY2(out.complete, qPrintable(out.message));
    const SessionContext& s = SessionContext::current();
    const double total = 199 * 1 + 199 * 2; // 199 even items true, 200 odd ones false but item 5
    QCOMPARE(s.total, total);
    // The lines are 3, then one per factor (14), then 5. The first of the last 5 is the heading
    // with the test name.
    QCOMPARE(out.lines.size(), 3 + 14 + 5);
    QCOMPARE(out.lines.at(3 + 14), kTestName + QStringLiteral("测试结果："));
    QVERIFY(out.lines.contains(QStringLiteral("测试总分：597")));
    QVERIFY(out.lines.contains(QStringLiteral("测试试题数：399")));
    QVERIFY(out.lines.contains(QStringLiteral("测试平均分：1.5"))); // 597 / 399 = 1.496
    QVERIFY(out.lines.contains(QStringLiteral("结论：作答完成")));

    // Item 1 is odd, so it is answered false and stored with score 2. Every stored factor average
    // is 0.
    const StoredResult r = run.storedResult();
    QCOMPARE(r.itemCount, 399);
    QCOMPARE(int(r.factors.size()), 14);
    QCOMPARE(int(r.items.size()), 398); // item 5 (0) and the filled items get no row
    QCOMPARE(r.items.front().number, 1);
    QCOMPARE(r.items.front().score, 2.0);
    QCOMPARE(r.items.back().number, 399);
    for (const StoredFactor& f : r.factors)
        QCOMPARE(f.average, 0.0);
}

void TestInventory::longFormLinesAndSave()
{
    SessionContext s = session(QStringLiteral("女"));
    QStringList answers = sheet(300);
    answers[10] = QStringLiteral("cc");
    const InventoryOutcome out = scoreSheet(answers, false, s);
    QVERIFY(out.complete);
    // 24 factor lines instead of 14. The average 831 / 566 = 1.468 is shown as 1.5.
    QCOMPARE(out.lines.size(), 3 + 24 + 5);
    QVERIFY(out.lines.contains(QStringLiteral("测试试题数：566")));
    QVERIFY(out.lines.contains(QStringLiteral("测试总分：831"))); // 299 × 1 + 266 × 2
    QCOMPARE(s.average, 1.5);
    QCOMPARE(s.itemCount, 566);
}

void TestInventory::unansweredItemIsNamed()
{
    SessionContext s = session();
    QStringList answers = sheet(100);
    // Empty answers are not cannot-say answers. The first gap, item 7, is named, and the
    // unanswered limit is not reached.
    answers[6].clear();
    answers[11].clear();
    const InventoryOutcome out = scoreSheet(answers, false, s);
    QVERIFY(!out.complete);
    QVERIFY(!out.tooManyUnanswered);
    QCOMPARE(out.unansweredItem, 7);
    QCOMPARE(out.message, QStringLiteral("第7题未做!"));
}

void TestInventory::stopAt399()
{
    SessionContext::current() = session();
    InventoryRun run(*m_bank, SessionContext::current());
    QVERIFY(run.load(nullptr));
    for (int k = 1; k < 399; ++k)
        QCOMPARE(run.recordAnswer(QStringLiteral("ac")), InventoryRun::Recorded::Moved);
    // The stop question comes on the answer to item 399, after 398 plain moves.
    QCOMPARE(run.recordAnswer(QStringLiteral("ac")), InventoryRun::Recorded::AskStop399);
    // Cancel: item 400 is next and the question is never asked again, even on a revisit.
    run.continuePast399();
    QVERIFY(!run.stopArmed());
    QCOMPARE(run.choice().currentItem().number, 400);
    // Going back to item 399 (index 398) and answering it only moves on, because continuePast399
    // disarmed the stop.
    run.choice().moveTo(398);
    QCOMPARE(run.recordAnswer(QStringLiteral("bc")), InventoryRun::Recorded::Moved);
    // Items 400..565 move on, the answer to item 566 reaches the end, and one more answer is
    // ignored.
    for (int k = 400; k < 566; ++k)
        QCOMPARE(run.recordAnswer(QStringLiteral("bc")), InventoryRun::Recorded::Moved);
    QCOMPARE(run.recordAnswer(QStringLiteral("bc")), InventoryRun::Recorded::AtEnd);
    QCOMPARE(run.recordAnswer(QStringLiteral("ac")), InventoryRun::Recorded::Ignored);
    const InventoryOutcome out = run.score();
    QVERIFY(out.complete);
    QCOMPARE(SessionContext::current().itemCount, 566);
    QCOMPARE(int(run.storedResult().factors.size()), 24);
}

void TestInventory::resumedRunDisarmsTheStop_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("armed");
    // The stop stays armed only when at most 399 answers are restored.
    QTest::newRow("120") << 120 << true;
    QTest::newRow("399") << 399 << true;
    QTest::newRow("400") << 400 << false;
    QTest::newRow("420") << 420 << false;
}

void TestInventory::resumedRunDisarmsTheStop()
{
    QFETCH(int, stored);
    QFETCH(bool, armed);
    SessionContext::current() = session();
    InventoryRun run(*m_bank, SessionContext::current());
    QVERIFY(run.load(nullptr));
    std::vector<SavedAnswer> rows;
    // Row indices are 0-based, and every third row starting at 0 is "bc". The next item to answer
    // is stored + 1.
    for (int i = 0; i < stored; ++i)
        rows.push_back({i, i % 3 ? QStringLiteral("ac") : QStringLiteral("bc")});
    // Two rows that a changed bank can no longer hold: beyond the items, and an unknown code.
    rows.push_back({566, QStringLiteral("ac")});
    // The index 566 lies past the last item, and "zz" is no known code. Both are counted as
    // unrestored and leave the restored answers as they are.
    rows.push_back({stored, QStringLiteral("zz")});
    const RestoreOutcome out = run.restore(rows);
    QCOMPARE(out.restored, stored);
    QCOMPARE(out.unrestored, 2);
    QVERIFY(run.resumed());
    QCOMPARE(run.stopArmed(), armed);
    QCOMPARE(run.choice().currentItem().number, stored + 1);
    QCOMPARE(run.choice().answers().value(0), QStringLiteral("bc"));
    QCOMPARE(run.choice().answers().value(stored - 1), (stored - 1) % 3 ? QStringLiteral("ac") : QStringLiteral("bc"));
    QVERIFY(run.choice().answers().value(stored).isEmpty());
    // Answering on to item 399 asks only while armed.
    bool asked = false;
    // With 399 restored answers, item 400 is already current, so the loop answers nothing and
    // nothing is asked.
    while (run.choice().currentItem().number <= 399 && !run.choice().atEnd())
        asked |= run.recordAnswer(QStringLiteral("ac")) == InventoryRun::Recorded::AskStop399;
    QCOMPARE(asked, armed && stored < 399);
}

void TestInventory::incompleteBankIsRefused_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("factors");
    QTest::addColumn<QStringList>("named");
    QTest::newRow("565 items") << 565 << 24 << QStringList{QStringLiteral("试题只有565道")};
    QTest::newRow("23 factors") << 566 << 23 << QStringList{QStringLiteral("因子只有23个")};
    QTest::newRow("both") << 400 << 14
                          << QStringList{QStringLiteral("试题只有400道"), QStringLiteral("因子只有14个")};
}

// load fails, and the warning names each shortfall along with the test name.
void TestInventory::incompleteBankIsRefused()
{
    QFETCH(int, items);
    QFETCH(int, factors);
    QFETCH(QStringList, named);
    TestHome home;
    writeInventory(home.bank(), items, factors);
    home.finishBank();
    auto bank = home.openBank();
    SessionContext s;
    s.hmid = kHmid;
    s.testName = kTestName;
    s.subjectSex = QStringLiteral("男");
    s.age = 300;
    InventoryRun run(*bank, s);
    QString warning;
    QVERIFY(!run.load(&warning));
    for (const QString& text : named)
        QVERIFY2(warning.contains(text), qPrintable(warning));
    QVERIFY(warning.contains(kTestName));
}

QTEST_MAIN(TestInventory)
#include "tst_inventory.moc"
