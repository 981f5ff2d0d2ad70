// Schema versions on the network database: the upgrade from version 1 keeps every row, a newer
// database and a failed upgrade are left as they were.
#include "SchemaVersionCases.h"
#include "TestHome.h"

#include <QtTest>

class TestSchemaVersionPg : public QObject {
    Q_OBJECT
private slots:
    void upgradeFromVersionOneKeepsEveryRow();
    void newerSchemaIsRefusedUntouched();
    void failedUpgradeLeavesVersionOne();

private:
    // A database with the current schema, and one with the version-1 schema.
    std::unique_ptr<Database> current(const QString& name);
    std::unique_ptr<Database> versionOne(const QString& name);
};

// Lets PgTestServer::createDatabase fill the settings for name. Any failure ends the run through
// qFatal, so callers always get an open database.
std::unique_ptr<Database> TestSchemaVersionPg::current(const QString& name)
{
    ConnectionSettings s;
    QString why;
    if (!PgTestServer::createDatabase(name, &s, &why))
        qFatal("%s", qPrintable(why));
    auto db = std::make_unique<Database>();
    if (!db->open(s))
        qFatal("%s", qPrintable(db->lastError()));
    return db;
}

// Builds the database without createDatabase. It connects as postgres to the postgres database on
// the test server's port, drops and recreates name, then runs the version-1 script in one
// transaction on a connection to the new database.
std::unique_ptr<Database> TestSchemaVersionPg::versionOne(const QString& name)
{
    ConnectionSettings s;
    QString why;
    const int port = PgTestServer::port(&why);
    // A port of 0 means the server could not be reached, and why holds the reason.
    if (port == 0)
        qFatal("%s", qPrintable(why));
    ConnectionSettings admin;
    admin.engine = Dialect::Engine::Postgres;
    admin.host = QStringLiteral("127.0.0.1");
    admin.port = port;
    admin.database = QStringLiteral("postgres");
    admin.user = QStringLiteral("postgres");
    {
        // The admin connection lives only in this block, so it is closed before the new database
        // is used. It points at postgres because PostgreSQL does not drop the database a session
        // is connected to.
        Database db;
        if (!db.open(admin))
            qFatal("%s", qPrintable(db.lastError()));
        db.run(QStringLiteral("drop database if exists \"%1\"").arg(name));
        // Creating from template0 lets the UTF8 encoding be chosen regardless of the encoding
        // template1 carries.
        db.run(QStringLiteral("create database \"%1\" encoding 'UTF8' template template0").arg(name));
    }
    // The same admin settings are reused, now pointed at the freshly created database.
    admin.database = name;
    auto db = std::make_unique<Database>();
    if (!db->open(admin))
        qFatal("%s", qPrintable(db->lastError()));
    // The script is asked for with true here and with false on SQLite.
    db->transaction([&] { runSqlScript(*db, SchemaVersionCases::versionOneScript(true)); });
    return db;
}

void TestSchemaVersionPg::upgradeFromVersionOneKeepsEveryRow()
{
    // Each case uses its own database names, so no case starts from another's rows.
    auto v1 = versionOne("schemaver_v1");
    auto fresh = current("schemaver_fresh");
    SchemaVersionCases::upgradeFromVersionOneKeepsEveryRow(*v1, *fresh);
}

void TestSchemaVersionPg::newerSchemaIsRefusedUntouched()
{
    auto db = current("schemaver_newer");
    SchemaVersionCases::newerSchemaIsRefusedUntouched(*db);
}

void TestSchemaVersionPg::failedUpgradeLeavesVersionOne()
{
    auto v1 = versionOne("schemaver_failed");
    SchemaVersionCases::failedUpgradeLeavesVersionOne(*v1);
}

QTEST_GUILESS_MAIN(TestSchemaVersionPg)
#include "tst_schemaversion_pg.moc"
