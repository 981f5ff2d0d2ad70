// One connection and the one way to run a statement on it.
#pragma once

#include "DbError.h"
#include "Dialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>

#include <functional>
#include <vector>

struct ConnectionSettings {
    Dialect::Engine engine = Dialect::Engine::Sqlite;
    QString file;            // SQLite: the database file
    bool readOnly = false;   // SQLite: open read-only (the test bank)
    QString host;            // PostgreSQL
    int port = 5432;
    QString database;
    QString user;
    QString password;
};

class Database;

// A statement prepared once and run many times with new parameters (a lookup in a loop).
// It belongs to the connection that made it and must not outlive it.
class PreparedStatement {
public:
    // Runs it; the query is positioned before its first row. Throws DbError.
    QSqlQuery& run(const QVariantList& params);

private:
    friend class Database;
    PreparedStatement(Database& db, QSqlQuery query, int placeholders)
        : m_db(&db), m_query(std::move(query)), m_placeholders(placeholders) {}
    Database* m_db;
    QSqlQuery m_query;
    int m_placeholders;
};

// Rows for one table: a one-row insert in the house style ("insert into t (a,b) values
// (:x,:y)") and the parameters of each row.
struct RowInsert {
    QString sql;
    std::vector<QVariantList> rows;
};

class Database {
public:
    // Each instance owns a uniquely named Qt connection, closed and removed with it.
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (or reopens) the connection; returns false and keeps the error text on failure.
    bool open(const ConnectionSettings& settings);
    void close();
    bool isOpen() const;
    QString lastError() const { return m_lastError; }
    const ConnectionSettings& settings() const { return m_settings; }

    const Dialect& dialect() const { return m_dialect; }
    QSqlDatabase& connection() { return m_db; }

    // Runs a statement with its parameters bound by position and returns the active query,
    // positioned before the first row; other statements may run while its rows are read.
    // Throws DbError when the database refuses it.
    QSqlQuery run(const QString& sql, const QVariantList& params = {});
    // Runs a query and returns every row as a record.
    std::vector<QSqlRecord> rows(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Runs one statement many times, prepared once (bulk loads). next() fills the parameters
    // of the next execution and returns false when there are no more. Throws DbError.
    void runBatch(const QString& sql, const std::function<bool(QVariantList& params)>& next);
    // Prepares a statement for repeated runs. Throws DbError.
    PreparedStatement prepare(const QString& sql);
    // Writes the rows of one or more tables so that the requests to a server do not grow with
    // the number of rows: on PostgreSQL all of them as one statement of multi-row inserts, sent
    // once; on SQLite (in process) each table's statement prepared once and run per row.
    // Throws DbError; inside a transaction nothing is then kept.
    void insertRows(const std::vector<RowInsert>& inserts);

    // Transactions; a nested call is an error. Throw DbError on failure.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // Runs work inside one transaction; rolls back and rethrows on any exception.
    void transaction(const std::function<void()>& work);

private:
    friend class PreparedStatement;
    void bindAndExec(QSqlQuery& query, int placeholders, const QVariantList& params);
    // The statement with each "?" replaced by the value as the driver writes it as a literal.
    QString withLiterals(const QString& prepared, const QVariantList& params) const;

    QString m_name;
    QSqlDatabase m_db;
    Dialect m_dialect;
    ConnectionSettings m_settings;
    QString m_lastError;
    bool m_inTransaction = false;
};
