// The timed digit-cancellation run (test 133) without widgets: grids of 7 x 5 digits, crossing
// and uncrossing, "下一题" and the time limit, the tallies, the result text and the short save.
#pragma once

#include <optional>

#include "data/Database.h"
#include "data/ResultStore.h"
#include "SessionContext.h"

#include <QStringList>

class AnswerJournal;

class CancellationRun {
public:
    static constexpr int kColumns = 7;
    static constexpr int kRows = 5;
    static constexpr int kCells = kColumns * kRows;
    static constexpr int kSeconds = 180;

    enum class State { Loaded, Running, Finished };
    enum class Ending { None, LastGrid, TimeUp };

    struct Tally {
        int correct = 0;
        int wrong = 0;
        int missed = 0;
    };
    // The tally of one grid: crossed 3s, other crossed digits, and (when counted) uncrossed 3s.
    static Tally tallyGrid(const QString& digits, const QString& marks, bool countMissed);

    CancellationRun(Database& bank, SessionContext& session);

    // LoadTest: the grids of the test, the first one shown, counters 0, 180 seconds.
    // False with the warning when the test has no items or a grid has fewer than 35 digits.
    bool load(QString* warning);

    State state() const { return m_state; }
    Ending ending() const { return m_ending; }
    int gridCount() const { return m_grids.size(); }
    int gridsStarted() const { return m_started; }
    const QString& digits() const { return m_digits; }
    const QString& marks() const { return m_marks; } // 36 characters, "1" = crossed
    bool crossed(int cell) const { return m_marks.at(cell) == QLatin1Char('1'); }
    QChar digit(int row, int column) const { return m_digits.at(kColumns * row + column); }
    int remaining() const { return m_remaining; }
    const Tally& tally() const { return m_tally; }
    int score() const { return m_tally.correct - m_tally.wrong - m_tally.missed; }
    // "限时：180秒", "剩余时间:" + n + "秒" or "时间到，测试结束！".
    QString timeText() const { return m_timeText; }

    // "开始测试": clicks are accepted and the countdown runs.
    bool start();
    // A click on a cell (0-based, row-major) flips its mark; only while running.
    bool toggle(int cell);
    // "下一题": tallies the grid with missed 3s; the next grid, or the end (LastGrid).
    void nextGrid();
    // One second of the countdown; at 0 the next tick ends the run (TimeUp) and tallies the grid
    // without missed 3s. Returns false when it did nothing (not running).
    bool tick();

    // The journal that keeps the run's counts: when the program ends before the result is saved,
    // the next start of the test for the subject finds it. nullptr for none.
    void setJournal(AnswerJournal* journal) { m_journal = journal; }
    // A run the journal kept. A finished one comes back as a result not yet saved (the unsaved
    // flag is raised); an unfinished one cannot go on (the time limit) and is only told about.
    struct Interrupted {
        bool finished = false;
        int started = 0;
        Tally tally;
    };
    static std::optional<Interrupted> interrupted(AnswerJournal& journal);
    void restoreFinished(const Interrupted& run);
    // What the operator is told about an interrupted run.
    static QString interruptedMessage(const Interrupted& run, int score);

    // The five result lines.
    QStringList resultLines() const;
    // The short save: jg with the score, three jgmx rows, no item rows.
    StoredResult storedResult() const;

private:
    void showGrid(int index);

    Database& m_bank;
    SessionContext& m_session;
    QStringList m_grids;
    QString m_digits;
    QString m_marks;
    int m_index = 0;
    int m_started = 1;
    int m_remaining = kSeconds;
    QString m_timeText;
    Tally m_tally;
    State m_state = State::Loaded;
    Ending m_ending = Ending::None;
    AnswerJournal* m_journal = nullptr;
    void journalCounts();
};
