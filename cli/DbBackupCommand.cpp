// psydesk-cli db backup --home DIR FILE: the backup of "数据维护", for backups on a schedule.
#include "InfoBackupCli.h"
#include "shell/AppConfig.h"
#include "shell/Connections.h"

namespace {

using namespace infobackupcli;

int runBackup(const CliInvocation& args)
{
    QString home;
    // checkHome returns the usage status 2 when --home is missing or is not a directory, and that
    // status is passed straight out.
    if (const int status = checkHome(args, &home))
        return status;
    const AppConfig config = AppConfig::load(home);
    Connections connections(config);
    // The path is made absolute against the current directory, so the backup and its success
    // message use the full path.
    const QString file = QFileInfo(args.positional().at(0)).absoluteFilePath();
    return report(InfoBackup(connections, config).backup(file), QStringLiteral("成功备份数据库！ %1").arg(file),
                  QStringLiteral("数据库备份失败！"));
}

CliCommand dbBackupCommand()
{
    CliCommand c;
    c.words = QStringList{QStringLiteral("db"), QStringLiteral("backup")};
    c.synopsis = QStringLiteral("--home DIR FILE");
    c.summary = QStringLiteral("备份信息数据库：本机数据库写一份一致的副本，网络数据库用 pg_dump 写备份文件。");
    // Order 31 is shared with db upgrade; the tie is broken by words, which puts backup first.
    c.order = 31;
    c.options = {homeOption()};
    c.positionals = {{QStringLiteral("FILE"), QStringLiteral("备份文件")}};
    c.run = runBackup;
    return c;
}

} // namespace

PSYDESK_CLI_COMMAND(dbBackupCommand)
