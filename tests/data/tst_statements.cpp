// Statements on the local (SQLite) information database: names, parameters, aggregates,
// rounding, dates and refusals, from the case table shared with the PostgreSQL run.
#include "StatementCases.h"
#include "TestHome.h"

#include <QtTest>

#include <ctime>

class TestStatements : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { Clock::setFixed({}); }
    void statements_data()
    {
        StatementCases::addStatementColumns();
        StatementCases::addStatementRows(m_db->dialect());
    }
    void statements() { StatementCases::checkStatement(*m_db); }
    void refusals_data()
    {
        StatementCases::addErrorColumns();
        StatementCases::addErrorRows();
    }
    void refusals() { StatementCases::checkError(*m_db); }
    void readingSurvivesOtherStatements() { StatementCases::readingSurvivesOtherStatements(*m_db); }
    void datesAreStoredAsIsoText();
    void storedMomentsRead_data();
    void storedMomentsRead();

private:
    TestHome m_home;
    std::unique_ptr<Database> m_db;
};

void TestStatements::initTestCase()
{
    // A zone away from UTC, so that a date-time bound in UTC must be turned into local time.
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    Clock::setFixed(StatementCases::now());
    m_db = m_home.openInfo();
    StatementCases::fillFixture(*m_db);
}

// Comparisons and sorting on SQLite work on the stored text, so it must be the one ISO form
// whatever Qt type the value was bound with.
void TestStatements::datesAreStoredAsIsoText()
{
    const QVariant birth =
        m_db->scalar(QStringLiteral("select csdate from username where id=:p"), {QStringLiteral("A001")});
    QCOMPARE(birth.toString(), QStringLiteral("1990-05-01"));
    const QVariant saved = m_db->scalar(QStringLiteral("select timeing from jg where id=:p"), {1});
    QCOMPARE(saved.toString(), QStringLiteral("2009-03-15 14:07:00"));
    const QDateTime utc = QDateTime(QDate(2009, 3, 15), QTime(14, 7), Qt::LocalTime).toUTC();
    QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from jg where timeing=:p"), {utc}).toInt(), 1);
}

// Every form a date or date-time column may come back in, read as its wall clock.
void TestStatements::storedMomentsRead_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QDateTime>("moment");
    const QDateTime afternoon(QDate(2009, 3, 15), QTime(14, 7));
    QTest::newRow("date text") << QVariant(QStringLiteral("1990-05-01")) << QDateTime(QDate(1990, 5, 1), QTime(0, 0));
    QTest::newRow("minutes") << QVariant(QStringLiteral("2009-03-15 14:07")) << afternoon;
    QTest::newRow("seconds") << QVariant(QStringLiteral("2009-03-15 14:07:00")) << afternoon;
    QTest::newRow("T and milliseconds") << QVariant(QStringLiteral("2009-03-15T14:07:00.250"))
                                        << afternoon.addMSecs(250);
    QTest::newRow("blanks around") << QVariant(QStringLiteral(" 2009-03-15 14:07:00 ")) << afternoon;
    QTest::newRow("zone suffix keeps its wall clock") << QVariant(QStringLiteral("2009-03-15T14:07:00Z")) << afternoon;
    QTest::newRow("driver date") << QVariant(QDate(1990, 5, 1)) << QDateTime(QDate(1990, 5, 1), QTime(0, 0));
    QTest::newRow("driver date-time") << QVariant(afternoon) << afternoon;
    QTest::newRow("null") << QVariant() << QDateTime();
    QTest::newRow("not a date") << QVariant(QStringLiteral("1990-13-01")) << QDateTime();
    QTest::newRow("bad time") << QVariant(QStringLiteral("2009-03-15 25:07")) << QDateTime();
    QTest::newRow("short") << QVariant(QStringLiteral("1990-5-1")) << QDateTime();
}

void TestStatements::storedMomentsRead()
{
    QFETCH(QVariant, stored);
    QFETCH(QDateTime, moment);
    QCOMPARE(variantToDateTime(stored), moment);
    QCOMPARE(variantToDate(stored), moment.date());
    // Read as UTC the wall clock stays as stored.
    const QDateTime utc = variantToWallClock(stored);
    QCOMPARE(utc.date(), moment.date());
    QCOMPARE(utc.time(), moment.time());
}

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
