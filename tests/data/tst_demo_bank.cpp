// The demo test bank: for every test of the catalogue, the runner's own queries return the item
// shape it reads, the factor positions its rule reads, and norm bands for every score it can reach.
#include "TestHome.h"
#include "data/Database.h"
#include "data/bank/TestBankCompiler.h"
#include "data/TestProfile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <set>

namespace {

// The runner's item query for one test, bound with the test id; ordering by topid lets the item
// check require topid to run 1, 2, 3… in row order.
const QString kItems = QStringLiteral("select * from toplr where hmid=:p order by topid");
// The runner's factor query, filtered by age in months and a sex pattern; it is called with the
// test id, the age twice and a "%sex%" pattern, in that order.
const QString kFactors = QStringLiteral(
    "select * from hmez where hmid=:o and agemin<=:l and agemax>=:k and xb like :o order by id ");
// Every factor row of a test, regardless of age and sex. PictureMatrix tests read their factors
// this way, and the inventory check counts its scales with it.
const QString kAllFactors = QStringLiteral("select * from hmez where hmid=:o");
// The runner's norm lookup, where a band holds min <= score < max. It is called with the name, the
// score twice, the test id, the age twice and the sex pattern.
const QString kNorm = QStringLiteral("select * from [account] where name=:i and min<=:o and max>:p and "
                                     "hmid=:j and agemin<=:s and agemax>=:d and xb like :w");
// Converts one raw score of one inventory scale for one sex; each such key must match exactly one
// row.
const QString kConversion = QStringLiteral(
    "select * from Convert_MMPI where User_Sex=:H  and Factor_Number=:K and Original_Score=:S");
// The scene query of the ScenarioRating runner, bound with the test id and the age twice; each
// tested age must return at least one scene.
const QString kScenes =
    QStringLiteral("select * from toplr where (hmid=:p) and ((ac>=:k) or (bc>=:u)) order by b,topid");
// Option o (counted from 0) of an item has its text in kTextColumns[o] and its score in
// kScoreColumns[o], for up to ten options.
const char* const kTextColumns[] = {"A", "B", "C", "D", "E", "f", "g", "h", "i", "j"};
const char* const kScoreColumns[] = {"ac", "bc", "cc", "dc", "ec", "fc", "gc", "hc", "ic", "jc"};

// Tests whose conclusion rule replaces the total-score lookup (108 keeps it).
const std::set<int> kConclusionRules{10, 11, 16, 20, 28, 36,  46,  55,  66,  76,
                                     77, 78, 86, 89, 90, 116, 122, 132, 142, 148};
// Entries per scale of the inventory's built-in answer key: the highest raw score of each scale.
const int kInventoryEntries[24] = {15, 63, 30, 32, 57, 59, 49, 59, 59, 40, 47, 79,
                                   46, 71, 39, 40, 50, 67, 57, 28, 32, 32, 35, 50};

// A closed interval of reachable scores, from the lowest score to the highest.
struct Range {
    double lo = 0;
    double hi = 0;
};

// Parses a factor's comma-separated list of item numbers, which count from 1. For example,
// "3,7,,12" gives {3, 7, 12}: empty parts are dropped, and a part that is not a number becomes 0.
std::vector<int> itemList(const QString& text)
{
    std::vector<int> items;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        items.push_back(part.toInt());
    return items;
}

} // namespace

class DemoBankTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void catalogueRunsEveryPath();
    void everyTestGivesItsRunnerWhatItReads_data();
    void everyTestGivesItsRunnerWhatItReads();
    void pictureNormsCoverEveryAgeAndSex();
    void inventoryConversionCoversEveryRawScore();

private:
    // Lowest and highest score of each item as the runner scores it.
    std::vector<std::pair<double, double>> itemScores(int hmid, const std::vector<QSqlRecord>& items);
    Range factorRange(int hmid, int position, const QSqlRecord& factor,
                      const std::vector<std::pair<double, double>>& scores, const QString& sex);
    void checkCoverage(int hmid, const QString& name, Range range, int age, const QString& sex);

    // Holds the compiled bank file, which lasts as long as the test object and so stays in place
    // while m_bank has it open.
    QTemporaryDir m_dir;
    Database m_bank;
    // Counts every norm lookup made by checkCoverage across all rows; the last slot prints it,
    // since the slots run in declaration order.
    int m_lookups = 0;
};

// Compiles the bank sources under data/testbank into a fresh file, then opens that file read-only
// so that no check can change it.
void DemoBankTest::initTestCase()
{
    const QString file = m_dir.filePath(QStringLiteral("sysinfodb.db"));
    TestBankCompiler compiler;
    // If the build fails, the message lists every compiler error, one per line.
    QVERIFY2(compiler.build((testSourceDir() + QStringLiteral("/data/testbank")), file),
             qPrintable(compiler.errors().join(QLatin1Char('\n'))));
    ConnectionSettings settings;
    settings.file = file;
    settings.readOnly = true;
    QVERIFY(m_bank.open(settings));
}

// Checks that every test that has a rule of its own is present, that every node is well formed,
// and that every category is placed under an existing node.
void DemoBankTest::catalogueRunsEveryPath()
{
    std::map<int, QSqlRecord> nodes;
    // Nodes are keyed by id, so if an id appears twice only the last row is kept.
    for (const QSqlRecord& row : m_bank.rows(QStringLiteral("select * from  treename")))
        nodes[row.value(QStringLiteral("id")).toInt()] = row;
    // Test ids that must exist. Most have a rule of their own; the loop below counts only tests
    // outside this set.
    const std::set<int> wanted{10,  11, 16, 20, 28,  36,  46,  54,  55,  66,  70,  76,  77,
                               78,  86, 89, 90, 108, 114, 116, 121, 122, 132, 142, 148, 147,
                               118, 40, 41, 42, 43,  125, 18,  48,  81,  102, 103, 104, 133};
    for (int id : wanted)
        QVERIFY2(nodes.count(id), qPrintable(QStringLiteral("test %1 is missing").arg(id)));

    int withoutRule = 0, nested = 0;
    for (const auto& [id, row] : nodes) {
        // A node counts as a test when it owns at least one item row; any other node is a
        // category.
        const bool isTest =
            m_bank.scalar(QStringLiteral("select count(*) from toplr where hmid=:p"), {id}).toInt() > 0;
        const int parent = row.value(QStringLiteral("parentid")).toInt();
        const QString sex = row.value(QStringLiteral("xb")).toString();
        QVERIFY(sex == QStringLiteral("男") || sex == QStringLiteral("女") || sex == QStringLiteral("男女"));
        // Each node's age range must not be reversed. The ages are in months, as the later checks
        // show.
        QVERIFY(row.value(QStringLiteral("min")).toInt() <= row.value(QStringLiteral("max")).toInt());
        QVERIFY(!row.value(QStringLiteral("hmjg")).toString().isEmpty());
        if (!isTest) {
            // Categories say that this is sample content and how a bank of one's own is made.
            if (parent == 0) {
                QVERIFY(row.value(QStringLiteral("hmjg")).toString().contains(QStringLiteral("演示")));
            } else {
                // A nested category must point at a node that exists.
                QVERIFY(nodes.count(parent));
                ++nested;
            }
            continue;
        }
        QVERIFY2(nodes.count(parent), qPrintable(QStringLiteral("test %1 has no category").arg(id)));
        // Counts plain tests, meaning those outside the list above that use the default runner, so
        // the catalogue must show at least two of them.
        if (!wanted.count(id) && testProfile(id).runner == RunnerKind::DefaultChoice)
            ++withoutRule;
    }
    QVERIFY(withoutRule >= 2);
    QVERIFY(nested >= 1);
    // Node 1001 is expected to carry text about how a bank is built.
    const QString about = m_bank.scalar(QStringLiteral("select hmjg from treename where id=1001")).toString();
    QVERIFY(about.contains(QStringLiteral("bank build")));
}

// Adds one data row per test that has items, named by its id, so that each test passes or fails on
// its own.
void DemoBankTest::everyTestGivesItsRunnerWhatItReads_data()
{
    QTest::addColumn<int>("hmid");
    for (const QSqlRecord& row :
         m_bank.rows(QStringLiteral("select distinct hmid from toplr order by hmid"))) {
        const int id = row.value(0).toInt();
        QTest::newRow(qPrintable(QString::number(id))) << id;
    }
}

// Returns one (lowest, highest) pair per item, in item order. Index k therefore belongs to topid
// k+1, because the item check requires topid to run from 1 without gaps.
std::vector<std::pair<double, double>> DemoBankTest::itemScores(int hmid,
                                                                const std::vector<QSqlRecord>& items)
{
    std::vector<std::pair<double, double>> scores;
    const RunnerKind runner = testProfile(hmid).runner;
    for (const QSqlRecord& item : items) {
        const int k = item.value(QStringLiteral("topid")).toInt();
        switch (runner) {
        case RunnerKind::LifeEvents:
            // For example, an item with frequency 2, strength 3 and duration 4 scores 24, and the
            // top score is 48.
            scores.push_back({0, 3 * 4 * 4});
            break; // frequency x strength x duration
        case RunnerKind::ForcedChoice:
            // Only the first 20 items are scored, each from 1 to 7; any later item can only add 0.
            scores.push_back(k <= 20 ? std::make_pair(1.0, 7.0) : std::make_pair(0.0, 0.0));
            break;
        case RunnerKind::ScenarioRating:
            scores.push_back({0, 1});
            break;
        case RunnerKind::PictureMatrix:
        case RunnerKind::Cancellation:
            scores.push_back({0, 1});
            break;
        default: {
            // Starting values that lie outside any real score, so the first option sets both ends.
            // For example, options scored 1, 2 and 3 give {1, 3}.
            double lo = 1e9, hi = -1e9;
            const int chc = item.value(QStringLiteral("chc")).toInt();
            for (int o = 0; o < chc; ++o) {
                const QVariant score = item.value(QString::fromLatin1(kScoreColumns[o]));
                lo = std::min(lo, score.toDouble());
                hi = std::max(hi, score.toDouble());
            }
            scores.push_back({lo, hi});
        }
        }
    }
    return scores;
}

// What a factor's norm lookup is asked with: its sum after the test's conversion, or its average.
Range DemoBankTest::factorRange(int hmid, int position, const QSqlRecord& factor,
                                const std::vector<std::pair<double, double>>& scores, const QString& sex)
{
    // The factor's topid column lists its items; each item adds its own lowest and highest score
    // to the sums.
    const std::vector<int> items = itemList(factor.value(QStringLiteral("topid")).toString());
    double lo = 0, hi = 0;
    for (int k : items) {
        // at() throws if a factor names an item number beyond the test's last item.
        lo += scores.at(k - 1).first;
        hi += scores.at(k - 1).second;
    }
    const double count = double(items.size());
    const RunnerKind runner = testProfile(hmid).runner;
    // Averaged. For example, four items each scored 1..5 sum to 4..20, which averages to 1..5.
    if (runner == RunnerKind::Temperament)
        return {lo / count, hi / count};
    // For example, at position 2 with items reaching {1..4}, {1..4} and {3..5}, two items can land
    // in category 2, so the range is 0..2. Positions above 4 give 0..0.
    if (runner == RunnerKind::PlainChoice) { // the count of items answered in category `position`
        int reach = 0;
        for (const auto& [low, high] : scores)
            reach += position >= low && position <= high ? 1 : 0;
        return {0, double(position <= 4 ? reach : 0)};
    }
    // The reachable range is whatever the conversion table holds for this sex and scale number,
    // not the raw sum.
    if (runner == RunnerKind::Inventory) {
        const auto rows =
            m_bank.rows(QStringLiteral("select min(CONVERTED_SCORE), max(CONVERTED_SCORE) from Convert_MMPI "
                                       "where User_Sex=:s and Factor_Number=:k"),
                        {sex, position});
        // The aggregate query returns one row even when nothing matches; its NULL values then read
        // as 0.
        return {rows.at(0).value(0).toDouble(), rows.at(0).value(1).toDouble()};
    }
    if (runner == RunnerKind::LifeEvents && (position == 4 || position == 5))
        return {0, 48.0 * scores.size()};
    if (runner == RunnerKind::ScenarioRating && position <= 2)
        return {50, 150};
    switch (hmid) {
    case 46:
        // Five times the item average. For example, items scored 0..2 give 0..10.
        return {5 * lo / count, 5 * hi / count};
    case 66:
        if (position == 1)
            return {(20 - hi) * 2, (20 - lo) * 2};
        if (position == 3)
            return {(lo + 8) * 2, (hi + 8) * 2};
        return {lo * 2, hi * 2};
    case 70: // the level score of the last positive item, or the plain sum when none is positive
        // Index 10 is item 11. The range is widened to hold both item 11's lowest score and 90
        // plus its highest.
        return {std::min(lo, scores.at(10).first), std::max(hi, 90 + scores.at(10).second)};
    case 114: { // (x - base) x multiplier / divisor, truncated
        static const double base[] = {10, 4, 2, 5, 4, 2, 3, 5};
        static const double multiplier[] = {5, 100, 10, 5, 5, 100, 100, 4};
        static const double divisor[] = {1, 4, 1, 1, 1, 8, 3, 1};
        if (position <= 8) {
            const int p = position - 1;
            // For example, position 2 with a sum of 4..8 gives (4-4)×100/4 = 0 up to (8-4)×100/4 =
            // 100. trunc rounds toward zero, so a negative result is rounded up.
            return {std::trunc((lo - base[p]) * multiplier[p] / divisor[p]),
                    std::trunc((hi - base[p]) * multiplier[p] / divisor[p])};
        }
        // Positions above 8 fall through to the plain sum.
        break;
    }
    default:
        break;
    }
    return {lo, hi};
}

// The bands of a name must cover [lo, hi] without a gap (a band holds min <= score < max); the
// runner's own lookup is then asked at both ends and at every band edge in between.
void DemoBankTest::checkCoverage(int hmid, const QString& name, Range range, int age, const QString& sex)
{
    // With the sex wrapped in wildcards, a row whose xb names both sexes matches either sex.
    const QString pattern = QStringLiteral("%") + sex + QStringLiteral("%");
    const auto bands = m_bank.rows(
        QStringLiteral("select min, max from account where hmid=:h and name=:n and agemin<=:a and agemax>=:b "
                       "and xb like :s order by min"),
        {hmid, name, age, age, pattern});
    // covered is the upper edge reached so far by bands that join without a gap; it starts at the
    // range's lowest score.
    double covered = range.lo;
    bool started = false;
    std::vector<double> probes{range.lo, range.hi};
    for (const QSqlRecord& band : bands) {
        const double min = band.value(0).toDouble(), max = band.value(1).toDouble();
        // For example, for range 0..10 the bands [0,5) and [6,11) stop here at 6, so the gap from
        // 5 to 6 fails the check. The bands [0,5) and [5,11) instead reach 11.
        if (min > covered)
            break;
        // The range's lowest score must fall in some band. Otherwise the first band's min already
        // lies above covered, and the loop stops at once.
        started = started || min <= range.lo;
        covered = std::max(covered, max);
        if (min > range.lo && min <= range.hi)
            probes.push_back(min);
    }
    // A band excludes its own max, so covered equal to hi would still leave hi without a band.
    if (!started || covered <= range.hi)
        QFAIL(qPrintable(
            QStringLiteral("test %1: no norm band of “%2” for %3 at %4 months, %5 (reachable %6..%7)")
                .arg(hmid)
                .arg(name, QString::number(started ? covered : range.lo), QString::number(age), sex)
                .arg(range.lo)
                .arg(range.hi)));
    for (double value : probes) {
        ++m_lookups;
        // Asks the lookup at each probe, both ends and every inner band start, and each must find
        // a band with a text to show.
        const auto rows = m_bank.rows(kNorm, {name, value, value, hmid, age, age, pattern});
        QVERIFY(!rows.empty());
        QVERIFY(!rows.front().value(QStringLiteral("explain")).toString().isEmpty());
    }
}

// Checks one test, once for each admitted sex and tested age. Its items must have the shape its
// runner reads, its factors must be the ones its rule names, and norm bands must cover every
// factor score and the total.
void DemoBankTest::everyTestGivesItsRunnerWhatItReads()
{
    QFETCH(int, hmid);
    // at(0) throws if the test's node is missing.
    const QSqlRecord node = m_bank.rows(QStringLiteral("select * from treename where id=:i"), {hmid}).at(0);
    const QString testName = node.value(QStringLiteral("name")).toString();
    const RunnerKind runner = testProfile(hmid).runner;
    // The number of option buttons the runner shows, which caps an item's option count.
    const int buttons = runnerProfile(runner).optionButtons;

    // Items, as the runner loads them.
    const auto items = m_bank.rows(kItems, {hmid});
    QVERIFY(!items.empty());
    for (size_t k = 0; k < items.size(); ++k) {
        const QSqlRecord& item = items[k];
        // Item numbers must run 1, 2, 3… in order, because itemScores and factorRange find an
        // item's scores at topid-1.
        QCOMPARE(item.value(QStringLiteral("topid")).toInt(), int(k) + 1);
        const int chc = item.value(QStringLiteral("chc")).toInt();
        switch (runner) {
        case RunnerKind::DefaultChoice:
        case RunnerKind::PlainChoice:
        case RunnerKind::Temperament:
        case RunnerKind::Inventory:
            QVERIFY(!item.value(QStringLiteral("toplr")).toString().isEmpty());
            QVERIFY(chc >= 1 && chc <= buttons);
            for (int o = 0; o < chc; ++o) {
                QVERIFY(!item.value(QString::fromLatin1(kTextColumns[o])).toString().isEmpty());
                QVERIFY(!item.value(QString::fromLatin1(kScoreColumns[o])).isNull());
            }
            if (runner == RunnerKind::PlainChoice)
                QVERIFY(!item.value(QStringLiteral("j")).toString().isEmpty());
            // The score of the third option must be stored as 0, not left empty, since an empty
            // value would also read as 0.0.
            if (runner == RunnerKind::Inventory) {
                QCOMPARE(item.value(QStringLiteral("cc")).toDouble(), 0.0);
                QVERIFY(!item.value(QStringLiteral("cc")).isNull());
            }
            break;
        case RunnerKind::PictureMatrix:
            // Picture items have 6 or 8 options, their image must start with the PNG signature,
            // and ac must name one of the options.
            QVERIFY(chc == 6 || chc == 8);
            QVERIFY(item.value(QStringLiteral("picture")).toByteArray().startsWith("\x89PNG"));
            QVERIFY(item.value(QStringLiteral("ac")).toInt() >= 1 &&
                    item.value(QStringLiteral("ac")).toInt() <= chc);
            for (int o = 0; o < chc; ++o)
                QVERIFY(!item.value(QString::fromLatin1(kTextColumns[o])).toString().isEmpty());
            break;
        case RunnerKind::LifeEvents:
            QVERIFY(!item.value(QStringLiteral("toplr")).toString().isEmpty());
            break;
        case RunnerKind::ForcedChoice:
            for (const char* column : {"a", "b", "c"})
                QVERIFY(!item.value(QString::fromLatin1(column)).toString().isEmpty());
            break;
        case RunnerKind::ScenarioRating:
            QVERIFY(!item.value(QStringLiteral("b")).toString().isEmpty());
            QVERIFY(!item.value(QStringLiteral("toplr")).toString().isEmpty());
            break;
        case RunnerKind::Cancellation: {
            const QString digits = item.value(QStringLiteral("toplr")).toString().left(35);
            QCOMPARE(digits.size(), 35);
            QVERIFY(digits.contains(QLatin1Char('3')));
            break;
        }
        }
    }
    const RuleNeeds needs = testProfile(hmid).needs;
    QVERIFY(int(items.size()) >= needs.minItems);
    // An exactItems of 0 means no exact count is required.
    if (needs.exactItems)
        QCOMPARE(int(items.size()), needs.exactItems);
    if (runner == RunnerKind::ForcedChoice)
        QCOMPARE(int(items.size()), 20);
    if (runner == RunnerKind::PictureMatrix)
        QCOMPARE(int(items.size()), 72); // the instruction on the page speaks of 72 pictures
    // More grids than seconds in the time limit: even a grid a second does not run out of grids.
    if (runner == RunnerKind::Cancellation)
        QVERIFY(int(items.size()) > 180);
    const auto scores = itemScores(hmid, items);

    // Subjects the test admits: both ends of its age range and every age where a factor or norm row starts or
    // ends.
    const int ageMin = node.value(QStringLiteral("min")).toInt();
    const int ageMax = node.value(QStringLiteral("max")).toInt();
    std::set<int> ages{ageMin, ageMax};
    // Adds each age bound of the factor and norm rows, plus the month just outside it, kept within
    // the test's own range. For example, a row covering 96..120 in a test for 72..216 adds 95, 96,
    // 120 and 121.
    for (const QString& table : {QStringLiteral("hmez"), QStringLiteral("account")})
        for (const QSqlRecord& row :
             m_bank.rows(QStringLiteral("select agemin, agemax from %1 where hmid=:h").arg(table), {hmid}))
            for (int age : {row.value(0).toInt() - 1, row.value(0).toInt(), row.value(1).toInt(),
                            row.value(1).toInt() + 1})
                if (age >= ageMin && age <= ageMax)
                    ages.insert(age);
    // A node marked for both sexes is checked once for each sex.
    QStringList sexes;
    for (const QString& sex : {QStringLiteral("男"), QStringLiteral("女")})
        if (node.value(QStringLiteral("xb")).toString().contains(sex))
            sexes << sex;

    for (const QString& sex : sexes)
        for (int age : ages) {
            if (runner == RunnerKind::ScenarioRating)
                QVERIFY2(!m_bank.rows(kScenes, {hmid, age, age}).empty(),
                         qPrintable(QStringLiteral("no scene item at %1 months").arg(age)));
            // PictureMatrix factors are read regardless of age and sex.
            const auto factors =
                runner == RunnerKind::PictureMatrix
                    ? m_bank.rows(kAllFactors, {hmid})
                    : m_bank.rows(kFactors,
                                  {hmid, age, age, QStringLiteral("%") + sex + QStringLiteral("%")});
            QVERIFY2(!factors.empty(),
                     qPrintable(QStringLiteral("no factors for %1 at %2 months").arg(sex).arg(age)));
            QVERIFY(int(factors.size()) >= needs.minFactors);
            QStringList names;
            for (const QSqlRecord& f : factors)
                names << f.value(QStringLiteral("ez")).toString().trimmed();
            for (const QString& name : needs.factorNames)
                QVERIFY(names.contains(name));
            if (hmid == 77)
                for (const char* type : {"现实型", "调查型", "艺术型", "社会型", "企事业型"})
                    QVERIFY(names.contains(QString::fromUtf8(type)));
            if (hmid == 10 || hmid == 11)
                QVERIFY(names.contains(QStringLiteral("抑郁")) && names.contains(QStringLiteral("焦虑")));
            if (hmid == 16)
                for (const QString& name : names) // the diagnosis needs bands whose text is exactly 有问题
                    QVERIFY(!m_bank
                                 .rows(QStringLiteral(
                                           "select * from account where hmid=:h and name=:n and explain=:e"),
                                       {hmid, name, QStringLiteral("有问题")})
                                 .empty());

            if (runner == RunnerKind::PictureMatrix || runner == RunnerKind::Cancellation)
                continue; // scored without the norm table
            // The 1-based position of each factor in the query's id order; factorRange applies
            // position-dependent rules by this number.
            int position = 0;
            for (const QSqlRecord& f : factors) {
                ++position;
                if (hmid == 46)
                    QVERIFY(!itemList(f.value(QStringLiteral("topid")).toString()).empty());
                checkCoverage(hmid, names.at(position - 1), factorRange(hmid, position, f, scores, sex), age,
                              sex);
                // A QFAIL inside checkCoverage returns only from that call, so this stops the test
                // at its first failure.
                if (QTest::currentTestFailed())
                    return;
            }
            // Temperament tests and tests with a conclusion rule skip the total-score lookup.
            if (runner == RunnerKind::Temperament || kConclusionRules.count(hmid))
                continue;
            // By default the total is the sum of all item ranges.
            Range total;
            for (const auto& [lo, hi] : scores) {
                total.lo += lo;
                total.hi += hi;
            }
            if (hmid == 54) {
                total = {0, 0};
                // For test 54 the total is the sum of its factor ranges.
                for (int k = 0; k < int(factors.size()); ++k) {
                    const Range r = factorRange(hmid, k + 1, factors[k], scores, sex);
                    total.lo += r.lo;
                    total.hi += r.hi;
                }
            } else if (hmid == 70) {
                total = factorRange(hmid, 1, factors[0], scores, sex);
            } else if (hmid == 121) {
                Range f[4];
                for (int k = 0; k < 4; ++k)
                    f[k] = factorRange(hmid, k + 1, factors[k], scores, sex);
                // The total is f1 + 24 + f3 - f2 - f4, so the lowest total subtracts the highest
                // values of f2 and f4. For example, with every factor at 0..10 the total runs
                // 4..44.
                total = {f[0].lo + 24 + f[2].lo - f[1].hi - f[3].hi,
                         f[0].hi + 24 + f[2].hi - f[1].lo - f[3].lo};
            } else if (runner == RunnerKind::ScenarioRating) {
                total = {100, 300};
            }
            // The total is looked up under the test's own name.
            checkCoverage(hmid, testName, total, age, sex);
        }
}

void DemoBankTest::pictureNormsCoverEveryAgeAndSex()
{
    // The launcher maps ages below 6 years to 5 and 16 to 99 years to 16; the tests stop before 100 years.
    for (int id : {18, 48})
        QVERIFY(m_bank.scalar(QStringLiteral("select max from treename where id=:i"), {id}).toInt() < 1200);
    // Each age from 5 to 16 and each sex must have exactly one average row with a positive sd.
    for (int age = 5; age <= 16; ++age)
        for (const QString& sex : {QStringLiteral("男"), QStringLiteral("女")}) {
            const auto rows =
                m_bank.rows(QStringLiteral("select average,sd from AverageSD where age=:age and gender=:sex"),
                            {age, sex});
            QCOMPARE(rows.size(), size_t(1));
            QVERIFY(rows[0].value(QStringLiteral("sd")).toDouble() > 0);
        }
}

void DemoBankTest::inventoryConversionCoversEveryRawScore()
{
    // Test 81 must have 24 scales, one for each entry of kInventoryEntries.
    QCOMPARE(m_bank.rows(kAllFactors, {81}).size(), size_t(24));
    for (const QString& sex : {QStringLiteral("男"), QStringLiteral("女")})
        for (int k = 1; k <= 24; ++k)
            for (int raw = 0; raw <= kInventoryEntries[k - 1]; ++raw)
                QVERIFY2(m_bank.rows(kConversion, {sex, k, double(raw)}).size() == 1,
                         qPrintable(QStringLiteral("%1 scale %2 raw %3").arg(sex).arg(k).arg(raw)));
    qInfo("%d norm lookups checked", m_lookups);
}

QTEST_GUILESS_MAIN(DemoBankTest)
#include "tst_demo_bank.moc"
