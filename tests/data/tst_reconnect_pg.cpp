// A lost connection to the PostgreSQL server: the statement helper reopens it, runs reads and
// unfinished transactions once more, and never stores anything twice.
#include "TestHome.h"
#include "data/ResultStore.h"

#include <QElapsedTimer>
#include <QtTest>

class TestReconnectPg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void readAfterTheConnectionEnded();
    void loneWriteAfterTheConnectionEnded();
    void transactionCutShortRunsAgainOnce();
    void resultSavedOnceAfterTheConnectionEnded();
    void readOnlyStaysReadOnlyWhenReopened();
    void outageIsReportedThenOvercome();
    void closedConnectionStaysClosed();
    void timeoutsAreSet();

private:
    // Ends the server process of the connection under test, as a server restart would.
    void endConnection();
    int count(const QString& table);

    // Filled by createDatabase with the settings of a fresh database.
    ConnectionSettings m_settings;
    // Connects to the postgres database; it ends the backend of m_db and watches it go.
    Database m_admin;
    // The connection under test, opened anew for each test and closed after it.
    Database m_db;
};

void TestReconnectPg::initTestCase()
{
    QString why;
    // The whole test case fails if the server cannot provide its database.
    if (!PgTestServer::createDatabase(QStringLiteral("reconnect"), &m_settings, &why))
        QFAIL(qPrintable(why));
    ConnectionSettings admin = m_settings;
    admin.database = QStringLiteral("postgres");
    QVERIFY2(m_admin.open(admin), qPrintable(m_admin.lastError()));
}

void TestReconnectPg::init()
{
    QVERIFY2(m_db.open(m_settings), qPrintable(m_db.lastError()));
    // Each test starts with these four tables empty.
    m_db.transaction([&] {
        for (const char* table : {"jgmxx", "jgmx", "jg", "username"})
            m_db.run(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    });
}

void TestReconnectPg::cleanup()
{
    m_db.close();
}

void TestReconnectPg::endConnection()
{
    // The id of the server process serving m_db.
    const int pid = m_db.scalar(QStringLiteral("select pg_backend_pid()")).toInt();
    QVERIFY(m_admin.scalar(QStringLiteral("select pg_terminate_backend(:p)"), {pid}).toBool());
    // Waits until that process has gone from pg_stat_activity, so that m_db's next statement meets
    // a dead connection rather than one still closing.
    QTRY_COMPARE(m_admin.scalar(QStringLiteral("select count(*) from pg_stat_activity where pid=:p"), {pid}).toInt(),
                 0);
}

// Counted on a connection of its own, so that what the connection under test holds back
// uncommitted does not count.
int TestReconnectPg::count(const QString& table)
{
    Database probe;
    // Returns -1 when it cannot connect, so any expected count fails.
    if (!probe.open(m_settings))
        return -1;
    return probe.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

void TestReconnectPg::readAfterTheConnectionEnded()
{
    addSubject(m_db, QStringLiteral("A001"), QStringLiteral("张三"), QStringLiteral("女"), QDate(2000, 1, 1));
    const int before = m_db.scalar(QStringLiteral("select pg_backend_pid()")).toInt();
    endConnection();
    QCOMPARE(m_db.rows(QStringLiteral("select * from username")).size(), size_t(1));
    // A new process id shows that the read ran on a reopened connection.
    QVERIFY(m_db.scalar(QStringLiteral("select pg_backend_pid()")).toInt() != before);
    // Written over several lines, as the pages' longer statements are.
    endConnection();
    QCOMPARE(m_db.scalar(QStringLiteral("\n  select count(*)\n  from username")).toInt(), 1);
}

void TestReconnectPg::loneWriteAfterTheConnectionEnded()
{
    // A write outside a transaction after the loss is stored exactly once.
    endConnection();
    addSubject(m_db, QStringLiteral("A001"), QStringLiteral("张三"), QStringLiteral("女"), QDate(2000, 1, 1));
    QCOMPARE(count(QStringLiteral("username")), 1);
}

void TestReconnectPg::transactionCutShortRunsAgainOnce()
{
    int attempts = 0;
    // The first attempt loses its connection after A001. The whole body then runs again, and two
    // rows show that A001 was not stored twice.
    m_db.transaction([&] {
        ++attempts;
        addSubject(m_db, QStringLiteral("A001"), QStringLiteral("张三"), QStringLiteral("女"), QDate(2000, 1, 1));
        if (attempts == 1)
            endConnection();
        addSubject(m_db, QStringLiteral("B002"), QStringLiteral("李四"), QStringLiteral("男"), QDate(2001, 1, 1));
    });
    QCOMPARE(attempts, 2);
    QCOMPARE(count(QStringLiteral("username")), 2);

    // Lost twice: given up, and nothing of it stored.
    attempts = 0;
    try {
        // Every attempt ends its own connection, so after the second attempt the error reaches the
        // caller, C003 is not stored, and no transaction is left open.
        m_db.transaction([&] {
            ++attempts;
            addSubject(m_db, QStringLiteral("C003"), QStringLiteral("王五"), QStringLiteral("男"), QDate(2001, 1, 1));
            endConnection();
            m_db.run(QStringLiteral("select 1"));
        });
        QFAIL("the transaction went through");
    } catch (const DbError& e) {
        QVERIFY(e.connectionLost());
        QVERIFY2(e.message().startsWith(QStringLiteral("与数据库服务器的连接已断开")), qPrintable(e.message()));
    }
    QCOMPARE(attempts, 2);
    QCOMPARE(count(QStringLiteral("username")), 2);
    QVERIFY(!m_db.inTransaction());
}

void TestReconnectPg::resultSavedOnceAfterTheConnectionEnded()
{
    addSubject(m_db, QStringLiteral("A001"), QStringLiteral("张三"), QStringLiteral("女"), QDate(2000, 1, 1));
    StoredResult result;
    result.userId = QStringLiteral("A001");
    result.userName = QStringLiteral("张三");
    result.testName = QStringLiteral("测试量表");
    result.total = 10;
    result.factors = {{QStringLiteral("甲"), 4, 2, QStringLiteral("解释")}, {QStringLiteral("乙"), 6, 3, {}}};
    result.items = {{1, 2}, {2, 2}, {3, 3}, {4, 3}};
    endConnection();
    // The save runs after the loss, and the counts that follow show a single copy: one jg row, one
    // jgmx row per factor, and one jgmxx row per item.
    QCOMPARE(ResultStore(m_db).save(result), 1);
    QCOMPARE(count(QStringLiteral("jg")), 1);
    QCOMPARE(count(QStringLiteral("jgmx")), 2);
    QCOMPARE(count(QStringLiteral("jgmxx")), 4);
}

void TestReconnectPg::readOnlyStaysReadOnlyWhenReopened()
{
    ConnectionSettings settings = m_settings;
    settings.readOnly = true;
    m_db.close();
    QVERIFY2(m_db.open(settings), qPrintable(m_db.lastError()));
    // After the reopen, reads still work, but a write fails with a read-only error that does not
    // count as a lost connection.
    endConnection();
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from username")).toInt(), 0);
    try {
        addSubject(m_db, QStringLiteral("A001"), QStringLiteral("张三"), QStringLiteral("女"), QDate(2000, 1, 1));
        QFAIL("a read-only connection wrote");
    } catch (const DbError& e) {
        QVERIFY(!e.connectionLost());
        QVERIFY2(e.message().contains(QStringLiteral("read-only")), qPrintable(e.message()));
    }
}

void TestReconnectPg::outageIsReportedThenOvercome()
{
    addSubject(m_db, QStringLiteral("A001"), QStringLiteral("张三"), QStringLiteral("女"), QDate(2000, 1, 1));
    {
        // The server stays halted for this scope until end() is called.
        PgOutage outage;
        QVERIFY2(outage.halted(), qPrintable(outage.why()));
        QElapsedTimer clock;
        clock.start();
        // Every read during the outage fails as a lost connection, and a write fails too.
        for (int k = 0; k < 3; ++k) {
            try {
                m_db.rows(QStringLiteral("select * from username"));
                QFAIL("a read went through during the outage");
            } catch (const DbError& e) {
                QVERIFY(e.connectionLost());
                QVERIFY2(e.message().contains(QStringLiteral("连接")), qPrintable(e.message()));
            }
        }
        QVERIFY_THROWS_EXCEPTION(DbError, addSubject(m_db, QStringLiteral("B002"), QStringLiteral("李四"),
                                                     QStringLiteral("男"), QDate(2001, 1, 1)));
        // A stopped server refuses at once: nobody waits for the connect timeout.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        // Once the server is back, m_db reconnects for the next read and write.
        QVERIFY2(outage.end(), qPrintable(outage.why()));
    }
    QCOMPARE(m_db.rows(QStringLiteral("select * from username")).size(), size_t(1));
    addSubject(m_db, QStringLiteral("B002"), QStringLiteral("李四"), QStringLiteral("男"), QDate(2001, 1, 1));
    QCOMPARE(count(QStringLiteral("username")), 2);
    // The administrator's connection was ended by the outage as well, and came back by itself.
    QVERIFY(m_admin.scalar(QStringLiteral("select 1")).toInt() == 1);
}

void TestReconnectPg::closedConnectionStaysClosed()
{
    // After an explicit close, a statement throws a not-connected error that is not a lost
    // connection, and nothing reopens the connection.
    m_db.close();
    try {
        m_db.run(QStringLiteral("select 1"));
        QFAIL("a closed connection ran a statement");
    } catch (const DbError& e) {
        QCOMPARE(e.message(), QStringLiteral("数据库未连接"));
        QVERIFY(!e.connectionLost());
    }
    QVERIFY(!m_db.isOpen());
}

void TestReconnectPg::timeoutsAreSet()
{
    // The connection sets a one-minute statement timeout and a three-second connect timeout.
    QCOMPARE(m_db.scalar(QStringLiteral("show statement_timeout")).toString(), QStringLiteral("1min"));
    QVERIFY(m_db.connection().connectOptions().contains(QStringLiteral("connect_timeout=3")));
}

QTEST_GUILESS_MAIN(TestReconnectPg)
#include "tst_reconnect_pg.moc"
