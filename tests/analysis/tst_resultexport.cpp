// The raw data export on the local (SQLite) information database, from the cases shared by both engines.
#include "ExportCases.h"
#include "TestHome.h"

#include <QtTest>

// Each slot forwards to the ExportCases case of the same name, so this SQLite run and the
// PostgreSQL run check one set of expectations.
class TestResultExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Fixed before the fixture is filled so the time-based values the cases expect match.
        Clock::setFixed(AnalysisCases::now());
        m_db = m_home.openInfo();
        QVERIFY(m_db && m_db->isOpen());
        AnalysisCases::fillFixture(*m_db);
        // Item rows on top of the fixture, needed by the cases that write item scores.
        ExportCases::addItems(*m_db);
    }
    void cleanupTestCase() { Clock::setFixed({}); }
    void workbookOfAllTests() { ExportCases::workbookOfAllTests(*m_db); }
    void csvOfOneTestWithCondition() { ExportCases::csvOfOneTestWithCondition(*m_db); }
    void savReadsBack() { ExportCases::savReadsBack(*m_db); }
    void nothingMatchedWritesNothing() { ExportCases::nothingMatchedWritesNothing(*m_db); }
    void manyPages() { ExportCases::manyPages(*m_db); }

private:
    TestHome m_home;
    // Owned here; openInfo gives the database inside the temporary home.
    std::unique_ptr<Database> m_db;
};

QTEST_GUILESS_MAIN(TestResultExport)
#include "tst_resultexport.moc"
