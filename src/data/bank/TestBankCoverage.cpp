// Reachable scores against the norm bands, by runner and scale rule.
#include "TestBankCoverage.h"
#include "data/TestProfile.h"

#include <QSet>

#include <cmath>
#include <set>

namespace {

// A closed score interval; lo and hi are both reachable, and the norm checks below compare bands
// against both ends.
struct Range {
    double lo = 0;
    double hi = 0;
};

// Tests whose conclusion rule replaces the total-score lookup.
const std::set<int> kConclusionRules{10, 11, 16, 20, 28, 36,  46,  55,  66,  76,
                                     77, 78, 86, 89, 90, 116, 122, 132, 142, 148};

// An explicit option count wins. Otherwise the leading non-empty option texts are counted, up to
// 10, so a gap in the texts ends the count.
int optionCountOf(const SourceItem& item)
{
    if (item.optionCount)
        return *item.optionCount;
    int count = 0;
    while (count < 10 && item.texts[count] && !item.texts[count]->isEmpty())
        ++count;
    return count;
}

// Lowest and highest score of each item as the runner scores it.
std::vector<Range> itemScores(const SourceTest& test, RunnerKind runner)
{
    // One range per item, in item order, so a factor's 1-based item number k reads entry k - 1.
    std::vector<Range> scores;
    for (const SourceItem& item : test.items) {
        switch (runner) {
        case RunnerKind::LifeEvents:
            scores.push_back({0, 3 * 4 * 4}); // frequency x strength x duration
            break;
        case RunnerKind::ForcedChoice:
            scores.push_back(item.number <= 20 ? Range{1, 7} : Range{0, 0});
            break;
        case RunnerKind::ScenarioRating:
        case RunnerKind::PictureMatrix:
        case RunnerKind::Cancellation:
            scores.push_back({0, 1});
            break;
        default: {
            // Starts inverted so the first option sets both ends. An item with no options stays
            // inverted and is stored as 0..0. A missing option score counts as 0.
            Range r{1e18, -1e18};
            for (int o = 0; o < std::min(optionCountOf(item), 10); ++o) {
                const double score = item.scores[o].value_or(0);
                r.lo = std::min(r.lo, score);
                r.hi = std::max(r.hi, score);
            }
            scores.push_back(r.lo <= r.hi ? r : Range{0, 0});
        }
        }
    }
    return scores;
}

// What a factor's norm lookup is asked with: its sum after the test's conversion, or its average.
Range factorRange(const SourceTest& test, RunnerKind runner, int position, const SourceFactor& factor,
                  const std::vector<Range>& scores, const QString& sex, const BankSource& tables)
{
    // Item numbers outside 1..items are skipped in the sums but still counted in count below.
    double lo = 0, hi = 0;
    for (int k : factor.items)
        if (k >= 1 && k <= int(scores.size())) {
            lo += scores[size_t(k - 1)].lo;
            hi += scores[size_t(k - 1)].hi;
        }
    const double count = double(factor.items.size());
    if (runner == RunnerKind::Temperament)
        return count > 0 ? Range{lo / count, hi / count} : Range{0, 0};
    // Counts the items whose score range contains position. For example, items ranging 1..4 and
    // 1..2 give position 3 a reach of 1, so the factor reaches 0..1. Positions above 4 reach only
    // 0.
    if (runner == RunnerKind::PlainChoice) { // the number of items answered in category `position`
        int reach = 0;
        for (const Range& r : scores)
            reach += position >= r.lo && position <= r.hi ? 1 : 0;
        return {0, double(position <= 4 ? reach : 0)};
    }
    if (runner == RunnerKind::Inventory) {
        // The lowest and highest converted score in the conversion rows for this sex and this
        // factor position. With no such rows the range is 0..0.
        Range r{1e18, -1e18};
        for (const SourceConversion& row : tables.conversions)
            if (row.sex == sex && row.factor == position) {
                r.lo = std::min(r.lo, row.converted);
                r.hi = std::max(r.hi, row.converted);
            }
        return r.lo <= r.hi ? r : Range{0, 0};
    }
    if (runner == RunnerKind::LifeEvents && (position == 4 || position == 5))
        return {0, 48.0 * double(scores.size())};
    if (runner == RunnerKind::ScenarioRating && position <= 2)
        return {50, 150};
    switch (test.id) {
    case 46:
        return count > 0 ? Range{5 * lo / count, 5 * hi / count} : Range{0, 0};
    case 66:
        // Subtracting from 20 swaps the ends. A sum of 2..5 gives (20 - 5) x 2 = 30 up to (20 - 2)
        // x 2 = 36.
        if (position == 1)
            return {(20 - hi) * 2, (20 - lo) * 2};
        if (position == 3)
            return {(lo + 8) * 2, (hi + 8) * 2};
        return {lo * 2, hi * 2};
    case 70: // the level score of the last positive item, or the plain sum when none is positive
        // Widens the plain sum with the range of the eleventh item, shifted up by 90 at the top.
        if (scores.size() > 10)
            return {std::min(lo, scores[10].lo), std::max(hi, 90 + scores[10].hi)};
        break;
    case 114: { // (x - base) x multiplier / divisor, truncated
        static const double base[] = {10, 4, 2, 5, 4, 2, 3, 5};
        static const double multiplier[] = {5, 100, 10, 5, 5, 100, 100, 4};
        static const double divisor[] = {1, 4, 1, 1, 1, 8, 3, 1};
        if (position <= 8) {
            const int p = position - 1;
            // Position 1 with a sum of 10..20 gives (10 - 10) x 5 / 1 = 0 up to (20 - 10) x 5 / 1
            // = 50. Positions above 8 keep the plain sum.
            return {std::trunc((lo - base[p]) * multiplier[p] / divisor[p]),
                    std::trunc((hi - base[p]) * multiplier[p] / divisor[p])};
        }
        break;
    }
    default:
        break;
    }
    return {lo, hi};
}

QString number(double value)
{
    // Up to 10 significant digits, so a whole score prints without a trailing ".0".
    return QString::number(value, 'g', 10);
}

} // namespace

void checkNormCoverage(const SourceTest& test, const BankSource& tables, BankSource& source)
{
    const RunnerKind runner = testProfile(test.id).runner;
    // Nothing is checked for these runners or for a test without items.
    if (runner == RunnerKind::PictureMatrix || runner == RunnerKind::Cancellation || test.items.empty())
        return; // scored without the norm table
    const std::vector<Range> scores = itemScores(test, runner);

    // Each age where a row begins or ends is checked, together with the month on either side that
    // the test still admits. A factor for 216-1199 in a test for 0-1200 adds 215, 216, 1199 and
    // 1200.
    std::set<int> ages{test.ageMin, test.ageMax};
    auto addAges = [&](int ageMin, int ageMax) {
        for (int age : {ageMin - 1, ageMin, ageMax, ageMax + 1})
            if (age >= test.ageMin && age <= test.ageMax)
                ages.insert(age);
    };
    for (const SourceFactor& f : test.factors)
        addAges(f.ageMin, f.ageMax);
    for (const SourceNorm& n : test.norms)
        addAges(n.ageMin, n.ageMax);
    // Only the two sex words that the test's sex text contains are checked.
    QStringList sexes;
    for (const QString& sex : {QStringLiteral("男"), QStringLiteral("女")})
        if (test.sex.contains(sex))
            sexes << sex;

    QSet<QString> reported; // one message per name: the first subject that meets the gap
    auto check = [&](const QString& name, Range range, const SourcePlace& at, const QString& what, int age,
                     const QString& sex) {
        // Each name is reported once. After the first message, other subjects with the same gap
        // are not examined.
        if (reported.contains(name))
            return;
        std::vector<const SourceNorm*> bands;
        for (const SourceNorm& n : test.norms)
            if (n.name == name && n.ageMin <= age && age <= n.ageMax && n.sex.contains(sex))
                bands.push_back(&n);
        const QString subject = QStringLiteral("%1性、%2个月的受测者").arg(sex).arg(age);
        const QString reach = range.lo == range.hi ? number(range.lo)
                                                   : QStringLiteral("%1 到 %2").arg(number(range.lo), number(range.hi));
        if (bands.empty()) {
            reported.insert(name);
            source.warn(at, QStringLiteral("%1对%2没有常模分数段，得分 %3 都只显示分数").arg(what, subject, reach));
            return;
        }
        // The bands are walked from the lowest lower bound upward while each one starts at or
        // below the part already covered. Because the upper bound is exclusive, coverage must end
        // above range.hi. For a range of 0..10, bands [0,5) and [5,11) pass. Bands [0,5) and
        // [6,11) stop at 5, and 5 is the score reported.
        std::sort(bands.begin(), bands.end(), [](const SourceNorm* a, const SourceNorm* b) { return a->min < b->min; });
        double covered = range.lo;
        bool started = false;
        for (const SourceNorm* band : bands) {
            if (band->min > covered)
                break;
            started = started || band->min <= range.lo;
            covered = std::max(covered, band->max);
        }
        if (started && covered > range.hi)
            return;
        reported.insert(name);
        // If no band starts at or below range.lo, the lowest reachable score is the first one
        // uncovered.
        const double gap = started ? covered : range.lo;
        source.error(at, QStringLiteral("%1对%2可得 %3 分，但得分 %4 不在任何常模分数段内（分数段为 下限 ≤ 分数 < 上限）")
                             .arg(what, subject, reach, number(gap)));
    };

    for (const QString& sex : sexes)
        for (int age : ages) {
            std::vector<const SourceFactor*> rows;
            for (const SourceFactor& f : test.factors)
                if (f.ageMin <= age && age <= f.ageMax && f.sex.contains(sex))
                    rows.push_back(&f);
            // Position is the 1-based order of the factor rows that apply to this sex and age, not
            // their order in the whole file.
            int position = 0;
            for (const SourceFactor* f : rows) {
                ++position;
                check(f->name.trimmed(), factorRange(test, runner, position, *f, scores, sex, tables), f->at,
                      QStringLiteral("因子“%1”").arg(f->name.trimmed()), age, sex);
            }
            // These tests have no total-score lookup to cover.
            if (runner == RunnerKind::Temperament || kConclusionRules.count(test.id))
                continue;
            Range total;
            for (const Range& r : scores) {
                total.lo += r.lo;
                total.hi += r.hi;
            }
            // For this test the total is the sum of the factor ranges as looked up, not the sum of
            // the items.
            if (test.id == 54) {
                total = {0, 0};
                for (int k = 0; k < int(rows.size()); ++k) {
                    const Range r = factorRange(test, runner, k + 1, *rows[size_t(k)], scores, sex, tables);
                    total.lo += r.lo;
                    total.hi += r.hi;
                }
            } else if (test.id == 70 && !rows.empty()) {
                total = factorRange(test, runner, 1, *rows.front(), scores, sex, tables);
            } else if (test.id == 121 && rows.size() >= 4) {
                Range f[4];
                for (int k = 0; k < 4; ++k)
                    f[k] = factorRange(test, runner, k + 1, *rows[size_t(k)], scores, sex, tables);
                // The subtracted factors take their opposite ends, so lo is the smallest total
                // that can be reached and hi the largest.
                total = {f[0].lo + 24 + f[2].lo - f[1].hi - f[3].hi, f[0].hi + 24 + f[2].hi - f[1].lo - f[3].lo};
            } else if (runner == RunnerKind::ScenarioRating) {
                total = {100, 300};
            }
            check(test.name, total, test.at, QStringLiteral("总分"), age, sex);
        }
}
