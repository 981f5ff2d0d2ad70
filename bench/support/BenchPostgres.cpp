/*
 * Prepares PostgreSQL databases for the benchmarks: it builds connection settings for a server,
 * recreates a database from a template through the maintenance database postgres, fills it from a
 * local SQLite file, and drops it afterwards. copyToPostgres first calls freshPgDatabase, then
 * creates the information schema over a library connection. It then moves each table by exporting
 * it with the sqlite3 tool to a CSV file in a temporary folder and loading that file with psql's
 * \copy, and finally resets the jgmx id sequence and runs analyze. Both tools are started by name,
 * so they must be on the PATH. Any failing step prints to stderr and returns no settings.
 */
#include "BenchPostgres.h"

#include "data/SqlScript.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

// Only engine, host, port, user and database are set; the other fields keep their defaults.
ConnectionSettings pgSettings(const PgServer& server, const QString& database)
{
    ConnectionSettings s;
    s.engine = Dialect::Engine::Postgres;
    s.host = server.host;
    s.port = server.port;
    s.user = server.user;
    s.database = database;
    return s;
}

namespace {

// Runs a command-line tool to completion with no time limit, sending its standard output to
// outputFile when one is given; it fails, printing the tool's standard error, when the tool cannot
// start, crashes or exits non-zero.
bool runTool(const QString& program, const QStringList& arguments, const QString& outputFile = {})
{
    QProcess p;
    if (!outputFile.isEmpty())
        p.setStandardOutputFile(outputFile);
    p.start(program, arguments);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace

std::optional<ConnectionSettings> freshPgDatabase(const PgServer& server, const QString& database,
                                                  const QString& templateName)
{
    Database admin;
    // Connects to the postgres maintenance database, since the target cannot be dropped or created
    // while connected to it.
    if (!admin.open(pgSettings(server, QStringLiteral("postgres")))) {
        std::fprintf(stderr, "PostgreSQL on %s:%d: %s\n", qPrintable(server.host), server.port,
                     qPrintable(admin.lastError()));
        return std::nullopt;
    }
    try {
        // Dropping first makes every call start from an empty copy of the template; the name goes
        // into the statement unquoted, so it must be a plain identifier.
        admin.run(QStringLiteral("drop database if exists %1").arg(database));
        admin.run(QStringLiteral("create database %1 encoding 'UTF8' template \"%2\"").arg(database, templateName));
    } catch (const DbError& e) {
        std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(database), qPrintable(e.message()));
        return std::nullopt;
    }
    return pgSettings(server, database);
}

std::optional<ConnectionSettings> copyToPostgres(const PgServer& server, const QString& database,
                                                 const QString& localFile)
{
    // freshPgDatabase is called with its default template.
    const std::optional<ConnectionSettings> fresh = freshPgDatabase(server, database);
    if (!fresh)
        return std::nullopt;
    const ConnectionSettings settings = *fresh;
    QElapsedTimer timer;
    timer.start();
    {
        Database db;
        if (!db.open(settings)) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(database), qPrintable(db.lastError()));
            return std::nullopt;
        }
        try {
            // CREATE DATABASE statements of the schema script are skipped because the database
            // already exists.
            for (const QString& statement : splitSqlScript(infoSchemaPostgres()))
                if (!statement.startsWith(QLatin1String("CREATE DATABASE"), Qt::CaseInsensitive))
                    db.run(statement);
        } catch (const DbError& e) {
            std::fprintf(stderr, "schema failed: %s\n", qPrintable(e.message()));
            return std::nullopt;
        }
    }
    QTemporaryDir dir;
    // -X skips the user's psqlrc, and ON_ERROR_STOP=1 makes psql exit non-zero on an SQL error,
    // which runTool reports as a failure.
    const QStringList psql{QStringLiteral("-h"), server.host, QStringLiteral("-p"), QString::number(server.port),
                           QStringLiteral("-U"), server.user, QStringLiteral("-d"), database, QStringLiteral("-X"),
                           QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")};
    // The same column list is used for export and import, so the CSV fields line up by position.
    const QList<std::pair<QString, QString>> tables{
        {QStringLiteral("username"), QStringLiteral("id,name,xb,csdate,tel,TESTGROU,address")},
        {QStringLiteral("jg"), QStringLiteral("id,userid,username,hmna,timeing,sumcount,type,avgcount,maxavgcount,tmc")},
        {QStringLiteral("jgmx"), QStringLiteral("id,jgid,hmna,sumcount,avgcount,type")},
    };
    for (const auto& [table, columns] : tables) {
        const QString csv = dir.filePath(table + QStringLiteral(".csv"));
        // \copy reads the file on the client side, so the server needs no access to the temporary
        // folder.
        if (!runTool(QStringLiteral("sqlite3"),
                     {QStringLiteral("-readonly"), QStringLiteral("-csv"), localFile,
                      QStringLiteral("select %1 from %2").arg(columns, table)},
                     csv)
            || !runTool(QStringLiteral("psql"),
                        psql + QStringList{QStringLiteral("-c"), QStringLiteral("\\copy %1 (%2) from '%3' with (format csv)")
                                                                     .arg(table, columns, csv)}))
            return std::nullopt;
    }
    // jgmx ids come over explicitly, so its serial sequence is moved past them: with is_called
    // false the next id is max + 1, e.g. 1,500,001 after 1,500,000 rows. analyze then gives the
    // planner statistics for the new rows.
    if (!runTool(QStringLiteral("psql"),
                 psql + QStringList{QStringLiteral("-c"),
                                    QStringLiteral("select setval(pg_get_serial_sequence('jgmx','id'), "
                                                   "coalesce((select max(id) from jgmx), 0) + 1, false)"),
                                    QStringLiteral("-c"), QStringLiteral("analyze")}))
        return std::nullopt;
    std::printf("copied the local rows to PostgreSQL database %s on %s:%d in %.1f s\n", qPrintable(database),
                qPrintable(server.host), server.port, timer.elapsed() / 1000.0);
    return settings;
}

// Errors are ignored, including a failed connection, so the cleanup cannot change a caller's exit
// status.
void dropPgDatabase(const PgServer& server, const QString& database)
{
    Database admin;
    if (admin.open(pgSettings(server, QStringLiteral("postgres")))) {
        try {
            admin.run(QStringLiteral("drop database if exists %1").arg(database));
        } catch (const DbError&) {
        }
    }
}
