// Picture matrices: scoring as answers come, the IQ and its grade.
#include "PictureMatrixRun.h"
#include "NormLookup.h"
#include "NumberFormat.h"

#include "data/Clock.h"

#include <QMap>

#include <cfenv>
#include <cmath>

// Truncates toward zero. For example, total 25, mean 30 and sd 8 give -5 / 8 x 15 + 100 = 90.625,
// so the IQ is 90, graded "中等（一般）".
std::optional<IqGrade> iqFor(double total, int mean, double sd)
{
    // A zero deviation would make the division meaningless; nullopt lets the caller write its own
    // message.
    if (sd == 0)
        return std::nullopt;
    IqGrade g;
    g.iq = static_cast<int>(integerPart((total - mean) / sd * 15 + 100));
    g.grade = iqGradeText(g.iq);
    return g;
}

QString iqGradeText(int iq)
{
    // Thresholds are tested from the highest down, so each lower bound is inclusive: 130 is the
    // top grade, 129 the next, and 69 falls to the last.
    if (iq >= 130)
        return QStringLiteral("极优");
    if (iq >= 120)
        return QStringLiteral("优秀");
    if (iq >= 110)
        return QStringLiteral("中上（聪明）");
    if (iq >= 90)
        return QStringLiteral("中等（一般）");
    if (iq >= 80)
        return QStringLiteral("中下（迟钝）");
    if (iq >= 70)
        return QStringLiteral("边缘");
    return QStringLiteral("弱智");
}

PictureMatrixRun::PictureMatrixRun(Database& bank, SessionContext& session) : m_bank(bank), m_session(session)
{
}

bool PictureMatrixRun::load(QString* warning)
{
    ChoiceItems items = loadChoiceItems(m_bank, m_session.hmid);
    // On an empty bank the earlier items, scores and cursor are left untouched.
    if (items.isEmpty()) {
        if (warning)
            *warning = QStringLiteral("数据库中不存在") + m_session.testName + QStringLiteral("试题集");
        return false;
    }
    m_items = std::move(items);
    // Every set of the test: these tests have no age or sex split of their factors.
    m_session.factors = loadAllFactors(m_bank, m_session.hmid);
    m_session.factorCount = m_session.factors.size();
    m_session.total = 0;
    m_session.average = 0;
    m_session.conclusion.clear();
    // One score per item, 0 until a correct answer sets it to 1.
    m_itemScores = QVector<double>(m_items.size(), 0.0);
    m_lines.clear();
    m_cursor = 0;
    return true;
}

QByteArray PictureMatrixRun::currentPicture() const
{
    return currentItem().row.value(QStringLiteral("picture")).toByteArray();
}

QString PictureMatrixRun::progressText() const
{
    return QStringLiteral("测试进行中...") + QString::number(currentItem().number) + QLatin1Char('/')
           + QString::number(m_items.size());
}

RestoreCount PictureMatrixRun::continueFromJournal(const std::vector<SavedAnswer>& stored)
{
    // A later stored answer for the same position replaces an earlier one. A non-numeric answer
    // becomes 0, which answer() rejects, and replay stops there.
    QMap<int, int> byPosition;
    for (const SavedAnswer& a : stored)
        byPosition.insert(a.position, a.answer.toInt());
    AnswerJournal* journal = m_journal;
    m_journal = nullptr; // given again, not answered again
    RestoreCount out;
    // Replay stops at the end, at the first position without a stored answer, or at a rejected
    // answer. For example, stored positions 0, 1 and 3 replay 0 and 1, stop at 2, and leave 1
    // unrestored.
    while (!finished() && byPosition.contains(m_cursor) && answer(byPosition.value(m_cursor))) {
        // answer() has already advanced the cursor, so m_cursor - 1 is the position just replayed.
        byPosition.remove(m_cursor - 1);
        ++out.restored;
    }
    m_journal = journal;
    out.unrestored = int(byPosition.size());
    return out;
}

bool PictureMatrixRun::answer(int number)
{
    if (m_items.isEmpty() || finished())
        return false;
    const ChoiceItem& item = currentItem();
    // Valid numbers run from 1 to the item's option count, capped at 8.
    if (number < 1 || number > std::min(item.optionCount, 8))
        return false;
    // The journal is written before scoring, so a crash after this point still keeps the answer.
    if (m_journal)
        m_journal->record(m_cursor, QString::number(number));
    const int correct = item.row.value(QStringLiteral("ac")).toInt();
    for (tmx& f : m_session.factors) {
        // Sets match on the item's own number, not on the 0-based cursor.
        if (!f.contains(item.number))
            continue;
        f.count += 1;
        if (correct == number) {
            // The item score is set inside the set loop, so it becomes 1 only when at least one
            // set lists the item.
            m_itemScores[m_cursor] = 1;
            f.sum += 1;
        }
    }
    ++m_cursor;
    // The result is produced once, on the last answer; finished() then refuses every further
    // answer.
    if (finished())
        produceResult();
    return true;
}

void PictureMatrixRun::produceResult()
{
    SessionContext& s = m_session;
    const int n = m_items.size();
    s.itemCount = n;
    m_lines = QStringList{QStringLiteral("本次测试已完成！"), QStringLiteral("姓名：") + s.subjectName,
                          QStringLiteral("详细测试结果：")};
    double total = 0;
    for (tmx& f : s.factors) {
        // The total is the sum of the set sums, so an item listed in two sets counts twice.
        total += f.sum;
        QString line = f.name + QStringLiteral(":题目数") + QString::number(f.count) + QStringLiteral("  正确数：")
                       + numberText(f.sum);
        if (f.count != 0)
            f.average = roundOneDecimal(f.sum / f.count);
        else
            line += QStringLiteral("（本组在试题库中没有题目，无平均分）");
        m_lines << line;
    }
    s.total = total;
    s.average = n > 0 ? roundOneDecimal(total / n) : 0;

    // The norm table is keyed by whole years: age 9.8 looks up 9.
    const int years = static_cast<int>(integerPart(s.age));
    QSqlQuery q = m_bank.run(QStringLiteral("select average,sd from AverageSD where age=:age and gender=:sex"),
                             {years, s.subjectSex});
    const QString who = QString::number(years) + QStringLiteral("岁") + s.subjectSex + QStringLiteral("性");
    if (!q.next()) {
        s.conclusion = QStringLiteral("常模表(AverageSD)中没有") + who + QStringLiteral("的平均数和标准差，无法计算智商");
    } else {
        // The mean is read as a whole number, a fraction rounded to the nearest (ties to even).
        const int saved = std::fegetround();
        std::fesetround(FE_TONEAREST);
        // Ties go to even, so a stored mean of 99.5 gives 100 and 100.5 also gives 100. The
        // caller's rounding mode is restored afterwards.
        const int mean = static_cast<int>(std::nearbyint(q.value(0).toDouble()));
        std::fesetround(saved);
        const double sd = q.value(1).toDouble();
        if (const auto iq = iqFor(total, mean, sd))
            s.conclusion = QStringLiteral("该测试人员智商:") + QString::number(iq->iq) + QStringLiteral("，等级:")
                           + iq->grade;
        else
            s.conclusion = QStringLiteral("常模表(AverageSD)中") + who + QStringLiteral("的标准差为0，无法计算智商");
    }
    m_lines << s.testName + QStringLiteral("测试结果：") << QStringLiteral("测试总分：") + numberText(total)
            << QStringLiteral("测试试题数：") + QString::number(n)
            << QStringLiteral("测试平均分：") + numberText(s.average) << QStringLiteral("结论：") + s.conclusion;
    // Raises the unsaved flag that saveScoredResult lowers.
    m_session.setUnsavedResult(true);
}

StoredResult PictureMatrixRun::storedResult() const
{
    StoredResult r = storedResultFromSession(m_session, m_itemScores);
    r.columns = StoredResult::Columns::WithoutFactorExplanations;
    return r;
}
