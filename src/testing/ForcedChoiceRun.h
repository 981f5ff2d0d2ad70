// The most/least-like forced-choice run (test 103) without widgets: two choices per item, the
// three checks of "下一题目", the fixed key of items 1 to 20, and the scoring.
#pragma once

#include "AnswerJournal.h"
#include "ChoiceItems.h"
#include "ChoiceScorer.h"
#include "SessionContext.h"

#include <optional>

// The item score of items 1 to 20 for a pair of choices (0 A, 1 B, 2 C); nullopt for an item
// after the 20th (it scores 0), an equal pair or a choice out of range.
std::optional<int> forcedChoiceKey(int item, int most, int least);

class ForcedChoiceRun {
public:
    static constexpr int kNone = -1;
    struct Choices {
        int most = kNone;  // "最符合的:" 0 A, 1 B, 2 C
        int least = kNone; // "最不符合的:"
    };

    ForcedChoiceRun(Database& bank, SessionContext& session);

    // LoadTest: items, factors for the age and sex, every choice unmade. False with the
    // warning when the test has no items.
    bool load(QString* warning);
    // The journal each choice is written to as it is made ("most,least" of the item, -1 unmade);
    // nullptr for none.
    void setJournal(AnswerJournal* journal) { m_journal = journal; }
    // Continuing an interrupted run: every item's choices back, the cursor on the first item
    // without both choices (the last item when all have them).
    RestoreCount continueFromJournal(const std::vector<SavedAnswer>& stored);

    int itemCount() const { return m_items.size(); }
    int cursor() const { return m_cursor; }
    const ChoiceItem& currentItem() const { return m_items[m_cursor]; }
    const Choices& choices(int index) const { return m_choices[index]; }
    const Choices& currentChoices() const { return m_choices[m_cursor]; }
    // The item area: number + "、", then the statements of columns a, b and c.
    QStringList itemLines() const;
    QString progressText() const;

    void chooseMost(int choice);
    void chooseLeast(int choice);
    // "下一题目": the three checks (false with the check's text); then the next item, or
    // true with atEnd() on the last item, which stays.
    bool next(QString* message);
    bool atEnd() const { return m_atEnd; }
    // "上一题目": false on the first item.
    bool previous();
    void moveTo(int index);

    // "统计". On a refusal the cursor stands on the item reported.
    ScoreOutcome score();
    bool scored() const { return m_scored; }
    const QVector<double>& itemScores() const { return m_itemScores; }
    StoredResult storedResult() const;

    // The text of the first check that the choices fail, or empty.
    static QString checkChoices(const Choices& c);

private:
    Database& m_bank;
    SessionContext& m_session;
    ChoiceItems m_items;
    QVector<Choices> m_choices;
    AnswerJournal* m_journal = nullptr;
    void journalCurrent();
    QVector<double> m_itemScores;
    int m_cursor = 0;
    bool m_atEnd = false;
    bool m_scored = false;
};

// Scores the choices into the session: the key, item lists, norms and lines.
ScoreOutcome scoreForcedChoice(Database& bank, const QVector<ForcedChoiceRun::Choices>& choices, SessionContext& session);
