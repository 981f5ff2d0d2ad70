// Sheet scorers of the dedicated runners: picture matrices, life events, forced choice and digit
// cancellation, each driving its runner's engine as the page does.
#include "SheetScoring.h"

#include "testing/CancellationRun.h"
#include "testing/ForcedChoiceRun.h"
#include "testing/Launcher.h"
#include "testing/LifeEventsRun.h"
#include "testing/PictureMatrixRun.h"

#include <QJsonArray>
#include <set>

namespace {

// The three choice-style scorers pack every scored result this way; the cancellation scorer builds
// its own JSON instead.
SheetOutcome scoredOutcome(const SessionContext& s, const QStringList& lines, const StoredResult& stored)
{
    SheetOutcome out;
    out.status = SheetOutcome::Scored;
    out.stored = stored;
    out.session = s;
    out.json = sheet::choiceResultJson(s, stored, lines);
    return out;
}

// "answers" as an array of one entry per item; empty with *why set when it is not.
std::optional<QJsonArray> answersOf(const QJsonObject& sheet, int items, const QString& shape, QString* why)
{
    // why must point to a string: it is written without a null check.
    const QJsonValue value = sheet.value(QStringLiteral("answers"));
    if (!value.isArray()) {
        *why = QStringLiteral("答卷缺少 \"answers\"(") + shape + QStringLiteral(")");
        return std::nullopt;
    }
    const QJsonArray answers = value.toArray();
    // The count must match exactly; a sheet with one entry too few or too many is unfit rather
    // than partly scored.
    if (answers.size() != items) {
        *why = QStringLiteral("\"answers\" 有%1项，而本测试有%2道题").arg(answers.size()).arg(items);
        return std::nullopt;
    }
    return answers;
}

bool isWholeNumber(const QJsonValue& v)
{
    // True only for JSON numbers with no fraction: 3 and 3.0 pass, while 2.5 and the string "3" do
    // not.
    return v.isDouble() && v.toDouble() == double(qint64(v.toDouble()));
}

SheetOutcome scorePictureMatrixSheet(Database& bank, SessionContext& s, const QJsonObject& sheet)
{
    // The age is adjusted in the session before the run is built on it, and the adjusted age stays
    // in the session copied into the outcome.
    s.age = adjustedYearsForMatrices(s.age);
    PictureMatrixRun run(bank, s);
    QString warning;
    if (!run.load(&warning))
        return SheetOutcome::refused(warning);
    QString why;
    const auto answers = answersOf(sheet, run.itemCount(), QStringLiteral("每题所选的备选图编号"), &why);
    if (!answers)
        return SheetOutcome::unfit(why);
    // The whole sheet is checked before the first answer: the page scores as answers come.
    for (int k = 0; k < answers->size(); ++k) {
        const QJsonValue v = answers->at(k);
        // chc caps the accepted range at 8, even for items listing more options.
        const int chc = std::min(run.items()[k].optionCount, 8);
        // null stands for an unanswered item and passes here; the next loop catches it, so a
        // malformed entry anywhere wins over a missing one.
        if (!v.isNull() && (!isWholeNumber(v) || v.toInt() < 1 || v.toInt() > chc))
            return SheetOutcome::unfit(QStringLiteral("第%1题的答案应为1到%2的备选图编号").arg(k + 1).arg(chc));
    }
    // Only the first null item is named.
    for (int k = 0; k < answers->size(); ++k)
        if (answers->at(k).isNull())
            return SheetOutcome::refused(QStringLiteral("第") + QString::number(k + 1) + QStringLiteral("题未做!"));
    // Answers go in item order, one call per item and with no moveTo, so the run is left to
    // advance itself.
    for (const QJsonValue& v : *answers)
        run.answer(v.toInt());
    return scoredOutcome(s, run.resultLines(), run.storedResult());
}

SheetOutcome scoreLifeEventsSheet(Database& bank, SessionContext& s, const QJsonObject& sheet)
{
    LifeEventsRun run(bank, s);
    QString warning;
    if (!run.load(&warning))
        return SheetOutcome::refused(warning);
    QString why;
    const auto answers = answersOf(sheet, run.itemCount(), QStringLiteral("每题[次数,性质,程度,持续时间]"), &why);
    if (!answers)
        return SheetOutcome::unfit(why);
    using R = LifeEventsRun;
    // order maps the four array positions to ratings, and ranges gives the matching range text for
    // the message.
    const R::Rating order[] = {R::Frequency, R::Nature, R::Strength, R::Duration};
    const char* ranges[] = {"0-3", "0-1", "0-4", "1-4"};
    for (int k = 0; k < answers->size(); ++k) {
        // toArray on a non-array yields an empty array, so reading it before the isArray check is
        // harmless.
        const QJsonArray r = answers->at(k).toArray();
        if (!answers->at(k).isArray() || r.size() != 4)
            return SheetOutcome::unfit(QStringLiteral("第%1题应为[次数,性质,程度,持续时间]四个整数").arg(k + 1));
        // Each item is checked and recorded in turn; an unfit value later on returns after earlier
        // choices went into this run, which is discarded with it.
        run.moveTo(k);
        for (int g = 0; g < 4; ++g) {
            const QJsonValue v = r.at(g);
            if (!isWholeNumber(v))
                return SheetOutcome::unfit(QStringLiteral("第%1题的第%2个评定应为整数").arg(k + 1).arg(g + 1));
            const int value = v.toInt();
            // An unrated slot is skipped and leaves that rating unchosen, so score() decides
            // whether the item is complete.
            if (value == R::kUnrated)
                continue;
            if (!R::validValue(order[g], value))
                return SheetOutcome::unfit(QStringLiteral("第%1题的%2%3超出范围(%4，-1为未评定)")
                                      .arg(k + 1)
                                      .arg(R::caption(order[g]).chopped(1))
                                      .arg(value)
                                      .arg(QLatin1String(ranges[g])));
            // The sheet carries rating values, while the run takes a choice index, so the value is
            // converted first.
            run.choose(order[g], R::choiceOfValue(order[g], value));
        }
    }
    const ScoreOutcome outcome = run.score();
    // Incomplete ratings are refused with the engine's own message rather than reported as unfit.
    if (!outcome.complete)
        return SheetOutcome::refused(outcome.message);
    return scoredOutcome(s, outcome.lines, run.storedResult());
}

SheetOutcome scoreForcedChoiceSheet(Database& bank, SessionContext& s, const QJsonObject& sheet)
{
    ForcedChoiceRun run(bank, s);
    QString warning;
    if (!run.load(&warning))
        return SheetOutcome::refused(warning);
    QString why;
    const auto answers = answersOf(sheet, run.itemCount(), QStringLiteral("每题[最符合,最不符合]"), &why);
    if (!answers)
        return SheetOutcome::unfit(why);
    for (int k = 0; k < answers->size(); ++k) {
        const QJsonArray pair = answers->at(k).toArray();
        if (!answers->at(k).isArray() || pair.size() != 2)
            return SheetOutcome::unfit(QStringLiteral("第%1题应为[最符合,最不符合]两个选择").arg(k + 1));
        run.moveTo(k);
        for (int g = 0; g < 2; ++g) {
            const QJsonValue v = pair.at(g);
            // null leaves that slot unchosen, so [null, null] is a well-formed item with nothing
            // chosen.
            if (v.isNull())
                continue;
            const QString letter = v.toString();
            if (letter != QStringLiteral("A") && letter != QStringLiteral("B") && letter != QStringLiteral("C"))
                return SheetOutcome::unfit(QStringLiteral("第%1题的选择应为 \"A\"、\"B\"、\"C\" 或 null").arg(k + 1));
            // "A", "B" and "C" become choices 0, 1 and 2; anything that is not one of these
            // strings, numbers included, was already rejected above.
            const int choice = letter.at(0).unicode() - 'A';
            // Position 0 of the pair is the most-fitting pick, position 1 the least-fitting.
            if (g == 0)
                run.chooseMost(choice);
            else
                run.chooseLeast(choice);
        }
    }
    const ScoreOutcome outcome = run.score();
    if (!outcome.complete)
        return SheetOutcome::refused(outcome.message);
    return scoredOutcome(s, outcome.lines, run.storedResult());
}

SheetOutcome scoreCancellationSheet(Database& bank, SessionContext& s, const QJsonObject& sheet)
{
    CancellationRun run(bank, s);
    QString warning;
    if (!run.load(&warning))
        return SheetOutcome::refused(warning);
    const QJsonValue gridsValue = sheet.value(QStringLiteral("grids"));
    if (!gridsValue.isArray())
        return SheetOutcome::unfit(QStringLiteral("答卷缺少 \"grids\"(每张已开始的数字表中划掉的格子，从0数起)"));
    const QJsonValue timedOut = sheet.value(QStringLiteral("timedOut"));
    if (!timedOut.isBool())
        return SheetOutcome::unfit(QStringLiteral("答卷缺少 \"timedOut\"(true 或 false)"));
    const QJsonArray grids = gridsValue.toArray();
    // At least the first grid must be present.
    if (grids.isEmpty())
        return SheetOutcome::unfit(QStringLiteral("\"grids\" 至少要有第一张数字表"));
    if (grids.size() > run.gridCount())
        return SheetOutcome::unfit(QStringLiteral("\"grids\" 有%1张，而本测试只有%2张数字表").arg(grids.size()).arg(run.gridCount()));
    // Without a timeout the subject finished every grid, so the count must be full.
    if (!timedOut.toBool() && grids.size() != run.gridCount())
        return SheetOutcome::unfit(QStringLiteral("\"timedOut\" 为 false 表示做完了全部%1张数字表，而 \"grids\" 只有%2张")
                              .arg(run.gridCount())
                              .arg(grids.size()));
    // start() comes before any toggle or nextGrid call.
    run.start();
    for (int g = 0; g < grids.size(); ++g) {
        if (!grids.at(g).isArray())
            return SheetOutcome::unfit(QStringLiteral("\"grids\" 的第%1项应为格子编号的数组").arg(g + 1));
        std::set<int> seen;
        for (const QJsonValue& v : grids.at(g).toArray()) {
            // A non-number gives -1 and fails the range check; isWholeNumber also rejects
            // fractional numbers.
            const int cell = v.toInt(-1);
            if (!isWholeNumber(v) || cell < 0 || cell >= CancellationRun::kCells)
                return SheetOutcome::unfit(QStringLiteral("第%1张数字表的格子编号应为0到34的整数").arg(g + 1));
            // A repeated cell would be toggled twice and cancel its own mark, so it is refused
            // instead.
            if (!seen.insert(cell).second)
                return SheetOutcome::unfit(QStringLiteral("第%1张数字表的格子%2写了两次").arg(g + 1).arg(cell));
            run.toggle(cell);
        }
        // Every grid but the last is closed with nextGrid, and the last only when the subject
        // finished; with three grids and timedOut true, nextGrid follows the first two and the
        // third stays open.
        if (g + 1 < grids.size() || !timedOut.toBool())
            run.nextGrid();
    }
    // The clock is run out by ticking until the run leaves Running, which closes an open grid; if
    // nothing is left running, the loop body never runs.
    while (run.state() == CancellationRun::State::Running)
        run.tick();

    const StoredResult stored = run.storedResult();
    // The total goes into the session before the copy below, so out.session carries it.
    s.total = stored.total;
    SheetOutcome out;
    out.status = SheetOutcome::Scored;
    out.stored = stored;
    out.session = s;
    QJsonArray factors;
    for (const StoredFactor& f : stored.factors)
        factors.append(QJsonObject{{QStringLiteral("name"), f.name}, {QStringLiteral("sum"), f.sum}});
    out.json = QJsonObject{{QStringLiteral("test"), s.hmid},
                           {QStringLiteral("testName"), s.testName},
                           {QStringLiteral("grids"), run.gridsStarted()},
                           {QStringLiteral("correct"), run.tally().correct},
                           {QStringLiteral("wrong"), run.tally().wrong},
                           {QStringLiteral("missed"), run.tally().missed},
                           {QStringLiteral("score"), run.score()},
                           {QStringLiteral("factors"), factors},
                           {QStringLiteral("lines"), QJsonArray::fromStringList(run.resultLines())}};
    return out;
}

// One scorer per runner: the keys its sheets carry and the function that drives its engine.
class DedicatedSheetScorer : public SheetScorer {
public:
    using Score = SheetOutcome (*)(Database&, SessionContext&, const QJsonObject&);
    // Pairs the sheet keys a runner reads with the free function that scores them.
    DedicatedSheetScorer(QStringList keys, Score score) : m_keys(std::move(keys)), m_score(score) {}
    QStringList keys() const override { return m_keys; }
    SheetOutcome score(Database& bank, SessionContext& session, const QJsonObject& sheet) override
    {
        // Forwards to the scoring function, which may change the session, such as the age for
        // picture matrices.
        return m_score(bank, session, sheet);
    }

private:
    QStringList m_keys;
    Score m_score;
};

} // namespace

std::unique_ptr<SheetScorer> pictureMatrixSheetScorer()
{
    // Picture matrices, life events and forced choice all read "answers", each with its own entry
    // shape.
    return std::make_unique<DedicatedSheetScorer>(QStringList{QStringLiteral("answers")}, scorePictureMatrixSheet);
}

std::unique_ptr<SheetScorer> lifeEventsSheetScorer()
{
    return std::make_unique<DedicatedSheetScorer>(QStringList{QStringLiteral("answers")}, scoreLifeEventsSheet);
}

std::unique_ptr<SheetScorer> forcedChoiceSheetScorer()
{
    return std::make_unique<DedicatedSheetScorer>(QStringList{QStringLiteral("answers")}, scoreForcedChoiceSheet);
}

std::unique_ptr<SheetScorer> cancellationSheetScorer()
{
    // Cancellation is the only runner whose sheets carry two keys.
    return std::make_unique<DedicatedSheetScorer>(QStringList{QStringLiteral("grids"), QStringLiteral("timedOut")},
                                                  scoreCancellationSheet);
}
