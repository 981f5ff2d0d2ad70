// The questions and messages around saved progress and the answer journal that the runner pages
// ask and show.
#pragma once

#include "testing/AnswerJournal.h"
#include "testing/SessionContext.h"

#include <memory>
#include <optional>

// "保存测试,下次继续": asks, then replaces the stored set and marks the journal; tells the
// outcome. True when the set was stored.
bool saveProgressAsked(Database& info, int hmid, const QString& userId, bool inventory,
                       const std::vector<SavedAnswer>& answers, AnswerJournal* journal = nullptr);

// The journal of the session's run; a failed write is told once in a warning box.
std::unique_ptr<AnswerJournal> openRunJournal(Database& info, const SessionContext& session);
// The one question of LoadTest about an interrupted run of this test and subject, about the
// newer of its journal and (the two long tests) its saved set. The offer when the subject
// continues; on Cancel both are deleted. nullopt when nothing is stored or the run starts afresh.
std::optional<ResumeOffer> offerContinue(Database& info, const SessionContext& session, bool withSavedProgress);
// After a resumed run: how many stored answers could not be put back, when any.
void tellUnrestored(int count);
// After a run continued from saved progress has been scored: its stored set goes.
void removeResumedProgress(Database& info, int hmid, const QString& userId);
