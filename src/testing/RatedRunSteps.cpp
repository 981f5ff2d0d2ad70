// Factor sums, norm texts and result lines of the life-events and forced-choice runners.
#include "RatedRunSteps.h"
#include "NormLookup.h"
#include "NumberFormat.h"

void accumulateFactors(FactorTable& factors, const QVector<double>& itemScores)
{
    // Item lists are 1-based while itemScores is 0-based, hence j - 1. An item listed in several
    // factors adds to each of them, and items scored 0 still raise the count.
    for (tmx& f : factors)
        for (int j = 1; j <= itemScores.size(); ++j)
            if (f.contains(j)) {
                // Adds onto the existing sums, so calling this twice on the same table doubles
                // them.
                f.sum += itemScores[j - 1];
                f.count += 1;
            }
}

QStringList normTextsAndResultLines(Database& bank, SessionContext& s)
{
    NormLookup norms(bank);
    // The same age and sex bands serve both the factor lookups and the total lookup.
    norms.prepare(s.hmid, s.age, s.subjectSex);
    QStringList lines{QStringLiteral("本次测试已完成！"), QStringLiteral("姓名：") + s.subjectName,
                      QStringLiteral("详细测试结果：")};
    for (tmx& f : s.factors) {
        if (f.count != 0)
            f.average = roundOneDecimal(f.sum / f.count);
        // Each factor is looked up by its own name against its sum. A found text replaces the
        // plain score line.
        if (const auto text = norms.lookup(f.name, f.sum)) {
            f.explanation = *text;
            lines << f.name + QLatin1Char(':') + f.explanation;
        } else {
            lines << f.name + QStringLiteral(":得分: ") + numberText(f.sum);
        }
    }
    const int n = s.itemCount;
    s.average = n > 0 ? roundOneDecimal(s.total / n) : 0;
    s.conclusion.clear();
    // Looked up by the test name against the total; without a norm row the conclusion stays empty.
    if (const auto text = norms.lookup(s.testName, s.total))
        s.conclusion = *text;
    lines << s.testName + QStringLiteral("测试结果：") << QStringLiteral("测试总分：") + numberText(s.total)
          << QStringLiteral("测试试题数：") + QString::number(n)
          << QStringLiteral("测试平均分：") + numberText(roundOneDecimal(s.average))
          << QStringLiteral("结论：") + s.conclusion;
    // factorCount is written last, from the table as it now stands.
    s.factorCount = s.factors.size();
    return lines;
}
