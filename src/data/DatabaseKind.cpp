// The test bank and information database checks made when a connection opens.
#include "DatabaseKind.h"
#include "SchemaVersion.h"
#include "Database.h"
#include "SqlScript.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

QStringList databaseKindTables(DatabaseKind kind)
{
    // The pattern takes the name that follows "create table", with or without double quotes and in
    // any case. It is static, so it is compiled only once.
    static const QRegularExpression create(QStringLiteral("create\\s+table\\s+\"?(\\w+)\"?"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString schema = kind == DatabaseKind::TestBank ? testBankSchema() : infoSchemaSqlite();
    QStringList tables;
    for (auto it = create.globalMatch(schema); it.hasNext();)
        tables << it.next().captured(1);
    if (kind == DatabaseKind::Information) {
        // A database of an older version lacks the tables its upgrades add; it is still an
        // information database (the start-up upgrade brings it up to date).
        const Dialect sqlite(Dialect::Engine::Sqlite);
        // The scan covers upgrade scripts from version kFirst+1 through kCurrent. For example,
        // with kFirst 1 and kCurrent 3, the scripts for versions 2 and 3 are scanned, and every
        // table they create is removed from the required list.
        for (int version = SchemaVersion::kFirst + 1; version <= SchemaVersion::kCurrent; ++version)
            for (auto it = create.globalMatch(SchemaVersion::upgradeScript(sqlite, version)); it.hasNext();)
                tables.removeAll(it.next().captured(1));
    }
    return tables;
}

QString databaseKindName(DatabaseKind kind)
{
    return kind == DatabaseKind::TestBank ? QStringLiteral("试题数据库") : QStringLiteral("用户信息数据库");
}

QString databaseKindProblem(Database& db, DatabaseKind kind)
{
    const ConnectionSettings& settings = db.settings();
    const bool sqlite = settings.engine == Dialect::Engine::Sqlite;
    // A 0-byte file opens without an error, so it is caught here by its size before the catalogue
    // is queried.
    if (sqlite && QFileInfo(settings.file).size() == 0)
        return QStringLiteral("文件是空的，不是数据库文件");
    QSet<QString> present;
    try {
        const QString sql = sqlite ? QStringLiteral("select name from sqlite_master where type='table'")
                                   : QStringLiteral("select table_name from information_schema.tables "
                                                    "where table_schema=current_schema()");
        for (const QSqlRecord& row : db.rows(sql))
            present.insert(row.value(0).toString().toLower());
    } catch (const DbError& e) {
        const QString text = e.message().toLower();
        // The checks run on the lower-cased message. A message matching none of them is passed on
        // with its original text.
        if (text.contains(QLatin1String("not a database")))
            return QStringLiteral("不是数据库文件");
        if (text.contains(QLatin1String("malformed")) || text.contains(QLatin1String("corrupt")))
            return QStringLiteral("数据库文件已损坏");
        return QStringLiteral("无法读取: %1").arg(e.message());
    }
    QStringList missing;
    for (const QString& table : databaseKindTables(kind))
        if (!present.contains(table.toLower()))
            missing << table;
    if (missing.isEmpty())
        return {};
    // When every required table is missing, the database is not of this kind at all. For example,
    // with 5 required tables and 2 missing, the message instead names the two, joined by "、".
    if (missing.size() == databaseKindTables(kind).size())
        return QStringLiteral("不是%1（没有%1的表）").arg(databaseKindName(kind));
    return QStringLiteral("不是完整的%1（缺少表 %2）").arg(databaseKindName(kind), missing.join(QStringLiteral("、")));
}

bool openDatabaseOfKind(Database& db, const ConnectionSettings& settings, DatabaseKind kind, QString* why)
{
    // The reason names the file for SQLite, and the database and its host otherwise.
    const QString name = settings.engine == Dialect::Engine::Sqlite
                             ? settings.file
                             : QStringLiteral("%1（服务器 %2）").arg(settings.database, settings.host);
    // A file of another kind is only read: the write-ahead log (which rewrites the header) is
    // switched on once the file has shown itself to be of the kind.
    ConnectionSettings first = settings;
    // The first open does not switch on the write-ahead log, so a file that fails the check is
    // never written to.
    first.writeAheadLog = false;
    if (!db.open(first)) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(name, db.lastError());
        return false;
    }
    const QString problem = databaseKindProblem(db, kind);
    if (problem.isEmpty()) {
        if (settings.writeAheadLog)
            db.enableWriteAheadLog();
        return true;
    }
    // On a mismatch the connection is closed, so the caller is not left connected to a database of
    // the wrong kind.
    db.close();
    if (why)
        *why = QStringLiteral("%1: %2").arg(name, problem);
    return false;
}
