// The answer journal: every answer of a run in progress, committed to the information database
// as it is given (table testjournal), so that a crash, a power cut or a closed page loses
// nothing; cleared with the save of the run's result or when the operator discards the run.
#pragma once

#include "SavedProgress.h"
#include "data/Database.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// Restoring stored answers: how many came back and how many could not.
struct RestoreCount {
    int restored = 0;
    int unrestored = 0;
};

// What a journal holds, for the question that offers to continue.
struct JournalSummary {
    int answers = 0;         // answered positions
    QDateTime lastAnswered;  // when the last of them was given
    // The run's saved set ("保存测试,下次继续") holds these answers: nothing was answered since.
    bool savedSetCurrent = false;
    bool isEmpty() const { return answers == 0; }
};

class AnswerJournal {
public:
    // Notes a run keeps beside its answers, at negative positions; engines number their own
    // notes from 0 (position kEngineNotes - note).
    static constexpr int kProgressSavedNote = -1;
    static constexpr int kEngineNotes = -10;

    // The journal of one test run: a test and a subject. Nothing is read or written until an
    // answer is recorded.
    AnswerJournal(Database& info, int hmid, const QString& userId);

    int hmid() const { return m_hmid; }
    const QString& userId() const { return m_userId; }

    // Writes (or replaces) the answer at a position, committed when this returns. A failed write
    // is told through the failure handler once per run (the answer stays on screen); returns
    // false then.
    bool record(int position, const QString& answer);
    // Forgets the answer of a position (an answer taken back).
    bool forget(int position);
    // An engine's note (a decision that is not an answer), kept like an answer.
    bool setNote(int note, const QString& text) { return record(kEngineNotes - note, text); }
    // "保存测试,下次继续" stored the saved set now; the next answer takes the mark away.
    bool markProgressSaved();
    // Called with a Chinese message when a write fails; the first failure of a run only.
    void setFailureHandler(std::function<void(const QString&)> handler) { m_onFailure = std::move(handler); }

    // The answers, by position (notes left out).
    std::vector<SavedAnswer> answers();
    std::optional<QString> note(int note);
    JournalSummary summary();
    // Replaces the journal by the answers of the saved set a run continues from, marked as
    // matching that set, in one transaction. Throws DbError.
    void replaceBySavedSet(const std::vector<SavedAnswer>& answers);
    // Deletes the run's journal: inside the caller's transaction when there is one (the save of
    // the result). Throws DbError.
    void clear();

    static QString writeFailedMessage(const QString& error);

private:
    Database& m_info;
    int m_hmid;
    QString m_userId;
    std::function<void(const QString&)> m_onFailure;
    bool m_failureTold = false;
    bool m_markMayExist = true;
    bool write(const QString& sql, const QVariantList& params);
};

// The question that offers to continue an interrupted run from its journal.
QString continueRunQuestion(const QString& testName, const JournalSummary& summary);

// Which stored run, if any, the next start of a test for a subject offers to continue: the
// journal or (the two long tests) the saved set, whichever is newer; one question.
struct ResumeOffer {
    enum class Source { None, SavedSet, Journal };
    Source source = Source::None;
    QString question;
    std::vector<SavedAnswer> answers; // what continuing restores
    bool savedSetExists = false;
};
ResumeOffer pendingResume(Database& info, int hmid, const QString& userId, const QString& testName,
                          bool withSavedProgress);
// Declining the offer: the journal and the saved set of the run both go. Throws DbError.
void discardRun(Database& info, int hmid, const QString& userId);
