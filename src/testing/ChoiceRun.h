// The choice-runner engine without widgets: items, answers, the cursor, keys, scoring and save.
#pragma once

#include "AnswerJournal.h"
#include "ChoiceScorer.h"
#include "Launcher.h"

#include <memory>

// What distinguishes the four runner pages built on this engine.
struct ChoiceRunnerVariant {
    RunnerKind kind = RunnerKind::DefaultChoice;
    int optionButtons = 9;          // the runner profile's
    bool zeroKeyForTenth = false;   // key "0" answers option 10 (temperament runner)
    int itemGroupHeight = 200;
    int itemFontSize = 18;
    bool passage = false;           // a passage area shows column j (test 147)
    bool hideOptionsWhileRecording = false; // inventory runner
    ScoringVariant scoring;
    bool trimConclusionOnSave = false;

    static ChoiceRunnerVariant forKind(RunnerKind kind, int hmid);
};

class ChoiceRun {
public:
    ChoiceRun(Database& bank, SessionContext& session, ChoiceRunnerVariant variant,
              std::unique_ptr<ScoringRules> rules);

    // LoadTest's data part: items and factors of the current test, per-run state reset.
    // Returns false with the warning text when the test has no items.
    bool load(QString* warning);

    const ChoiceRunnerVariant& variant() const { return m_variant; }
    int itemCount() const { return m_items.size(); }
    int cursor() const { return m_cursor; }         // 0-based
    const ChoiceItem& currentItem() const { return m_items[m_cursor]; }
    const ChoiceItems& items() const { return m_items; }
    const QStringList& answers() const { return m_answers; }
    QString currentAnswer() const { return m_answers.value(m_cursor); }

    // The option a typed character stands for on the current item (0-based), or -1.
    int optionForKey(QChar key) const;
    // How many options of the current item the page lets the subject answer (1..n): the
    // item's own count, cut to the page's buttons and keys.
    int answerableOptions() const;
    // Stores the answer of the current item (and in the journal, when the run has one, before
    // this returns); returns true when the cursor moved on, false when it stays on the last item
    // (all answered).
    bool recordAnswer(const QString& code);

    // The journal every answer is written to; nullptr for none (headless scoring).
    void setJournal(AnswerJournal* journal) { m_journal = journal; }
    AnswerJournal* journal() const { return m_journal; }
    // Puts stored answers back at their positions, without writing them anywhere; answers whose
    // item or option the bank no longer has are counted, not restored.
    RestoreCount restoreAnswers(const std::vector<SavedAnswer>& stored);
    // The cursor goes to the first unanswered item; with every item answered it stands past the
    // end, as after the last answer. False in that case.
    bool moveToFirstUnanswered();
    // "上一题目"/"下一题目": false when nothing happens (the cursor already stood past that end);
    // true when the item under the cursor is to be shown (moved, or kept at the end).
    bool previous();
    bool next();
    void moveTo(int index);
    // The cursor stands past the last item (after its answer, or "下一题目" on it).
    bool atEnd() const { return m_eof; }

    // Status text of ShowItem: "测试进行中..." + number + "/" + count.
    QString progressText() const;

    // "统计": scores into the session.
    ScoreOutcome score();
    bool scored() const { return m_scored; }
    // "保存测试": the result that the save stores.
    StoredResult storedResult() const;

private:
    Database& m_bank;
    SessionContext& m_session;
    ChoiceRunnerVariant m_variant;
    std::unique_ptr<ScoringRules> m_rules;
    AnswerJournal* m_journal = nullptr;
    ChoiceItems m_items;
    QStringList m_answers;
    QVector<double> m_itemScores;
    bool step(int direction);

    int m_cursor = 0;
    bool m_bof = true;
    bool m_eof = false;
    bool m_scored = false;
};

// "保存测试" of every runner: when the session's unsaved-result flag is set, saves the result and
// clears the flag; the messages are the page's.
struct SaveOutcome {
    bool saved = false;
    bool alreadySaved = false;
    int id = 0;
    QString message; // "记录已保存！" or "保存数据失败,请重新保存!"
    QString error;   // the database's text on failure
};
// With a journal, the run's journal is cleared in the save's transaction.
SaveOutcome saveScoredResult(Database& info, const StoredResult& result, SessionContext& session,
                             AnswerJournal* journal = nullptr);
