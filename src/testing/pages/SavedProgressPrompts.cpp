// Saved-progress questions through the dialog seam.
#include "SavedProgressPrompts.h"

#include "shell/Dialogs.h"

static void tellFailure(const QString& what, const DbError& e)
{
    Dialogs::instance().message(Dialogs::Icon::Warning, Dialogs::Buttons::Ok, what + QLatin1Char('\n') + e.message());
}

void saveProgressAsked(Database& info, int hmid, const QString& userId, bool inventory,
                       const std::vector<SavedAnswer>& answers)
{
    if (!Dialogs::instance().okCancel(saveProgressQuestion(inventory)))
        return;
    try {
        SavedProgress(info).replace(hmid, userId, answers);
    } catch (const DbError& e) {
        tellFailure(QStringLiteral("测试记录保存失败,上次保存的测试记录保持不变,请重新保存!"), e);
        return;
    }
    Dialogs::instance().information(progressSavedMessage());
}

std::optional<std::vector<SavedAnswer>> offerResume(Database& info, int hmid, const QString& userId)
{
    SavedProgress store(info);
    std::vector<SavedAnswer> stored = store.load(hmid, userId);
    if (stored.empty())
        return std::nullopt;
    if (Dialogs::instance().okCancel(resumeQuestion()))
        return stored;
    store.remove(hmid, userId);
    return std::nullopt;
}

void tellUnrestored(int count)
{
    if (count > 0)
        Dialogs::instance().warning(unrestoredAnswersMessage(count));
}

void removeResumedProgress(Database& info, int hmid, const QString& userId)
{
    try {
        SavedProgress(info).remove(hmid, userId);
    } catch (const DbError& e) {
        tellFailure(QStringLiteral("上次保存的测试记录未能删除:"), e);
    }
}
