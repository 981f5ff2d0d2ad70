// The schema version checks shared by both engines: an upgrade from version 1 keeps every row
// and ends with the tables of a fresh database; a newer database and a failed upgrade are left
// exactly as they were.
#pragma once

#include "TestHome.h"
#include "data/Database.h"
#include "data/SchemaVersion.h"
#include "data/SqlScript.h"

#include <QFile>
#include <QSqlField>
#include <QSqlRecord>
#include <QTest>

namespace SchemaVersionCases {

// The version-1 schema of an engine, as the first release shipped it.
inline QString versionOneScript(bool postgres)
{
    QFile f((testSourceDir() + QStringLiteral("/tests/data/schema-v1/%1"))
                .arg(postgres ? QStringLiteral("qovinfodb.sql") : QStringLiteral("infodb_sqlite.sql")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString script;
    // The network script also creates its catalog; the test has made the database already.
    for (const QString& statement : splitSqlScript(QString::fromUtf8(f.readAll())))
        if (!statement.startsWith(QLatin1String("CREATE DATABASE"), Qt::CaseInsensitive))
            script += statement + QStringLiteral(";\n");
    return script;
}

// One row in every table of version 1, Chinese texts and dates included.
inline void fillVersionOne(Database& db)
{
    db.run("insert into username (id,name,xb,csdate,tel,TESTGROU,address) values (:a,:b,:c,:d,:e,:f,:g)",
           {"A001", "张三", "男", QDate(2001, 2, 3), "010-1234", "正常组", "北京市"});
    db.run("insert into username (id,name,xb,csdate) values (:a,:b,:c,:d)", {"B002", "李四", "女", QDate(1990, 12, 31)});
    db.run("insert into jg (id,userid,username,hmna,timeing,sumcount,type,avgcount,maxavgcount,tmc,bgr) "
           "values (:a,:b,:c,:d,:e,:f,:g,:h,:i,:j,:k)",
           {7, "A001", "张三", "测试量表", QDateTime(QDate(2024, 5, 6), QTime(7, 8)), 37.5, "结论文字", 2.5, 5, 4, "王医生"});
    db.run("insert into jgmx (jgid,hmna,sumcount,avgcount,type) values (:a,:b,:c,:d,:e)", {7, "因子1", 3.0, 1.5, "说明"});
    db.run("insert into jgmxx (jgid,topid,sorc) values (:a,:b,:c)", {7, "题号：1", 2.0});
    db.run("insert into testsave (hmid,userid,topid,ch) values (:a,:b,:c,:d)", {81, "A001", 0, "ac"});
    db.run("insert into testsave (hmid,userid,topid,ch) values (:a,:b,:c,:d)", {81, "A001", 1, "bc"});
    db.run("insert into usebb (mzh,name,xb,csdate,hwno) values (:a,:b,:c,:d,:e)", {"M1", "小明", "男", QDate(2020, 1, 1), 2});
    db.run("insert into usekb (mzh,hwno,hwdate,hcm,wkg,cx,addr,tel) values (:a,:b,:c,:d,:e,:f,:g,:h)",
           {"M1", 1, QDate(2021, 1, 1), "80", "10.5", "城市", "上海", "123"});
    db.run("insert into usexg (mzh,hwno,name,ral,tel) values (:a,:b,:c,:d,:e)", {"M1", 1, "母亲", "母", "456"});
    db.run("insert into usexx (mzh,hwno,hmlr,hmjg) values (:a,:b,:c,:d)", {"M1", 1, "睡眠", "好"});
}

inline const QStringList& versionOneTables()
{
    static const QStringList tables{"username", "jg", "jgmx", "jgmxx", "testsave", "usebb", "usekb", "usexg", "usexx"};
    return tables;
}

// Every row of every version-1 table as text, in a stable order.
inline QStringList dump(Database& db)
{
    QStringList out;
    for (const QString& table : versionOneTables()) {
        const QSqlRecord columns = db.connection().record(table);
        QStringList names;
        for (int i = 0; i < columns.count(); ++i)
            names << columns.fieldName(i);
        for (const QSqlRecord& row : db.rows(QStringLiteral("select * from %1 order by %2").arg(table, names.join(',')))) {
            QStringList values;
            for (int i = 0; i < row.count(); ++i)
                values << row.fieldName(i) + QLatin1Char('=') + row.value(i).toString();
            out << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return out;
}

// Table name -> lower-case column names, for the tables of interest.
inline QStringList columnsOf(Database& db, const QString& table)
{
    const QSqlRecord record = db.connection().record(table);
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i).toLower();
    return names;
}

inline void upgradeFromVersionOneKeepsEveryRow(Database& v1, Database& fresh)
{
    fillVersionOne(v1);
    const QStringList before = dump(v1);
    QCOMPARE(before.size(), 11);
    QCOMPARE(SchemaVersion::read(v1), 1);

    const SchemaVersion::Outcome outcome = SchemaVersion::upgrade(v1);
    QVERIFY2(outcome.status == SchemaVersion::Status::Upgraded, qPrintable(outcome.message));
    QCOMPARE(outcome.found, 1);
    QCOMPARE(SchemaVersion::read(v1), SchemaVersion::kCurrent);
    QCOMPARE(dump(v1), before);
    QCOMPARE(v1.scalar("select count(*) from schemaversion").toInt(), 1);

    // The upgraded database has what a fresh one has.
    for (const QString& table : versionOneTables() + QStringList{"testjournal", "schemaversion"})
        QCOMPARE(columnsOf(v1, table), columnsOf(fresh, table));
    QCOMPARE(SchemaVersion::read(fresh), SchemaVersion::kCurrent);

    // Upgraded once: the next start finds it current.
    QCOMPARE(SchemaVersion::upgrade(v1).status, SchemaVersion::Status::Current);
    QCOMPARE(dump(v1), before);
}

inline void newerSchemaIsRefusedUntouched(Database& db)
{
    fillVersionOne(db);
    db.run("update schemaversion set version=:v", {SchemaVersion::kCurrent + 1});
    const QStringList before = dump(db);
    const SchemaVersion::Outcome outcome = SchemaVersion::upgrade(db);
    QCOMPARE(outcome.status, SchemaVersion::Status::TooNew);
    QVERIFY(!outcome.usable());
    QCOMPARE(outcome.found, SchemaVersion::kCurrent + 1);
    QCOMPARE(outcome.message, SchemaVersion::tooNewMessage(SchemaVersion::kCurrent + 1));
    QVERIFY(outcome.message.contains(QStringLiteral("更新版本的程序")));
    QCOMPARE(SchemaVersion::read(db), SchemaVersion::kCurrent + 1);
    QCOMPARE(dump(db), before);
}

// A version-1 database that cannot take the upgrade (a table of the same name is in the way):
// nothing of the upgrade stays behind.
inline void failedUpgradeLeavesVersionOne(Database& v1)
{
    fillVersionOne(v1);
    v1.run("create table testjournal (x integer)");
    const QStringList before = dump(v1);
    const SchemaVersion::Outcome outcome = SchemaVersion::upgrade(v1);
    QCOMPARE(outcome.status, SchemaVersion::Status::Failed);
    QVERIFY(outcome.message.contains(QStringLiteral("升级到版本")));
    QCOMPARE(SchemaVersion::read(v1), 1);
    QVERIFY(!v1.connection().tables().contains("schemaversion", Qt::CaseInsensitive));
    QCOMPARE(columnsOf(v1, "testjournal"), QStringList{"x"});
    QCOMPARE(dump(v1), before);
}

} // namespace SchemaVersionCases
