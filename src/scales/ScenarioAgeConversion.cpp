// Reading and applying the scenario rating's age conversion table.
#include "ScenarioAgeConversion.h"

#include <QFile>
#include <cmath>

static void initResources()
{
    Q_INIT_RESOURCE(scales);
}

// Truncates both values before std::fmod, which keeps the dividend's sign. For example p = -2.7, q
// = 3 gives fmod(-2, 3) = -2.
double remainderWithDividendSign(double p, double q)
{
    return std::fmod(std::trunc(p), std::trunc(q));
}

// Worked case with offset 10, slope 2, base 50, sign +1, modulus 3 and x = 14.5: (4.5 × 2) + 50 =
// 59. Then (14 - 10) rem 3 = 1 is added, giving 60. Only the remainder term uses the truncated x.
double ScenarioAgeConversion::Formula::apply(double x) const
{
    double value = (x - offset) * slope + base;
    if (sign != 0)
        value += sign * remainderWithDividendSign(std::trunc(x) - offset, modulus);
    return value;
}

// Any failure returns an empty table and sets *error, so callers must test the error text; builtIn
// does. Empty input also fails, at the coverage check for factor 1, month 0.
ScenarioAgeConversion ScenarioAgeConversion::parse(const QString& text, QString* error)
{
    ScenarioAgeConversion table;
    auto fail = [&](int lineNo) {
        if (error)
            *error = QStringLiteral("月龄换算表第%1行格式错误").arg(lineNo);
        return ScenarioAgeConversion();
    };
    int lineNo = 0;
    // lineNo counts every line, including skipped blank and '#' lines, so the number in an error
    // message is the line in the text.
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList f = line.split(QLatin1Char('|'));
        for (QString& field : f)
            field = field.trimmed();
        while (f.size() < 7)
            f << QString();
        if (f.size() != 7)
            return fail(lineNo);
        Formula formula;
        const QStringList months = f[0].split(QLatin1Char('-'));
        bool ok[8] = {};
        formula.minMonths = months.value(0).toInt(&ok[0]);
        // "12" gives 12 to 12 and "5-8" gives 5 to 8. A third part ("1-2-3") is refused below.
        formula.maxMonths = months.value(months.size() - 1).toInt(&ok[1]);
        formula.factor = f[1].toInt(&ok[2]);
        formula.offset = f[2].toDouble(&ok[3]);
        formula.slope = f[3].toDouble(&ok[4]);
        formula.base = f[4].toDouble(&ok[5]);
        // Both fields empty means no remainder term. Giving only one of them fails, because the
        // sign stays 0 or the empty modulus does not parse.
        if (f[5].isEmpty() && f[6].isEmpty()) {
            ok[6] = ok[7] = true;
        } else {
            formula.sign = f[5] == QLatin1String("+") ? 1 : f[5] == QLatin1String("-") ? -1 : 0;
            ok[6] = formula.sign != 0;
            formula.modulus = f[6].toInt(&ok[7]);
            ok[7] = ok[7] && formula.modulus > 0;
        }
        if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) || months.size() > 2 ||
            formula.minMonths > formula.maxMonths || (formula.factor != 1 && formula.factor != 2))
            return fail(lineNo);
        table.m_formulas.push_back(formula);
    }
    // Every month 0 to 30 needs exactly one formula per factor.
    for (int factor = 1; factor <= 2; ++factor)
        for (int month = 0; month <= 30; ++month) {
            int found = 0;
            for (const Formula& f : table.m_formulas)
                found += f.factor == factor && f.minMonths <= month && month <= f.maxMonths;
            // A month with no formula (0) and a month with overlapping formulas (2 or more) are
            // refused alike. Ranges beyond month 30 are not checked.
            if (found != 1) {
                if (error)
                    *error = QStringLiteral("月龄换算表中第%1因子%2个月的公式有%3条,应为1条").arg(factor).arg(month).arg(found);
                return ScenarioAgeConversion();
            }
        }
    return table;
}

const ScenarioAgeConversion& ScenarioAgeConversion::builtIn()
{
    // Built once, on the first call. A missing resource or a bad table stops the program with
    // qFatal, so every caller gets a table that passed parse's coverage check.
    static const ScenarioAgeConversion table = [] {
        initResources();
        QFile file(QStringLiteral(":/scales/scenario-age-conversion.txt"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("the scenario age conversion table is missing from the program's resources");
        QString error;
        ScenarioAgeConversion parsed = parse(QString::fromUtf8(file.readAll()), &error);
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        return parsed;
    }();
    return table;
}

// Returns the first formula in file order that matches. That is unique for months 0 to 30; beyond
// them, overlapping ranges resolve by order.
std::optional<ScenarioAgeConversion::Formula> ScenarioAgeConversion::formula(int factor, int months) const
{
    for (const Formula& f : m_formulas)
        if (f.factor == factor && f.minMonths <= months && months <= f.maxMonths)
            return f;
    return std::nullopt;
}

// Without a formula (e.g. 36 months) the sum passes through unchanged but is still limited. For
// example a sum of 30 becomes 50.
double ScenarioAgeConversion::convert(int factor, int months, double sum) const
{
    double value = sum;
    if (const auto f = formula(factor, months))
        value = f->apply(sum);
    return std::clamp(value, kLowest, kHighest);
}
