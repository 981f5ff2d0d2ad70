// Result ids and saves on the local (SQLite) information database, including two processes
// saving into one file at once.
#include "ResultIdCases.h"
#include "TestHome.h"

#include <QtTest>

// Each slot makes its own TestHome, opens the information database through it and hands that
// database to the ResultIdCases check of the same name, so the slots share no database.
class TestResultIds : public QObject {
    Q_OBJECT
private slots:
    void firstIdIsOneThenMaxPlusOne()
    {
        TestHome home;
        ResultIdCases::firstIdIsOneThenMaxPlusOne(*home.openInfo());
    }
    void saveWritesTheWholeResult()
    {
        TestHome home;
        ResultIdCases::saveWritesTheWholeResult(*home.openInfo());
    }
    void shorterSavesLeaveColumnsNull()
    {
        TestHome home;
        ResultIdCases::shorterSavesLeaveColumnsNull(*home.openInfo());
    }
    void multiRowSaveStoresWhatRowByRowStores()
    {
        TestHome home;
        ResultIdCases::multiRowSaveStoresWhatRowByRowStores(*home.openInfo());
    }
    // QtTest runs refusedSaveLeavesNothing once for each row added here, with the columns these
    // two calls declare.
    void refusedSaveLeavesNothing_data()
    {
        ResultIdCases::addRollbackColumns();
        ResultIdCases::addRollbackRows();
    }
    void refusedSaveLeavesNothing();
    void concurrentSavesKeepResultsApart();
};

void TestResultIds::refusedSaveLeavesNothing()
{
    TestHome home;
    // The case gets a function that opens the database rather than an open database, so it opens
    // its connections itself; the lambda holds home by reference and is only used within this
    // call.
    ResultIdCases::refusedSaveLeavesNothing([&] { return home.openInfo(); });
}

void TestResultIds::concurrentSavesKeepResultsApart()
{
    TestHome home;
    auto db = home.openInfo();
    // The argument list names the engine and the same file db has open, so the second saver writes
    // into the very file this connection is using.
    ResultIdCases::concurrentSavesKeepResultsApart(*db, {QStringLiteral("--sqlite"), home.infoFile()});
}

QTEST_GUILESS_MAIN(TestResultIds)
#include "tst_result_ids.moc"
