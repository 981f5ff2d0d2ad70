// Saved-progress questions through the dialog seam.
#include "SavedProgressPrompts.h"

#include "shell/Dialogs.h"

static void tellFailure(const QString& what, const DbError& e)
{
    // The context text comes first, then the database's own message on the next line.
    Dialogs::instance().message(Dialogs::Icon::Warning, Dialogs::Buttons::Ok, what + QLatin1Char('\n') + e.message());
}

bool saveProgressAsked(Database& info, int hmid, const QString& userId, bool inventory,
                       const std::vector<SavedAnswer>& answers, AnswerJournal* journal)
{
    // On Cancel, nothing is written and the journal is left untouched.
    if (!Dialogs::instance().okCancel(saveProgressQuestion(inventory)))
        return false;
    try {
        SavedProgress(info).replace(hmid, userId, answers);
    } catch (const DbError& e) {
        tellFailure(QStringLiteral("测试记录保存失败,上次保存的测试记录保持不变,请重新保存!"), e);
        return false;
    }
    // The journal is marked only after the set has been stored without error.
    if (journal)
        journal->markProgressSaved();
    Dialogs::instance().information(progressSavedMessage());
    return true;
}

std::unique_ptr<AnswerJournal> openRunJournal(Database& info, const SessionContext& session)
{
    auto journal = std::make_unique<AnswerJournal>(info, session.hmid, session.subjectId);
    // Journal write failures are reported through a warning box.
    journal->setFailureHandler([](const QString& message) { Dialogs::instance().warning(message); });
    return journal;
}

std::optional<ResumeOffer> offerContinue(Database& info, const SessionContext& session, bool withSavedProgress)
{
    ResumeOffer offer = pendingResume(info, session.hmid, session.subjectId, session.testName, withSavedProgress);
    // When nothing is stored for this test and subject, no question is asked.
    if (offer.source == ResumeOffer::Source::None)
        return std::nullopt;
    if (Dialogs::instance().okCancel(offer.question))
        return offer;
    // Cancelling deletes the stored run, so the next start does not ask again.
    discardRun(info, session.hmid, session.subjectId);
    return std::nullopt;
}

void tellUnrestored(int count)
{
    // A count of zero or less says nothing.
    if (count > 0)
        Dialogs::instance().warning(unrestoredAnswersMessage(count));
}

void removeResumedProgress(Database& info, int hmid, const QString& userId)
{
    try {
        // A failed delete is only warned about, and the scored result on screen is unaffected.
        SavedProgress(info).remove(hmid, userId);
    } catch (const DbError& e) {
        tellFailure(QStringLiteral("上次保存的测试记录未能删除:"), e);
    }
}
