// psydesk-cli stats: the statistics pages' tables written to a spreadsheet file, through the
// same statements and row shaping as the pages.
#include "CliCommand.h"

#include "analysis/GroupedSummary.h"
#include "analysis/InfoDatabase.h"
#include "analysis/TestStatistics.h"
#include "data/Database.h"

#include <QFileInfo>
#include <QTextStream>

namespace {

// Checks every argument before opening the database, so a usage error never touches the files.
int runStats(const CliInvocation& args)
{
    const QString kind = args.positional().at(0);
    if (kind != QLatin1String("tests") && kind != QLatin1String("factors") && kind != QLatin1String("summary"))
        return args.usage(QStringLiteral("未知的统计表: %1（应为 tests、factors 或 summary）").arg(kind));
    if (!args.isSet(QStringLiteral("home")))
        return args.usage(QStringLiteral("缺少 --home"));
    if (!args.isSet(QStringLiteral("out")))
        return args.usage(QStringLiteral("缺少 --out"));
    const QString out = args.value(QStringLiteral("out"));
    // The suffix is lowercased before comparison, so "out.XLSX" is accepted as well.
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (suffix != QLatin1String("csv") && suffix != QLatin1String("xlsx"))
        return args.usage(QStringLiteral("--out 应为 .csv 或 .xlsx 文件: %1").arg(out));
    const bool hasTest = args.isSet(QStringLiteral("test"));
    // The factors table needs a non-empty --test. Any other table kind rejects --test.
    if (kind == QLatin1String("factors") && (!hasTest || args.value(QStringLiteral("test")).isEmpty()))
        return args.usage(QStringLiteral("factors 需要 --test"));
    if (kind != QLatin1String("factors") && hasTest)
        return args.usage(QStringLiteral("--test 只与 factors 一起使用"));
    // With no --by, the default-constructed categories are passed to GroupedSummary.
    SummaryCategories categories;
    if (args.isSet(QStringLiteral("by"))) {
        if (kind != QLatin1String("summary"))
            return args.usage(QStringLiteral("--by 只与 summary 一起使用"));
        QString bad;
        // The --by value is split on commas. When parse fails, it puts the unknown name in bad for
        // the message.
        if (!SummaryCategories::parse(args.value(QStringLiteral("by")).split(QLatin1Char(',')), &categories, &bad))
            return args.usage(QStringLiteral("--by 的未知类别: %1（应为 group、age、sex、factor）").arg(bad));
    }

    QTextStream err(stderr);
    Database db;
    QString error;
    // The information database is opened from the --home directory. A failure comes back as text
    // in error.
    if (!openInfoForReading(db, args.value(QStringLiteral("home")), &error)) {
        err << error << "\n";
        return 1;
    }
    StatTable table;
    QString sheet;
    try {
        // Each table kind picks both the table and the caption that is passed to save as the sheet
        // name.
        if (kind == QLatin1String("tests")) {
            table = TestStatistics(db).testTable();
            sheet = TestStatistics::testBandCaption();
        } else if (kind == QLatin1String("factors")) {
            const QString test = args.value(QStringLiteral("test"));
            table = TestStatistics(db).factorTable(test);
            sheet = TestStatistics::factorBandCaption(test);
        } else {
            table = GroupedSummary(db).run(categories);
            sheet = QStringLiteral("多项数据分析");
        }
    } catch (const DbError& e) {
        err << "读取统计数据失败: " << e.message() << "\n";
        return 1;
    }
    // error is reused here for a failure to write the output file.
    if (!table.save(out, sheet, &error)) {
        err << error << "\n";
        return 1;
    }
    // Reports the number of rows written so the caller can confirm the output.
    QTextStream(stdout) << "已写入 " << table.rowCount() << " 行: " << out << "\n";
    return 0;
}

CliCommand statsCommand()
{
    CliCommand c;
    c.words = QStringList{QStringLiteral("stats")};
    c.synopsis = QStringLiteral("--home DIR tests|factors --test NAME|summary [--by group,age,sex,factor] "
                                "--out FILE.csv|FILE.xlsx");
    c.summary = QStringLiteral("把统计页面的表格（项目统计表格、一个项目的因子表、多项数据汇总）写成电子表格文件。");
    c.order = 60;
    c.options = {
        QCommandLineOption(QStringLiteral("home"), QStringLiteral("程序目录（Set.SYS 与信息数据库所在）"), QStringLiteral("DIR")),
        QCommandLineOption(QStringLiteral("test"), QStringLiteral("factors: 项目名称"), QStringLiteral("NAME")),
        QCommandLineOption(QStringLiteral("by"), QStringLiteral("summary: 汇总类别，逗号分隔: group 测试分组, age 年龄阶段, sex 性别, factor 明细因子"),
                           QStringLiteral("LIST")),
        QCommandLineOption(QStringLiteral("out"), QStringLiteral("输出文件，.csv（UTF-8）或 .xlsx"), QStringLiteral("FILE")),
    };
    // The single positional argument names the table. runStats reads it with positional().at(0).
    c.positionals = {{QStringLiteral("tests|factors|summary"), QStringLiteral("统计表")}};
    c.run = runStats;
    return c;
}

} // namespace

PSYDESK_CLI_COMMAND(statsCommand)
