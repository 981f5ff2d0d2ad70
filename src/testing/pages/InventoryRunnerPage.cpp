// The multiphasic inventory page.
#include "InventoryRunnerPage.h"
#include "SavedProgressPrompts.h"

#include "shell/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

// Asked when the run pauses at the 399-item point: OK ends the test there, and Cancel continues.
static const QString kStopQuestion = QStringLiteral("您已经完成了多相人格测试(399项),是否继续多相人格测试(566项)\n"
                                                    "选OK将结束测试\n选CANCEL继续测试!");

// No scoring rules are passed to the base, because InventoryRun scores. InventoryRun is built from
// the base class's m_run, which exists once the base constructor has finished.
InventoryRunnerPage::InventoryRunnerPage(Database& bank, Database& info, QWidget* parent)
    : ChoiceRunnerPage(bank, info, ChoiceRunnerVariant::forKind(RunnerKind::Inventory, 81), nullptr, parent)
{
    m_inventory = std::make_unique<InventoryRun>(bank, SessionContext::current(), *m_run);
    // Inside the navigation panel, so that it goes with it once the test is scored.
    m_saveProgress = new QPushButton(QStringLiteral("保存测试,下次继续"), m_navigation);
    m_saveProgress->setObjectName(QStringLiteral("RzBitBtn4"));
    auto* nav = static_cast<QHBoxLayout*>(m_navigation->layout());
    // Placed right after the score button, inside the panel that showScoredLines hides.
    nav->insertWidget(nav->indexOf(m_score) + 1, m_saveProgress);
    connect(m_saveProgress, &QPushButton::clicked, this, &InventoryRunnerPage::RzBitBtn4Click);
}

// Loads through the inventory instead of the base run, and passes true to the continue offer. A
// saved set is restored and then replaces the journal; a journal source continues from it.
void InventoryRunnerPage::LoadTest()
{
    QString warning;
    if (!m_inventory->load(&warning)) {
        Dialogs::instance().warning(warning);
        return;
    }
    m_loaded = true;
    showLoadedRun();
    openJournal();
    if (const auto offer = offerContinue(m_info, SessionContext::current(), true)) {
        if (offer->source == ResumeOffer::Source::SavedSet) {
            const RestoreOutcome restored = m_inventory->restore(offer->answers);
            try {
                // A journal write failure is only reported. The restored answers stay in the run,
                // and loading goes on.
                m_journal->replaceBySavedSet(m_inventory->progress());
            } catch (const DbError& e) {
                Dialogs::instance().warning(AnswerJournal::writeFailedMessage(e.message()));
            }
            tellUnrestored(restored.unrestored);
        } else {
            tellUnrestored(m_inventory->continueFromJournal(offer->answers, offer->savedSetExists).unrestored);
        }
    }
    ShowItem();
    m_itemText->setFocus();
    // After the redraw, a run already at its end gets no usable options. A run waiting at the
    // 399-item point asks its question again.
    if (m_run->atEnd())
        endOfItems();
    else if (m_inventory->awaitsStopAnswer())
        askStop399();
}

void InventoryRunnerPage::endOfItems()
{
    showAllAnswered();
}

void InventoryRunnerPage::askStop399()
{
    if (Dialogs::instance().okCancel(kStopQuestion)) {
        m_inventory->endAt399();
        endOfItems();
    } else {
        m_inventory->continuePast399();
        ShowItem();
        m_itemText->setFocus();
    }
}

// Maps each inventory result to the page: Moved redraws, AtEnd closes answering, Ignored changes
// nothing, and AskStop399 opens the stop question.
void InventoryRunnerPage::RecordAnswer(const QString& code)
{
    if (!m_loaded)
        return;
    switch (m_inventory->recordAnswer(code)) {
    case InventoryRun::Recorded::Moved:
        ShowItem();
        m_itemText->setFocus();
        break;
    case InventoryRun::Recorded::AtEnd:
        endOfItems();
        break;
    case InventoryRun::Recorded::Ignored:
        break;
    case InventoryRun::Recorded::AskStop399:
        askStop399();
        break;
    }
}

// A database error during scoring is shown and leaves the page as it was. If answers are missing,
// the item is redrawn, and only the information case returns focus to the item text.
void InventoryRunnerPage::RzBitBtn3Click()
{
    if (!m_loaded || m_inventory->scored())
        return;
    InventoryOutcome outcome;
    try {
        outcome = m_inventory->score();
    } catch (const DbError& e) {
        Dialogs::instance().message(Dialogs::Icon::Error, Dialogs::Buttons::Ok, e.message());
        return;
    }
    if (!outcome.complete) {
        ShowItem();
        if (outcome.tooManyUnanswered) {
            Dialogs::instance().warning(outcome.message);
        } else {
            Dialogs::instance().information(outcome.message);
            m_itemText->setFocus();
        }
        return;
    }
    showScoredLines(outcome.lines);
    const SessionContext& s = SessionContext::current();
    // After a complete result, progress saved earlier for a resumed run is removed for this
    // subject and test.
    if (m_inventory->resumed())
        removeResumedProgress(m_info, s.hmid, s.subjectId);
}

// Saving progress is offered only before scoring. The journal is passed along with the current
// progress.
void InventoryRunnerPage::RzBitBtn4Click()
{
    if (!m_loaded || m_inventory->scored())
        return;
    const SessionContext& s = SessionContext::current();
    saveProgressAsked(m_info, s.hmid, s.subjectId, true, m_inventory->progress(), m_journal.get());
}
