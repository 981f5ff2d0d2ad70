// Schema scripts and their runner.
#include "SqlScript.h"

#include <QFile>

// Each line is judged by its trimmed text, but the raw line is what gets kept, so statements keep
// their indentation. A statement ends only at a line whose trimmed text ends with ";", and that
// ";" is then chopped: "CREATE TABLE t(\n  a int);" becomes "CREATE TABLE t(\n  a int)". A ";" in
// the middle of a line never splits, and a line starting with "--" or "\\" is dropped whole, even
// inside a statement.
QStringList splitSqlScript(const QString& script)
{
    QStringList statements;
    QString current;
    for (const QString& rawLine : script.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")) || line.startsWith(QLatin1Char('\\')))
            continue;
        current += rawLine + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            current.chop(1);
            statements << current;
            current.clear();
        }
    }
    // Text after the last ";" line is kept as a final statement rather than lost.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

void runSqlScript(Database& db, const QString& script)
{
    for (const QString& statement : splitSqlScript(script))
        db.run(statement);
}

// The static local runs the registration once, on the first call; function-local static
// initialisation is thread-safe in C++11. An unknown name or a resource that cannot be opened
// gives an empty string, so callers see an empty script.
QString schemaResource(const QString& fileName)
{
    // The schemas live in this static library, whose resources must be registered by hand.
    static const bool registered = [] {
        Q_INIT_RESOURCE(schema);
        return true;
    }();
    Q_UNUSED(registered);
    QFile file(QStringLiteral(":/schema/") + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString infoSchemaSqlite()
{
    return schemaResource(QStringLiteral("infodb_sqlite.sql"));
}

QString testBankSchema()
{
    return schemaResource(QStringLiteral("testbank.sql"));
}

QString infoSchemaPostgres()
{
    return schemaResource(QStringLiteral("qovinfodb.sql"));
}
