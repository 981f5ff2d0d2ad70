// Answer sheets of the dedicated runners: the common checks and the dispatch to their scorers.
#include "SheetScoring.h"

#include "data/Database.h"
#include "testing/Launcher.h"

#include <QFile>
#include <QJsonDocument>
#include <cmath>

SheetOutcome SheetOutcome::unfit(const QString& why)
{
    SheetOutcome out;
    out.status = Unfit;
    out.message = why;
    return out;
}

// Refused carries the page's own message for answers the test rejects (exit status 1), as distinct
// from Unfit, where the sheet itself does not match the test.
SheetOutcome SheetOutcome::refused(const QString& pageMessage)
{
    SheetOutcome out;
    out.status = Refused;
    out.message = pageMessage;
    return out;
}

// A fresh scorer is made on every call; a runner without a case here, such as the choice runners,
// gets nullptr.
std::unique_ptr<SheetScorer> sheetScorerFor(RunnerKind kind)
{
    switch (kind) {
    case RunnerKind::Inventory:
        return inventorySheetScorer();
    case RunnerKind::ScenarioRating:
        return scenarioRatingSheetScorer();
    case RunnerKind::PictureMatrix:
        return pictureMatrixSheetScorer();
    case RunnerKind::LifeEvents:
        return lifeEventsSheetScorer();
    case RunnerKind::ForcedChoice:
        return forcedChoiceSheetScorer();
    case RunnerKind::Cancellation:
        return cancellationSheetScorer();
    default:
        return nullptr;
    }
}

// The scorer is built only to see whether one exists, and is discarded.
bool hasSheetScorer(int hmid)
{
    return sheetScorerFor(testProfile(hmid).runner) != nullptr;
}

// A file that cannot be read, text that is not valid JSON, and JSON that is not an object all give
// Unfit. Only an object reaches scoreSheet.
SheetOutcome scoreSheetFile(Database& bank, const QString& path, const QString& subjectId, const QString& fallbackName)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SheetOutcome::unfit(QStringLiteral("无法读取答卷文件 %1: %2").arg(path, file.errorString()));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return SheetOutcome::unfit(
            QStringLiteral("答卷不是有效的 JSON (第%1个字符处): %2").arg(error.offset).arg(error.errorString()));
    if (!doc.isObject())
        return SheetOutcome::unfit(QStringLiteral("答卷必须是一个 JSON 对象"));
    return scoreSheet(bank, doc.object(), subjectId, fallbackName);
}

namespace {

// QJsonDocument serialises only arrays and objects, so the value is wrapped in a one-element array
// and the brackets are cut off. A string "x" therefore shows with its quotes, and 2.5 shows as
// 2.5.
QString jsonText(const QJsonValue& v)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

bool isWholeNumber(const QJsonValue& v)
{
    // A numeric string such as "3" and a fractional number both fail. The bound keeps the value
    // inside int range, so the toInt() calls that follow give back the same number.
    return v.isDouble() && v.toDouble() == std::trunc(v.toDouble()) && std::fabs(v.toDouble()) < 1e9;
}

} // namespace

// The checks run in a fixed order: test, sex, ageMonths and name first, then the test's existence
// in treename, then the runner's scorer, then the keys. The first failing check decides the
// outcome.
SheetOutcome scoreSheet(Database& bank, const QJsonObject& sheet, const QString& subjectId, const QString& fallbackName)
{
    const QJsonValue test = sheet.value(QStringLiteral("test"));
    if (!isWholeNumber(test))
        return SheetOutcome::unfit(QStringLiteral("答卷缺少整数 \"test\"(测试编号)"));
    const QString sex = sheet.value(QStringLiteral("sex")).toString();
    // Only the exact texts are accepted; no trimming is done.
    if (sex != QStringLiteral("男") && sex != QStringLiteral("女"))
        return SheetOutcome::unfit(QStringLiteral("答卷的 \"sex\" 必须是 \"男\" 或 \"女\""));
    const QJsonValue age = sheet.value(QStringLiteral("ageMonths"));
    // An age of 0 months passes.
    if (!isWholeNumber(age) || age.toDouble() < 0)
        return SheetOutcome::unfit(QStringLiteral("答卷的 \"ageMonths\" 必须是非负整数(月龄)"));
    const QJsonValue name = sheet.value(QStringLiteral("name"));
    // The name may be missing entirely; a null or a number is rejected.
    if (!name.isUndefined() && !name.isString())
        return SheetOutcome::unfit(QStringLiteral("答卷的 \"name\" 必须是文字"));

    const int hmid = test.toInt();
    QSqlQuery q = bank.run(QStringLiteral("select * from treename where id=:p"), {hmid});
    // A well-formed test number that is not in the bank counts as the page refusing (status 1),
    // not as an unfit sheet.
    if (!q.next())
        return SheetOutcome::refused(QStringLiteral("试题库中没有编号为%1的测试").arg(hmid));
    const CatalogNode node = catalogNodeFromRecord(q.record());

    const TestProfile profile = testProfile(hmid);
    const std::unique_ptr<SheetScorer> scorer = sheetScorerFor(profile.runner);
    // Choice runners are pointed to the --test/--answers path; any other runner without a scorer
    // is named in the message.
    if (!scorer) {
        switch (profile.runner) {
        case RunnerKind::DefaultChoice:
        case RunnerKind::PlainChoice:
        case RunnerKind::Temperament:
            return SheetOutcome::unfit(QStringLiteral("%1(%2)是选择题,请用 --test 和 --answers 提供选项号,不用 --sheet")
                                           .arg(node.name)
                                           .arg(hmid));
        default:
            return SheetOutcome::unfit(QStringLiteral("%1(%2)的%3答卷还不能在命令行计分")
                                           .arg(node.name)
                                           .arg(hmid)
                                           .arg(profile.runnerName));
        }
    }
    const QStringList common{QStringLiteral("test"), QStringLiteral("sex"), QStringLiteral("ageMonths"),
                             QStringLiteral("name")};
    const QStringList own = scorer->keys();
    // Any key outside the four common ones and the runner's own keys makes the sheet unfit, and
    // the message lists the keys the runner expects.
    for (const QString& key : sheet.keys())
        if (!common.contains(key) && !own.contains(key))
            return SheetOutcome::unfit(QStringLiteral("答卷中的 \"%1\" 不属于%2(%3)的%4答卷(应有: %5)")
                                           .arg(key, node.name)
                                           .arg(hmid)
                                           .arg(profile.runnerName, own.join(QStringLiteral(", "))));

    SessionContext session;
    // The session is set up as a click on the catalogue node would leave it, and the subject
    // fields from the sheet are written on top.
    chooseTest(session, node);
    session.subjectSex = sex;
    session.age = age.toInt();
    session.subjectName = name.isString() ? name.toString() : fallbackName;
    session.subjectId = subjectId;
    return scorer->score(bank, session, sheet);
}

namespace sheet {

// An empty array gives an empty vector, not a failure. The first bad element stops the parse and
// is reported counting from 1, so why must be non-null. For example, "x" as the second element of
// "answers" with range 0..3 names element 2 and shows "x".
std::optional<QVector<int>> intArray(const QJsonObject& sheet, const QString& key, int min, int max, QString* why)
{
    const QJsonValue value = sheet.value(key);
    if (!value.isArray()) {
        *why = QStringLiteral("答卷缺少数组 \"%1\"").arg(key);
        return std::nullopt;
    }
    QVector<int> out;
    const QJsonArray array = value.toArray();
    for (int k = 0; k < array.size(); ++k) {
        const QJsonValue v = array.at(k);
        if (!isWholeNumber(v) || v.toInt() < min || v.toInt() > max) {
            *why = QStringLiteral("\"%1\" 的第%2项(%3)不是 %4 到 %5 的整数")
                       .arg(key)
                       .arg(k + 1)
                       .arg(jsonText(v))
                       .arg(min)
                       .arg(max);
            return std::nullopt;
        }
        out << v.toInt();
    }
    return out;
}

// Total, average and conclusion come from the stored result; the factors come from the session,
// one object per factor in table order.
QJsonObject choiceResultJson(const SessionContext& s, const StoredResult& stored, const QStringList& lines)
{
    QJsonArray factors;
    for (const tmx& f : s.factors) {
        factors.append(QJsonObject{{QStringLiteral("name"), f.name},
                                   {QStringLiteral("count"), f.count},
                                   {QStringLiteral("sum"), f.sum},
                                   {QStringLiteral("average"), f.average},
                                   {QStringLiteral("explanation"), f.explanation}});
    }
    return QJsonObject{{QStringLiteral("test"), s.hmid},
                       {QStringLiteral("testName"), s.testName},
                       {QStringLiteral("items"), s.itemCount},
                       {QStringLiteral("total"), stored.total},
                       {QStringLiteral("average"), stored.average},
                       {QStringLiteral("conclusion"), stored.conclusion},
                       {QStringLiteral("factors"), factors},
                       {QStringLiteral("lines"), QJsonArray::fromStringList(lines)}};
}

} // namespace sheet
