// The statement helper: house-style SQL in, bound positional parameters, errors as DbError.
#include "Database.h"

#include <QAtomicInt>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>


static QAtomicInt s_connectionCounter;

// Qt's seeded string hash (every QHash with text keys) leaves the upper halves of the AVX
// registers marked in use. On processors with AVX-512 every SSE instruction after that pays for
// it, and SQLite's statements run about 40 % slower than in its own shell. Marking them unused
// before a statement costs a few cycles.
static void settleVectorRegisters()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        __asm__ volatile("vzeroupper" ::: "memory");
#endif
}

// The database's own words where it gave any, else the driver's.
static QString errorText(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

Database::Database() : m_name(QStringLiteral("psydesk-%1").arg(s_connectionCounter.fetchAndAddRelaxed(1))) {}

Database::~Database()
{
    close();
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

bool Database::open(const ConnectionSettings& settings)
{
    close();
    m_settings = settings;
    m_columnLimits.clear();
    m_dialect = Dialect(settings.engine);
    if (!QSqlDatabase::contains(m_name) || QSqlDatabase::database(m_name, false).driverName() != m_dialect.qtDriver()) {
        m_db = QSqlDatabase();
        if (QSqlDatabase::contains(m_name))
            QSqlDatabase::removeDatabase(m_name);
        m_db = QSqlDatabase::addDatabase(m_dialect.qtDriver(), m_name);
    } else {
        m_db = QSqlDatabase::database(m_name, false);
    }
    if (m_dialect.isPostgres()) {
        m_db.setHostName(settings.host);
        m_db.setPort(settings.port);
        m_db.setDatabaseName(settings.database);
        m_db.setUserName(settings.user);
        m_db.setPassword(settings.password);
        m_db.setConnectOptions(m_dialect.connectOptions(settings.connectTimeout));
    } else {
        m_db.setDatabaseName(settings.file);
        // A missing file is refused below rather than created. Another process may hold the
        // file locked for a moment (a save, a backup copy): wait for it instead of failing.
        m_db.setConnectOptions(settings.readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                                                 : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (settings.file.isEmpty() || !QFile::exists(settings.file)) {
            m_lastError = QStringLiteral("文件不存在: %1").arg(settings.file);
            return false;
        }
    }
    if (!m_db.open()) {
        m_lastError = (m_dialect.isPostgres() ? QStringLiteral("无法连接数据库服务器: ")
                                              : QStringLiteral("无法打开数据库文件: ")) +
                      m_db.lastError().text().trimmed();
        return false;
    }
    m_lastError.clear();
    return applySessionSettings();
}

bool Database::applySessionSettings()
{
    for (const Dialect::SessionSetting& setting : m_dialect.sessionSettings(m_settings.readOnly)) {
        QSqlQuery query(m_db);
        QString value;
        if (query.exec(setting.statement) && query.exec(setting.check) && query.next())
            value = query.value(0).toString();
        if (value != setting.expected) {
            // Running without the setting could let a typed value change a statement.
            const QString reason = query.lastError().isValid() ? errorText(query.lastError()) : value;
            query = QSqlQuery();
            close();
            m_lastError = QStringLiteral("数据库连接设置失败 (%1): %2").arg(setting.statement, reason);
            return false;
        }
    }
    if (m_settings.readOnly) {
        // Set per connection, so that a reopened connection is read-only as well.
        QSqlQuery session(m_db);
        if (!session.exec(m_dialect.readOnlySession())) {
            m_lastError = errorText(session.lastError());
            m_db.close();
            return false;
        }
    }
    if (m_settings.writeAheadLog)
        applyWriteAheadLog();
    return true;
}

void Database::enableWriteAheadLog()
{
    m_settings.writeAheadLog = true; // a reopened connection gets it too
    if (isOpen())
        applyWriteAheadLog();
}

void Database::applyWriteAheadLog()
{
    if (m_dialect.isPostgres() || m_settings.readOnly)
        return;
    QSqlQuery pragma(m_db);
    // Every answer of a run is committed as it is given: a write-ahead log makes such a
    // commit an append without waiting for the disk (a rollback journal waits for several
    // syncs, tens of milliseconds per key). A committed row survives a crash of the program;
    // the log reaches the disk at each checkpoint and when the last connection closes. The
    // mode stays with the file; the test bank, opened read-only, never gets it.
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

void Database::checkLengths(const QString& table, const QStringList& columns, const QVariantList& values)
{
    auto limits = m_columnLimits.constFind(table);
    if (limits == m_columnLimits.constEnd()) {
        static const QRegularExpression declared(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
        QHash<QString, int> found;
        QSqlQuery query = run(m_dialect.columnLimitsStatement(), {m_dialect.catalogName(table)});
        while (query.next()) {
            int limit = 0;
            if (m_dialect.isPostgres()) {
                limit = query.value(1).toInt();
            } else {
                const QString type = query.value(1).toString();
                if (type.contains(QLatin1String("CHAR"), Qt::CaseInsensitive)) {
                    const QRegularExpressionMatch m = declared.match(type);
                    if (m.hasMatch())
                        limit = m.captured(1).toInt();
                }
            }
            if (limit > 0)
                found.insert(query.value(0).toString().toLower(), limit);
        }
        limits = m_columnLimits.insert(table, found);
    }
    for (int i = 0; i < columns.size() && i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        if (value.isNull() || value.typeId() != QMetaType::QString)
            continue;
        const int limit = limits->value(columns.at(i).toLower());
        // Both engines count characters, not bytes or UTF-16 units.
        if (limit > 0 && value.toString().toUcs4().size() > limit)
            throw DbError::tooLong(columns.at(i), limit);
    }
}

void Database::close()
{
    if (m_db.isValid() && m_db.isOpen()) {
        if (m_inTransaction)
            m_db.rollback();
        m_db.close();
    }
    m_inTransaction = false;
    m_reopen = false;
    m_reopenFailed = false;
}

void Database::ensureOpen()
{
    if (isOpen())
        return;
    if (m_inTransaction) // the transaction went with the lost connection; rollback() ends it
        throw DbError(QStringLiteral("与数据库服务器的连接已断开，本次操作未完成"), true);
    if (!m_reopen)
        throw DbError(QStringLiteral("数据库未连接"));
    const ConnectionSettings settings = m_settings;
    if (!open(settings)) {
        m_reopen = true; // try again at the next statement
        m_reopenFailed = true;
        throw DbError(QStringLiteral("无法重新连接数据库服务器: %1").arg(m_lastError), true);
    }
}

bool Database::worthRetrying(const DbError& error) const
{
    // A server that just refused a new connection will not take one a moment later.
    return error.connectionLost() && !m_reopenFailed;
}

void Database::fail(const QSqlError& error)
{
    const QString text = errorText(error);
    if (!m_dialect.connectionGone(error.nativeErrorCode()))
        throw DbError(text);
    // Give the dead connection up; the next statement opens a new one.
    if (m_db.isOpen())
        m_db.close();
    m_reopen = true;
    throw DbError(QStringLiteral("与数据库服务器的连接已断开: %1").arg(text.trimmed()), true);
}

bool Database::isOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

QSqlQuery Database::run(const QString& sql, const QVariantList& params)
{
    if (m_inTransaction || !m_dialect.isPostgres())
        return runOnce(sql, params);
    static const QRegularExpression firstWord(QStringLiteral("^\\s*(\\w+)"));
    const QString verb = firstWord.match(sql).captured(1).toLower();
    if (verb == QLatin1String("insert") || verb == QLatin1String("update") || verb == QLatin1String("delete")) {
        QSqlQuery query;
        transaction([&] { query = runOnce(sql, params); });
        return query;
    }
    try {
        return runOnce(sql, params);
    } catch (const DbError& e) {
        if (!worthRetrying(e) || verb != QLatin1String("select"))
            throw;
    }
    return runOnce(sql, params);
}

QSqlQuery Database::runOnce(const QString& sql, const QVariantList& params)
{
    ensureOpen();
    int placeholders = 0;
    const QString text = m_dialect.prepare(sql, &placeholders);
    if (placeholders != params.size())
        throw DbError(QStringLiteral("参数个数不符: 语句需要 %1 个, 给出 %2 个").arg(placeholders).arg(params.size()));
    QSqlQuery query(m_db);
    // A forward-only PostgreSQL query streams its rows, and any other statement run before
    // the last row is read silently ends it: a loop that saves or deletes per row would stop
    // after the first. Read PostgreSQL results whole; SQLite steps through its rows cheaply
    // and keeps them across other statements.
    query.setForwardOnly(!m_dialect.isPostgres());
    if (params.isEmpty()) {
        settleVectorRegisters();
        if (!query.exec(text))
            fail(query.lastError());
        return query;
    }
    if (!query.prepare(text))
        fail(query.lastError());
    bindAndExec(query, placeholders, params);
    return query;
}

void Database::bindAndExec(QSqlQuery& query, int placeholders, const QVariantList& params)
{
    if (placeholders != params.size())
        throw DbError(QStringLiteral("参数个数不符: 语句需要 %1 个, 给出 %2 个").arg(placeholders).arg(params.size()));
    for (int i = 0; i < params.size(); ++i)
        query.bindValue(i, m_dialect.bindValue(params.at(i)));
    settleVectorRegisters();
    if (!query.exec())
        fail(query.lastError());
}

PreparedStatement Database::prepare(const QString& sql)
{
    ensureOpen();
    int placeholders = 0;
    const QString text = m_dialect.prepare(sql, &placeholders);
    QSqlQuery query(m_db);
    query.setForwardOnly(!m_dialect.isPostgres());
    if (!query.prepare(text))
        fail(query.lastError());
    return PreparedStatement(*this, std::move(query), placeholders);
}

QSqlQuery& PreparedStatement::run(const QVariantList& params)
{
    if (!m_db->isOpen())
        throw DbError(QStringLiteral("数据库未连接"));
    m_db->bindAndExec(m_query, m_placeholders, params);
    return m_query;
}

// "insert into t (a,b) values (:x,:y)" with its value group repeated `rows` times.
static QString multiRowInsert(const QString& sql, int rows)
{
    const qsizetype values = sql.lastIndexOf(QLatin1String("values"), -1, Qt::CaseInsensitive);
    const qsizetype open = values < 0 ? -1 : sql.indexOf(QLatin1Char('('), values);
    const qsizetype close = sql.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        throw DbError(QStringLiteral("不是单行插入语句: ") + sql);
    const QString group = sql.mid(open, close - open + 1);
    QString text = sql.left(open);
    text.reserve(text.size() + rows * (group.size() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            text += QLatin1Char(',');
        text += group;
    }
    return text;
}

void Database::insertRows(const std::vector<RowInsert>& inserts)
{
    ensureOpen();
    if (!m_dialect.isPostgres()) {
        // SQLite runs in process, so there is no round trip to save: each table's statement is
        // prepared once and run per row. A multi-row insert would be slower there, since a
        // statement that writes many rows and may fail on a CHECK keeps a statement journal.
        for (const RowInsert& insert : inserts) {
            if (insert.rows.empty())
                continue;
            PreparedStatement statement = prepare(insert.sql);
            for (const QVariantList& row : insert.rows)
                statement.run(row);
        }
        return;
    }
    // PostgreSQL: Qt's driver sends each bound statement as PREPARE, EXECUTE and DEALLOCATE,
    // three round trips, with the values written into EXECUTE as literals by the driver. The
    // same literals written into one statement make one round trip for every table and row.
    QStringList statements;
    for (const RowInsert& insert : inserts) {
        if (insert.rows.empty())
            continue;
        QVariantList params;
        for (const QVariantList& row : insert.rows)
            params += row;
        int placeholders = 0;
        const QString text = m_dialect.prepare(multiRowInsert(insert.sql, int(insert.rows.size())), &placeholders);
        if (placeholders != params.size())
            throw DbError(
                QStringLiteral("参数个数不符: 语句需要 %1 个, 给出 %2 个").arg(placeholders).arg(params.size()));
        statements << withLiterals(text, params);
    }
    if (statements.isEmpty())
        return;
    QSqlQuery query(m_db);
    query.setForwardOnly(false);
    if (!query.exec(m_dialect.combinedInserts(statements)))
        fail(query.lastError());
}

QString Database::withLiterals(const QString& prepared, const QVariantList& params) const
{
    QSqlDriver* driver = m_db.driver();
    QString out;
    out.reserve(prepared.size() + params.size() * 8);
    int next = 0;
    const qsizetype n = prepared.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = prepared.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text and names are copied as they stand, doubled quotes included.
            qsizetype j = i + 1;
            while (j < n && !(prepared.at(j) == c && (j + 1 >= n || prepared.at(j + 1) != c)))
                j += prepared.at(j) == c ? 2 : 1;
            out += QStringView(prepared).mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('?') && next < params.size()) {
            const QVariant value = m_dialect.bindValue(params.at(next++));
            QSqlField field(QString(), value.metaType());
            // A null text is NULL, as a bound value is, not an empty text.
            const bool null = value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull())
                              || (value.typeId() == QMetaType::QByteArray && value.toByteArray().isNull());
            if (null)
                field.clear();
            else
                field.setValue(value);
            out += driver->formatValue(field);
        } else {
            out += c;
        }
    }
    return out;
}

void Database::runBatch(const QString& sql, const std::function<bool(QVariantList& params)>& next)
{
    ensureOpen();
    int placeholders = 0;
    const QString text = m_dialect.prepare(sql, &placeholders);
    QSqlQuery query(m_db);
    query.setForwardOnly(!m_dialect.isPostgres());
    if (!query.prepare(text))
        fail(query.lastError());
    QVariantList params;
    while (next(params)) {
        bindAndExec(query, placeholders, params);
        params.clear();
    }
}

std::vector<QSqlRecord> Database::rows(const QString& sql, const QVariantList& params)
{
    QSqlQuery query = run(sql, params);
    std::vector<QSqlRecord> result;
    while (query.next())
        result.push_back(query.record());
    return result;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery query = run(sql, params);
    if (query.next())
        return query.value(0);
    return {};
}

void Database::begin()
{
    if (m_inTransaction)
        throw DbError(QStringLiteral("事务已经开始"));
    ensureOpen();
    if (!m_dialect.isPostgres() && !m_settings.readOnly) {
        // A deferred SQLite transaction that reads first (the next result id) and writes later
        // can meet another writer halfway and fail at once with "database is locked", since
        // waiting could deadlock. Taking the write lock at the start makes writers queue
        // behind the busy timeout instead.
        QSqlQuery query(m_db);
        if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
            fail(query.lastError());
    } else if (!m_db.transaction()) {
        fail(m_db.lastError());
    }
    m_inTransaction = true;
}

void Database::commit()
{
    if (!m_inTransaction)
        throw DbError(QStringLiteral("没有进行中的事务"));
    ensureOpen();
    m_inTransaction = false;
    if (!m_db.commit()) {
        const QSqlError error = m_db.lastError();
        if (m_db.isOpen())
            m_db.rollback();
        fail(error);
    }
}

void Database::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    if (isOpen())
        m_db.rollback();
}

void Database::transaction(const std::function<void()>& work)
{
    if (m_inTransaction) // before the try: the transaction in progress is not ours to roll back
        throw DbError(QStringLiteral("事务已经开始"));
    for (int attempt = 1;; ++attempt) {
        bool committing = false;
        try {
            begin();
            work();
            committing = true;
            commit();
            return;
        } catch (const DbError& e) {
            rollback();
            if (!worthRetrying(e) || committing || attempt > 1)
                throw;
        } catch (...) {
            rollback();
            throw;
        }
    }
}
