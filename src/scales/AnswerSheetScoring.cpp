// Headless scoring of option-number answer sheets.
#include "AnswerSheetScoring.h"
#include "RuleDispatch.h"
#include "SheetScoring.h"


// Runs an option-number sheet through the test's choice runner; each early return leaves ok false
// with error set, and ok becomes true only after a complete score.
SheetScore scoreAnswerSheet(Database& bank, const AnswerSheet& sheet)
{
    SheetScore result;
    SessionContext& s = result.session;
    s.hmid = sheet.hmid;
    s.subjectSex = sheet.sex;
    s.subjectName = sheet.name;
    s.subjectId = sheet.subjectId;
    s.age = sheet.ageMonths;

    QSqlQuery node = bank.run(QStringLiteral("select * from treename where id=:p"), {sheet.hmid});
    // An hmid with no catalogue row fails here, before any runner is chosen.
    if (!node.next()) {
        result.error = QStringLiteral("试题库中没有编号为%1的测试").arg(sheet.hmid);
        return result;
    }
    const CatalogNode n = catalogNodeFromRecord(node.record());
    chooseTest(s, n);

    const RunnerKind kind = testProfile(sheet.hmid).runner;
    // Only these three runner kinds take option numbers; the error for others depends on whether
    // hasSheetScorer reports a sheet scorer.
    switch (kind) {
    case RunnerKind::DefaultChoice:
    case RunnerKind::PlainChoice:
    case RunnerKind::Temperament:
        break;
    default:
        result.error = hasSheetScorer(sheet.hmid)
                           ? QStringLiteral("%1(%2)的答案不是选项号,请用 --sheet 提供答卷").arg(n.name).arg(sheet.hmid)
                           : QStringLiteral("%1(%2)的%3答卷还不能在命令行计分")
                                 .arg(n.name)
                                 .arg(sheet.hmid)
                                 .arg(testProfile(sheet.hmid).runnerName);
        return result;
    }

    ChoiceRun run(bank, s, ChoiceRunnerVariant::forKind(kind, sheet.hmid), rulesForRunner(kind, sheet.hmid));
    QString warning;
    if (!run.load(&warning)) {
        result.error = warning;
        return result;
    }
    // Fewer answers than items is accepted; only a surplus is rejected.
    if (sheet.options.size() > run.itemCount()) {
        result.error = QStringLiteral("答案个数(%1)多于试题数(%2)").arg(sheet.options.size()).arg(run.itemCount());
        return result;
    }
    for (int k = 0; k < run.itemCount(); ++k) {
        run.moveTo(k);
        // value(k, 0) yields 0 past the sheet's end, and 0 leaves the item unanswered; an option
        // above 10 or above the item's optionCount (4 on a 3-option item) is an error, and a valid
        // option picks OptionTable entry option-1.
        const int option = sheet.options.value(k, 0);
        if (option >= 1 && option <= 10 && option <= run.currentItem().optionCount)
            run.recordAnswer(OptionTable()[option - 1].answerCode);
        else if (option != 0) {
            result.error = QStringLiteral("第%1题的答案%2超出选项范围(1-%3)")
                               .arg(k + 1)
                               .arg(option)
                               .arg(run.currentItem().optionCount);
            return result;
        }
    }
    result.outcome = run.score();
    // An incomplete outcome returns its message as the error and stores no result.
    if (!result.outcome.complete) {
        result.error = result.outcome.message;
        return result;
    }
    result.stored = run.storedResult();
    result.ok = true;
    return result;
}

QJsonObject sheetScoreJson(const SheetScore& score)
{
    return sheet::choiceResultJson(score.session, score.stored, score.outcome.lines);
}
