// The raw data export on the network (PostgreSQL) information database, from the cases shared by both engines.
#include "ExportCases.h"
#include "TestHome.h"

#include <QtTest>

// The same ExportCases cases as the SQLite run, on a PostgreSQL database created for this test.
class TestResultExportPg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Set before the fixture is filled, as in the SQLite run, so both engines see the same
        // times.
        Clock::setFixed(AnalysisCases::now());
        ConnectionSettings settings;
        QString why;
        // createDatabase fills settings or gives the reason it failed; without a server the whole
        // test stops with that reason.
        if (!PgTestServer::createDatabase(QStringLiteral("resultexport"), &settings, &why))
            QFAIL(qPrintable(why));
        // Opens with the settings createDatabase produced; lastError explains a failure.
        QVERIFY2(m_db.open(settings), qPrintable(m_db.lastError()));
        AnalysisCases::fillFixture(m_db);
        ExportCases::addItems(m_db);
    }
    void cleanupTestCase() { Clock::setFixed({}); }
    void workbookOfAllTests() { ExportCases::workbookOfAllTests(m_db); }
    void csvOfOneTestWithCondition() { ExportCases::csvOfOneTestWithCondition(m_db); }
    void savReadsBack() { ExportCases::savReadsBack(m_db); }
    void nothingMatchedWritesNothing() { ExportCases::nothingMatchedWritesNothing(m_db); }
    void manyPages() { ExportCases::manyPages(m_db); }

private:
    // Held by value and opened from settings, unlike the SQLite run's database from openInfo.
    Database m_db;
};

QTEST_GUILESS_MAIN(TestResultExportPg)
#include "tst_resultexport_pg.moc"
