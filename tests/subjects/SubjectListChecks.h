// Checks of the subject rows shared by the local and the network database tests.
#pragma once

#include "TestHome.h"

#include "querybuilder/TZTQueryEx.h"
#include "subjects/SubjectList.h"

#include <QTest>

namespace SubjectListChecks {

// Runs a query that yields one value and converts it with toInt(), so it suits count(*)
// statements; params bind in order to the named placeholders.
inline int count(Database& db, const QString& sql, const QVariantList& params = {}) {
    return db.scalar(sql, params).toInt();
}

// Rows that belong to a subject: its results, their factor and item rows, its saved progress.
struct Owned {
    // Row counts in username, jg, jgmx, jgmxx and testsave for one subject id, in the order
    // owned() fills them.
    int subjects, results, factors, items, progress;
    // The defaulted comparison lets QCOMPARE check all five counts at once.
    bool operator==(const Owned&) const = default;
};

// Factor and item rows have no subject column, so they are counted through the jg ids whose userid
// is the subject.
inline Owned owned(Database& db, const QString& id) {
    return {
        count(db, QStringLiteral("select count(*) from username where id=:i"), {id}),
        count(db, QStringLiteral("select count(*) from jg where userid=:i"), {id}),
        count(db,
              QStringLiteral("select count(*) from jgmx where jgid in (select id from jg where userid=:i)"),
              {id}),
        count(db,
              QStringLiteral("select count(*) from jgmxx where jgid in (select id from jg where userid=:i)"),
              {id}),
        count(db, QStringLiteral("select count(*) from testsave where userid=:i"), {id})};
}

// Inserts one testsave row per answer, with topid running from 0 to answers-1 and the same ch text
// each time; for example, answers 3 gives topid 0, 1 and 2.
inline void saveProgress(Database& db, const QString& userId, int hmid, int answers) {
    for (int k = 0; k < answers; ++k)
        db.run(QStringLiteral("insert into testsave (hmid,userid,topid,ch) values (:h,:u,:t,:c)"),
               {hmid, userId, k, QStringLiteral("ac")});
}

// Two subjects with results and saved progress; A1 has two results.
inline QList<int> twoSubjectsWithResults(Database& db) {
    addSubject(db, QStringLiteral("A1"), QStringLiteral("张三"), QStringLiteral("男"), QDate(1990, 1, 1));
    addSubject(db, QStringLiteral("B2"), QStringLiteral("李四"), QStringLiteral("女"), QDate(1992, 2, 2));
    const int a =
        addStoredResult(db, QStringLiteral("A1"), QStringLiteral("张三"), QStringLiteral("测试量表"), 2, 4);
    const int b =
        addStoredResult(db, QStringLiteral("B2"), QStringLiteral("李四"), QStringLiteral("测试量表"), 3, 5);
    const int c =
        addStoredResult(db, QStringLiteral("A1"), QStringLiteral("张三"), QStringLiteral("另一量表"), 4, 6);
    // A1 gets 3+2=5 progress rows over two hmid values and B2 gets 4; cascadeDelete expects these
    // totals.
    saveProgress(db, QStringLiteral("A1"), 18, 3);
    saveProgress(db, QStringLiteral("A1"), 48, 2);
    saveProgress(db, QStringLiteral("B2"), 18, 4);
    // Result ids in creation order: A1's first, B2's, then A1's second.
    return {a, b, c};
}

inline void cascadeDelete(Database& db) {
    twoSubjectsWithResults(db);
    // The expected counts are sums over A1's two results: 2+4=6 factor rows and 4+6=10 item rows,
    // matching the last two arguments passed to addStoredResult.
    QCOMPARE(owned(db, QStringLiteral("A1")), (Owned{1, 2, 6, 10, 5}));
    const Owned other = owned(db, QStringLiteral("B2"));
    SubjectList(db).remove(QStringLiteral("A1"));
    QCOMPARE(owned(db, QStringLiteral("A1")), (Owned{0, 0, 0, 0, 0}));
    // B2 is captured before the removal, so any change to its rows shows that the delete reached
    // past A1.
    QCOMPARE(owned(db, QStringLiteral("B2")), other);
    // Fixes B2's counts as well, so the comparison above cannot pass merely because both sides are
    // empty.
    QCOMPARE(other, (Owned{1, 1, 3, 5, 4}));

    // A subject without results: nothing else changes.
    addSubject(db, QStringLiteral("C3"), QStringLiteral("王五"), QStringLiteral("男"), QDate(1980, 3, 3));
    SubjectList(db).remove(QStringLiteral("C3"));
    // After C3 goes, only B2's rows remain: 1 subject, 1 result, 3 factor rows and 4 progress
    // rows.
    QCOMPARE(count(db, QStringLiteral("select count(*) from username")), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from jg")), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from jgmx")), 3);
    QCOMPARE(count(db, QStringLiteral("select count(*) from testsave")), 4);
}

// refuseSql makes the database refuse the last statement of the cascade.
inline void failedCascadeKeepsEverything(Database& db, const QStringList& refuseSql) {
    twoSubjectsWithResults(db);
    const Owned before = owned(db, QStringLiteral("A1"));
    // These statements run before the removal, so the refusal happens part way through the
    // cascade.
    for (const QString& sql : refuseSql)
        db.run(sql);
    bool refused = false;
    try {
        SubjectList(db).remove(QStringLiteral("A1"));
    } catch (const DbError&) {
        refused = true;
    }
    // The removal has to report the refusal as a DbError rather than succeed silently.
    QVERIFY(refused);
    // None of the steps that ran before the refused one may stay applied.
    QCOMPARE(owned(db, QStringLiteral("A1")), before);
    // The failed removal must also leave no transaction open on the connection.
    QVERIFY(!db.inTransaction());
}

inline void writesAndRefusals(Database& db) {
    SubjectList list(db);
    SubjectRecord s{QStringLiteral("ab12"), QStringLiteral("张三"), QStringLiteral("男"),
                    QDate(2001, 5, 6),      QStringLiteral("123"),  QStringLiteral("正常组"),
                    QStringLiteral("北京")};
    list.insert(s);
    // The id is given as "ab12" and read back as "AB12", so insert stores ids in upper case.
    QCOMPARE(db.scalar(QStringLiteral("select id from username")).toString(), QStringLiteral("AB12"));
    QCOMPARE(variantToDate(db.scalar(QStringLiteral("select csdate from username"))), QDate(2001, 5, 6));

    struct Case {
        const char* id;
        QString message;
    };
    // Each case copies the stored record and changes only the id, so each refusal comes from the
    // id alone. The duplicate uses the upper-case form that is already stored.
    const Case cases[] = {
        {"AB12", QStringLiteral("用户ID不能重复,该用户ID已经存在!")},
        {"", QStringLiteral("用户ID不能为空,请填写后再保存!")},
        {"ABCDEFGHIJK", QStringLiteral("输入的内容超过了允许的长度(用户ID最长为10位),请修改后再保存!")},
    };
    for (const Case& c : cases) {
        SubjectRecord bad = s;
        bad.id = QLatin1String(c.id);
        QString message;
        try {
            list.insert(bad);
        } catch (const DbError& e) {
            message = list.refusalText(e);
        }
        QCOMPARE(message, c.message);
    }
    // Only the first insert is stored; all three refusals leave the table as it was.
    QCOMPARE(count(db, QStringLiteral("select count(*) from username")), 1);

    s.name = QStringLiteral("张三丰");
    // An invalid date and an empty phone text are expected to reach the row as SQL NULL, as the
    // checks below require.
    s.birth = QDate();
    s.tel.clear();
    list.update(QStringLiteral("AB12"), s);
    const QSqlRecord row = db.rows(QStringLiteral("select * from username")).front();
    QCOMPARE(row.value(QStringLiteral("name")).toString(), QStringLiteral("张三丰"));
    QVERIFY(row.value(QStringLiteral("csdate")).isNull());
    QVERIFY(row.value(QStringLiteral("tel")).isNull());
}

// A name with an apostrophe is found by the list's search and nothing else changes.
inline void apostropheSearch(Database& db) {
    // These names test an apostrophe at the start, in the middle and at the end, plus one name
    // without it. S2 shows that the apostrophe is not dropped when comparing.
    for (const auto& [id, name] :
         {std::pair{"S1", "O'Brien"}, {"S2", "OBrien"}, {"S3", "O'"}, {"S4", "张'三"}})
        addSubject(db, QLatin1String(id), QString::fromUtf8(name), QStringLiteral("男"), QDate(2000, 1, 1));
    TZTQueryEx query;
    SubjectList::configureQuery(query);
    query.setDateTimeCompart(db.dialect().dateDelimiter());
    auto search = [&](int comparison, const QString& value) {
        query.Terms().clear();
        QString message;
        // Each call replaces the single condition on query field 1 with one built from the given
        // comparison and value.
        query.Terms().add(*makeTerm({false, &query.field(1), comparison, value, value}, &message));
        QStringList ids;
        // The order by clause makes the id lists comparable independent of engine row order.
        for (const QSqlRecord& r :
             db.rows(SubjectList::listSql(query.QueryTerm()) + QStringLiteral(" order by id")))
            ids << r.value(0).toString();
        return ids;
    };
    QCOMPARE(search(0, QStringLiteral("O'Brien")), QStringList({"S1"}));
    // Only S2 lacks an apostrophe, so S1, S3 and S4 are listed.
    QCOMPARE(search(6, QStringLiteral("'")), QStringList({"S1", "S3", "S4"}));
    QCOMPARE(search(8, QStringLiteral("O'")), QStringList({"S1", "S3"}));
    // Quote-breaking text must be compared as a plain name, so it matches nobody.
    QCOMPARE(search(0, QStringLiteral("x' or '1'='1")), QStringList());
    QCOMPARE(search(0, QStringLiteral("'; delete from username; --")), QStringList());
    // The table still has all four rows, so the embedded delete never ran.
    QCOMPARE(count(db, QStringLiteral("select count(*) from username")), 4);
    // No condition lists everyone instead of ending the statement in "where ".
    query.Terms().clear();
    // The expected text includes the double spaces exactly as listSql renders them.
    QCOMPARE(SubjectList::listSql(query.QueryTerm()), QStringLiteral("select  *  from username"));
    QCOMPARE(int(db.rows(SubjectList::listSql(query.QueryTerm())).size()), 4);
}

// An over-long text in any column is refused before it is written, the same way on both
// engines, and the message names the field; the rows stay as they were.
inline void columnLimits_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("message");
    const QString text = QStringLiteral("输入的内容超过了允许的长度(%1最长为%2位),请修改后再保存!");
    // Each refusal row is one character over its limit; for example, an id of 11 characters
    // against a limit of 10.
    QTest::newRow("用户ID") << "id" << 11 << text.arg("用户ID").arg(10);
    QTest::newRow("姓名") << "name" << 51 << text.arg("姓名").arg(50);
    QTest::newRow("性别") << "xb" << 3 << text.arg("性别").arg(2);
    QTest::newRow("联系电话") << "tel" << 31 << text.arg("联系电话").arg(30);
    QTest::newRow("测试分组") << "group" << 11 << text.arg("测试分组").arg(10);
    QTest::newRow("家庭住址") << "address" << 101 << text.arg("家庭住址").arg(100);
    // Exactly at the limit no message is expected, so the write must succeed.
    QTest::newRow("家庭住址 at its limit") << "address" << 100 << QString();
}

inline void columnLimits(Database& db) {
    QFETCH(QString, field);
    QFETCH(int, length);
    QFETCH(QString, message);
    SubjectList list(db);
    const SubjectRecord good{QStringLiteral("K1"), QStringLiteral("王五"), QStringLiteral("男"), QDate(2001, 5, 6),
                             QStringLiteral("123"), QStringLiteral("正常组"), QStringLiteral("北京")};
    list.insert(good);
    // Chinese characters count one each, as both engines count them.
    const QString longText(length, QChar(0x5b57));
    SubjectRecord bad = good;
    bad.id = QStringLiteral("K2");
    // Any field name not matched earlier falls through to the address.
    QString* target = field == "id" ? &bad.id : field == "name" ? &bad.name : field == "xb" ? &bad.sex
                    : field == "tel" ? &bad.tel : field == "group" ? &bad.group : &bad.address;
    *target = field == "id" ? QString(length, QLatin1Char('K')) : longText;
    // Each value is tried first as an insert of K2 and then as an update of K1.
    for (bool update : {false, true}) {
        QString shown;
        try {
            if (update)
                list.update(QStringLiteral("K1"), bad);
            else
                list.insert(bad);
        } catch (const DbError& e) {
            shown = list.refusalText(e);
        }
        QCOMPARE(shown, message);
        if (!message.isEmpty())
            QCOMPARE(count(db, QStringLiteral("select count(*) from username where name=:n"), {good.name}), 1);
        // At the limit the insert stores K2, so the update pass is skipped.
        if (!update && message.isEmpty())
            break; // stored: nothing left to refuse
    }
}

// The ids of the subjects whose name matches one condition of the list's search, rendered
// for the engine of db.
inline QStringList searchNames(Database& db, int comparison, const QString& value) {
    TZTQueryEx query;
    SubjectList::configureQuery(query);
    // Unlike the search in apostropheSearch, a connection is set here, so the condition can be
    // rendered for db's engine.
    query.setConnection(&db);
    query.setDateTimeCompart(db.dialect().dateDelimiter());
    QString message;
    query.Terms().add(*makeTerm({false, &query.field(1), comparison, value, value}, &message));
    QStringList ids;
    for (const QSqlRecord& r : db.rows(SubjectList::listSql(query.QueryTerm()) + QStringLiteral(" order by id")))
        ids << r.value(0).toString();
    return ids;
}

// Pattern comparisons give the same rows on both engines: letters match whatever their case,
// and a typed "%", "_" or "\" is that character, not a wildcard or an escape.
inline void likeCases_data() {
    QTest::addColumn<int>("comparison");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("ids");
    // "ann" in any case matches Anna, anna, ANNA_1 and annaX1.
    QTest::newRow("包含 any case") << 6 << "ann" << QStringList{"S1", "S2", "S3", "S7"};
    QTest::newRow("左边等于 upper case") << 8 << "AN" << QStringList{"S1", "S2", "S3", "S7"};
    QTest::newRow("右边等于 upper case") << 10 << "NA" << QStringList{"S1", "S2"};
    // As a wildcard, "_" would also match "aX1" in annaX1 (S7). Only ANNA_1 is expected, so the
    // underscore must be literal.
    QTest::newRow("包含 _ is literal") << 6 << "a_1" << QStringList{"S3"};
    QTest::newRow("包含 % is literal") << 6 << "%" << QStringList{"S4"};
    QTest::newRow("左边等于 with %") << 8 << "50%" << QStringList{"S4"};
    QTest::newRow("右边等于 \\") << 10 << "\\" << QStringList{"S8"};
    QTest::newRow("包含 \\") << 6 << "\\" << QStringList{"S5", "S8"};
    QTest::newRow("左边等于 a\\") << 8 << "A\\" << QStringList{"S5"};
    QTest::newRow("不包含 a") << 7 << "a" << QStringList{"S4", "S6", "S8"};
    QTest::newRow("左边不等于 anna") << 9 << "anna" << QStringList{"S4", "S5", "S6", "S8"};
    QTest::newRow("右边不等于 \\") << 11 << "\\" << QStringList{"S1", "S2", "S3", "S4", "S5", "S6", "S7"};
    QTest::newRow("包含 Chinese") << 6 << "三" << QStringList{"S6"};
}

inline void likeCases(Database& db) {
    QFETCH(int, comparison);
    QFETCH(QString, value);
    QFETCH(QStringList, ids);
    const char* names[] = {"Anna", "anna", "ANNA_1", "50%off", "a\\b", "张三", "annaX1", "end\\"};
    // Subject S1 gets names[0], S2 gets names[1], and so on, which the ids in likeCases_data rely
    // on.
    for (int i = 0; i < 8; ++i)
        addSubject(db, QStringLiteral("S%1").arg(i + 1), QString::fromUtf8(names[i]), QStringLiteral("男"),
                   QDate(2000, 1, 1));
    QCOMPARE(searchNames(db, comparison, value), ids);
}

// Typed values that try to end the literal early: none may list a subject or change a row,
// whatever the server's quoting rules.
inline void injectionCases_data() {
    QTest::addColumn<int>("comparison");
    QTest::addColumn<QString>("value");
    // Every value is tried with each of three comparison codes, giving twelve rows.
    for (const auto& [comparison, tag] : {std::pair{0, "等于"}, {6, "包含"}, {8, "左边等于"}}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 or 1=1").arg(QString::fromUtf8(tag))))
            << comparison << "\\' or 1=1 --";
        QTest::newRow(qPrintable(QStringLiteral("%1 second statement").arg(QString::fromUtf8(tag))))
            << comparison << "\\'; delete from username; --";
        QTest::newRow(qPrintable(QStringLiteral("%1 doubled backslash").arg(QString::fromUtf8(tag))))
            << comparison << "\\\\' or '1'='1' --";
        QTest::newRow(qPrintable(QStringLiteral("%1 escape string").arg(QString::fromUtf8(tag))))
            << comparison << "x' or E'\\'' = E'\\'' or 'x'='";
    }
}

inline void injectionCases(Database& db) {
    QFETCH(int, comparison);
    QFETCH(QString, value);
    addSubject(db, QStringLiteral("S1"), QStringLiteral("张三"), QStringLiteral("男"), QDate(2000, 1, 1));
    addSubject(db, QStringLiteral("S2"), QStringLiteral("李四"), QStringLiteral("女"), QDate(2001, 1, 1));
    // A DbError here means the value broke the statement, so it is reported as a failure instead
    // of a crash.
    try {
        QCOMPARE(searchNames(db, comparison, value), QStringList());
    } catch (const DbError& e) {
        QFAIL(qPrintable(QStringLiteral("the value ended the literal: ") + e.message()));
    }
    QCOMPARE(count(db, QStringLiteral("select count(*) from username")), 2);
    // The value itself is found as a name.
    addSubject(db, QStringLiteral("S3"), value.left(50), QStringLiteral("男"), QDate(2002, 1, 1));
    // Searching with the same stored text must find exactly S3, so the quoting keeps the value
    // intact and not merely harmless.
    QCOMPARE(searchNames(db, comparison, value.left(50)), QStringList{"S3"});
}

} // namespace SubjectListChecks
