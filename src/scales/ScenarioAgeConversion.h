// The age conversion of the scenario rating's factors 1 and 2 for ages 0 to 30 months, and the
// limits 50 to 150.
#pragma once

#include <QString>
#include <QVector>
#include <optional>

class ScenarioAgeConversion {
public:
    static constexpr double kLowest = 50;
    static constexpr double kHighest = 150;

    // One formula: (x - offset) * slope + base + sign * ((trunc(x) - offset) rem modulus).
    struct Formula {
        int minMonths = 0;
        int maxMonths = 0;
        int factor = 0; // 1 or 2
        double offset = 0;
        double slope = 0;
        double base = 0;
        int sign = 0;   // +1, -1, or 0 without a remainder term
        int modulus = 0;

        double apply(double x) const;
    };

    // The table held in the program's resources (scales/scenario-age-conversion.txt).
    static const ScenarioAgeConversion& builtIn();
    static ScenarioAgeConversion parse(const QString& text, QString* error);

    // The formula for a factor (1 or 2) at a whole age in months; nullopt above 30 months.
    std::optional<Formula> formula(int factor, int months) const;
    // Converts and limits: the formula for the age where there is one, then 50 to 150.
    double convert(int factor, int months, double sum) const;

    const QVector<Formula>& formulas() const { return m_formulas; }

private:
    QVector<Formula> m_formulas;
};

// p rem q with the sign of p (-2 rem 3 = -2), on the integer parts.
double remainderWithDividendSign(double p, double q);
