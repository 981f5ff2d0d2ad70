// Forced choice: the checks, the key and the scoring.
#include "ForcedChoiceRun.h"
#include "RatedRunSteps.h"

namespace {

// Item scores by (most, least): AB, AC, BA, BC, CA, CB.
struct KeyRow {
    std::initializer_list<int> items;
    int scores[6];
};
// Each row lists the item numbers sharing one set of six scores, indexed by the column that
// forcedChoiceKey computes; an item in no row has no key.
const KeyRow kKey[] = {
    {{1, 2, 6, 17}, {3, 1, 5, 3, 7, 5}},
    {{3, 13, 18}, {5, 7, 3, 5, 1, 3}},
    {{4, 5, 10, 11, 20}, {1, 3, 7, 5, 5, 3}},
    {{7}, {7, 5, 1, 3, 3, 5}},
    {{8, 9, 12, 15, 16}, {3, 5, 5, 7, 3, 1}},
    {{14, 19}, {5, 3, 3, 1, 5, 7}},
};

} // namespace

std::optional<int> forcedChoiceKey(int item, int most, int least)
{
    // Checked before the column is computed: an equal or out-of-range pair would give a column
    // that names no pair.
    if (most < 0 || most > 2 || least < 0 || least > 2 || most == least)
        return std::nullopt;
    // Column of the pair: two per most-like choice, the smaller least-like choice first.
    const int column = most * 2 + (least > most ? least - 1 : least);
    for (const KeyRow& row : kKey)
        for (int k : row.items)
            if (k == item)
                return row.scores[column];
    return std::nullopt;
}

ForcedChoiceRun::ForcedChoiceRun(Database& bank, SessionContext& session) : m_bank(bank), m_session(session) {}

// An empty item set leaves the items and session untouched. Otherwise it replaces them and resets
// totals, every choice to kNone, the cursor and both flags.
bool ForcedChoiceRun::load(QString* warning)
{
    ChoiceItems items = loadChoiceItems(m_bank, m_session.hmid);
    if (items.isEmpty()) {
        if (warning)
            *warning = QStringLiteral("数据库中不存在") + m_session.testName + QStringLiteral("试题集");
        return false;
    }
    m_items = std::move(items);
    // Uses the session's age and sex, so checkStart must already have set them.
    m_session.factors = loadFactors(m_bank, m_session.hmid, m_session.age, m_session.subjectSex);
    m_session.factorCount = m_session.factors.size();
    m_session.total = 0;
    m_session.average = 0;
    m_session.conclusion.clear();
    m_choices = QVector<Choices>(m_items.size());
    m_itemScores = QVector<double>(m_items.size(), 0.0);
    m_cursor = 0;
    m_atEnd = false;
    m_scored = false;
    return true;
}

QStringList ForcedChoiceRun::itemLines() const
{
    const QSqlRecord& row = currentItem().row;
    return {QString::number(currentItem().number) + QStringLiteral("、"), row.value(QStringLiteral("a")).toString(),
            row.value(QStringLiteral("b")).toString(), row.value(QStringLiteral("c")).toString()};
}

QString ForcedChoiceRun::progressText() const
{
    return QStringLiteral("测试进行中...") + QString::number(currentItem().number) + QLatin1Char('/')
           + QString::number(m_items.size());
}

void ForcedChoiceRun::chooseMost(int choice)
{
    // Choices after scoring or outside 0..2 are ignored; an accepted one is journaled at once with
    // both halves of the pair.
    if (!m_items.isEmpty() && !m_scored && choice >= 0 && choice <= 2) {
        m_choices[m_cursor].most = choice;
        journalCurrent();
    }
}

void ForcedChoiceRun::journalCurrent()
{
    if (m_journal)
        m_journal->record(m_cursor, QStringLiteral("%1,%2").arg(m_choices[m_cursor].most).arg(m_choices[m_cursor].least));
}

// An entry is counted unrestored and skipped when its position is outside the items, it has not
// exactly two parts, or either part is not an integer in -1..2. A later entry for the same
// position overwrites an earlier one. An equal pair is restored and left for checkChoices to flag.
RestoreCount ForcedChoiceRun::continueFromJournal(const std::vector<SavedAnswer>& stored)
{
    RestoreCount out;
    for (const SavedAnswer& a : stored) {
        const QStringList parts = a.answer.split(QLatin1Char(','));
        bool okMost = false, okLeast = false;
        const int most = parts.value(0).toInt(&okMost);
        const int least = parts.value(1).toInt(&okLeast);
        auto valid = [](int c) { return c >= kNone && c <= 2; };
        if (a.position < 0 || a.position >= m_items.size() || parts.size() != 2 || !okMost || !okLeast || !valid(most)
            || !valid(least)) {
            ++out.unrestored;
            continue;
        }
        m_choices[a.position] = {most, least};
        ++out.restored;
    }
    // Defaults to the last item; with no items this is -1, which moveTo ignores.
    int first = m_items.size() - 1;
    for (int k = 0; k < m_items.size(); ++k)
        if (!checkChoices(m_choices[k]).isEmpty()) {
            first = k;
            break;
        }
    moveTo(first);
    return out;
}

void ForcedChoiceRun::chooseLeast(int choice)
{
    if (!m_items.isEmpty() && !m_scored && choice >= 0 && choice <= 2) {
        m_choices[m_cursor].least = choice;
        journalCurrent();
    }
}

QString ForcedChoiceRun::checkChoices(const Choices& c)
{
    if (c.most == kNone)
        return QStringLiteral("最符合的选项未选!");
    if (c.least == kNone)
        return QStringLiteral("最不符合的选项未选!");
    if (c.most == c.least)
        return QStringLiteral("最符合的与最不符合的不能是同一选项!");
    return {};
}

bool ForcedChoiceRun::next(QString* message)
{
    if (m_items.isEmpty())
        return false;
    const QString failed = checkChoices(currentChoices());
    if (!failed.isEmpty()) {
        if (message)
            *message = failed;
        return false;
    }
    // On the last item the cursor stays and atEnd reports that the run may be scored.
    if (m_cursor + 1 < m_items.size()) {
        ++m_cursor;
        m_atEnd = false;
    } else {
        m_atEnd = true;
    }
    return true;
}

bool ForcedChoiceRun::previous()
{
    // Cleared even on the first item, so stepping back always leaves the end state.
    m_atEnd = false;
    if (m_cursor == 0)
        return false;
    --m_cursor;
    return true;
}

void ForcedChoiceRun::moveTo(int index)
{
    if (index >= 0 && index < m_items.size()) {
        m_cursor = index;
        m_atEnd = false;
    }
}

ScoreOutcome ForcedChoiceRun::score()
{
    // unansweredItem is 1-based, so the cursor moves to unansweredItem - 1.
    ScoreOutcome out = scoreForcedChoice(m_bank, m_choices, m_session);
    if (out.complete) {
        m_itemScores = out.itemScores;
        m_scored = true;
        m_session.setUnsavedResult(true);
    } else if (out.unansweredItem > 0) {
        moveTo(out.unansweredItem - 1);
    }
    return out;
}

StoredResult ForcedChoiceRun::storedResult() const
{
    return storedResultFromSession(m_session, m_itemScores);
}

// Scores by position: item k is keyed by k, not by the bank's item number. Positions after 20
// score 0 through value_or.
ScoreOutcome scoreForcedChoice(Database& bank, const QVector<ForcedChoiceRun::Choices>& choices, SessionContext& s)
{
    ScoreOutcome out;
    const int n = choices.size();
    QVector<double> I(n, 0.0);
    double total = 0;
    for (int k = 1; k <= n; ++k) {
        const ForcedChoiceRun::Choices& c = choices[k - 1];
        // The unmade check comes first, so an item with neither choice reports it as undone rather
        // than as an equal pair.
        if (c.most == ForcedChoiceRun::kNone || c.least == ForcedChoiceRun::kNone) {
            out.unansweredItem = k;
            out.message = QStringLiteral("第") + QString::number(k) + QStringLiteral("题未做!");
            return out;
        }
        // The key has no value for an equal pair: refuse it as "下一题目" would.
        if (c.most == c.least) {
            out.unansweredItem = k;
            out.message = ForcedChoiceRun::checkChoices(c);
            return out;
        }
        I[k - 1] = forcedChoiceKey(k, c.most, c.least).value_or(0);
        total += I[k - 1];
    }
    s.itemCount = n;
    s.total = total;
    // Sums and counts are cleared first so that scoring again after a refusal does not add the
    // items twice.
    for (tmx& f : s.factors) {
        f.sum = 0;
        f.count = 0;
    }
    accumulateFactors(s.factors, I);
    out.lines = normTextsAndResultLines(bank, s);
    out.itemScores = I;
    out.complete = true;
    return out;
}
