// Digit cancellation: grids, marks, the countdown and the tallies.
#include "CancellationRun.h"
#include "AnswerJournal.h"

#include "data/Clock.h"

// Each new grid starts from this string, with every cell uncrossed.
static const QString kNoMarks = QStringLiteral("000000000000000000000000000000000000");

CancellationRun::Tally CancellationRun::tallyGrid(const QString& digits, const QString& marks, bool countMissed)
{
    Tally t;
    // Per cell, a crossed 3 is correct, a crossed other digit is wrong, and an uncrossed 3 counts
    // as missed only when countMissed is set. For digits "3153" and marks "1100" that gives 1
    // correct and 1 wrong, plus 1 missed when counted. Cells past the end of marks count as
    // uncrossed.
    for (int cell = 0; cell < kCells && cell < digits.size(); ++cell) {
        const bool three = digits.at(cell) == QLatin1Char('3');
        const bool crossed = cell < marks.size() && marks.at(cell) == QLatin1Char('1');
        if (crossed && three)
            ++t.correct;
        else if (crossed)
            ++t.wrong;
        else if (three && countMissed)
            ++t.missed;
    }
    return t;
}

CancellationRun::CancellationRun(Database& bank, SessionContext& session) : m_bank(bank), m_session(session) {}

bool CancellationRun::load(QString* warning)
{
    QStringList grids;
    QSqlQuery q = m_bank.run(QStringLiteral("select * from toplr where hmid=:p order by topid"), {m_session.hmid});
    while (q.next()) {
        const QString digits = q.value(QStringLiteral("toplr")).toString();
        // A row needs at least kCells (35) leading digits; characters beyond them are dropped by
        // left(kCells).
        bool ok = digits.size() >= kCells;
        for (int k = 0; ok && k < kCells; ++k)
            ok = digits.at(k).isDigit();
        if (!ok) {
            // A short grid would leave cells without a digit; the bank compiler refuses it too.
            if (warning)
                *warning = m_session.testName + QStringLiteral("第") + q.value(QStringLiteral("topid")).toString()
                           + QStringLiteral("题的数字表不足35个数字，无法进行此项测试");
            // One bad row rejects the whole test, and nothing of the run has changed yet, because
            // the state is only assigned after the loop.
            return false;
        }
        grids << digits.left(kCells);
    }
    if (grids.isEmpty()) {
        if (warning)
            *warning = QStringLiteral("数据库中不存在") + m_session.testName + QStringLiteral("试题集");
        return false;
    }
    m_grids = grids;
    // m_started counts the grid on screen, so the first grid already counts as 1.
    m_started = 1;
    m_tally = Tally();
    m_remaining = kSeconds;
    m_timeText = QStringLiteral("限时：180秒");
    m_state = State::Loaded;
    m_ending = Ending::None;
    showGrid(0);
    return true;
}

void CancellationRun::showGrid(int index)
{
    m_index = index;
    m_digits = m_grids.at(index);
    m_marks = kNoMarks;
}

bool CancellationRun::start()
{
    // Starting works only from Loaded, so a second call while running or after the end returns
    // false.
    if (m_state != State::Loaded || m_grids.isEmpty())
        return false;
    m_state = State::Running;
    // The counts are journaled at once, so a stop right after starting is found later as an
    // unfinished run.
    journalCounts();
    return true;
}

// The counts as one note: "finished,started,correct,wrong,missed".
static constexpr int kCountsNote = 0;

void CancellationRun::journalCounts()
{
    // For example, a finished run over 4 grids with 20 correct, 2 wrong and 3 missed writes
    // "1,4,20,2,3". setNote's result is ignored; write failures reach the operator through the
    // journal's failure handler.
    if (m_journal)
        m_journal->setNote(kCountsNote, QStringLiteral("%1,%2,%3,%4,%5")
                                            .arg(m_state == State::Finished ? 1 : 0)
                                            .arg(m_started)
                                            .arg(m_tally.correct)
                                            .arg(m_tally.wrong)
                                            .arg(m_tally.missed));
}

std::optional<CancellationRun::Interrupted> CancellationRun::interrupted(AnswerJournal& journal)
{
    const std::optional<QString> note = journal.note(kCountsNote);
    if (!note)
        return std::nullopt;
    const QStringList parts = note->split(QLatin1Char(','));
    // A note that does not have exactly five fields is treated as no run at all; fields that are
    // not numbers read as 0 through toInt.
    if (parts.size() != 5)
        return std::nullopt;
    Interrupted run;
    run.finished = parts[0] == QLatin1String("1");
    run.started = parts[1].toInt();
    run.tally.correct = parts[2].toInt();
    run.tally.wrong = parts[3].toInt();
    run.tally.missed = parts[4].toInt();
    return run;
}

void CancellationRun::restoreFinished(const Interrupted& run)
{
    // Only the counts come back, not the grids or the time left. The run always reads as ended by
    // time, and the raised unsaved flag lets "保存测试" store it.
    m_started = run.started;
    m_tally = run.tally;
    m_state = State::Finished;
    m_ending = Ending::TimeUp;
    m_session.setUnsavedResult(true);
}

QString CancellationRun::interruptedMessage(const Interrupted& run, int score)
{
    if (run.finished)
        return QStringLiteral("上次的数字划消测试已经完成(总得分:") + QString::number(score)
               + QStringLiteral("分),但程序在保存结果之前中断了,该结果尚未保存。\n结果显示在下面,请按“保存测试”保存!");
    return QStringLiteral("上次的数字划消测试在进行中(第") + QString::number(run.started)
           + QStringLiteral("题)被中断,限时测试不能接着做,该次测试没有结果。\n请重新开始测试!");
}

bool CancellationRun::toggle(int cell)
{
    if (m_state != State::Running || cell < 0 || cell >= kCells)
        return false;
    // Flips the cell between '1' and '0'; the range check above keeps the index inside the 35
    // cells.
    m_marks[cell] = crossed(cell) ? QLatin1Char('0') : QLatin1Char('1');
    return true;
}

void CancellationRun::nextGrid()
{
    if (m_state != State::Running)
        return;
    // Missed 3s are counted on a grid the subject leaves by choice.
    const Tally t = tallyGrid(m_digits, m_marks, true);
    m_tally.correct += t.correct;
    m_tally.wrong += t.wrong;
    m_tally.missed += t.missed;
    if (m_index + 1 < m_grids.size()) {
        // m_started grows only when another grid is shown; leaving the last grid ends the run with
        // LastGrid instead.
        ++m_started;
        showGrid(m_index + 1);
        journalCounts();
        return;
    }
    m_state = State::Finished;
    m_ending = Ending::LastGrid;
    m_session.setUnsavedResult(true);
    journalCounts();
}

bool CancellationRun::tick()
{
    if (m_state != State::Running)
        return false;
    // Starting from 180, ticks 1 to 180 count down to 0, and tick 181 ends the run.
    if (m_remaining > 0) {
        --m_remaining;
        m_timeText = QStringLiteral("剩余时间:") + QString::number(m_remaining) + QStringLiteral("秒");
        return true;
    }
    m_timeText = QStringLiteral("时间到，测试结束！");
    // At time-up the grid on screen is cut short, so its uncrossed 3s are not counted as missed.
    const Tally t = tallyGrid(m_digits, m_marks, false);
    m_tally.correct += t.correct;
    m_tally.wrong += t.wrong;
    m_state = State::Finished;
    m_ending = Ending::TimeUp;
    m_session.setUnsavedResult(true);
    journalCounts();
    return true;
}

QStringList CancellationRun::resultLines() const
{
    // The total is correct - wrong - missed, so 20, 2 and 3 give 15; it can be negative.
    return {QStringLiteral("    您3分钟内进行了") + QString::number(m_started) + QStringLiteral("题测试！"),
            QStringLiteral("    正确划掉") + QString::number(m_tally.correct) + QStringLiteral("个3！"),
            QStringLiteral("    错误划掉") + QString::number(m_tally.wrong) + QStringLiteral("个3！"),
            QStringLiteral("    落下漏划") + QString::number(m_tally.missed) + QStringLiteral("个3！"),
            QStringLiteral("    您测试的总得分:") + QString::number(score()) + QStringLiteral("分。")};
}

StoredResult CancellationRun::storedResult() const
{
    StoredResult r;
    r.userId = m_session.subjectId;
    r.userName = m_session.subjectName;
    r.testName = m_session.testName;
    r.savedAt = Clock::now();
    r.total = score();
    r.columns = StoredResult::Columns::ScoreOnly;
    // The three counts go in as factor rows holding only a value; the score goes into the total.
    r.factors.push_back({QStringLiteral("正确划掉"), double(m_tally.correct), 0, {}});
    r.factors.push_back({QStringLiteral("错误划掉"), double(m_tally.wrong), 0, {}});
    r.factors.push_back({QStringLiteral("落下漏划"), double(m_tally.missed), 0, {}});
    return r;
}
