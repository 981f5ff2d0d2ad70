// Per-test statistics and grouped summaries on the local (SQLite) information database, from
// the case table shared with the PostgreSQL run.
#include "AnalysisCases.h"
#include "TestHome.h"

#include <QtTest>

// Each slot hands its work to AnalysisCases; the _data slots add the same columns and rows as the
// PostgreSQL run, so both engines check one case table.
class TestStatistics_ : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Fixed before the fixture is filled so values computed from the current time match the
        // cases.
        Clock::setFixed(AnalysisCases::now());
        m_db = m_home.openInfo();
        QVERIFY(m_db && m_db->isOpen());
        AnalysisCases::fillFixture(*m_db);
    }
    void cleanupTestCase() { Clock::setFixed({}); }
    void testStatistics() { AnalysisCases::checkTestStatistics(*m_db); }
    void emptyTables() { AnalysisCases::checkEmptyTables(*m_db); }
    // Columns and rows for every combination of summary categories the cases list.
    void summaryCombinations_data()
    {
        AnalysisCases::addSummaryColumns();
        AnalysisCases::addSummaryRows();
    }
    void summaryCombinations() { AnalysisCases::checkSummaryCombination(*m_db); }
    void summaryValues_data()
    {
        AnalysisCases::addSummaryValueColumns();
        AnalysisCases::addSummaryValueRows();
    }
    void summaryValues() { AnalysisCases::checkSummaryValues(*m_db); }
    // Columns and rows for the age band cases, which depend on the fixed clock.
    void ageBand_data()
    {
        AnalysisCases::addAgeBandColumns();
        AnalysisCases::addAgeBandRows();
    }
    void ageBand() { AnalysisCases::checkAgeBand(*m_db); }

private:
    TestHome m_home;
    // Owned here; openInfo gives the database inside the temporary home.
    std::unique_ptr<Database> m_db;
};

QTEST_GUILESS_MAIN(TestStatistics_)
#include "tst_statistics.moc"
