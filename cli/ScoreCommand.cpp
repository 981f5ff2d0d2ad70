// psydesk-cli score: scores an answer sheet with the runners' own scoring code (option numbers
// for choice tests, a JSON sheet for the dedicated runners).
#include "CliCommand.h"

#include "scales/AnswerSheetScoring.h"
#include "scales/SheetScoring.h"
#include "testing/ChoiceRun.h"

#include <QFile>
#include <QJsonDocument>
#include <QTextStream>

namespace {

// Declared ahead of its definition so that scoreCommand can set c.run to it before runScore
// appears further down.
int runScore(const CliInvocation& args);

// Builds the description of the score command, which is handed to PSYDESK_CLI_COMMAND at the end
// of the file.
CliCommand scoreCommand()
{
    CliCommand c;
    c.words = QStringList{QStringLiteral("score")};
    // The synopsis shows two forms that cannot be mixed: the choice-test options (--test, --sex,
    // --age-months, --answers, --name) or a single --sheet file. The bracketed
    // --info/--subject/--save part applies to both forms.
    c.synopsis = QStringLiteral("--bank FILE (--test ID --sex 男|女 --age-months N --answers 1,3,2,... "
                                "[--name TEXT] | --sheet SHEET.json) [--info FILE --subject ID --save]");
    c.summary = QStringLiteral("用测试页面自己的计分代码为一份答卷计分，输出一个 JSON 对象。选择题用 --answers 给出选项号；"
                               "专用答题页的测试(多相人格问卷、情景评定等)用 --sheet 给出 JSON 答卷。");
    c.order = 10;
    // Each entry gives the option name, its help text and a value name. --save is the only entry
    // without a value name, and the code only ever tests it with isSet, so it works as a flag.
    c.options = {
        {QStringLiteral("bank"), QStringLiteral("试题数据库文件 (sysinfodb.db)"), QStringLiteral("FILE")},
        {QStringLiteral("test"), QStringLiteral("测试编号"), QStringLiteral("ID")},
        {QStringLiteral("sex"), QStringLiteral("被试性别"), QStringLiteral("男|女")},
        {QStringLiteral("age-months"), QStringLiteral("被试年龄（月）"), QStringLiteral("N")},
        {QStringLiteral("answers"), QStringLiteral("每题所选的选项号，逗号分隔，0 表示未做"), QStringLiteral("1,3,2,...")},
        {QStringLiteral("name"), QStringLiteral("结果中显示的姓名"), QStringLiteral("TEXT")},
        {QStringLiteral("info"), QStringLiteral("用户信息数据库文件（与 --save 一起）"), QStringLiteral("FILE")},
        {QStringLiteral("subject"), QStringLiteral("用户编号（与 --save 一起）"), QStringLiteral("ID")},
        {QStringLiteral("save"), QStringLiteral("像“保存测试”一样保存结果，输出中加上 id")},
        {QStringLiteral("sheet"), QStringLiteral("专用答题页测试的 JSON 答卷(含 test、sex、ageMonths、name 和各测试的答案)"),
         QStringLiteral("SHEET.json")},
    };
    c.run = runScore;
    return c;
}

// Opens the information database of --save and reads the subject's name; false after a message
// on stderr when that fails.
bool openSubject(const CliInvocation& args, Database& info, QString* name)
{
    QTextStream err(stderr);
    ConnectionSettings infoSettings;
    infoSettings.file = args.value(QStringLiteral("info"));
    if (!info.open(infoSettings)) {
        err << "无法打开用户信息数据库: " << info.lastError() << "\n";
        return false;
    }
    const QString subject = args.value(QStringLiteral("subject"));
    // Database errors thrown by run are turned into a message and a false return, so callers only
    // have to check the result.
    try {
        QSqlQuery q = info.run(QStringLiteral("select * from username where id=:p"), {subject});
        if (!q.next()) {
            err << "用户信息数据库中没有用户 " << subject << "\n";
            return false;
        }
        *name = q.value(QStringLiteral("name")).toString();
    } catch (const DbError& e) {
        err << e.message() << "\n";
        return false;
    }
    return true;
}

// Opens the --bank file read-only. Results are saved through the info database, never through the
// bank. On failure the database's own error goes to stderr.
bool openBank(const CliInvocation& args, Database& bank)
{
    ConnectionSettings bankSettings;
    bankSettings.file = args.value(QStringLiteral("bank"));
    bankSettings.readOnly = true;
    if (bank.open(bankSettings))
        return true;
    QTextStream(stderr) << "无法打开试题数据库: " << bank.lastError() << "\n";
    return false;
}

// --sheet: the dedicated runners' JSON answer sheets.
int runSheet(const CliInvocation& args)
{
    // The sheet states the test, sex, age and name itself, so giving any of these options as well
    // is a usage error.
    for (const char* other : {"test", "sex", "age-months", "answers", "name"})
        if (args.isSet(QLatin1String(other)))
            return args.usage(QStringLiteral("--%1 不与 --sheet 一起使用(答卷里写明测试、性别、月龄和姓名)").arg(QLatin1String(other)));
    const bool save = args.isSet(QStringLiteral("save"));
    // save must match having both --info and --subject. For example, --save with only --info gives
    // "needs --info and --subject", and --info --subject without --save gives the other message.
    if (save != (args.isSet(QStringLiteral("info")) && args.isSet(QStringLiteral("subject"))))
        return args.usage(save ? QStringLiteral("--save 需要 --info 和 --subject")
                               : QStringLiteral("--info 和 --subject 只与 --save 一起使用"));

    QTextStream err(stderr);
    Database bank;
    if (!openBank(args, bank))
        return 1;
    Database info;
    QString subjectName;
    // The info database is opened and the subject looked up only when saving; otherwise
    // subjectName stays empty.
    if (save && !openSubject(args, info, &subjectName))
        return 1;

    SheetOutcome outcome;
    try {
        // The subject id and name are passed only when saving; otherwise both are empty strings.
        outcome = scoreSheetFile(bank, args.value(QStringLiteral("sheet")),
                                 save ? args.value(QStringLiteral("subject")) : QString(), subjectName);
    } catch (const DbError& e) {
        err << "试题数据库错误: " << e.message() << "\n";
        return 1;
    }
    if (outcome.status != SheetOutcome::Scored) {
        err << outcome.message << "\n";
        // For any outcome other than Scored, the outcome's status value itself becomes the process
        // exit code.
        return outcome.status;
    }
    // Saving happens only after scoring succeeds. If the save fails, nothing is written to stdout
    // and the exit code is 1; if it succeeds, the new id is added to the printed JSON.
    if (save) {
        const SaveOutcome saved = saveScoredResult(info, outcome.stored, outcome.session);
        if (!saved.saved) {
            err << saved.message << " " << saved.error << "\n";
            return 1;
        }
        outcome.json.insert(QStringLiteral("id"), saved.id);
    }
    QTextStream(stdout) << QJsonDocument(outcome.json).toJson(QJsonDocument::Indented);
    return 0;
}

int runScore(const CliInvocation& args)
{
    // Both forms need --bank, so it is checked before the --sheet form branches off to runSheet.
    if (!args.isSet(QStringLiteral("bank")))
        return args.usage(QStringLiteral("缺少参数 --bank"));
    if (args.isSet(QStringLiteral("sheet")))
        return runSheet(args);
    // Reports only the first missing option, in this order.
    for (const char* required : {"bank", "test", "sex", "age-months"})
        if (!args.isSet(QLatin1String(required)))
            return args.usage(QStringLiteral("缺少参数 --%1").arg(QLatin1String(required)));
    if (!args.isSet(QStringLiteral("answers")))
        return args.usage(QStringLiteral("缺少参数 --answers"));
    const bool save = args.isSet(QStringLiteral("save"));

    AnswerSheet sheet;
    bool ok = false;
    // Any text that does not convert to an integer leaves ok false and is rejected.
    sheet.hmid = args.value(QStringLiteral("test")).toInt(&ok);
    if (!ok)
        return args.usage(QStringLiteral("--test 必须是整数"));
    sheet.sex = args.value(QStringLiteral("sex"));
    if (sheet.sex != QStringLiteral("男") && sheet.sex != QStringLiteral("女"))
        return args.usage(QStringLiteral("--sex 必须是 男 或 女"));
    sheet.ageMonths = args.value(QStringLiteral("age-months")).toInt(&ok);
    // Zero months is accepted; negative values and non-integers are rejected.
    if (!ok || sheet.ageMonths < 0)
        return args.usage(QStringLiteral("--age-months 必须是非负整数"));
    sheet.name = args.value(QStringLiteral("name"));
    const QString answers = args.value(QStringLiteral("answers"));
    // An empty or blank --answers leaves options empty. Without this check, the single empty part
    // from split would fail toInt and be rejected.
    if (!answers.trimmed().isEmpty()) {
        for (const QString& part : answers.split(QLatin1Char(','))) {
            // Each part is trimmed, so "1, 3, 0" gives options 1, 3, 0. An empty part, as in
            // "1,,2", fails toInt and stops with a usage error.
            const int option = part.trimmed().toInt(&ok);
            if (!ok || option < 0 || option > 10)
                return args.usage(QStringLiteral("--answers 只能是 0 到 10 的选项号: %1").arg(part));
            sheet.options << option;
        }
    }
    // These two checks enforce the same --save/--info/--subject rule as runSheet.
    if (save && (!args.isSet(QStringLiteral("info")) || !args.isSet(QStringLiteral("subject"))))
        return args.usage(QStringLiteral("--save 需要 --info 和 --subject"));
    if (!save && (args.isSet(QStringLiteral("info")) || args.isSet(QStringLiteral("subject"))))
        return args.usage(QStringLiteral("--info 和 --subject 只与 --save 一起使用"));

    QTextStream err(stderr);
    Database bank;
    if (!openBank(args, bank))
        return 1;
    Database info;
    if (save) {
        QString subjectName;
        if (!openSubject(args, info, &subjectName))
            return 1;
        sheet.subjectId = args.value(QStringLiteral("subject"));
        // A --name given on the command line takes precedence over the name stored for the
        // subject.
        if (sheet.name.isEmpty())
            sheet.name = subjectName;
    }

    SheetScore score;
    try {
        // A database error thrown during scoring and a score that reports !ok both end with a
        // message on stderr and exit code 1.
        score = scoreAnswerSheet(bank, sheet);
    } catch (const DbError& e) {
        err << "试题数据库错误: " << e.message() << "\n";
        return 1;
    }
    if (!score.ok) {
        err << score.error << "\n";
        return 1;
    }
    QJsonObject json = sheetScoreJson(score);
    if (save) {
        const SaveOutcome saved = saveScoredResult(info, score.stored, score.session);
        if (!saved.saved) {
            err << saved.message << " " << saved.error << "\n";
            return 1;
        }
        json.insert(QStringLiteral("id"), saved.id);
    }
    QTextStream(stdout) << QJsonDocument(json).toJson(QJsonDocument::Indented);
    return 0;
}

} // namespace

PSYDESK_CLI_COMMAND(scoreCommand)
