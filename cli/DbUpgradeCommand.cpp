// psydesk-cli db upgrade --home DIR: brings the information database of a program directory
// to this program's schema, as the program does at start.
#include "CliCommand.h"
#include "data/Database.h"
#include "data/SchemaVersion.h"
#include "shell/AppConfig.h"
#include "shell/Connections.h"

#include <QDir>
#include <QTextStream>

namespace {

int runDbUpgrade(const CliInvocation& args)
{
    // --home is declared as an option, so the parser accepts its absence; this check turns that
    // into usage status 2.
    if (!args.isSet(QStringLiteral("home")))
        return args.usage(QStringLiteral("缺少 --home"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString home = args.value(QStringLiteral("home"));
    // A missing directory returns 1 here, whereas the backup commands' checkHome treats it as a
    // usage error and returns 2.
    if (!QDir(home).exists()) {
        err << "程序目录不存在: " << home << "\n";
        return 1;
    }
    const AppConfig config = AppConfig::load(home);
    Database db;
    // infoSettings builds the settings of the information database from the loaded configuration,
    // whether that database is local or on the network.
    if (!db.open(Connections::infoSettings(config))) {
        err << "无法打开用户信息数据库: " << db.lastError() << "\n";
        return 1;
    }
    const SchemaVersion::Outcome outcome = SchemaVersion::upgrade(db);
    // Current and Upgraded exit 0. TooNew and Failed break out to print outcome.message and exit
    // 1, and a newer database is left as it is.
    switch (outcome.status) {
    case SchemaVersion::Status::Current:
        out << "信息数据库已是版本" << SchemaVersion::kCurrent << ",无需升级。\n";
        return 0;
    case SchemaVersion::Status::Upgraded:
        out << "信息数据库已从版本" << outcome.found << "升级到版本" << SchemaVersion::kCurrent << "。\n";
        return 0;
    case SchemaVersion::Status::TooNew:
    case SchemaVersion::Status::Failed:
        break;
    }
    err << outcome.message << "\n";
    return 1;
}

CliCommand dbUpgradeCommand()
{
    CliCommand c;
    c.words = QStringList{QStringLiteral("db"), QStringLiteral("upgrade")};
    c.synopsis = QStringLiteral("--home DIR");
    c.summary = QStringLiteral("把程序目录的信息数据库（本地或网络，按 Set.SYS）在一个事务中升级到本程序的版本；"
                               "较新版本的数据库不动。");
    // Order 31 is shared with db backup; sorting by words then places backup before upgrade.
    c.order = 31;
    c.options = {
        QCommandLineOption(QStringLiteral("home"), QStringLiteral("程序目录（Set.SYS 与信息数据库所在）"), QStringLiteral("DIR")),
    };
    c.run = runDbUpgrade;
    return c;
}

} // namespace

PSYDESK_CLI_COMMAND(dbUpgradeCommand)
