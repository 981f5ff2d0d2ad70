// psydesk-cli report sheet|items|person|trend: the printed reports as PDF or workbook files,
// through the same content and painter path as the report pages' preview.
#include "CliCommand.h"

#include "analysis/InfoDatabase.h"
#include "data/Database.h"
#include "reports/ItemSet.h"
#include "reports/PersonalReports.h"
#include "reports/TestSheet.h"
#include "reports/render/RenderedReport.h"
#include "shell/AppConfig.h"
#include "shell/Connections.h"

#include <QDir>
#include <QTextStream>

namespace {

// The description differs from infobackupcli's homeOption, and this copy lives in the anonymous
// namespace, so the two don't clash.
QCommandLineOption homeOption()
{
    return QCommandLineOption(QStringLiteral("home"), QStringLiteral("程序目录（Set.SYS 与数据库所在）"), QStringLiteral("DIR"));
}

QCommandLineOption outOption()
{
    return QCommandLineOption(QStringLiteral("out"), QStringLiteral("输出文件：.pdf 或 .xlsx"), QStringLiteral("FILE"));
}

// What every report command needs before it reads anything: the home, the output and its format.
struct Common {
    QString home;
    QString out;
    // This default is replaced by parseCommon from the extension of --out.
    PrintDocument::Export format = PrintDocument::Export::Pdf;
};

// keyOption is the command's own required option (result, test or subject). Home, key and out are
// checked in that order, and each must be set and non-blank. The first failure is reported with
// status 2; for example, "--home D --out a.pdf" without --result gives "缺少 --result". Returns 0
// when all are usable.
int parseCommon(const CliInvocation& args, const QString& keyOption, Common* common)
{
    for (const QString& option : {QStringLiteral("home"), keyOption, QStringLiteral("out")}) {
        if (!args.isSet(option))
            return args.usage(QStringLiteral("缺少 --") + option);
        if (args.value(option).trimmed().isEmpty())
            return args.usage(QStringLiteral("--%1 的值为空").arg(option));
    }
    common->home = args.value(QStringLiteral("home"));
    common->out = args.value(QStringLiteral("out"));
    // The output format follows the extension of --out, so anything other than .pdf or .xlsx is a
    // usage error.
    if (!RenderedReport::formatForPath(common->out, &common->format))
        return args.usage(QStringLiteral("--out 应为 .pdf 或 .xlsx 文件: %1").arg(common->out));
    return 0;
}

// Failures at run time exit 1, leaving status 2 for usage errors only.
int fail(const QString& message)
{
    QTextStream(stderr) << message << "\n";
    return 1;
}

bool openBank(Database& bank, const QString& home, QString* error)
{
    // The directory is checked first, so a wrong --home gets that message rather than a failure to
    // open the bank.
    if (!QDir(home).exists()) {
        *error = QStringLiteral("程序目录不存在: %1").arg(home);
        return false;
    }
    if (!bank.open(Connections::bankSettings(home))) {
        *error = QStringLiteral("无法打开题库: %1").arg(bank.lastError());
        return false;
    }
    return true;
}

int writeReport(const report::Document& document, const Common& common)
{
    // Renders the document once; the page count is reported only for PDF output.
    RenderedReport rendered(document);
    QString error;
    if (!rendered.write(common.format, common.out, &error))
        return fail(error);
    QTextStream out(stdout);
    out << "已写入 " << common.out;
    if (common.format == PrintDocument::Export::Pdf)
        out << "，共 " << rendered.pageCount() << " 页";
    out << "\n";
    return 0;
}

QString unitName(const QString& home)
{
    // The unit name is read from the home's configuration under "sydw"; each call loads the
    // configuration again.
    return AppConfig::load(home).value(QStringLiteral("sydw"));
}

int runSheet(const CliInvocation& args)
{
    Common common;
    if (int status = parseCommon(args, QStringLiteral("result"), &common))
        return status;
    bool ok = false;
    // toInt rejects anything that is not a whole integer, such as "12a", before any database is
    // opened.
    const int id = args.value(QStringLiteral("result")).toInt(&ok);
    if (!ok)
        return args.usage(QStringLiteral("--result 应为测试单号（整数）"));
    Database info;
    Database bank;
    QString error;
    // Thanks to the short-circuit, the bank is opened only when the information database opened;
    // error holds the message of whichever failed.
    if (!openInfoForReading(info, common.home, &error) || !openBank(bank, common.home, &error))
        return fail(error);
    // DbError thrown by the reads or the build is caught below and turned into status 1.
    try {
        const TestSheetData data = TestSheet::read(info, &bank, id);
        if (!data.found)
            return fail(QStringLiteral("测试单号 %1 不存在。").arg(id));
        return writeReport(TestSheet::build(data, unitName(common.home)), common);
    } catch (const DbError& e) {
        return fail(QStringLiteral("读取测试结果失败: ") + e.message());
    }
}

int runItems(const CliInvocation& args)
{
    Common common;
    if (int status = parseCommon(args, QStringLiteral("test"), &common))
        return status;
    bool ok = false;
    const int id = args.value(QStringLiteral("test")).toInt(&ok);
    if (!ok)
        return args.usage(QStringLiteral("--test 应为项目编号（整数）"));
    Database bank;
    QString error;
    // The test-sheet report needs only the bank; the information database is never opened.
    if (!openBank(bank, common.home, &error))
        return fail(error);
    try {
        const ItemSetData data = ItemSet::read(bank, id);
        if (!data.found)
            return fail(QStringLiteral("题库中没有编号为 %1 的项目。").arg(id));
        return writeReport(ItemSet::build(data, unitName(common.home)), common);
    } catch (const DbError& e) {
        return fail(QStringLiteral("读取题库失败: ") + e.message());
    }
}

// person and trend share this function; --test is declared only for trend, so the parser refuses
// it for person.
int runPerson(const CliInvocation& args, bool trend)
{
    Common common;
    if (int status = parseCommon(args, QStringLiteral("subject"), &common))
        return status;
    const QString testName = args.value(QStringLiteral("test"));
    // Only trend requires --test. The message separates an absent option from a blank value.
    if (trend && testName.trimmed().isEmpty())
        return args.usage(args.isSet(QStringLiteral("test")) ? QStringLiteral("--test 的值为空")
                                                             : QStringLiteral("缺少 --test"));
    const QString subjectId = args.value(QStringLiteral("subject"));
    Database info;
    QString error;
    if (!openInfoForReading(info, common.home, &error))
        return fail(error);
    try {
        const ReportSubject subject = PersonalReports::readSubject(info, subjectId);
        if (!subject.found)
            return fail(QStringLiteral("用户ID %1 不存在。").arg(subjectId));
        // The join form depends on the SQL dialect of the information database, and both reports
        // use it.
        const JoinForm form = PersonalReports::formOf(info.dialect());
        if (!trend) {
            // The total report takes every joined row matched by totalCondition, with the subject
            // ID as its one bound value.
            const auto rows = PersonalReports::readJoined(info, PersonalReports::totalCondition(), {subjectId});
            return writeReport(PersonalReports::totalReport(subject, rows, form, unitName(common.home)), common);
        }
        // The test name is checked against the subject's tests first, so an unknown name gets a
        // clear message instead of an empty report.
        if (!PersonalReports::testsOf(info, subjectId).contains(testName))
            return fail(QStringLiteral("用户 %1 没有“%2”的测试结果。").arg(subjectId, testName));
        // The two values are bound in order, subject ID then test name, to match trendCondition.
        const auto rows = PersonalReports::readJoined(info, PersonalReports::trendCondition(), {subjectId, testName});
        return writeReport(PersonalReports::trendReport(subject, testName, rows, form, unitName(common.home)), common);
    } catch (const DbError& e) {
        return fail(QStringLiteral("读取测试结果失败: ") + e.message());
    }
}

CliCommand sheetCommand()
{
    CliCommand c;
    c.words = QStringList{QStringLiteral("report"), QStringLiteral("sheet")};
    c.synopsis = QStringLiteral("--home DIR --result ID --out FILE.pdf|FILE.xlsx");
    c.summary = QStringLiteral("测试单：一条测试结果的表头、因子得分交叉表与剖面图、综合结论。");
    c.order = 60;
    c.options = {homeOption(),
                 QCommandLineOption(QStringLiteral("result"), QStringLiteral("测试单号"), QStringLiteral("ID")),
                 outOption()};
    c.run = runSheet;
    return c;
}

CliCommand itemsCommand()
{
    CliCommand c;
    c.words = QStringList{QStringLiteral("report"), QStringLiteral("items")};
    c.synopsis = QStringLiteral("--home DIR --test ID --out FILE.pdf|FILE.xlsx");
    c.summary = QStringLiteral("试题集：题库中一个项目（或分类）的全部题目，按题号排列。");
    c.order = 61;
    c.options = {homeOption(),
                 QCommandLineOption(QStringLiteral("test"), QStringLiteral("项目编号（题库目录的 id）"), QStringLiteral("ID")),
                 outOption()};
    c.run = runItems;
    return c;
}

CliCommand personCommand()
{
    CliCommand c;
    c.words = QStringList{QStringLiteral("report"), QStringLiteral("person")};
    c.synopsis = QStringLiteral("--home DIR --subject ID --out FILE.pdf|FILE.xlsx");
    c.summary = QStringLiteral("个人测评总项式报表：一个用户的全部测试结果及其因子。");
    c.order = 62;
    c.options = {homeOption(),
                 QCommandLineOption(QStringLiteral("subject"), QStringLiteral("用户ID"), QStringLiteral("ID")),
                 outOption()};
    // The lambda fixes trend to false; trendCommand below passes true to the same function.
    c.run = [](const CliInvocation& args) { return runPerson(args, false); };
    return c;
}

CliCommand trendCommand()
{
    CliCommand c;
    c.words = QStringList{QStringLiteral("report"), QStringLiteral("trend")};
    c.synopsis = QStringLiteral("--home DIR --subject ID --test NAME --out FILE.pdf|FILE.xlsx");
    c.summary = QStringLiteral("个人测评单项式报表：一个用户同一项目的历次测试，每次一行，各因子得分与总分。");
    c.order = 63;
    c.options = {homeOption(),
                 QCommandLineOption(QStringLiteral("subject"), QStringLiteral("用户ID"), QStringLiteral("ID")),
                 QCommandLineOption(QStringLiteral("test"), QStringLiteral("项目名称"), QStringLiteral("NAME")),
                 outOption()};
    c.run = [](const CliInvocation& args) { return runPerson(args, true); };
    return c;
}

} // namespace

// The macro names its variable after __LINE__, so each registration must stay on a line of its
// own.
PSYDESK_CLI_COMMAND(sheetCommand)
PSYDESK_CLI_COMMAND(itemsCommand)
PSYDESK_CLI_COMMAND(personCommand)
PSYDESK_CLI_COMMAND(trendCommand)
