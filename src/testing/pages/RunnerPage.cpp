// The runner-page interface and the runner page of each runner kind.
#include "RunnerPage.h"
#include "CancellationPage.h"
#include "ChoiceRunnerPage.h"
#include "ForcedChoicePage.h"
#include "InventoryRunnerPage.h"
#include "LifeEventsPage.h"
#include "PictureMatrixPage.h"
#include "ScenarioRatingPage.h"

#include "scales/RuleDispatch.h"
#include "testing/SessionContext.h"

RunnerPage::RunnerPage(RunnerKind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    // The page's object name is taken from the kind's profile, for example "TFrame103".
    setObjectName(runnerProfile(kind).pageClass);
}

bool RunnerPage::hasUnsavedResult() const
{
    // Both conditions must hold: a result is on screen, and the session still flags it as unsaved.
    return scored() && SessionContext::current().unsavedResult();
}

RunnerPage* createRunnerPage(const TestProfile& profile, Database& bank, Database& info, QWidget* parent)
{
    // The three choice kinds share ChoiceRunnerPage. The variant and the scoring rules are picked
    // from the runner kind and the test's hmid.
    switch (profile.runner) {
    case RunnerKind::DefaultChoice:
    case RunnerKind::PlainChoice:
    case RunnerKind::Temperament:
        return new ChoiceRunnerPage(bank, info, ChoiceRunnerVariant::forKind(profile.runner, profile.hmid),
                                    rulesForRunner(profile.runner, profile.hmid), parent);
    case RunnerKind::Inventory:
        return new InventoryRunnerPage(bank, info, parent);
    case RunnerKind::ScenarioRating:
        return new ScenarioRatingPage(bank, info, parent);
    case RunnerKind::PictureMatrix:
        return new PictureMatrixPage(bank, info, parent);
    case RunnerKind::LifeEvents:
        return new LifeEventsPage(bank, info, parent);
    case RunnerKind::ForcedChoice:
        return new ForcedChoicePage(bank, info, parent);
    case RunnerKind::Cancellation:
        return new CancellationPage(bank, info, parent);
    }
    // This is reached only for a kind value that matches none of the cases, and the caller then
    // gets nullptr.
    return nullptr;
}
