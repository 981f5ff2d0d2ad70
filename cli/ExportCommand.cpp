// psydesk-cli export: the stored results as a data file (.xlsx, CSV or SPSS .sav), as the
// "原始数据导出" page writes it, for exports that run on a schedule.
#include "CliCommand.h"

#include "analysis/InfoDatabase.h"
#include "analysis/ResultExport.h"
#include "data/Database.h"

#include <QTextStream>

namespace {

int runExport(const CliInvocation& args)
{
    // Both options are optional to the parser, so their absence is caught here with usage status
    // 2.
    if (!args.isSet(QStringLiteral("home")))
        return args.usage(QStringLiteral("缺少 --home"));
    if (!args.isSet(QStringLiteral("out")))
        return args.usage(QStringLiteral("缺少 --out"));
    const QString out = args.value(QStringLiteral("out"));
    ResultExport::Format format;
    // The format is chosen from the extension of --out; an unknown extension is refused before any
    // database is opened.
    if (!ResultExport::formatForPath(out, &format))
        return args.usage(QStringLiteral("--out 应为 .xlsx、.csv 或 .sav 文件: %1").arg(out));
    ExportRequest request;
    request.testName = args.value(QStringLiteral("test"));
    // isSet separates an absent --test, which leaves the name empty and means all tests, from an
    // explicit empty value, which is refused.
    if (args.isSet(QStringLiteral("test")) && request.testName.isEmpty())
        return args.usage(QStringLiteral("--test 的值为空"));
    request.condition = args.value(QStringLiteral("where"));
    // A --where made only of blanks is refused, while an absent --where leaves the condition
    // empty.
    if (args.isSet(QStringLiteral("where")) && request.condition.trimmed().isEmpty())
        return args.usage(QStringLiteral("--where 的值为空"));
    // --items is declared without a value name, so its presence alone switches it on.
    request.items = args.isSet(QStringLiteral("items"));

    QTextStream err(stderr);
    Database db;
    QString error;
    if (!openInfoForReading(db, args.value(QStringLiteral("home")), &error)) {
        err << error << "\n";
        return 1;
    }
    const ResultExport::Outcome outcome = ResultExport(db).write(out, request);
    // A reported error is checked before the written flag, and a run that finds no matching
    // results also exits 1, so a scheduled job can tell that no file was written.
    if (!outcome.error.isEmpty()) {
        err << outcome.error << "\n";
        return 1;
    }
    if (!outcome.written) {
        err << "没有符合条件的测试结果，未写入文件。\n";
        return 1;
    }
    // files can hold more than one name; with CSV and --items, the item scores are saved to a
    // second file beside the first.
    QTextStream(stdout) << "已导出 " << outcome.results << " 条测试结果: " << outcome.files.join(QStringLiteral(", "))
                        << "\n";
    return 0;
}

CliCommand exportCommand()
{
    CliCommand c;
    c.words = QStringList{QStringLiteral("export")};
    c.synopsis = QStringLiteral("--home DIR [--test NAME] [--where CONDITION] --out FILE.xlsx|FILE.csv|FILE.sav [--items]");
    c.summary = QStringLiteral("导出保存的测试结果：每条结果一行（用户资料、测试时间、总分、平均分、结论、各因子得分）。");
    c.order = 50;
    c.options = {
        QCommandLineOption(QStringLiteral("home"), QStringLiteral("程序目录（Set.SYS 与信息数据库所在）"), QStringLiteral("DIR")),
        QCommandLineOption(QStringLiteral("test"), QStringLiteral("只导出这个项目的结果（缺省为全部项目）"), QStringLiteral("NAME")),
        QCommandLineOption(QStringLiteral("where"),
                           QStringLiteral("查询条件，写法同高级查询，例如 \"username.xb = '女'\"（字段见 jg 与 username 两表）"),
                           QStringLiteral("CONDITION")),
        QCommandLineOption(QStringLiteral("out"), QStringLiteral("输出文件：.xlsx、.csv（UTF-8）或 .sav（SPSS）"), QStringLiteral("FILE")),
        QCommandLineOption(QStringLiteral("items"),
                           QStringLiteral("同时导出题目得分（工作簿的第二张表；CSV 另存为旁边的文件；SPSS 为同一行的变量）")),
    };
    c.run = runExport;
    return c;
}

} // namespace

PSYDESK_CLI_COMMAND(exportCommand)
