// One connection and the one way to run a statement on it.
#pragma once

#include "DbError.h"
#include "Dialect.h"

#include <QHash>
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
    // SQLite: the information database, written by every answer of a run, runs with a
    // write-ahead log (see Database::open); other files keep the default journal.
    bool writeAheadLog = false;
    QString host;            // PostgreSQL
    int port = 5432;
    QString database;
    QString user;
    QString password;
    int connectTimeout = 3;  // PostgreSQL: seconds to wait for the server at an open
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
    // Every open, the reopen after a lost connection included, goes through here.
    bool open(const ConnectionSettings& settings);
    // Closes the connection for good: no statement reopens it.
    void close();
    bool isOpen() const;
    // Makes the session settings the program relies on (Dialect::sessionSettings) on the open
    // connection; on refusal closes it and returns false with the reason in lastError(). Every
    // path that opens or reopens the connection calls it.
    bool applySessionSettings();
    QString lastError() const { return m_lastError; }
    const ConnectionSettings& settings() const { return m_settings; }

    const Dialect& dialect() const { return m_dialect; }
    QSqlDatabase& connection() { return m_db; }

    // Runs a statement with its parameters bound by position and returns the active query,
    // positioned before the first row; other statements may run while its rows are read.
    // Throws DbError when the database refuses it.
    //
    // A connection to a server can be lost (the server restarted, the network dropped). The
    // statement that finds it gone throws DbError with connectionLost(), and the next one
    // first opens the connection again with the same settings. Outside a transaction a read
    // is run again at once on the new connection, and a lone insert, update or delete runs in
    // a transaction of its own so that it, too, can be run again (see transaction()).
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

    // Refuses, before writing, a text longer than its column's declared limit: values are in
    // the order of columns (non-text values are skipped). SQLite would store it and PostgreSQL
    // refuse it with a message that names no field. Throws DbError::tooLong for the first.
    // Switches the (SQLite) file to a write-ahead log, now and at every reopen; for a file whose
    // kind has been checked, since it writes the file's header.
    void enableWriteAheadLog();

    void checkLengths(const QString& table, const QStringList& columns, const QVariantList& values);

    // Transactions; a nested call is an error. Throw DbError on failure.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // Runs work inside one transaction; rolls back and rethrows on any exception. When the
    // connection was lost before the commit was asked for, nothing of the transaction was
    // stored: work is run once more from its start on a new connection. (A connection lost
    // during the commit is not retried, since the server may have committed.)
    void transaction(const std::function<void()>& work);

private:
    // Opens the connection again when a lost one left it closed; throws DbError otherwise.
    void ensureOpen();
    // Throws the error of a failed statement, noting a lost connection first.
    [[noreturn]] void fail(const QSqlError& error);
    QSqlQuery runOnce(const QString& sql, const QVariantList& params);
    bool worthRetrying(const DbError& error) const;
    void applyWriteAheadLog();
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
    QHash<QString, QHash<QString, int>> m_columnLimits; // table -> lower-case column -> limit
    bool m_reopen = false;       // the connection was lost, not closed: the next statement reopens it
    bool m_reopenFailed = false; // the last try to reopen it failed
};
