// Score conversions and composite totals.
#include "ScoreConversions.h"
#include "testing/NumberFormat.h"

// Each of the eight factor sums is rewritten in place from its own old value, so the order of the
// calls does not matter. For example, scale 2 with a raw sum of 6 gives (6 - 4) * 100 / 4 = 50,
// and scale 3 with 7 gives (7 - 2) * 10 = 50.
void healthSurveyScales(FactorTable& f)
{
    // (raw - lowest possible) / range x 100, written as each scale's own constants; the
    // operations run left to right so the truncation sees the same double every time.
    auto scale = [&](int k, double value) { f[k - 1].sum = integerPart(value); };
    scale(1, (f[0].sum - 10) * 5);
    scale(2, (f[1].sum - 4) * 100 / 4);
    scale(3, (f[2].sum - 2) * 10);
    scale(4, (f[3].sum - 5) * 5);
    scale(5, (f[4].sum - 4) * 5);
    scale(6, (f[5].sum - 2) * 100 / 8);
    scale(7, (f[6].sum - 3) * 100 / 3);
    scale(8, (f[7].sum - 5) * 4);
}

// The factor table is only read here. With sums 10, 8, 6, 4 for factors 1 to 4 the total is 10 +
// 24 + 6 - 8 - 4 = 28.
void balanceTotal(SessionContext& s)
{
    const FactorTable& f = s.factors;
    s.total = f[0].sum + 24 + f[2].sum - f[1].sum - f[3].sum;
}

void factorSumTotal(SessionContext& s)
{
    s.total = 0;
    for (const tmx& f : s.factors)
        s.total += f.sum;
}

// The highest k from n - 1 down to 1 whose item I[k-1] is positive sets the total to 100 - 10k +
// I[10], and factor 1 gets the same value. For example, k = 3 with I[10] = 2 gives 72. I[n-1] is
// never tested, and when none of the tested items is positive, total and factor 1 keep their
// values.
void levelScore(SessionContext& s, const QVector<double>& I)
{
    const int n = I.size();
    for (int k = n - 1; k >= 1; --k)
        if (I[k - 1] > 0) {
            s.total = (100 - 10 * k) + I[10];
            s.factors[0].sum = s.total;
            return;
        }
}

// Factor 1 is reversed, so a sum of 5 becomes (20 - 5) * 2 = 30. Factor 3 is shifted, so 2 becomes
// 20. Factors 2 and 4 to 7 are doubled, and factor 8 onward is left as it is.
void rescaleSymptomFactors(FactorTable& f)
{
    f[0].sum = (20 - f[0].sum) * 2;
    f[1].sum = f[1].sum * 2;
    f[2].sum = (f[2].sum + 8) * 2;
    for (int k = 4; k <= 7; ++k)
        f[k - 1].sum = f[k - 1].sum * 2;
}

QString estimateTotalsConclusion(const FactorTable& f)
{
    const double positive = f[0].sum + f[1].sum + f[2].sum;
    const double negative = f[3].sum + f[4].sum + f[5].sum + f[6].sum;
    const double estimate = 128 + positive - negative;
    return QStringLiteral("测试结果：总积极因素得分") + numberText(positive) + QStringLiteral(";总消极因素得分")
         + numberText(negative) + QStringLiteral(";病情总估计得分") + numberText(estimate);
}

// With factor sums 23 and 14 the total is 37 and the average is 3.7.
void twoFactorTotal(SessionContext& s)
{
    s.total = s.factors[0].sum + s.factors[1].sum;
    s.average = roundOneDecimal(s.total / 10);
}

// Factors 1 to 20 are multiplied by 5. Factors 21 to 23 map the range 20..80 onto 0..100 (60 gives
// 50), factor 24 maps 16..64 (48 gives 50), and the total maps 80..320 (240 gives 50). The table
// needs at least 24 factors.
void referenceTotal100(SessionContext& s)
{
    FactorTable& f = s.factors;
    for (int k = 1; k <= 20; ++k) {
        f[k - 1].sum = f[k - 1].sum * 5;
        f[k - 1].average = integerPart(f[k - 1].average * 5);
    }
    for (int k = 21; k <= 23; ++k)
        f[k - 1].sum = integerPart((f[k - 1].sum - 20) / 80 * 100);
    f[23].sum = integerPart((f[23].sum - 16) / 64 * 100);
    s.total = integerPart((s.total - 80) / 320 * 100);
    s.conclusion = QStringLiteral("各项目的参照总分为100,");
}
