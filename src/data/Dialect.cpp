// Engine differences: identifier quoting, placeholders, date handling and SQL functions.
#include "Dialect.h"
#include "Clock.h"
#include "DialectJoin.h"

#include <QDate>
#include <QDateTime>

QString Dialect::qtDriver() const
{
    return isPostgres() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
}

QString Dialect::quoteIdentifier(const QString& name) const
{
    // PostgreSQL folds unquoted names to lower case and the schema is created unquoted,
    // so a quoted name must be lower case to name the same table.
    if (isPostgres())
        return QLatin1Char('"') + name.toLower() + QLatin1Char('"');
    return QLatin1Char('[') + name + QLatin1Char(']');
}

static bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

QString Dialect::prepare(const QString& sql, int* placeholders) const
{
    QString out;
    out.reserve(sql.size());
    int count = 0;
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            // Copy a string literal untouched, doubled quotes included.
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && sql.at(j + 1) == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
            out += QLatin1String("::");
            ++i;
        } else if (c == QLatin1Char(':') && i + 1 < n && isIdentChar(sql.at(i + 1))
                   && (i == 0 || !isIdentChar(sql.at(i - 1)))) {
            int j = i + 1;
            while (j < n && isIdentChar(sql.at(j)))
                ++j;
            out += QLatin1Char('?');
            ++count;
            i = j - 1;
        } else if (c == QLatin1Char('[')) {
            const int close = sql.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0) {
                out += c;
                continue;
            }
            out += quoteIdentifier(sql.mid(i + 1, close - i - 1));
            i = close;
        } else {
            out += c;
        }
    }
    if (placeholders)
        *placeholders = count;
    return out;
}

QString Dialect::roundOneDecimal(const QString& expr) const
{
    if (isPostgres())
        return QStringLiteral("cast(round(cast(%1 as numeric), 1) as double precision)").arg(expr);
    return QStringLiteral("round(%1, 1)").arg(expr);
}

QString Dialect::yearOf(const QString& expr) const
{
    if (isPostgres())
        return QStringLiteral("cast(extract(year from %1) as integer)").arg(expr);
    return QStringLiteral("cast(strftime('%Y', %1) as integer)").arg(expr);
}

QString Dialect::momentText(const QString& expr) const
{
    if (isPostgres())
        return QStringLiteral("to_char(%1, 'YYYY-MM-DD HH24:MI:SS.MS')").arg(expr);
    return expr; // SQLite keeps moments as that text already
}

QString Dialect::currentYear() const
{
    return QString::number(Clock::today().year());
}

QString Dialect::dateLiteral(const QDate& date) const
{
    const QString text = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (isPostgres())
        return QStringLiteral("date '%1'").arg(text);
    return QStringLiteral("'%1'").arg(text);
}

QString Dialect::dayOf(const QString& expr) const
{
    // SQLite keeps date-times as "yyyy-MM-dd HH:mm:ss" text, which date() cuts to the day's
    // text; PostgreSQL casts a timestamp to its date and reads the quoted day as a date.
    if (isPostgres())
        return QStringLiteral("cast(%1 as date)").arg(expr);
    return QStringLiteral("date(%1)").arg(expr);
}

QVariant Dialect::bindValue(const QVariant& value) const
{
    if (value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QDate: {
        const QDate day = value.toDate();
        if (!day.isValid())
            return QVariant();
        // SQLite keeps dates as ISO text; one fixed form keeps comparisons and sorting right.
        return isPostgres() ? value : QVariant(day.toString(QStringLiteral("yyyy-MM-dd")));
    }
    case QMetaType::QDateTime: {
        // TIMESTAMP columns hold the local wall-clock time without a zone; the text form keeps
        // the driver from converting it to UTC on the way to PostgreSQL.
        const QDateTime moment = value.toDateTime();
        if (!moment.isValid())
            return QVariant();
        return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Bool:
        // PostgreSQL refuses TRUE for a numeric column; SQLite stores 1. Bind the number on both.
        return QVariant(value.toBool() ? 1 : 0);
    default:
        return value;
    }
}

QString Dialect::likeOperator(bool negated) const
{
    if (isPostgres())
        return negated ? QStringLiteral("NOT ILIKE") : QStringLiteral("ILIKE");
    return negated ? QStringLiteral("NOT LIKE") : QStringLiteral("LIKE");
}

QList<Dialect::SessionSetting> Dialect::sessionSettings(bool readOnly) const
{
    if (isPostgres())
        return {{QStringLiteral("set standard_conforming_strings = on"),
                 QStringLiteral("show standard_conforming_strings"), QStringLiteral("on")}};
    if (readOnly)
        return {};
    return {{QStringLiteral("PRAGMA foreign_keys=ON"), QStringLiteral("PRAGMA foreign_keys"), QStringLiteral("1")}};
}

QString Dialect::combinedInserts(const QStringList& inserts) const
{
    Q_ASSERT(isPostgres() || inserts.size() <= 1);
    QString text;
    for (int i = 0; i + 1 < inserts.size(); ++i)
        text += (i == 0 ? QStringLiteral("with ") : QStringLiteral(", ")) + QStringLiteral("w%1 as (%2)").arg(i).arg(inserts.at(i));
    if (!inserts.isEmpty())
        text += (inserts.size() > 1 ? QStringLiteral(" ") : QString()) + inserts.last();
    return text;
}

QString Dialect::resultIdLock() const
{
    // One advisory lock key for result-id allocation, held to the end of the transaction.
    if (isPostgres())
        return QStringLiteral("select pg_advisory_xact_lock(7201)");
    return {};
}

QString Dialect::pageStatement(const QString& sql, const QString& keyColumn, Qt::SortOrder order,
                               bool afterKey, int limit) const
{
    QString inner = sql.trimmed();
    while (inner.endsWith(QLatin1Char(';')))
        inner = inner.chopped(1).trimmed();
    // The same text suits both engines; the key's index serves the order and the range, so a
    // page costs the same at the end of a long list as at its start.
    const bool descending = order == Qt::DescendingOrder;
    // Own lines: a comment at the end of the statement cannot swallow the rest.
    QString text = QStringLiteral("select * from (\n%1\n) as page").arg(inner);
    if (afterKey)
        text += QStringLiteral(" where %1 %2 :after")
                    .arg(keyColumn, descending ? QStringLiteral("<") : QStringLiteral(">"));
    text += QStringLiteral(" order by %1%2 limit %3")
                .arg(keyColumn, descending ? QStringLiteral(" desc") : QString(),
                     QString::number(qMax(1, limit)));
    return text;
}

// ---- Statistics and grouped summaries ----

QString Dialect::ageBandTenYears(const QString& dateExpr) const
{
    // round() of PostgreSQL takes the numeric quotient; SQLite's takes the real one. Both round
    // half away from zero, so the bands agree.
    return QStringLiteral("cast(round((%1-%2)/10.0,0) as integer)").arg(currentYear(), yearOf(dateExpr));
}

QString Dialect::repeatableReadOnly() const
{
    return QStringLiteral("set transaction isolation level repeatable read, read only");
}

QString Dialect::exportSnapshot() const
{
    return QStringLiteral("select pg_export_snapshot()");
}

QString Dialect::importSnapshot(const QString& snapshot) const
{
    // The statement takes no parameters; a snapshot name is hexadecimal digits and dashes.
    QString name;
    for (const QChar c : snapshot)
        if (c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) || c == QLatin1Char('-'))
            name += c;
    return QStringLiteral("set transaction snapshot '%1'").arg(name);
}

QString Dialect::readOnlySession() const
{
    if (isPostgres())
        return QStringLiteral("set session characteristics as transaction read only");
    return QStringLiteral("PRAGMA query_only=ON");
}

// ---- end of statistics ----

QString Dialect::columnLimitsStatement() const
{
    if (isPostgres())
        return QStringLiteral("select column_name, character_maximum_length from information_schema.columns "
                              "where table_schema = current_schema() and table_name = :t");
    // SQLite keeps the declared type ("VARCHAR(50)") but does not enforce it.
    return QStringLiteral("select name, type from pragma_table_info(:t)");
}

QString Dialect::catalogName(const QString& table) const
{
    return isPostgres() ? table.toLower() : table;
}

Dialect::Refusal Dialect::refusalKind(const QString& databaseText) const
{
    const QString text = databaseText.toLower();
    if (isPostgres()) {
        if (text.contains(QLatin1String("duplicate key")))
            return Refusal::Duplicate;
        if (text.contains(QLatin1String("null value in column")))
            return Refusal::MissingValue;
        if (text.contains(QLatin1String("value too long")))
            return Refusal::TooLong;
        return Refusal::Other;
    }
    if (text.contains(QLatin1String("unique constraint failed")))
        return Refusal::Duplicate;
    if (text.contains(QLatin1String("not null constraint failed")))
        return Refusal::MissingValue;
    // The only CHECK constraints of the schema bound text lengths.
    if (text.contains(QLatin1String("check constraint failed")))
        return Refusal::TooLong;
    return Refusal::Other;
}

bool Dialect::connectionGone(const QString& errorCode) const
{
    if (!isPostgres())
        return false;
    // Class 08: connection exception; 57P01-57P03: the server is shutting down or starting.
    return errorCode.isEmpty() || errorCode.startsWith(QLatin1String("08")) ||
           errorCode == QLatin1String("57P01") || errorCode == QLatin1String("57P02") ||
           errorCode == QLatin1String("57P03");
}

QString Dialect::connectOptions(int connectTimeoutSeconds) const
{
    if (!isPostgres())
        return {};
    // connect_timeout covers the whole open, the server's answer to the start-up message
    // included; keepalives and tcp_user_timeout notice a server whose host has gone away;
    // statement_timeout ends a statement that a busy server would run for minutes. The session
    // starts with standard_conforming_strings on: the driver reads the setting once at open to
    // decide how it writes bound texts, and would double every backslash of a stored value if it
    // saw the setting off (Database::applySessionSettings() checks it).
    return QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=15;keepalives_interval=5;"
                          "keepalives_count=3;tcp_user_timeout=20000;"
                          "options='-c statement_timeout=60000 -c standard_conforming_strings=on'")
        .arg(qMax(2, connectTimeoutSeconds));
}

namespace {

// The date and the time of day of a stored moment, without a detour through a time zone.
// SQLite keeps moments as text ("yyyy-MM-dd", "yyyy-MM-dd HH:mm[:ss[.zzz]]", with a space or a
// "T"); the server's driver hands them over as values.
bool storedMoment(const QVariant& value, QDate* date, QTime* time)
{
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        *date = moment.date();
        *time = moment.time();
        return moment.isValid();
    }
    case QMetaType::QDate:
        *date = value.toDate();
        *time = QTime(0, 0);
        return date->isValid();
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    // The ISO readers of QDate and QTime: the fixed layout costs no format parsing.
    *date = QDate::fromString(QStringView(text).left(10), Qt::ISODate);
    if (date->isValid() && text.size() == 10) {
        *time = QTime(0, 0);
        return true;
    }
    if (date->isValid() && (text.at(10) == QLatin1Char(' ') || text.at(10) == QLatin1Char('T'))) {
        *time = QTime::fromString(QStringView(text).mid(11), Qt::ISODateWithMs);
        if (time->isValid())
            return true;
    }
    // Anything else ISO 8601 allows (a zone suffix, say): its wall clock as written.
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODateWithMs);
    *date = iso.date();
    *time = iso.time();
    return iso.isValid();
}

} // namespace

QDateTime variantToDateTime(const QVariant& value)
{
    QDate date;
    QTime time;
    if (!storedMoment(value, &date, &time))
        return {};
    return QDateTime(date, time);
}

QDateTime variantToWallClock(const QVariant& value)
{
    QDate date;
    QTime time;
    if (!storedMoment(value, &date, &time))
        return {};
    return QDateTime(date, time, Qt::UTC);
}

QDate variantToDate(const QVariant& value)
{
    QDate date;
    QTime time;
    return storedMoment(value, &date, &time) ? date : QDate();
}

QStringList joinColumnNames(const Dialect& dialect, const QStringList& qualifiedColumns)
{
    auto plain = [](const QString& qualified) {
        const int dot = qualified.indexOf(QLatin1Char('.'));
        return (dot < 0 ? qualified : qualified.mid(dot + 1)).toLower();
    };
    QStringList names;
    for (int i = 0; i < qualifiedColumns.size(); ++i) {
        const QString column = plain(qualifiedColumns.at(i));
        int before = 0;
        int total = 0;
        for (int j = 0; j < qualifiedColumns.size(); ++j) {
            if (plain(qualifiedColumns.at(j)) != column)
                continue;
            ++total;
            if (j < i)
                ++before;
        }
        if (total == 1)
            names << column;
        else if (dialect.isPostgres())
            names << (before == 0 ? column : column + QStringLiteral("_") + QString::number(before));
        else
            names << qualifiedColumns.at(i).toLower();
    }
    return names;
}
