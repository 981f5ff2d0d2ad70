// What the two backup commands of psydesk-cli share: the --home check and the report.
#pragma once

#include "CliCommand.h"
#include "shell/InfoBackup.h"

#include <QFileInfo>
#include <QTextStream>

namespace infobackupcli {

// The program directory named by --home; 0 when usable, else the usage's status.
inline int checkHome(const CliInvocation& args, QString* home)
{
    if (!args.isSet(QStringLiteral("home")))
        return args.usage(QStringLiteral("缺少 --home"));
    *home = args.value(QStringLiteral("home"));
    if (!QFileInfo(*home).isDir())
        return args.usage(QStringLiteral("程序目录不存在: %1").arg(*home));
    return 0;
}

inline int report(const InfoBackup::Outcome& out, const QString& done, const QString& failed)
{
    if (!out.ok) {
        QTextStream(stderr) << failed << out.reason << "\n";
        return 1;
    }
    QTextStream(stdout) << done << "\n";
    return 0;
}

inline QCommandLineOption homeOption()
{
    return QCommandLineOption(QStringLiteral("home"), QStringLiteral("程序目录（Set.SYS 与信息数据库所在）"),
                              QStringLiteral("DIR"));
}

} // namespace infobackupcli
