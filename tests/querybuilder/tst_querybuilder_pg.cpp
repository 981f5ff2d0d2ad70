// The query builder's conditions run on the network (PostgreSQL) information database.
#include "DaySearchCases.h"
#include "TestHome.h"

#include <QtTest>

class TestQueryBuilderPg : public QObject {
    Q_OBJECT
private slots:
    // A day searched on a timestamp column and on a date column.
    void findsWholeDays_data()
    {
        DaySearchCases::addColumns();
        DaySearchCases::addRows();
    }
    void findsWholeDays()
    {
        ConnectionSettings settings;
        QString why;
        if (!PgTestServer::createDatabase(QStringLiteral("querybuilder"), &settings, &why))
            QFAIL(qPrintable(why));
        Database db;
        QVERIFY2(db.open(settings), qPrintable(db.lastError()));
        DaySearchCases::findsWholeDays(db);
    }
};

QTEST_GUILESS_MAIN(TestQueryBuilderPg)
#include "tst_querybuilder_pg.moc"
