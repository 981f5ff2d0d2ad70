// The choice-runner engine.
#include "ChoiceRun.h"

ChoiceRunnerVariant ChoiceRunnerVariant::forKind(RunnerKind kind, int hmid)
{
    ChoiceRunnerVariant v;
    v.kind = kind;
    // The option-button count comes from the runner profile. Kinds without a case get an item area
    // 250 high for hmid 118 and 200 otherwise.
    v.optionButtons = runnerProfile(kind).optionButtons;
    switch (kind) {
    case RunnerKind::PlainChoice:
        v.itemGroupHeight = 290;
        v.itemFontSize = 14;
        v.passage = true;
        v.scoring.categoryCount = true;
        break;
    case RunnerKind::Temperament:
        v.zeroKeyForTenth = true;
        v.itemGroupHeight = 129;
        v.scoring.temperament = true;
        v.trimConclusionOnSave = true;
        break;
    case RunnerKind::Inventory:
        v.itemGroupHeight = 129;
        v.hideOptionsWhileRecording = true;
        break;
    default:
        v.itemGroupHeight = hmid == 118 ? 250 : 200;
        break;
    }
    return v;
}

ChoiceRun::ChoiceRun(Database& bank, SessionContext& session, ChoiceRunnerVariant variant,
                     std::unique_ptr<ScoringRules> rules)
    : m_bank(bank), m_session(session), m_variant(variant), m_rules(std::move(rules))
{
}

bool ChoiceRun::load(QString* warning)
{
    // An empty bank leaves the current run's state untouched.
    ChoiceItems items = loadChoiceItems(m_bank, m_session.hmid);
    if (items.isEmpty()) {
        if (warning)
            *warning = QStringLiteral("数据库中不存在") + m_session.testName + QStringLiteral("试题集");
        return false;
    }
    m_items = std::move(items);
    m_session.factors = loadFactors(m_bank, m_session.hmid, m_session.age, m_session.subjectSex);
    m_session.factorCount = m_session.factors.size();
    m_session.total = 0;
    m_session.average = 0;
    m_session.conclusion.clear();
    // One empty answer per item, so answers can be indexed by cursor and restored by position.
    m_answers = QStringList();
    for (int k = 0; k < m_items.size(); ++k)
        m_answers << QString();
    m_itemScores = QVector<double>(m_items.size(), 0.0);
    m_cursor = 0;
    m_bof = true;
    m_eof = false;
    m_scored = false;
    return true;
}

int ChoiceRun::answerableOptions() const
{
    if (m_items.isEmpty())
        return 0;
    // The item's own count, cut to the page's keys. An item with 12 options gives 10 on a zero-key
    // page or 9 with nine buttons, and an item with 4 options gives 4.
    return std::min(currentItem().optionCount, m_variant.zeroKeyForTenth ? 10 : m_variant.optionButtons);
}

int ChoiceRun::optionForKey(QChar key) const
{
    if (m_items.isEmpty())
        return -1;
    const int count = answerableOptions();
    if (key >= QLatin1Char('1') && key <= QLatin1Char('9')) {
        // '1'..'9' map to options 0..8 when the item has them; on a 5-option item, '6' gives -1.
        const int option = key.unicode() - '1';
        return option < count ? option : -1;
    }
    // '0' stands for option 10 only on zero-key pages and only for items with exactly ten options.
    if (key == QLatin1Char('0') && m_variant.zeroKeyForTenth && currentItem().optionCount == 10)
        return 9;
    return -1;
}

bool ChoiceRun::recordAnswer(const QString& code)
{
    if (m_items.isEmpty())
        return false;
    // The code is stored as given, while restored answers are lowercased.
    m_answers[m_cursor] = code;
    // A failed journal write does not stop the answer; it stays in m_answers and the cursor still
    // moves.
    if (m_journal)
        m_journal->record(m_cursor, code);
    // On the last item, step raises the end flag and returns false.
    return step(+1);
}

RestoreCount ChoiceRun::restoreAnswers(const std::vector<SavedAnswer>& stored)
{
    RestoreCount out;
    for (const SavedAnswer& a : stored) {
        const int option = optionIndexOfCode(a.answer);
        // A bank changed since may have fewer items, or options this code no longer names.
        if (a.position < 0 || a.position >= m_items.size() || option < 0 || option >= m_items[a.position].optionCount) {
            ++out.unrestored;
            continue;
        }
        // A later entry for the same position overwrites an earlier one.
        m_answers[a.position] = a.answer.toLower();
        ++out.restored;
    }
    return out;
}

bool ChoiceRun::moveToFirstUnanswered()
{
    for (int k = 0; k < m_answers.size(); ++k)
        if (m_answers[k].isEmpty()) {
            moveTo(k);
            return true;
        }
    // With every item answered, moving to the last item and stepping forward raises the end flag,
    // the same state as after the last answer.
    moveTo(m_items.size() - 1);
    step(+1); // stands past the end
    return false;
}

// Moves like a dataset cursor: a move past either end keeps the item and raises the end flag;
// a move from a raised end flag in the same direction does nothing.
bool ChoiceRun::step(int direction)
{
    // Any successful move clears both end flags, so standing past an end lasts only until the next
    // move.
    if (direction > 0) {
        if (m_cursor + 1 >= m_items.size()) {
            m_eof = true;
            return false;
        }
        ++m_cursor;
    } else {
        if (m_cursor == 0) {
            m_bof = true;
            return false;
        }
        --m_cursor;
    }
    m_bof = m_eof = false;
    return true;
}

bool ChoiceRun::previous()
{
    if (m_bof)
        return false;
    // From the first item with the flag down, step only raises the flag, yet true is returned so
    // the page shows the item again; the next call then returns false.
    step(-1);
    return true;
}

bool ChoiceRun::next()
{
    if (m_eof)
        return false;
    step(+1);
    return true;
}

void ChoiceRun::moveTo(int index)
{
    // Indexes out of range are ignored; a valid index lowers both end flags.
    if (index >= 0 && index < m_items.size()) {
        m_cursor = index;
        m_bof = m_eof = false;
    }
}

QString ChoiceRun::progressText() const
{
    // Shows the item's own number from the bank, not cursor+1.
    return QStringLiteral("测试进行中...") + QString::number(currentItem().number) + QLatin1Char('/')
           + QString::number(m_items.size());
}

ScoreOutcome ChoiceRun::score()
{
    ChoiceScorer scorer(m_bank, m_rules.get(), m_variant.scoring);
    ScoreOutcome outcome = scorer.ScoreTest(m_items, m_answers, m_session);
    // Item scores are kept and the unsaved flag raised only for a complete score.
    if (outcome.complete) {
        m_itemScores = outcome.itemScores;
        m_scored = true;
        m_session.setUnsavedResult(true);
    } else if (outcome.unansweredItem > 0) {
        // unansweredItem is 1-based, with 0 meaning no item to move to: item 7 puts the cursor on
        // index 6.
        moveTo(outcome.unansweredItem - 1);
    }
    return outcome;
}

StoredResult ChoiceRun::storedResult() const
{
    StoredResult r = storedResultFromSession(m_session, m_itemScores);
    if (m_variant.trimConclusionOnSave)
        r.conclusion = r.conclusion.trimmed();
    return r;
}

SaveOutcome saveScoredResult(Database& info, const StoredResult& result, SessionContext& session,
                             AnswerJournal* journal)
{
    SaveOutcome out;
    // Without the unsaved flag nothing is written and the reply is the already-saved one.
    if (!session.unsavedResult()) {
        out.alreadySaved = true;
        out.message = QStringLiteral("记录已保存！");
        return out;
    }
    try {
        // The journal is cleared through the callback that ResultStore::save is given, so a save
        // that succeeds leaves no journal to offer later.
        out.id = ResultStore(info).save(result, [journal] {
            if (journal)
                journal->clear();
        });
        out.saved = true;
        out.message = QStringLiteral("记录已保存！");
        session.setUnsavedResult(false);
    } catch (const DbError& e) {
        // On failure the unsaved flag stays set, so the operator can save again with the same
        // result.
        out.error = e.message();
        out.message = QStringLiteral("保存数据失败,请重新保存!");
    }
    return out;
}
