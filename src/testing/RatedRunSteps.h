// The common scoring steps 3 and 5 to 10 for the runners that rate items themselves (life
// events, forced choice): factor sums from item lists, norm texts, and the result lines.
#pragma once

#include "SessionContext.h"
#include "data/Database.h"

#include <QStringList>
#include <QVector>

// Adds every item score to the factors whose item list names the item (step 3).
void accumulateFactors(FactorTable& factors, const QVector<double>& itemScores);

// Steps 5 to 10 on a session whose total, item count and factor sums are set: factor averages
// and explanations, the average score, the conclusion from the total, and the result lines. A
// factor without a norm row is shown with its sum unrounded and the total in general format,
// as these two runners write them.
QStringList normTextsAndResultLines(Database& bank, SessionContext& session);
