// Number rounding and formatting shared by every scoring path.
#include "NumberFormat.h"

#include <cfenv>
#include <cmath>

double roundOneDecimal(double value)
{
    const long double tenth = static_cast<long double>(0.1);
    const long double quotient = static_cast<long double>(value) / tenth;
    // nearbyintl follows the current rounding mode, which is ties-to-even by default.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double rounded = std::nearbyintl(quotient);
    std::fesetround(saved);
    return static_cast<double>(rounded * tenth);
}

double integerPart(double value)
{
    // Adding zero turns the -0 of a truncated small negative value into 0.
    return std::trunc(value) + 0.0;
}

QString integerText(double value)
{
    return QString::number(integerPart(value), 'f', 0);
}

QString numberText(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}
