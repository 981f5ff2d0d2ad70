// Range checks of the numbers in test bank sources.
#include "TestBankLimits.h"

#include <QRegularExpression>

#include <cmath>

namespace BankLimits {

int inventoryEntries(int scale)
{
    // Indexed by scale - 1; the table holds inventoryScales entries.
    static const int entries[inventoryScales] = {15, 63, 30, 32, 57, 59, 49, 59, 59, 40, 47, 79,
                                                 46, 71, 39, 40, 50, 67, 57, 28, 32, 32, 35, 50};
    return scale >= 1 && scale <= inventoryScales ? entries[scale - 1] : 0;
}

std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    // The text is trimmed first. toInt fails on text that does not fit an int, so overflow comes
    // back as nothing, not as a wrapped value.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> finiteNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Text that parses to an infinity or NaN is refused like text that does not parse at all.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString outOfRange(const QString& what, double value, double low, double high)
{
    // Both ends are inclusive, so value == high passes.
    if (value >= low && value <= high)
        return {};
    return QStringLiteral("%1 %2 超出范围（应在 %3 到 %4 之间）")
        .arg(what, QString::number(value, 'g', 12), QString::number(low, 'g', 12), QString::number(high, 'g', 12));
}

QString ageRange(const QString& text, int* low, int* high)
{
    static const QRegularExpression range(QStringLiteral("^(\\d+)\\s*-\\s*(\\d+)$"));
    const auto match = range.match(text.trimmed());
    if (!match.hasMatch())
        return QStringLiteral("年龄范围应写成“最小月龄-最大月龄”，例如 216-1199，而不是“%1”").arg(text);
    // Compared as text lengths first: 99999999999 must not wrap round into a small number.
    for (int k = 1; k <= 2; ++k) {
        const QString digits = match.captured(k);
        bool ok = false;
        // Twelve digits always fit a qlonglong. Longer text is refused without converting it, and
        // ok stays false.
        const qlonglong months = digits.size() <= 12 ? digits.toLongLong(&ok) : -1;
        if (!ok || months > maxAgeMonths)
            return QStringLiteral("月龄 %1 超出范围（应在 0 到 %2 之间）").arg(digits).arg(maxAgeMonths);
    }
    *low = match.captured(1).toInt();
    *high = match.captured(2).toInt();
    // The two ends are not compared with each other here. low and high are written only when both
    // ends pass, so a refused text leaves the caller's values as they were.
    return {};
}

} // namespace BankLimits
