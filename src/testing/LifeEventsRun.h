// The life-events run (test 102) without widgets: four ratings per event, the check of
// "下一题目", the product score and the good- and bad-event totals in factors 4 and 5.
#pragma once

#include "AnswerJournal.h"
#include "ChoiceItems.h"
#include "ChoiceScorer.h"
#include "SessionContext.h"

class LifeEventsRun {
public:
    static constexpr int kUnrated = -1;
    enum Rating { Frequency, Nature, Strength, Duration };
    struct Ratings {
        int frequency = kUnrated; // 0..3: "未发生" .. "发生三次及以上"
        int nature = kUnrated;    // 0 "好事", 1 "坏事"
        int strength = kUnrated;  // 0..4: "无影响" .. "极重"
        int duration = kUnrated;  // 1..4: "三月内" .. "一年以上"
        int& operator[](Rating r);
        int operator[](Rating r) const;
        // "未发生", or happened with all three other ratings.
        bool complete() const;
    };
    // The choices of each group as the page shows them; the stored value of choice i is
    // i (i + 1 for the duration).
    static QStringList choices(Rating rating);
    static QString caption(Rating rating);
    static int valueOfChoice(Rating rating, int choice) { return rating == Duration ? choice + 1 : choice; }
    static int choiceOfValue(Rating rating, int value) { return value < 0 ? -1 : rating == Duration ? value - 1 : value; }
    // Whether a stored value is one the group offers.
    static bool validValue(Rating rating, int value);

    LifeEventsRun(Database& bank, SessionContext& session);

    // LoadTest: items, factors for the age and sex, every rating unrated. False with the
    // warning when the test has no items or fewer than the five factors it writes.
    bool load(QString* warning);
    // The journal each rating is written to as it is chosen ("frequency,nature,strength,duration"
    // of the item, -1 unrated); nullptr for none.
    void setJournal(AnswerJournal* journal) { m_journal = journal; }
    // Continuing an interrupted run: every item's ratings back, the cursor on the first item whose
    // ratings are not complete (the last item when all are).
    RestoreCount continueFromJournal(const std::vector<SavedAnswer>& stored);

    int itemCount() const { return m_items.size(); }
    int cursor() const { return m_cursor; }
    const ChoiceItem& currentItem() const { return m_items[m_cursor]; }
    const Ratings& ratings(int index) const { return m_ratings[index]; }
    const Ratings& currentRatings() const { return m_ratings[m_cursor]; }
    // The panel of nature, strength and duration is shown while the frequency is above 0.
    bool detailsShown() const { return currentRatings().frequency > 0; }
    // "1、" + event text.
    QString itemText() const;
    QString progressText() const;

    // A choice made in a group, for the current item.
    void choose(Rating rating, int choice);
    // "下一题目": false with "漏选掉了选项!请重选!" when a happened event lacks a rating;
    // true otherwise (also on the last item, which stays).
    bool next(QString* message);
    // "上一题目": false on the first item.
    bool previous();
    void moveTo(int index);

    // "统计". On a refusal the cursor stands on the item reported.
    ScoreOutcome score();
    bool scored() const { return m_scored; }
    const QVector<double>& itemScores() const { return m_itemScores; }
    StoredResult storedResult() const;

private:
    Database& m_bank;
    SessionContext& m_session;
    ChoiceItems m_items;
    QVector<Ratings> m_ratings;
    AnswerJournal* m_journal = nullptr;
    QVector<double> m_itemScores;
    int m_cursor = 0;
    bool m_scored = false;
};

// Scores four ratings per item into the session (steps 1 to 11): the product score, the item
// lists, factors 4 and 5 from the good and bad events, norms and lines.
ScoreOutcome scoreLifeEvents(Database& bank, const QVector<LifeEventsRun::Ratings>& ratings, SessionContext& session);
