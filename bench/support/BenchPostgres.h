// The network-mode side of the benchmarks: a database on the benchmark's PostgreSQL server
// holding exactly the rows of a generated local file, so that both engines are measured on the
// same data and their figures (and row counts) can be compared.
#pragma once

#include "data/Database.h"

#include <QString>

#include <optional>

struct PgServer {
    QString host = QStringLiteral("127.0.0.1");
    int port = 0;
    QString user = QStringLiteral("postgres");
};

ConnectionSettings pgSettings(const PgServer& server, const QString& database);

// Drops and creates the database as a copy of the template; nothing when the server refuses.
std::optional<ConnectionSettings> freshPgDatabase(const PgServer& server, const QString& database,
                                                  const QString& templateName = QStringLiteral("template0"));

// Creates the database afresh with the information schema and copies the subjects, results and
// factor rows of the local file into it (sqlite3 writes them as CSV, psql's \copy reads them).
std::optional<ConnectionSettings> copyToPostgres(const PgServer& server, const QString& database,
                                                 const QString& localFile);

void dropPgDatabase(const PgServer& server, const QString& database);
