// Per-test statistics and grouped summaries on the network (PostgreSQL) information database:
// the same case table as the local run.
#include "AnalysisCases.h"
#include "TestHome.h"

#include <QtTest>

// The same AnalysisCases checks as the SQLite run, on a PostgreSQL database created for this test.
class TestStatisticsPg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Set before the fixture is filled, as in the SQLite run, so times and ages computed from
        // it agree with the cases.
        Clock::setFixed(AnalysisCases::now());
        ConnectionSettings settings;
        QString why;
        // createDatabase fills settings or gives the reason; without a server the whole test stops
        // with that reason.
        if (!PgTestServer::createDatabase(QStringLiteral("statistics"), &settings, &why))
            QFAIL(qPrintable(why));
        // Opens with the settings createDatabase produced; lastError explains a failure.
        QVERIFY2(m_db.open(settings), qPrintable(m_db.lastError()));
        AnalysisCases::fillFixture(m_db);
    }
    void cleanupTestCase() { Clock::setFixed({}); }
    void testStatistics() { AnalysisCases::checkTestStatistics(m_db); }
    void emptyTables() { AnalysisCases::checkEmptyTables(m_db); }
    // Same data rows as the SQLite run, so a difference between engines shows as a failing row.
    void summaryCombinations_data()
    {
        AnalysisCases::addSummaryColumns();
        AnalysisCases::addSummaryRows();
    }
    void summaryCombinations() { AnalysisCases::checkSummaryCombination(m_db); }
    void summaryValues_data()
    {
        AnalysisCases::addSummaryValueColumns();
        AnalysisCases::addSummaryValueRows();
    }
    void summaryValues() { AnalysisCases::checkSummaryValues(m_db); }
    void ageBand_data()
    {
        AnalysisCases::addAgeBandColumns();
        AnalysisCases::addAgeBandRows();
    }
    void ageBand() { AnalysisCases::checkAgeBand(m_db); }

private:
    // Held by value and opened from settings, unlike the SQLite run's database from openInfo.
    Database m_db;
};

QTEST_GUILESS_MAIN(TestStatisticsPg)
#include "tst_statistics_pg.moc"
