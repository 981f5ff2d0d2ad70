// Schema versions and the upgrade of the information database.
#include "SchemaVersion.h"
#include "SqlScript.h"

static const QString kVersionTable = QStringLiteral("schemaversion");

int SchemaVersion::read(Database& db)
{
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库未连接"));
    // The catalogue, not a failing select: inside a PostgreSQL transaction a failed statement
    // would spoil the transaction.
    if (!db.connection().tables(QSql::Tables).contains(kVersionTable, Qt::CaseInsensitive))
        return kFirst;
    const QVariant v = db.scalar(QStringLiteral("select max(version) from schemaversion"));
    return v.isValid() && !v.isNull() ? v.toInt() : kFirst;
}

QString SchemaVersion::upgradeScript(const Dialect& dialect, int version)
{
    return schemaResource(QStringLiteral("%1_upgrade%2.sql")
                              .arg(dialect.isPostgres() ? QStringLiteral("qovinfodb") : QStringLiteral("infodb_sqlite"))
                              .arg(version));
}

QString SchemaVersion::tooNewMessage(int found)
{
    return QStringLiteral("信息数据库的版本(%1)比本程序所能使用的版本(%2)新,它是由更新版本的程序建立或升级的。\n"
                          "为保护其中的数据,本程序不会使用也不会改动它,请使用更新版本的程序!")
        .arg(found)
        .arg(kCurrent);
}

QString SchemaVersion::failedMessage(int found, const QString& error)
{
    return QStringLiteral("信息数据库从版本%1升级到版本%2失败,数据库保持原样未被改动:\n%3\n请与开发商联系!")
        .arg(found)
        .arg(kCurrent)
        .arg(error);
}

SchemaVersion::Outcome SchemaVersion::upgrade(Database& db)
{
    Outcome out;
    try {
        out.found = read(db);
    } catch (const DbError& e) {
        out.status = Status::Failed;
        out.message = failedMessage(0, e.message());
        return out;
    }
    if (out.found == kCurrent)
        return out;
    if (out.found > kCurrent) {
        out.status = Status::TooNew;
        out.message = tooNewMessage(out.found);
        return out;
    }
    try {
        db.transaction([&] {
            // Another workstation may be upgrading the same network database at this moment:
            // read the version again inside the transaction and do only what is left.
            for (int version = read(db) + 1; version <= kCurrent; ++version) {
                const QString script = upgradeScript(db.dialect(), version);
                if (script.isEmpty())
                    throw DbError(QStringLiteral("缺少升级到版本%1的脚本").arg(version));
                runSqlScript(db, script);
                db.run(QStringLiteral("update schemaversion set version=:v"), {version});
            }
        });
    } catch (const DbError& e) {
        // The other workstation may have won the race: then the database is current.
        int now = out.found;
        try {
            now = read(db);
        } catch (const DbError&) {
        }
        if (now == kCurrent)
            return out;
        out.status = Status::Failed;
        out.message = failedMessage(out.found, e.message());
        return out;
    }
    out.status = Status::Upgraded;
    return out;
}
