// psydesk-cli score: scores an answer sheet with the runners' own scoring code.
#include "CliCommand.h"
#include "data/DatabaseKind.h"

#include "scales/AnswerSheetScoring.h"
#include "testing/ChoiceRun.h"

#include <QFile>
#include <QJsonDocument>
#include <QTextStream>

namespace {

int runScore(const CliInvocation& args);

CliCommand scoreCommand()
{
    CliCommand c;
    c.words = QStringList{QStringLiteral("score")};
    c.synopsis = QStringLiteral("--bank FILE --test ID --sex 男|女 --age-months N --answers 1,3,2,... "
                                "[--name TEXT] [--info FILE --subject ID --save]");
    c.summary = QStringLiteral("用测试页面自己的计分代码为一份答卷计分，输出一个 JSON 对象。");
    c.order = 10;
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
        {QStringLiteral("sheet"), QString(), QStringLiteral("FILE.json")},
    };
    // Accepted so that it is refused with its own message; not offered until it works.
    c.options.last().setFlags(QCommandLineOption::HiddenFromHelp);
    c.run = runScore;
    return c;
}

int runScore(const CliInvocation& args)
{
    for (const char* required : {"bank", "test", "sex", "age-months"})
        if (!args.isSet(QLatin1String(required)))
            return args.usage(QStringLiteral("缺少参数 --%1").arg(QLatin1String(required)));
    if (!args.isSet(QStringLiteral("answers")) && !args.isSet(QStringLiteral("sheet")))
        return args.usage(QStringLiteral("缺少参数 --answers"));
    if (args.isSet(QStringLiteral("sheet")))
        return args.usage(QStringLiteral("--sheet 答卷尚不支持此测试"));
    const bool save = args.isSet(QStringLiteral("save"));

    AnswerSheet sheet;
    bool ok = false;
    sheet.hmid = args.value(QStringLiteral("test")).toInt(&ok);
    if (!ok)
        return args.usage(QStringLiteral("--test 必须是整数"));
    sheet.sex = args.value(QStringLiteral("sex"));
    if (sheet.sex != QStringLiteral("男") && sheet.sex != QStringLiteral("女"))
        return args.usage(QStringLiteral("--sex 必须是 男 或 女"));
    sheet.ageMonths = args.value(QStringLiteral("age-months")).toInt(&ok);
    if (!ok || sheet.ageMonths < 0)
        return args.usage(QStringLiteral("--age-months 必须是非负整数"));
    sheet.name = args.value(QStringLiteral("name"));
    const QString answers = args.value(QStringLiteral("answers"));
    if (!answers.trimmed().isEmpty()) {
        for (const QString& part : answers.split(QLatin1Char(','))) {
            const int option = part.trimmed().toInt(&ok);
            if (!ok || option < 0 || option > 10)
                return args.usage(QStringLiteral("--answers 只能是 0 到 10 的选项号: %1").arg(part));
            sheet.options << option;
        }
    }
    if (save && (!args.isSet(QStringLiteral("info")) || !args.isSet(QStringLiteral("subject"))))
        return args.usage(QStringLiteral("--save 需要 --info 和 --subject"));
    if (!save && (args.isSet(QStringLiteral("info")) || args.isSet(QStringLiteral("subject"))))
        return args.usage(QStringLiteral("--info 和 --subject 只与 --save 一起使用"));

    QTextStream err(stderr);
    Database bank;
    ConnectionSettings bankSettings;
    bankSettings.file = args.value(QStringLiteral("bank"));
    bankSettings.readOnly = true;
    QString why;
    if (!openDatabaseOfKind(bank, bankSettings, DatabaseKind::TestBank, &why)) {
        err << "无法打开试题数据库 " << why << "\n";
        return 1;
    }

    Database info;
    if (save) {
        ConnectionSettings infoSettings;
        infoSettings.file = args.value(QStringLiteral("info"));
        if (!openDatabaseOfKind(info, infoSettings, DatabaseKind::Information, &why)) {
            err << "无法打开用户信息数据库 " << why << "\n";
            return 1;
        }
        sheet.subjectId = args.value(QStringLiteral("subject"));
        try {
            QSqlQuery q = info.run(QStringLiteral("select * from username where id=:p"), {sheet.subjectId});
            if (!q.next()) {
                err << "用户信息数据库中没有用户 " << sheet.subjectId << "\n";
                return 1;
            }
            if (sheet.name.isEmpty())
                sheet.name = q.value(QStringLiteral("name")).toString();
        } catch (const DbError& e) {
            err << e.message() << "\n";
            return 1;
        }
    }

    SheetScore score;
    try {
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
        setUnsavedResult(true);
        const SaveOutcome saved = saveScoredResult(info, score.stored);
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
