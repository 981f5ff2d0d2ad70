// The scenario rating (test 104) without widgets: the items presented for the age, ratings,
// moving and revisiting, saved progress, the scoring with the age conversion, and its save.
#pragma once

#include "testing/AnswerJournal.h"
#include "testing/ChoiceScorer.h"
#include "testing/SavedProgress.h"

struct ScenarioItem {
    int number = 0;   // topid
    QString text;     // toplr
    QString scenario; // b
    QString note;     // a, shown below the item
};

class ScenarioRatingRun {
public:
    static constexpr int kSlots = 244;
    static constexpr int kUnrated = -1;

    ScenarioRatingRun(Database& bank, SessionContext& session);

    // LoadTest: the presented items (ac or bc at least the age, by scenario then number),
    // factors, 244 unrated slots, position 1. False with the warning when nothing is presented.
    bool load(QString* warning);

    const QVector<ScenarioItem>& items() const { return m_items; }
    int itemCount() const { return m_items.size(); } // m
    int cursor() const { return m_cursor; }          // 0-based, in presentation order
    int position() const { return m_cursor + 1; }
    const ScenarioItem& currentItem() const { return m_items[m_cursor]; }
    bool atEnd() const { return m_atEnd; }
    // -1 unrated, 0 "不记分", 1 "记分", by item number.
    int rating(int itemNumber) const { return m_ratings.value(itemNumber - 1, kUnrated); }
    int currentRating() const { return rating(currentItem().number); }
    const QVector<int>& ratings() const { return m_ratings; }

    // "评分:": rates the current item (and writes the rating to the journal, when the run has
    // one, before this returns); does not move.
    void rate(int choice);
    void setJournal(AnswerJournal* journal) { m_journal = journal; }
    // "下一题目": false past the last item (the run is then complete on screen).
    bool next();
    // "上一题目": false at the first item.
    bool previous();
    void moveTo(int index);

    // "测试进行中..." + position + "/" + m.
    QString progressText() const;

    std::vector<SavedAnswer> progress() const;
    // Puts stored ratings back into their slots; the cursor moves on by the number restored.
    // Slots beyond the 244 items and values other than 0 and 1 are not restored and counted.
    struct Restored {
        int restored = 0;
        int unrestored = 0;
    };
    Restored restore(const std::vector<SavedAnswer>& stored);
    bool resumed() const { return m_resumed; }
    // Continuing an interrupted run from its journal: every rating back in its slot, the cursor on
    // the first presented item without a rating (the last item when all are rated). Resumed when
    // a saved set exists, so that completing the run removes it.
    Restored continueFromJournal(const std::vector<SavedAnswer>& stored, bool savedSetExists);

    // "统计". On a refusal the cursor stands on the unrated item.
    ScoreOutcome score();
    bool scored() const { return m_scored; }
    const QVector<double>& itemScores() const { return m_itemScores; }
    // "保存测试": item rows only for the item numbers whose score is above 0.
    StoredResult storedResult() const;

private:
    Database& m_bank;
    SessionContext& m_session;
    AnswerJournal* m_journal = nullptr;
    QVector<ScenarioItem> m_items;
    QVector<int> m_ratings;
    QVector<double> m_itemScores;
    int m_cursor = 0;
    bool m_atEnd = false;
    bool m_resumed = false;
    bool m_scored = false;
};

// ScoreTest of test 104 on the presented items and their ratings (by item number): completeness,
// factor sums over the presented items' numbers, the age conversion and limits of factors 1 and
// 2, total = factor 1 + factor 2, the norm lookups and the result lines.
ScoreOutcome scoreScenarioRating(Database& bank, const QVector<ScenarioItem>& presented, const QVector<int>& ratings,
                                 SessionContext& session);
