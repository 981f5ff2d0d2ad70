// Every difference between the two database engines, in one place.
#pragma once

#include <QString>
#include <QVariant>

class Dialect {
public:
    enum class Engine { Sqlite, Postgres };

    explicit Dialect(Engine engine = Engine::Sqlite) : m_engine(engine) {}
    static Dialect sqlite() { return Dialect(Engine::Sqlite); }
    static Dialect postgres() { return Dialect(Engine::Postgres); }

    Engine engine() const { return m_engine; }
    bool isPostgres() const { return m_engine == Engine::Postgres; }
    QString qtDriver() const;

    // An identifier written "[name]" in a statement, as this engine wants it.
    QString quoteIdentifier(const QString& name) const;
    // Rewrites a statement written in the house style (bare or bracketed names, named
    // parameters) into this engine's text with positional "?" placeholders.
    // Returns the rewritten text; the parameter count is stored in *placeholders.
    QString prepare(const QString& sql, int* placeholders = nullptr) const;

    // The delimiter the query builder writes around date values: both engines read a quoted
    // 'yyyy-MM-dd' as a date (the "#" of the old local files is not SQL here).
    QString dateDelimiter() const { return QStringLiteral("'"); }
    // The pattern comparison of the query builder, ignoring the case of letters on both
    // engines (SQLite's LIKE does for Latin letters, PostgreSQL's does not; ILIKE does).
    // Patterns that hold a "\" name it as the escape character, which both engines then take.
    QString likeOperator(bool negated) const;
    // round(expr, 1) in this engine's SQL, as a floating-point value. Plain "round(x,1)" works
    // too: the network schema adds round(double precision, integer), which PostgreSQL lacks.
    QString roundOneDecimal(const QString& expr) const;
    // The year of a date column, as an integer expression.
    // A date-time column as the text "yyyy-MM-dd HH:mm:ss[.zzz]", for moments that are only
    // written out again: the server's driver would turn each into a local time first, which
    // costs a time-zone lookup per value.
    QString momentText(const QString& expr) const;
    QString yearOf(const QString& expr) const;
    // The current year as an integer literal, taken from Clock::now() so that it is the
    // workstation's local year (the server may run in another time zone) and tests can fix it.
    QString currentYear() const;
    // A date literal for the given day.
    QString dateLiteral(const QDate& date) const;
    // The day of a date or date-time expression, comparable with a quoted 'yyyy-MM-dd'.
    QString dayOf(const QString& expr) const;
    // Makes a bound value suitable for this engine. Date-times are written as local wall-clock
    // text "yyyy-MM-dd HH:mm:ss" on both engines (the PostgreSQL driver would otherwise send
    // them as UTC and the server would store them shifted by its own zone); dates as
    // "yyyy-MM-dd" in SQLite; booleans as 0/1.
    QVariant bindValue(const QVariant& value) const;
    // One setting a connection of this program relies on: the statement that makes it and a
    // query whose single value must then read `expected`.
    struct SessionSetting {
        QString statement;
        QString check;
        QString expected;
    };
    // Made on every new connection. PostgreSQL must take a backslash in a quoted literal as
    // an ordinary character: the query builder writes typed values between apostrophes,
    // doubling only the apostrophes, and a server running with standard_conforming_strings
    // off would let a typed \' end the literal.
    QList<SessionSetting> sessionSettings(bool readOnly) const;
    // Several insert statements as one statement (PostgreSQL: all but the last as data-modifying
    // WITH parts). Any failing part fails the whole. PostgreSQL only: SQLite has no such form.
    QString combinedInserts(const QStringList& inserts) const;
    // A statement that serialises result-id allocation inside a transaction, or empty.
    QString resultIdLock() const;
    // One page of a list statement's rows in the order of a unique, non-null key column: at
    // most `limit` rows and, with afterKey, only those past a key value, which the caller binds
    // as one more parameter after the statement's own. Each page is a short statement of its
    // own, so a list keeps nothing open between pages: the PostgreSQL driver reads a pending
    // query whole and the server drops it when the next statement runs.
    QString pageStatement(const QString& sql, const QString& keyColumn, Qt::SortOrder order, bool afterKey,
                          int limit) const;

    // ---- Statistics and grouped summaries ----
    // The ten-year age band of a birth date as a whole number: the difference of calendar
    // years between today and the date, divided by 10 and rounded by the engine's round
    // (19 years -> 1.9 -> 2). The division is decimal: an integer division would cut 1.9 to 1
    // before the rounding.
    QString ageBandTenYears(const QString& dateExpr) const;
    // A statement that makes the rest of the session read-only (exports and headless
    // statistics splice a condition typed by the user into their statements).
    // Reads of several connections that must see the same data (the server only): the first
    // connection's transaction, read only and repeatable, exports its snapshot; the others'
    // import it before their first statement.
    QString repeatableReadOnly() const;
    QString exportSnapshot() const;
    QString importSnapshot(const QString& snapshot) const;
    QString readOnlySession() const;
    // ---- end of statistics ----

    // Rows (column name, declared character limit or null) of the text columns of table :t.
    QString columnLimitsStatement() const;
    // The table name as columnLimitsStatement() expects it.
    QString catalogName(const QString& table) const;

    // What kind of refusal a database message reports, for messages in the user's language.
    enum class Refusal { Duplicate, MissingValue, TooLong, Other };
    Refusal refusalKind(const QString& databaseText) const;
    // Whether a failed statement's error code (SQLSTATE for PostgreSQL) says that the connection
    // to the server is gone. The client library's own errors (a closed socket) carry no code;
    // a local SQLite file has no connection to lose.
    bool connectionGone(const QString& errorCode) const;
    // Options of every connection to the server: timeouts, so that a server that stops
    // answering is given up on within seconds instead of freezing the program.
    QString connectOptions(int connectTimeoutSeconds) const;

private:
    Engine m_engine;
};

// Reads a date or date-time column whichever way the engine returned it, as a local time.
QDateTime variantToDateTime(const QVariant& value);
// The same moment as a UTC date-time showing the stored wall clock unchanged: for moments that
// are only written out again, since it needs no time-zone lookup.
QDateTime variantToWallClock(const QVariant& value);
QDate variantToDate(const QVariant& value);
