// Answer sheets of the dedicated runners (picture matrices, life events, forced choice, digit
// cancellation) scored by the runners' own engines, driven as the pages drive them.
#pragma once

#include "data/ResultStore.h"
#include "testing/SessionContext.h"

#include <QJsonObject>

class Database;

struct DedicatedSheetOutcome {
    enum Status { Scored = 0, Unanswered = 1, DoesNotFit = 2 };
    Status status = DoesNotFit;
    QString message; // the page's message (Unanswered) or what does not fit (DoesNotFit)
    QJsonObject json; // the printed object, when scored
    StoredResult stored; // what the page's save stores, when scored
};

// The session must hold the test (chooseTest), the subject's sex and name and the age in months;
// the sheet is the whole JSON object, of which these read "answers" or "grids" and "timedOut".
DedicatedSheetOutcome scorePictureMatrixSheet(Database& bank, SessionContext& session, const QJsonObject& sheet);
DedicatedSheetOutcome scoreLifeEventsSheet(Database& bank, SessionContext& session, const QJsonObject& sheet);
DedicatedSheetOutcome scoreForcedChoiceSheet(Database& bank, SessionContext& session, const QJsonObject& sheet);
DedicatedSheetOutcome scoreCancellationSheet(Database& bank, SessionContext& session, const QJsonObject& sheet);
