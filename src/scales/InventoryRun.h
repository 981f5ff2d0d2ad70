// The multiphasic inventory (test 81) without widgets: the choice engine with the 399-item stop,
// saved progress, the answer-key scoring, the T-score conversion and what its save stores.
#pragma once

#include "testing/ChoiceRun.h"
#include "testing/SavedProgress.h"

struct InventoryOutcome : ScoreOutcome {
    bool tooManyUnanswered = false; // the validity rule refused the sheet (a warning box)
};

// Restoring stored answers: how many came back and how many could not.
struct RestoreOutcome {
    int restored = 0;
    int unrestored = 0;
};

class InventoryRun {
public:
    static constexpr int kItems = 566;
    static constexpr int kShortFormItems = 399;
    static constexpr int kShortFormFactors = 14;
    static constexpr int kMaxUnanswered = 16;

    // With a choice engine of its own (headless scoring, tests)...
    InventoryRun(Database& bank, SessionContext& session);
    // ...or driving the engine of a runner page, whose variant must be the inventory's.
    InventoryRun(Database& bank, SessionContext& session, ChoiceRun& choice);

    // LoadTest: items and factors, per-run state reset, stop armed, unsaved-result flag cleared.
    // False with the warning when the test has no items or lacks what scoring needs.
    bool load(QString* warning);

    ChoiceRun& choice() { return m_choice; }
    const ChoiceRun& choice() const { return m_choice; }

    enum class Recorded {
        Moved,      // the next item is to be shown
        AtEnd,      // the last item was answered: the options go away
        Ignored,    // the cursor stood past the end
        AskStop399, // item 399 was answered with the stop armed: ask whether to end here
    };
    Recorded recordAnswer(const QString& code);
    // The answers to the 399-item question.
    void endAt399();
    void continuePast399();
    bool stopArmed() const { return m_stopArmed; }
    bool endedAt399() const { return m_endedAt399; }

    // Saved progress: the answers given so far, and putting stored answers back (the resumed
    // mark is set, the cursor moves on by the number restored, 400 or more disarm the stop).
    std::vector<SavedAnswer> progress() const;
    RestoreOutcome restore(const std::vector<SavedAnswer>& stored);
    bool resumed() const { return m_resumed; }

    // Continuing an interrupted run from its journal: every answer at its position, the 399-item
    // decision as it was taken, the cursor on the first unanswered item (past the end when none
    // is left). The run counts as resumed when a saved set exists, so that completing it
    // removes that set.
    RestoreOutcome continueFromJournal(const std::vector<SavedAnswer>& answers, bool savedSetExists);
    // Items 1 to 399 are answered and the 399-item question was never answered (the run was
    // interrupted while it stood open): the page asks it again.
    bool awaitsStopAnswer() const;

    // "统计". On a refusal the cursor stands on the item to show (the unanswered one, or item 1).
    InventoryOutcome score();
    bool scored() const { return m_scored; }
    const QVector<double>& itemScores() const { return m_itemScores; }
    // "保存测试": factor rows 1 to the factor count, item rows only for scores 1 and 2.
    StoredResult storedResult() const;

private:
    Database& m_bank;
    SessionContext& m_session;
    std::unique_ptr<ChoiceRun> m_ownChoice;
    ChoiceRun& m_choice;
    QVector<double> m_itemScores;
    bool m_stopArmed = true;
    bool m_endedAt399 = false;
    bool m_resumed = false;
    bool m_scored = false;
};

// What the bank must hold for test 81 to be scored; empty when it does.
QString inventoryBankShortfall(const ChoiceItems& items, int factorCount, const QString& testName);

// ScoreTest of test 81 on an answer sheet: completeness, validity, raw scores, conversion by
// sex through Convert_MMPI, the norm lookups and the result lines. `shortForm` is an armed
// stop (the 399-item form). Writes total, average, item count, conclusion and factors.
InventoryOutcome scoreInventory(Database& bank, const ChoiceItems& items, const QStringList& answers, bool shortForm,
                                SessionContext& session);
