// The one table of what differs by test id: the runner page, the item shape, the option buttons
// and what the test's rules read from the bank.
//
// The launcher picks the runner page from it, the rule dispatch checks the factor and item
// counts from it, the bank compiler checks a bank against it and headless scoring picks the
// sheet scorer by its runner. A new runner is one RunnerKind, one row in the runner table of
// TestProfile.cpp and one id row per test it serves; nothing else is written by test id.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One kind per runner page class (TFrame101 ... TFrame109).
enum class RunnerKind {
    PictureMatrix,  // TFrame101: 18, 48
    Temperament,    // TFrame102: 40-43, 125
    DefaultChoice,  // TFrame103
    LifeEvents,     // TFrame104: 102
    ForcedChoice,   // TFrame105: 103
    ScenarioRating, // TFrame106: 104
    Inventory,      // TFrame107: 81
    Cancellation,   // TFrame108: 133
    PlainChoice,    // TFrame109: 147
};

// What a test's scoring rule reads by position: factors, named factors and item numbers.
struct RuleNeeds {
    int minFactors = 0; // for every subject the test admits
    int exactItems = 0; // 0 = any number
    int minItems = 0;
    int maxItems = 0;        // 0 = no limit
    QStringList factorNames; // names that must be among the factors
    bool everyFactorHasItems = false;
    // The common scoring steps check minFactors and minItems before the rule runs and, when a
    // bank falls short, skip the rule and say why in the conclusion. Without it the rule (or the
    // runner's load) reports a shortfall itself.
    bool checkedBeforeRules = false;
    QString why; // what needs it, for the bank compiler's message
};

struct TestProfile {
    int hmid = 0;
    RunnerKind runner = RunnerKind::DefaultChoice;
    QString pageClass;      // "TFrame103"
    QString runnerName;     // the item shape in the bank compiler's messages: "选择题"
    int optionButtons = 9;  // option buttons of the runner page (0: options are not buttons)
    bool filtersFactors = true; // factors are read with the age and sex conditions
    RuleNeeds needs;
};

// The profile of a test id; ids without a row of their own get the default choice runner
// without rule needs.
TestProfile testProfile(int hmid);
// The profile of a runner kind without test-specific needs (the kind's page class, buttons...).
const TestProfile& runnerProfile(RunnerKind kind);
// Every test id that has a row of its own, ascending (the rest take the default runner).
QVector<int> profiledTestIds();
