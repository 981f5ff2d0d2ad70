// Searches for a day on either engine: a date field over the result time, which holds date and
// time, and over a birth date, which holds dates only.
#pragma once

#include "TestHome.h"

#include "data/ResultStore.h"
#include "querybuilder/TZTQueryEx.h"

#include <QTest>

namespace DaySearchCases {

// Results at the edges of 2026-12-11 and on the days around it; the ids name them.
//  1: 12-10 23:59  2: 12-11 00:00  3: 12-11 10:30  4: 12-11 23:59  5: 12-12 00:00  6: no time
inline void addResults(Database& db)
{
    const QDateTime times[] = {
        QDateTime(QDate(2026, 12, 10), QTime(23, 59)), QDateTime(QDate(2026, 12, 11), QTime(0, 0)),
        QDateTime(QDate(2026, 12, 11), QTime(10, 30)), QDateTime(QDate(2026, 12, 11), QTime(23, 59)),
        QDateTime(QDate(2026, 12, 12), QTime(0, 0)),   QDateTime()};
    for (int i = 0; i < 6; ++i)
        db.run(QStringLiteral("insert into jg (id,userid,timeing) values (:p,:o,:y)"),
               {i + 1, QStringLiteral("U1"),
                times[i].isValid() ? QVariant(times[i]) : QVariant(QMetaType(QMetaType::QDateTime))});
    addSubject(db, QStringLiteral("S1"), QStringLiteral("甲"), QStringLiteral("男"), QDate(2026, 12, 10));
    addSubject(db, QStringLiteral("S2"), QStringLiteral("乙"), QStringLiteral("男"), QDate(2026, 12, 11));
    addSubject(db, QStringLiteral("S3"), QStringLiteral("丙"), QStringLiteral("男"), QDate(2026, 12, 12));
}

inline void addColumns()
{
    QTest::addColumn<int>("comparison"); // position in comparisonsFor(Date)
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("results");  // ids of jg found by 测试时间
    QTest::addColumn<QString>("subjects"); // ids of username found by 出生日期
}

inline void addRows()
{
    QTest::newRow("等于 a day finds every time on it") << 0 << "2026-12-11" << "2,3,4" << "S2";
    QTest::newRow("不等于 a day finds the other days") << 1 << "2026-12-11" << "1,5" << "S1,S3";
    QTest::newRow("大于 a day starts the day after") << 2 << "2026-12-11" << "5" << "S3";
    QTest::newRow("大于或等于 a day includes it whole") << 3 << "2026-12-11" << "2,3,4,5" << "S2,S3";
    QTest::newRow("小于 a day ends the day before") << 4 << "2026-12-11" << "1" << "S1";
    QTest::newRow("小于或等于 a day includes it whole") << 5 << "2026-12-11" << "1,2,3,4" << "S1,S2";
    QTest::newRow("等于 a day without results") << 0 << "2026-12-13" << "" << "";
}

inline QString ids(Database& db, const QString& sql)
{
    QStringList found;
    for (const QSqlRecord& r : db.rows(sql))
        found << r.value(0).toString();
    return found.join(QLatin1Char(','));
}

// The condition as the result list and the subject list render it on db's engine.
inline void findsWholeDays(Database& db)
{
    QFETCH(int, comparison);
    QFETCH(QString, day);
    QFETCH(QString, results);
    QFETCH(QString, subjects);
    addResults(db);

    TZTQueryEx onResults;
    onResults.setConnection(&db);
    onResults.addField(QStringLiteral("jg"), QStringLiteral("timeing"), TFieldType::Date, QStringLiteral("测试时间"))
        .setHoldsDateTimes(true);
    QString message;
    const auto term = makeTerm({false, &onResults.field(0), comparison, day, day}, &message);
    QVERIFY2(term, qPrintable(message));
    onResults.Terms().add(*term);
    QCOMPARE(ids(db, QStringLiteral("select id from jg where ") + onResults.QueryTerm() + QStringLiteral(" order by id")),
             results);

    TZTQueryEx onSubjects;
    onSubjects.setConnection(&db);
    onSubjects.addField(QStringLiteral("username"), QStringLiteral("csdate"), TFieldType::Date,
                        QStringLiteral("出生日期"));
    const auto birthTerm = makeTerm({false, &onSubjects.field(0), comparison, day, day}, &message);
    QVERIFY2(birthTerm, qPrintable(message));
    onSubjects.Terms().add(*birthTerm);
    // A column of dates keeps the plain comparison.
    QVERIFY(onSubjects.QueryTerm().startsWith(QStringLiteral(" username.csdate  ")));
    QCOMPARE(ids(db, QStringLiteral("select id from username where ") + onSubjects.QueryTerm()
                         + QStringLiteral(" order by id")),
             subjects);
}

} // namespace DaySearchCases
