// Life events: ratings, the check of "下一题目" and the scoring.
#include "LifeEventsRun.h"
#include "RatedRunSteps.h"

// Any value other than the first three names the duration.
int& LifeEventsRun::Ratings::operator[](Rating r)
{
    switch (r) {
    case Frequency: return frequency;
    case Nature: return nature;
    case Strength: return strength;
    default: return duration;
    }
}

int LifeEventsRun::Ratings::operator[](Rating r) const
{
    // Reuses the non-const mapping only to read the field.
    return const_cast<Ratings&>(*this)[r];
}

bool LifeEventsRun::Ratings::complete() const
{
    // Frequency 0 is complete whatever the other ratings hold; an unrated frequency never is; a
    // positive frequency needs all three other ratings.
    return frequency == 0 || (frequency > 0 && nature != kUnrated && strength != kUnrated && duration != kUnrated);
}

QStringList LifeEventsRun::choices(Rating rating)
{
    switch (rating) {
    case Frequency:
        return {QStringLiteral("未发生"), QStringLiteral("发生一次"), QStringLiteral("发生二次"),
                QStringLiteral("发生三次及以上")};
    case Nature:
        return {QStringLiteral("好事"), QStringLiteral("坏事")};
    case Strength:
        return {QStringLiteral("无影响"), QStringLiteral("轻度"), QStringLiteral("中度"), QStringLiteral("重度"),
                QStringLiteral("极重")};
    default:
        return {QStringLiteral("三月内"), QStringLiteral("半年内"), QStringLiteral("一年内"),
                QStringLiteral("一年以上")};
    }
}

QString LifeEventsRun::caption(Rating rating)
{
    switch (rating) {
    case Frequency: return QStringLiteral("事件发生次数:");
    case Nature: return QStringLiteral("事件性质:");
    case Strength: return QStringLiteral("精神影响程度:");
    default: return QStringLiteral("影响持续时间:");
    }
}

// E.g. duration 4 is choice 3, valid of 4; duration 0 is choice -1, invalid; nature 2 is choice 2,
// not below 2, so invalid.
bool LifeEventsRun::validValue(Rating rating, int value)
{
    const int choice = choiceOfValue(rating, value);
    return choice >= 0 && choice < choices(rating).size();
}

LifeEventsRun::LifeEventsRun(Database& bank, SessionContext& session) : m_bank(bank), m_session(session) {}

bool LifeEventsRun::load(QString* warning)
{
    ChoiceItems items = loadChoiceItems(m_bank, m_session.hmid);
    if (items.isEmpty()) {
        if (warning)
            *warning = QStringLiteral("数据库中不存在") + m_session.testName + QStringLiteral("试题集");
        return false;
    }
    FactorTable factors = loadFactors(m_bank, m_session.hmid, m_session.age, m_session.subjectSex);
    if (factors.size() < 5) {
        // Factors 4 and 5 receive the good- and bad-event totals; without them there is no score.
        if (warning)
            *warning = m_session.testName + QStringLiteral("在试题库中只有") + QString::number(factors.size())
                       + QStringLiteral("个适用于该测试者的因子，至少需要5个(第4、5个记录好事和坏事)，无法进行此项测试");
        return false;
    }
    // Set only after both checks pass, so a refused load leaves the previous items and ratings in
    // place.
    m_items = std::move(items);
    m_session.factors = factors;
    m_session.factorCount = factors.size();
    m_session.total = 0;
    m_session.average = 0;
    m_session.conclusion.clear();
    m_ratings = QVector<Ratings>(m_items.size());
    m_itemScores = QVector<double>(m_items.size(), 0.0);
    m_cursor = 0;
    m_scored = false;
    return true;
}

QString LifeEventsRun::itemText() const
{
    return QString::number(currentItem().number) + QStringLiteral("、") + currentItem().text;
}

QString LifeEventsRun::progressText() const
{
    return QStringLiteral("测试进行中...") + QString::number(currentItem().number) + QLatin1Char('/')
           + QString::number(m_items.size());
}

void LifeEventsRun::choose(Rating rating, int choice)
{
    if (m_items.isEmpty() || m_scored || choice < 0 || choice >= choices(rating).size())
        return;
    // E.g. duration choice 0 stores 1. Setting frequency to 0 keeps the other ratings; complete
    // and the score ignore them.
    m_ratings[m_cursor][rating] = valueOfChoice(rating, choice);
    if (m_journal) {
        const Ratings& r = m_ratings[m_cursor];
        m_journal->record(m_cursor, QStringLiteral("%1,%2,%3,%4").arg(r.frequency).arg(r.nature).arg(r.strength).arg(r.duration));
    }
}

RestoreCount LifeEventsRun::continueFromJournal(const std::vector<SavedAnswer>& stored)
{
    RestoreCount out;
    for (const SavedAnswer& a : stored) {
        const QStringList parts = a.answer.split(QLatin1Char(','));
        // Each of the four parts must be an integer that is kUnrated or a value its group offers;
        // the loop stops at the first part that fails, and the partly filled r is discarded.
        bool fits = a.position >= 0 && a.position < m_items.size() && parts.size() == 4;
        Ratings r;
        for (int k = 0; fits && k < 4; ++k) {
            bool ok = false;
            const int value = parts[k].toInt(&ok);
            fits = ok && (value == kUnrated || validValue(Rating(k), value));
            r[Rating(k)] = value;
        }
        if (!fits) {
            ++out.unrestored;
            continue;
        }
        m_ratings[a.position] = r;
        ++out.restored;
    }
    // Defaults to the last item; with no items this is -1, which moveTo ignores.
    int first = m_items.size() - 1;
    for (int k = 0; k < m_items.size(); ++k)
        if (!m_ratings[k].complete()) {
            first = k;
            break;
        }
    moveTo(first);
    return out;
}

bool LifeEventsRun::next(QString* message)
{
    if (m_items.isEmpty())
        return false;
    if (!currentRatings().complete()) {
        if (message)
            *message = QStringLiteral("漏选掉了选项!请重选!");
        return false;
    }
    // On the last item the cursor stays and the call still returns true.
    if (m_cursor + 1 < m_items.size())
        ++m_cursor;
    return true;
}

bool LifeEventsRun::previous()
{
    if (m_cursor == 0)
        return false;
    --m_cursor;
    return true;
}

void LifeEventsRun::moveTo(int index)
{
    if (index >= 0 && index < m_items.size())
        m_cursor = index;
}

ScoreOutcome LifeEventsRun::score()
{
    // On a refusal the cursor moves to the 0-based unansweredItem - 1.
    ScoreOutcome out = scoreLifeEvents(m_bank, m_ratings, m_session);
    if (out.complete) {
        m_itemScores = out.itemScores;
        m_scored = true;
        m_session.setUnsavedResult(true);
    } else if (out.unansweredItem > 0) {
        moveTo(out.unansweredItem - 1);
    }
    return out;
}

StoredResult LifeEventsRun::storedResult() const
{
    return storedResultFromSession(m_session, m_itemScores);
}

// Each item scores frequency × strength × duration: e.g. happened twice, strength 3, duration 4
// gives 24, and strength 0 gives 0. The first incomplete item refuses with its 1-based number
// before the session is written.
ScoreOutcome scoreLifeEvents(Database& bank, const QVector<LifeEventsRun::Ratings>& ratings, SessionContext& s)
{
    ScoreOutcome out;
    const int n = ratings.size();
    QVector<double> I(n, 0.0);
    double total = 0;
    for (int k = 1; k <= n; ++k) {
        const LifeEventsRun::Ratings& r = ratings[k - 1];
        // A happened event without all its ratings is as unanswered as one without a frequency:
        // its score needs all three.
        if (!r.complete()) {
            out.unansweredItem = k;
            out.message = QStringLiteral("第") + QString::number(k) + QStringLiteral("题未做!");
            return out;
        }
        I[k - 1] = r.frequency == 0 ? 0 : double(r.frequency) * r.strength * r.duration;
        total += I[k - 1];
    }
    s.itemCount = n;
    s.total = total;
    // Cleared before accumulating so that scoring again does not add the items twice.
    for (tmx& f : s.factors) {
        f.sum = 0;
        f.count = 0;
    }
    accumulateFactors(s.factors, I);
    // Factors 4 and 5 (indexes 3 and 4) get their sums rebuilt from happened events of nature 0
    // and 1. Their counts are added to what accumulateFactors left, and events that did not happen
    // go to neither.
    if (s.factors.size() >= 5) {
        tmx& good = s.factors[3];
        tmx& bad = s.factors[4];
        good.sum = 0;
        bad.sum = 0;
        for (int k = 1; k <= n; ++k) {
            const int nature = ratings[k - 1].nature;
            if (ratings[k - 1].frequency > 0 && nature == 0) {
                good.sum += I[k - 1];
                good.count += 1;
            } else if (ratings[k - 1].frequency > 0 && nature == 1) {
                bad.sum += I[k - 1];
                bad.count += 1;
            }
        }
    }
    out.lines = normTextsAndResultLines(bank, s);
    out.itemScores = I;
    out.complete = true;
    return out;
}
