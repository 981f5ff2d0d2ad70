// Headless scoring of a dedicated runner's answer sheet (psydesk-cli score --sheet): the sheet's
// common part, the checks every sheet gets, and the dispatch by the test's profile to the sheet
// scorer of its runner, which drives the page's own engine.
//
// A sheet is one JSON object {"test": ID, "sex": "男"|"女", "ageMonths": N, "name": TEXT, ...}
// plus the keys of its runner. Exit statuses of the outcome: 0 scored; 1 the page refused the
// answers (its own message, e.g. "第3题未做!"); 2 the sheet does not fit the test (what is wrong).
//
// Adding a runner: a SheetScorer subclass next to the runner's engine, a factory declared at the
// end of this header, and one case in sheetScorerFor (SheetScoring.cpp).
#pragma once

#include "data/ResultStore.h"
#include "data/TestProfile.h"
#include "testing/SessionContext.h"

#include <QJsonArray>
#include <QJsonObject>
#include <memory>
#include <optional>

class Database;

struct SheetOutcome {
    enum Status { Scored = 0, Refused = 1, Unfit = 2 }; // also the exit status of the command
    Status status = Unfit;
    QString message;        // for stderr when not scored
    QJsonObject json;       // the command's output when scored
    StoredResult stored;    // what the page's "保存测试" stores
    SessionContext session; // the scored session (its unsaved-result flag raised by the engine)

    static SheetOutcome unfit(const QString& why);
    static SheetOutcome refused(const QString& pageMessage);
};

class SheetScorer {
public:
    virtual ~SheetScorer() = default;
    // The keys this runner's sheets carry besides test, sex, ageMonths and name; any other key
    // makes the sheet unfit (a sheet meant for another runner).
    virtual QStringList keys() const = 0;
    // Scores the sheet with the runner's engine. `session` holds the chosen test (as a click on
    // its catalogue node writes it), the subject's sex, age in months, name and id. On success
    // the outcome holds json, stored and the scored session.
    virtual SheetOutcome score(Database& bank, SessionContext& session, const QJsonObject& sheet) = 0;
};

// The sheet scorer of a runner; nullptr when its sheets cannot be scored (yet).
std::unique_ptr<SheetScorer> sheetScorerFor(RunnerKind kind);
bool hasSheetScorer(int hmid);

// Parses and scores a sheet file. `subjectId` goes into the stored result; `fallbackName` is the
// subject name used when the sheet has none.
SheetOutcome scoreSheetFile(Database& bank, const QString& path, const QString& subjectId = {},
                            const QString& fallbackName = {});
// The same on a parsed sheet.
SheetOutcome scoreSheet(Database& bank, const QJsonObject& sheet, const QString& subjectId = {},
                        const QString& fallbackName = {});

// Helpers for the sheet scorers.
namespace sheet {
// An array of integers in [min, max] under `key`; nullopt with *why set when it is not one.
std::optional<QVector<int>> intArray(const QJsonObject& sheet, const QString& key, int min, int max, QString* why);
// The output object of choice tests: test, testName, items, total, average, conclusion,
// factors (name, count, sum, average, explanation) and lines.
QJsonObject choiceResultJson(const SessionContext& session, const StoredResult& stored, const QStringList& lines);
} // namespace sheet

// The runners' sheet scorers, each in its runner's engine file.
std::unique_ptr<SheetScorer> inventorySheetScorer();      // 81, InventoryRun.cpp
std::unique_ptr<SheetScorer> scenarioRatingSheetScorer(); // 104, ScenarioRatingRun.cpp
// The picture-matrix, life-events, forced-choice and cancellation engines live in psy_testing,
// below this library, so their scorers share one file here: DedicatedSheetScoring.cpp.
std::unique_ptr<SheetScorer> pictureMatrixSheetScorer(); // 18, 48
std::unique_ptr<SheetScorer> lifeEventsSheetScorer();    // 102
std::unique_ptr<SheetScorer> forcedChoiceSheetScorer();  // 103
std::unique_ptr<SheetScorer> cancellationSheetScorer();  // 133
