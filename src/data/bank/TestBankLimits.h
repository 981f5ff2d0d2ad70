// The ranges every number of the test bank sources must lie in: what the program can hold
// and what a test can reach. A number outside is refused at its line, before anything is
// expanded or summed.
#pragma once

#include <QString>
#include <optional>

namespace BankLimits {

// Ages are whole months (the launcher's 0 to 100 years).
inline constexpr int maxAgeMonths = 1200;
// The [average-sd] ages, in years.
inline constexpr int maxAgeYears = 100;
// An option score: a few digits; thousands of items of this size still sum exactly.
inline constexpr double maxOptionScore = 10000;
// A norm band edge (a generous top band may be written 99999).
inline constexpr double maxNormBound = 1e9;
// A T score (50 ± 10 per sd: fifteen sd either way is already far beyond any norm).
inline constexpr double minTScore = -100;
inline constexpr double maxTScore = 200;
// The spread of a linear T-score row and of an [average-sd] row.
inline constexpr double minSd = 0.1;
inline constexpr double maxSd = 1000;
// maxavg (the scoring scale) and an option count.
inline constexpr int maxScale = 100;
inline constexpr int maxOptions = 10;
// Scales of the multiphasic inventory.
inline constexpr int inventoryScales = 24;

// Entries per scale of the inventory's built-in answer key (src/scales/inventory-answer-key.txt):
// the highest raw score the scale can reach. scale is 1-based; 0 for a scale that does not exist.
int inventoryEntries(int scale);

// A whole number written in the source, or nothing when the text is not one or does not fit
// a 32-bit integer.
std::optional<int> wholeNumber(const QString& text);
// A finite number, or nothing.
std::optional<double> finiteNumber(const QString& text);

// Empty when value lies in [low, high]; else the message "…超出范围（应在 low 到 high 之间）".
QString outOfRange(const QString& what, double value, double low, double high);
// "min-max" months, each within 0 .. maxAgeMonths; the reason in Chinese when not.
QString ageRange(const QString& text, int* low, int* high);

} // namespace BankLimits
