// psydesk-cli db init HOME: makes an empty information database in a program directory.
#include "CliCommand.h"
#include "data/Database.h"
#include "data/DatabaseKind.h"
#include "data/SqlScript.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

int runDbInit(const CliInvocation& args)
{
    QTextStream err(stderr);
    const QString home = args.positional().at(0);
    // mkpath also creates missing parents. Its result is not checked, so a failure shows up only
    // when the file cannot be created.
    QDir().mkpath(home);
    const QString file = QDir(home).filePath(QStringLiteral("vuvurIDIROV.db"));
    // The existing file is opened read-only and only checked against the Information kind: it is
    // never modified. The run returns 1 if the file is unusable and 0 otherwise.
    if (QFile::exists(file)) {
        // Left alone either way; but a file that is no information database is not called one.
        Database existing;
        ConnectionSettings settings;
        settings.file = file;
        settings.readOnly = true;
        QString why;
        if (!openDatabaseOfKind(existing, settings, DatabaseKind::Information, &why)) {
            err << "已有的文件不能用作用户信息数据库 " << why << "\n";
            return 1;
        }
        QTextStream(stdout) << "信息数据库已存在: " << file << "\n";
        return 0;
    }
    // The schema goes into a ".new" sibling that is renamed only after the script has run, so the
    // final name never points at a half-built database.
    const QString temp = file + QStringLiteral(".new");
    // This clears a ".new" file left by an earlier failed run.
    QFile::remove(temp);
    {
        QFile create(temp);
        if (!create.open(QIODevice::WriteOnly)) {
            err << "无法创建文件: " << temp << "\n";
            return 1;
        }
    }
    try {
        Database db;
        ConnectionSettings settings;
        settings.file = temp;
        if (!db.open(settings))
            throw DbError(db.lastError());
        // The whole script runs in one transaction; a DbError from it removes the temporary file
        // and returns 1.
        db.transaction([&] { runSqlScript(db, infoSchemaSqlite()); });
    } catch (const DbError& e) {
        QFile::remove(temp);
        err << "创建信息数据库失败: " << e.message() << "\n";
        return 1;
    }
    QFile::rename(temp, file);
    QTextStream(stdout) << "已创建信息数据库: " << file << "\n";
    return 0;
}

CliCommand dbInitCommand()
{
    CliCommand c;
    c.words = QStringList{QStringLiteral("db"), QStringLiteral("init")};
    c.synopsis = QStringLiteral("HOME");
    c.summary = QStringLiteral("在程序目录中建立一个空的信息数据库（已存在时不动它）。");
    c.order = 30;
    c.positionals = {{QStringLiteral("HOME"), QStringLiteral("程序目录")}};
    c.run = runDbInit;
    return c;
}

} // namespace

PSYDESK_CLI_COMMAND(dbInitCommand)
