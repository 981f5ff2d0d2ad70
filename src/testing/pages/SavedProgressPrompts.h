// The questions and messages around saved progress that both long-test pages ask and show.
#pragma once

#include "testing/SavedProgress.h"

#include <optional>

// "保存测试,下次继续": asks, then replaces the stored set; tells the outcome.
void saveProgressAsked(Database& info, int hmid, const QString& userId, bool inventory,
                       const std::vector<SavedAnswer>& answers);
// The resume question of LoadTest: the stored answers when the subject continues; on Cancel the
// stored set is deleted. nullopt when nothing is stored or the subject starts afresh.
std::optional<std::vector<SavedAnswer>> offerResume(Database& info, int hmid, const QString& userId);
// After a resumed run: how many stored answers could not be put back, when any.
void tellUnrestored(int count);
// After a run continued from saved progress has been scored: its stored set goes.
void removeResumedProgress(Database& info, int hmid, const QString& userId);
