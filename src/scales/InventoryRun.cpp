// The multiphasic inventory engine and its scoring.
#include "InventoryRun.h"
#include "InventoryAnswerKey.h"
#include "SheetScoring.h"

#include "data/Clock.h"
#include "testing/NormLookup.h"
#include "testing/NumberFormat.h"

#include <cmath>

// The answer code recorded for each item the engine fills in after an end at the short form.
static const QString kNoAnswerCode = QStringLiteral("cc");
// The journal note of the 399-item decision: "end" or "continue".
static constexpr int kStopNote = 0;

namespace {
// Answers the engine fills in itself are not the subject's: they stay out of the journal.
class JournalPause {
public:
    // The journal is detached for the guard's lifetime and reattached on every exit path, early
    // returns included; journal() still gives the detached pointer, so a chosen note can be
    // written.
    explicit JournalPause(ChoiceRun& run) : m_run(run), m_journal(run.journal()) { run.setJournal(nullptr); }
    ~JournalPause() { m_run.setJournal(m_journal); }
    AnswerJournal* journal() const { return m_journal; }

private:
    ChoiceRun& m_run;
    AnswerJournal* m_journal;
};
} // namespace

// This form owns its ChoiceRun, built with the inventory variant and no journal, and m_choice
// refers to it.
InventoryRun::InventoryRun(Database& bank, SessionContext& session)
    : m_bank(bank), m_session(session),
      m_ownChoice(std::make_unique<ChoiceRun>(bank, session, ChoiceRunnerVariant::forKind(RunnerKind::Inventory, session.hmid),
                                              nullptr)),
      m_choice(*m_ownChoice)
{
}

// This form drives a ChoiceRun the caller owns, which must outlive this run.
InventoryRun::InventoryRun(Database& bank, SessionContext& session, ChoiceRun& choice)
    : m_bank(bank), m_session(session), m_choice(choice)
{
}

QString inventoryBankShortfall(const ChoiceItems& items, int factorCount, const QString& testName)
{
    QStringList missing;
    int numbered = 0;
    // numbered is the length of the leading run of items numbered 1, 2, 3 and so on: items 1 to
    // 120 followed by 122 give 120, and the message names item 121 as missing.
    while (numbered < items.size() && items[numbered].number == numbered + 1)
        ++numbered;
    if (numbered < InventoryRun::kItems) {
        // A bank with too few items is reported by its count; one with enough items but a gap is
        // reported by the first missing number.
        if (items.size() < InventoryRun::kItems)
            missing << QStringLiteral("试题只有%1道(需要第1至566题)").arg(items.size());
        else
            missing << QStringLiteral("试题编号不连续(第%1题缺失,需要第1至566题)").arg(numbered + 1);
    }
    if (factorCount < InventoryAnswerKey::kScales)
        missing << QStringLiteral("因子只有%1个(答案键的24个量表需要24个因子)").arg(factorCount);
    if (missing.isEmpty())
        return {};
    return QStringLiteral("试题库中的") + testName + QStringLiteral("不完整:") + missing.join(QStringLiteral(",")) +
           QStringLiteral("。无法进行此项测试,请更换完整的试题库!");
}

bool InventoryRun::load(QString* warning)
{
    if (!m_choice.load(warning))
        return false;
    // Checked after the choice run loads, since it needs the loaded items and the session's factor
    // count.
    const QString shortfall = inventoryBankShortfall(m_choice.items(), m_session.factorCount, m_session.testName);
    if (!shortfall.isEmpty()) {
        if (warning)
            *warning = shortfall;
        return false;
    }
    // Every flag is reset so that a load starts a fresh session: the 399-item question is armed
    // again and nothing is scored.
    m_itemScores = QVector<double>(m_choice.itemCount(), 0.0);
    m_stopArmed = true;
    m_endedAt399 = false;
    m_resumed = false;
    m_scored = false;
    m_session.setUnsavedResult(false);
    m_choice.moveTo(0);
    return true;
}

InventoryRun::Recorded InventoryRun::recordAnswer(const QString& code)
{
    if (m_choice.atEnd() || m_scored || m_choice.itemCount() == 0)
        return Recorded::Ignored;
    const int answered = m_choice.currentItem().number;
    const bool moved = m_choice.recordAnswer(code);
    // answered is read before recording because recordAnswer moves the cursor; on AskStop399 the
    // caller must call endAt399 or continuePast399 before going on.
    if (answered == kShortFormItems && m_stopArmed)
        return Recorded::AskStop399;
    return moved ? Recorded::Moved : Recorded::AtEnd;
}

void InventoryRun::endAt399()
{
    JournalPause pause(m_choice);
    if (pause.journal())
        pause.journal()->setNote(kStopNote, QStringLiteral("end"));
    // Index kShortFormItems is the first item past the short form; every later item gets the
    // no-answer code while the journal is detached, so only the decision note is written.
    for (int k = kShortFormItems; k < m_choice.itemCount(); ++k) {
        m_choice.moveTo(k);
        m_choice.recordAnswer(kNoAnswerCode);
    }
    m_choice.moveTo(m_choice.itemCount() - 1);
    m_choice.next(); // stands past the end, as after the last answer
    m_endedAt399 = true;
    // Lowering factorCount makes scoring and storedResult use only the short-form factors.
    m_session.factorCount = kShortFormFactors;
}

void InventoryRun::continuePast399()
{
    m_stopArmed = false;
    if (AnswerJournal* journal = m_choice.journal())
        journal->setNote(kStopNote, QStringLiteral("continue"));
}

RestoreOutcome InventoryRun::continueFromJournal(const std::vector<SavedAnswer>& answers, bool savedSetExists)
{
    const RestoreCount count = m_choice.restoreAnswers(answers);
    m_resumed = savedSetExists;
    // The decision comes from the journal note, so a resumed session repeats the choice made
    // before.
    const std::optional<QString> decision = m_choice.journal() ? m_choice.journal()->note(kStopNote) : std::nullopt;
    // "end" is replayed only when the bank has items past the short form to fill.
    if (decision == QStringLiteral("end") && m_choice.itemCount() > kShortFormItems) {
        endAt399();
    } else {
        // More than kShortFormItems restored answers means the subject had already gone on, so the
        // question is not asked again even without a note.
        if (decision == QStringLiteral("continue") || count.restored > kShortFormItems)
            m_stopArmed = false;
        m_choice.moveToFirstUnanswered();
    }
    return {count.restored, count.unrestored};
}

bool InventoryRun::awaitsStopAnswer() const
{
    // The question is pending only while armed, not yet ended, not at the end, and with a bank
    // longer than the short form.
    if (!m_stopArmed || m_endedAt399 || m_choice.atEnd() || m_choice.itemCount() <= kShortFormItems)
        return false;
    const QStringList& answers = m_choice.answers();
    for (int k = 0; k < kShortFormItems; ++k)
        if (answers[k].isEmpty())
            return false;
    // All of the first kShortFormItems items must be answered and the cursor must stand on the
    // next one.
    return m_choice.cursor() == kShortFormItems;
}

std::vector<SavedAnswer> InventoryRun::progress() const
{
    std::vector<SavedAnswer> out;
    const QStringList& answers = m_choice.answers();
    // Positions are 0-based and unanswered items are left out.
    for (int i = 0; i < answers.size(); ++i)
        if (!answers[i].isEmpty())
            out.push_back({i, answers[i]});
    return out;
}

RestoreOutcome InventoryRun::restore(const std::vector<SavedAnswer>& stored)
{
    JournalPause pause(m_choice); // the page writes the restored set to the journal at once
    RestoreOutcome out;
    const int n = m_choice.itemCount();
    for (const SavedAnswer& a : stored) {
        // A bank changed since the save may have fewer items, or options this code no longer names.
        const bool fits = a.position >= 0 && a.position < n && optionIndexOfCode(a.answer) >= 0 &&
                          optionIndexOfCode(a.answer) < m_choice.items()[a.position].optionCount;
        if (!fits) {
            ++out.unrestored;
            continue;
        }
        m_choice.moveTo(a.position);
        m_choice.recordAnswer(a.answer.toLower());
        ++out.restored;
    }
    m_resumed = true;
    // The cursor goes to the index equal to the restored count, the first unanswered item when the
    // restored answers form a prefix: 50 restored lead to index 50, and min keeps it on the last
    // item once all are restored.
    m_choice.moveTo(std::min(out.restored, n - 1));
    if (out.restored > kShortFormItems)
        m_stopArmed = false;
    return out;
}

InventoryOutcome InventoryRun::score()
{
    // m_stopArmed serves as the short-form flag: endAt399 leaves it set, while continuing or
    // restoring past the short form clears it.
    InventoryOutcome out = scoreInventory(m_bank, m_choice.items(), m_choice.answers(), m_stopArmed, m_session);
    if (out.complete) {
        m_itemScores = out.itemScores;
        m_scored = true;
        m_session.setUnsavedResult(true);
    } else {
        // unansweredItem is 1-based, hence the -1; a test with too many unanswered items returns
        // to the first item.
        m_choice.moveTo(out.tooManyUnanswered ? 0 : out.unansweredItem - 1);
    }
    return out;
}

StoredResult InventoryRun::storedResult() const
{
    const SessionContext& s = m_session;
    StoredResult r;
    r.userId = s.subjectId;
    r.userName = s.subjectName;
    r.testName = s.testName;
    r.savedAt = Clock::now();
    r.total = s.total;
    r.conclusion = s.conclusion;
    r.average = s.average;
    r.maxAverage = s.maxAverage;
    r.itemCount = s.itemCount;
    // Only the first factorCount factors are saved, so a short-form result stores only the
    // short-form factors.
    for (int k = 0; k < std::min<int>(s.factorCount, s.factors.size()); ++k) {
        const tmx& f = s.factors[k];
        r.factors.push_back({f.name, f.sum, f.average, f.explanation});
    }
    for (int j = 1; j <= std::min<int>(s.itemCount, m_itemScores.size()); ++j) {
        const double score = m_itemScores[j - 1];
        // Only true and false scores are kept, which leaves out unanswered items and the engine's
        // fill-ins.
        if (score == InventoryAnswerKey::kTrue || score == InventoryAnswerKey::kFalse)
            r.items.push_back({j, score});
    }
    return r;
}

InventoryOutcome scoreInventory(Database& bank, const ChoiceItems& items, const QStringList& answers, bool shortForm,
                                SessionContext& s)
{
    InventoryOutcome out;
    const int rows = items.size();

    // Completeness and item scores, read as integers.
    QVector<int> scores(rows, 0);
    double total = 0;
    // Every item is checked, past the short form too, so a short-form run needs the engine's
    // fill-ins in place.
    for (int k = 1; k <= rows; ++k) {
        const QString code = answers.value(k - 1);
        if (code.isEmpty()) {
            out.unansweredItem = k;
            out.message = QStringLiteral("第") + QString::number(k) + QStringLiteral("题未做!");
            return out;
        }
        const auto score = items[k - 1].scoreOf(code);
        if (!score) {
            out.unansweredItem = k;
            out.message = QStringLiteral("第") + QString::number(k) + QStringLiteral("题所选选项在试题库中没有分值,无法统计!");
            return out;
        }
        // Item scores are truncated, so 1.9 counts as 1, because rawScores and the validity count
        // compare integers.
        scores[k - 1] = int(std::trunc(*score));
        total += scores[k - 1];
    }

    // Validity: more than 16 items without an answer among the items of the form taken.
    const int counted = std::min(rows, shortForm ? InventoryRun::kShortFormItems : InventoryRun::kItems);
    // Only the items of the form taken are counted: the first kShortFormItems with shortForm,
    // otherwise up to kItems; a zero score counts as unanswered.
    int unanswered = 0;
    for (int k = 0; k < counted; ++k)
        if (scores[k] == 0)
            ++unanswered;
    if (unanswered > InventoryRun::kMaxUnanswered) {
        out.tooManyUnanswered = true;
        // score() goes back to index 0 for this case whatever unansweredItem holds.
        out.unansweredItem = 1;
        out.message = QStringLiteral("不回答的选项大于16项,此次测试无效!请重新开始测试.");
        return out;
    }

    // Raw scale scores into factor entries 1 to 24.
    const auto raw = InventoryAnswerKey::builtIn().rawScores(scores);
    for (int k = 0; k < InventoryAnswerKey::kScales && k < s.factors.size(); ++k)
        s.factors[k].sum = raw[k];

    // Conversion by sex, scale by scale; a missing row keeps the raw score.
    const int factorCount = std::min<int>(s.factorCount, s.factors.size());
    // Each factor's raw sum is looked up by sex, factor number and raw score; without a matching
    // row the raw count stands.
    for (int k = 1; k <= factorCount; ++k) {
        QSqlQuery q = bank.run(QStringLiteral("select * from Convert_MMPI where User_Sex=:H  and Factor_Number=:K and "
                                              "Original_Score=:S"),
                               {s.subjectSex, k, s.factors[k - 1].sum});
        if (q.next())
            s.factors[k - 1].sum = q.value(QStringLiteral("CONVERTED_SCORE")).toDouble();
    }

    NormLookup norms(bank);
    norms.prepare(s.hmid, s.age, s.subjectSex);
    QStringList lines{QStringLiteral("本次测试已完成！"), QStringLiteral("姓名：") + s.subjectName,
                      QStringLiteral("详细测试结果：")};
    for (int k = 0; k < factorCount; ++k) {
        tmx& f = s.factors[k];
        // A factor with count 0 keeps whatever average it already had.
        if (f.count != 0)
            f.average = roundOneDecimal(f.sum / f.count);
        if (const auto text = norms.lookup(f.name, f.sum)) {
            f.explanation = *text;
            lines << f.name + QLatin1Char(':') + f.explanation;
        } else {
            lines << f.name + QStringLiteral(":得分: ") + numberText(f.sum);
        }
    }

    // The short form's item count divides the total, though total sums the scores of every item.
    const int n = shortForm ? InventoryRun::kShortFormItems : rows;
    s.total = total;
    s.itemCount = n;
    // With a total of 798 over 399 items, the average is 2.
    s.average = roundOneDecimal(total / n);
    // Cleared first so that an earlier conclusion does not survive a failed lookup.
    s.conclusion.clear();
    if (const auto text = norms.lookup(s.testName, s.total))
        s.conclusion = *text;
    lines << s.testName + QStringLiteral("测试结果：") << QStringLiteral("测试总分：") + numberText(s.total)
          << QStringLiteral("测试试题数：") + QString::number(n)
          << QStringLiteral("测试平均分：") + numberText(roundOneDecimal(s.average))
          << QStringLiteral("结论：") + s.conclusion;

    out.complete = true;
    out.lines = lines;
    out.itemScores = QVector<double>(scores.begin(), scores.end());
    return out;
}

namespace {

// {"answers": [option per item 1..566, 0 unanswered], "stopAt399": true|false}
class InventorySheetScorer : public SheetScorer {
public:
    QStringList keys() const override { return {QStringLiteral("answers"), QStringLiteral("stopAt399")}; }

    SheetOutcome score(Database& bank, SessionContext& session, const QJsonObject& sheet) override
    {
        const QJsonValue stop = sheet.value(QStringLiteral("stopAt399"));
        // stopAt399 may be absent, which means false; any other non-boolean value makes the sheet
        // unfit.
        if (!stop.isUndefined() && !stop.isBool())
            return SheetOutcome::unfit(QStringLiteral("答卷的 \"stopAt399\" 必须是 true 或 false"));
        const bool stopAt399 = stop.toBool(false);
        QString why;
        const auto answers = sheet::intArray(sheet, QStringLiteral("answers"), 0, 10, &why);
        if (!answers)
            return SheetOutcome::unfit(why);

        InventoryRun run(bank, session);
        QString warning;
        if (!run.load(&warning))
            return SheetOutcome::refused(warning);
        // A short-form sheet holds exactly kShortFormItems answers, and a full one holds one per
        // item of the bank.
        const int expected = stopAt399 ? InventoryRun::kShortFormItems : run.choice().itemCount();
        if (answers->size() != expected)
            return SheetOutcome::unfit(QStringLiteral("\"answers\" 有%1项,%2需要%3项(第1至%3题)")
                                           .arg(answers->size())
                                           .arg(stopAt399 ? QStringLiteral("在第399题结束的答卷")
                                                          : QStringLiteral("答完全部试题的答卷"))
                                           .arg(expected));
        for (int k = 0; k < expected; ++k) {
            const int option = answers->at(k);
            const int options = run.choice().items()[k].optionCount;
            // Only the upper bound is checked here, since 0 means unanswered and is always
            // allowed.
            if (option > options)
                return SheetOutcome::unfit(
                    QStringLiteral("\"answers\" 的第%1项(%2)超出第%1题的选项范围(0-%3)")
                        .arg(k + 1)
                        .arg(option)
                        .arg(options));
        }
        // Answered in item order as the page records them; the 399-item question gets the sheet's answer.
        for (int k = 0; k < expected; ++k) {
            // Unanswered items stay empty, so score() later refuses at the first of them with the
            // page's message.
            if (answers->at(k) == 0)
                continue;
            run.choice().moveTo(k);
            // Option n is recorded as the code at OptionTable index n - 1, so option 2 records the
            // code of entry 1.
            if (run.recordAnswer(OptionTable()[answers->at(k) - 1].answerCode) ==
                InventoryRun::Recorded::AskStop399) {
                // The decision is taken when item kShortFormItems is recorded; if that item is 0
                // on the sheet, the question never comes and scoring refuses at an unanswered
                // item.
                if (stopAt399)
                    run.endAt399();
                else
                    run.continuePast399();
            }
        }
        const InventoryOutcome scored = run.score();
        if (!scored.complete)
            return SheetOutcome::refused(scored.message);

        SheetOutcome out;
        out.status = SheetOutcome::Scored;
        out.stored = run.storedResult();
        out.session = session;
        out.json = sheet::choiceResultJson(session, out.stored, scored.lines);
        QJsonArray rows;
        // storedResult holds only items scored 1 or 2, so only those get a row.
        for (const StoredItem& item : out.stored.items)
            rows.append(QJsonObject{
                {QStringLiteral("topid"), QStringLiteral("题号：") + QString::number(item.number)},
                {QStringLiteral("sorc"), item.score}});
        out.json.insert(QStringLiteral("itemRows"), rows);
        return out;
    }
};

} // namespace

std::unique_ptr<SheetScorer> inventorySheetScorer()
{
    return std::make_unique<InventorySheetScorer>();
}
