// The scenario rating engine and its scoring.
#include "ScenarioRatingRun.h"
#include "ScenarioAgeConversion.h"
#include "SheetScoring.h"

#include "data/Clock.h"
#include "testing/NormLookup.h"
#include "testing/NumberFormat.h"

#include <cmath>

// Only binds the references. Until load succeeds there are no items, and rate, next and previous
// do nothing.
ScenarioRatingRun::ScenarioRatingRun(Database& bank, SessionContext& session) : m_bank(bank), m_session(session) {}

bool ScenarioRatingRun::load(QString* warning)
{
    QVector<ScenarioItem> items;
    // The age is bound twice: an item is taken when either ac or bc reaches the age. Ordering by b
    // then topid keeps each scenario's items together.
    QSqlQuery q = m_bank.run(QStringLiteral("select * from toplr where (hmid=:p) and ((ac>=:k) or (bc>=:u)) order by b,topid"),
                             {m_session.hmid, m_session.age, m_session.age});
    while (q.next()) {
        ScenarioItem item;
        item.number = q.value(QStringLiteral("topid")).toInt();
        item.text = q.value(QStringLiteral("toplr")).toString();
        item.scenario = q.value(QStringLiteral("b")).toString();
        item.note = q.value(QStringLiteral("a")).toString();
        items.push_back(item);
    }
    // A failed load returns before any member is touched, so the previous items, ratings and
    // session values stay.
    if (items.isEmpty()) {
        if (warning)
            *warning = QStringLiteral("数据库中不存在") + m_session.testName + QStringLiteral("试题集");
        return false;
    }
    // The ratings are held in 244 slots by item number; a number outside them cannot be rated.
    for (const ScenarioItem& item : items)
        if (item.number < 1 || item.number > kSlots) {
            if (warning)
                *warning = QStringLiteral("试题库中") + m_session.testName + QStringLiteral("的题号%1超出1至%2的范围,无法进行此项测试!")
                                                                               .arg(item.number)
                                                                               .arg(kSlots);
            return false;
        }
    // State is committed only after every number has been checked against the slots.
    m_items = std::move(items);
    m_session.factors = loadFactors(m_bank, m_session.hmid, m_session.age, m_session.subjectSex);
    m_session.factorCount = m_session.factors.size();
    m_session.total = 0;
    m_session.average = 0;
    m_session.conclusion.clear();
    m_session.itemCount = m_items.size();
    // Ratings are indexed by item number - 1, not by presentation index. kUnrated marks a slot
    // that has no rating yet.
    m_ratings = QVector<int>(kSlots, kUnrated);
    m_itemScores = QVector<double>(kSlots, 0.0);
    m_cursor = 0;
    m_atEnd = false;
    m_resumed = false;
    m_scored = false;
    return true;
}

// Ignored once scored, so a scored result cannot change. Only the current item is rated and the
// cursor does not move; callers call next. The journal gets the slot index and the rating as text.
void ScenarioRatingRun::rate(int choice)
{
    if (m_items.isEmpty() || m_scored || (choice != 0 && choice != 1))
        return;
    m_ratings[currentItem().number - 1] = choice;
    if (m_journal)
        m_journal->record(currentItem().number - 1, QString::number(choice));
}

// At the last item the cursor stays and the end is marked, so it never passes the last index.
bool ScenarioRatingRun::next()
{
    if (m_items.isEmpty())
        return false;
    if (m_cursor + 1 >= m_items.size()) {
        m_atEnd = true;
        return false;
    }
    ++m_cursor;
    return true;
}

bool ScenarioRatingRun::previous()
{
    if (m_items.isEmpty() || m_cursor == 0)
        return false;
    --m_cursor;
    m_atEnd = false;
    return true;
}

// Out-of-range indices are ignored and leave the end mark as it was.
void ScenarioRatingRun::moveTo(int index)
{
    if (index >= 0 && index < m_items.size()) {
        m_cursor = index;
        m_atEnd = false;
    }
}

QString ScenarioRatingRun::progressText() const
{
    return QStringLiteral("测试进行中...") + QString::number(position()) + QLatin1Char('/') + QString::number(m_items.size());
}

// Positions are slot indices (item number - 1), listed in item-number order, not in presentation
// order.
std::vector<SavedAnswer> ScenarioRatingRun::progress() const
{
    std::vector<SavedAnswer> out;
    for (int i = 0; i < m_ratings.size(); ++i)
        if (m_ratings[i] != kUnrated)
            out.push_back({i, QString::number(m_ratings[i])});
    return out;
}

// Bad text, a rating other than 0 or 1, or a position outside the slots counts as unrestored. A
// slot listed twice keeps its last rating and counts twice. The cursor goes to the presentation
// index equal to the count: with 5 restored of 20 items it lands on index 5, and with 30 it lands
// on 19. With no items it is -1, which moveTo ignores.
ScenarioRatingRun::Restored ScenarioRatingRun::restore(const std::vector<SavedAnswer>& stored)
{
    Restored out;
    for (const SavedAnswer& a : stored) {
        bool ok = false;
        const int rating = a.answer.trimmed().toInt(&ok);
        if (!ok || (rating != 0 && rating != 1) || a.position < 0 || a.position >= kSlots) {
            ++out.unrestored;
            continue;
        }
        m_ratings[a.position] = rating;
        ++out.restored;
    }
    m_resumed = true;
    moveTo(std::min(out.restored, int(m_items.size()) - 1));
    return out;
}

// restore sets the resumed mark; it is then replaced by savedSetExists. The cursor goes to the
// first presented item whose slot is unrated, or to the last item when all are rated.
ScenarioRatingRun::Restored ScenarioRatingRun::continueFromJournal(const std::vector<SavedAnswer>& stored,
                                                                  bool savedSetExists)
{
    Restored out = restore(stored);
    m_resumed = savedSetExists;
    int first = m_items.size() - 1;
    for (int i = 0; i < m_items.size(); ++i)
        if (m_ratings[m_items[i].number - 1] == kUnrated) {
            first = i;
            break;
        }
    moveTo(first);
    return out;
}

// On success the scores are kept and further rating is blocked. The session is flagged as holding
// an unsaved result. On a refusal the cursor is put on the unrated item by its number.
ScoreOutcome ScenarioRatingRun::score()
{
    ScoreOutcome out = scoreScenarioRating(m_bank, m_items, m_ratings, m_session);
    if (out.complete) {
        m_itemScores = out.itemScores;
        m_scored = true;
        m_session.setUnsavedResult(true);
    } else {
        for (int i = 0; i < m_items.size(); ++i)
            if (m_items[i].number == out.unansweredItem)
                moveTo(i);
    }
    return out;
}

// Item rows are written only for slots scoring above 0, so items rated 0 are absent; row j is slot
// j - 1.
StoredResult ScenarioRatingRun::storedResult() const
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
    for (const tmx& f : s.factors)
        r.factors.push_back({f.name, f.sum, f.average, f.explanation});
    for (int j = 1; j <= m_itemScores.size(); ++j)
        if (m_itemScores[j - 1] > 0)
            r.items.push_back({j, m_itemScores[j - 1]});
    return r;
}

// Stops at the first unrated item in presentation order, before any factor or session value
// changes. The message and unansweredItem name it.
ScoreOutcome scoreScenarioRating(Database& bank, const QVector<ScenarioItem>& presented, const QVector<int>& ratings,
                                 SessionContext& s)
{
    ScoreOutcome out;
    const int m = presented.size();
    QVector<double> I(ScenarioRatingRun::kSlots, 0.0);

    // Completeness, in presentation order.
    for (const ScenarioItem& item : presented) {
        const int rating = ratings.value(item.number - 1, ScenarioRatingRun::kUnrated);
        if (rating == ScenarioRatingRun::kUnrated) {
            out.unansweredItem = item.number;
            out.message = QStringLiteral("第") + QString::number(item.number) + QStringLiteral("题未做!");
            return out;
        }
        I[item.number - 1] = rating;
    }

    // Factor sums over the item numbers of the presented items, so that an item counts for its
    // factors exactly when it was presented, whatever its number.
    for (tmx& f : s.factors)
        for (const ScenarioItem& item : presented)
            if (f.contains(item.number)) {
                // Adds to the sum the factor already holds. load fills the factors fresh.
                f.sum += I[item.number - 1];
                f.count += 1;
            }

    // Factors 1 and 2: the age conversion (0 to 30 months), then the limits 50 to 150.
    const int months = int(std::trunc(s.age));
    double total = 0;
    // Only factors 1 and 2 are converted, and only those that exist. The total is their converted
    // sum alone: for example 40 at 36 months becomes 50, and with factor 2 at 100 the total is
    // 150.
    for (int k = 1; k <= 2 && k <= s.factors.size(); ++k) {
        tmx& f = s.factors[k - 1];
        f.sum = ScenarioAgeConversion::builtIn().convert(k, months, f.sum);
        total += f.sum;
    }
    s.total = total;

    NormLookup norms(bank);
    norms.prepare(s.hmid, s.age, s.subjectSex);
    QStringList lines{QStringLiteral("本次测试已完成！"), QStringLiteral("姓名：") + s.subjectName,
                      QStringLiteral("详细测试结果：")};
    for (tmx& f : s.factors) {
        // Factors 1 and 2 average their converted sums. A factor with no presented items keeps its
        // previous average.
        if (f.count != 0)
            f.average = roundOneDecimal(f.sum / f.count);
        // Without a norm text, the explanation keeps whatever it held and the line shows the raw
        // score.
        if (const auto text = norms.lookup(f.name, f.sum)) {
            f.explanation = *text;
            lines << f.name + QLatin1Char(':') + f.explanation;
        } else {
            lines << f.name + QStringLiteral(":得分: ") + numberText(f.sum);
        }
    }
    s.itemCount = m;
    // The total covers only factors 1 and 2, but m counts every presented item. For example 150
    // over 60 items gives 2.5.
    s.average = m > 0 ? roundOneDecimal(s.total / m) : 0;
    s.conclusion.clear();
    if (const auto text = norms.lookup(s.testName, s.total))
        s.conclusion = *text;
    lines << s.testName + QStringLiteral("测试结果：") << QStringLiteral("测试总分：") + numberText(s.total)
          << QStringLiteral("测试试题数：") + QString::number(m)
          << QStringLiteral("测试平均分：") + numberText(roundOneDecimal(s.average))
          << QStringLiteral("结论：") + s.conclusion;
    s.factorCount = s.factors.size();

    out.complete = true;
    out.lines = lines;
    out.itemScores = I;
    return out;
}

namespace {

// {"ratings": {"item number": 0|1, ...}} for the items presented at the subject's age.
class ScenarioRatingSheetScorer : public SheetScorer {
public:
    QStringList keys() const override { return {QStringLiteral("ratings")}; }

    // Checks the sheet's shape, loads the items presented at the subject's age, and checks every
    // rating against them. It then rates them through the run and scores.
    SheetOutcome score(Database& bank, SessionContext& session, const QJsonObject& sheet) override
    {
        const QJsonValue value = sheet.value(QStringLiteral("ratings"));
        if (!value.isObject())
            return SheetOutcome::unfit(QStringLiteral("答卷缺少对象 \"ratings\"(题号: 0 或 1)"));
        ScenarioRatingRun run(bank, session);
        QString warning;
        if (!run.load(&warning))
            return SheetOutcome::refused(warning);

        const QJsonObject ratings = value.toObject();
        QHash<int, int> byNumber;
        for (auto it = ratings.begin(); it != ratings.end(); ++it) {
            bool ok = false;
            // A key that is not an integer, or names an item not presented at this age, refuses
            // the whole sheet.
            const int number = it.key().toInt(&ok);
            const bool presented =
                ok && std::any_of(run.items().begin(), run.items().end(),
                                  [&](const ScenarioItem& item) { return item.number == number; });
            if (!presented)
                return SheetOutcome::unfit(QStringLiteral("\"ratings\" 中的 \"%1\" 不是%2个月时呈现的题号")
                                               .arg(it.key())
                                               .arg(int(session.age)));
            const QJsonValue v = it.value();
            // Only JSON numbers equal to 0 or 1 pass; 1.0 is accepted, while 0.5 and "1" are
            // refused.
            if (!v.isDouble() || (v.toDouble() != 0 && v.toDouble() != 1))
                return SheetOutcome::unfit(
                    QStringLiteral("\"ratings\" 中第%1题的评分必须是 0(不记分) 或 1(记分)").arg(number));
            byNumber.insert(number, v.toInt());
        }
        // Ratings are applied in presentation order. Presented items missing from the sheet stay
        // unrated, so score refuses and names the first of them.
        for (int i = 0; i < run.itemCount(); ++i) {
            const auto it = byNumber.constFind(run.items()[i].number);
            if (it == byNumber.constEnd())
                continue;
            run.moveTo(i);
            run.rate(*it);
        }
        const ScoreOutcome scored = run.score();
        if (!scored.complete)
            return SheetOutcome::refused(scored.message);

        SheetOutcome out;
        out.status = SheetOutcome::Scored;
        out.stored = run.storedResult();
        // The session is copied after scoring, so it carries the computed factors, total and
        // conclusion.
        out.session = session;
        out.json = sheet::choiceResultJson(session, out.stored, scored.lines);
        return out;
    }
};

} // namespace

std::unique_ptr<SheetScorer> scenarioRatingSheetScorer()
{
    return std::make_unique<ScenarioRatingSheetScorer>();
}
