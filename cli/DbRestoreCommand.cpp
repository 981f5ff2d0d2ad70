// psydesk-cli db restore --home DIR FILE: the restore of "数据维护", refusing a file that is no
// information database backup.
#include "InfoBackupCli.h"
#include "shell/AppConfig.h"
#include "shell/Connections.h"

namespace {

using namespace infobackupcli;

int runRestore(const CliInvocation& args)
{
    QString home;
    if (const int status = checkHome(args, &home))
        return status;
    const AppConfig config = AppConfig::load(home);
    Connections connections(config);
    const QString file = QFileInfo(args.positional().at(0)).absoluteFilePath();
    // The restore is given the absolute path of FILE, and its Outcome supplies ok, reason and
    // keptFile.
    const InfoBackup::Outcome out = InfoBackup(connections, config).restore(file);
    // The connections held by Connections are closed once the restore has returned, before the
    // result is printed.
    connections.closeAll();
    QString done = QStringLiteral("成功还原数据库！");
    // keptFile is non-empty when the previous database was kept under another name, and the
    // success message then names it.
    if (!out.keptFile.isEmpty())
        done += QStringLiteral(" 原数据库保存为 %1").arg(out.keptFile);
    // report prints failed plus the reason on stderr and returns 1, or prints done on stdout and
    // returns 0.
    return report(out, done, QStringLiteral("数据库还原失败！"));
}

CliCommand dbRestoreCommand()
{
    CliCommand c;
    c.words = QStringList{QStringLiteral("db"), QStringLiteral("restore")};
    c.synopsis = QStringLiteral("--home DIR FILE");
    c.summary = QStringLiteral("从备份文件还原信息数据库；文件经检查，不合格时数据库不变，本机模式下原数据库按日期改名保留。");
    c.order = 32;
    c.options = {homeOption()};
    c.positionals = {{QStringLiteral("FILE"), QStringLiteral("备份文件")}};
    c.run = runRestore;
    return c;
}

} // namespace

PSYDESK_CLI_COMMAND(dbRestoreCommand)
