// Subject rows on the network database: writes, refusals, cascade delete, search, the list
// read in chunks.
#include "LazyListChecks.h"
#include "SubjectListChecks.h"

#include "data/LazyQueryModel.h"
#include "querybuilder/pages/TFormQueryDlg.h"
#include "subjects/pages/SubjectListPage.h"

#include <QComboBox>
#include <QLineEdit>

// Runs the shared subject-list and chunked-list checks on a PostgreSQL database created for each
// test function. It adds checks that concern only this back end: the server's string-escaping
// setting, lists beside other statements, and the page reading 3000 rows.
class TestSubjectListPg : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> m_db;

private slots:
    void init() {
        ConnectionSettings settings;
        QString why;
        // When the database cannot be created, the reason from createDatabase becomes the failure
        // message.
        if (!PgTestServer::createDatabase(QStringLiteral("subjectlist"), &settings, &why))
            QFAIL(qPrintable(why));
        m_db = std::make_unique<Database>();
        QVERIFY2(m_db->open(settings), qPrintable(m_db->lastError()));
    }
    void cleanup() {
        // Scripted dialog answers that a failed test left behind are cleared before the connection
        // goes.
        scriptedDialogs().clear();
        m_db.reset();
    }

    void cascadeDelete() { SubjectListChecks::cascadeDelete(*m_db); }
    void failedCascadeKeepsEverything() {
        // PostgreSQL needs a function for the trigger to call. Raising 'refused' for each row
        // about to be deleted from testsave matches the local SQLite trigger.
        SubjectListChecks::failedCascadeKeepsEverything(
            *m_db, {QStringLiteral("create function refuse() returns trigger language plpgsql as "
                                   "$$ begin raise exception 'refused'; end $$"),
                    QStringLiteral("create trigger refuse before delete on testsave for each row "
                                   "execute function refuse()")});
    }
    void writesAndRefusals() { SubjectListChecks::writesAndRefusals(*m_db); }
    void apostropheSearch() { SubjectListChecks::apostropheSearch(*m_db); }
    void columnLimits_data() { SubjectListChecks::columnLimits_data(); }
    void columnLimits() { SubjectListChecks::columnLimits(*m_db); }
    void likeCases_data() { SubjectListChecks::likeCases_data(); }
    void likeCases() { SubjectListChecks::likeCases(*m_db); }
    void injectionCases_data() { SubjectListChecks::injectionCases_data(); }
    void injectionCases() { SubjectListChecks::injectionCases(*m_db); }

    // A server whose sessions start with standard_conforming_strings off, where a backslash
    // escapes an apostrophe: every connection of the program turns it on, so the same values
    // stay plain text.
    void injectionOnNonConformingServer_data() { SubjectListChecks::injectionCases_data(); }
    void injectionOnNonConformingServer() {
        // The test database's settings are kept so that a fresh connection can be opened after the
        // server default has changed.
        ConnectionSettings settings = m_db->settings();
        {
            ConnectionSettings adminSettings = settings;
            // The admin connection goes to the postgres database. The setting is stored on the
            // test database and applies to sessions that start afterwards.
            adminSettings.database = QStringLiteral("postgres");
            Database admin;
            QVERIFY2(admin.open(adminSettings), qPrintable(admin.lastError()));
            admin.run(QStringLiteral("alter database \"%1\" set standard_conforming_strings = off")
                          .arg(settings.database));
        }
        {
            // A plain connection of the driver gets the server's setting.
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("raw"));
            raw.setHostName(settings.host);
            raw.setPort(settings.port);
            raw.setDatabaseName(settings.database);
            raw.setUserName(settings.user);
            // A connection made directly through QSqlDatabase, without the program's Database
            // class, shows that new sessions really start with the setting off.
            QVERIFY2(raw.open(), qPrintable(raw.lastError().text()));
            QSqlQuery show(raw);
            QVERIFY(show.exec(QStringLiteral("show standard_conforming_strings")) && show.next());
            QCOMPARE(show.value(0).toString(), QStringLiteral("off"));
            // The query and the handle are dropped before removeDatabase, because Qt warns when a
            // connection is removed while it is still in use.
            show = QSqlQuery();
            raw.close();
            raw = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        }
        // A new Database opened with the same settings must report the setting as on. The
        // injection cases then run over that connection.
        m_db = std::make_unique<Database>();
        QVERIFY2(m_db->open(settings), qPrintable(m_db->lastError()));
        QCOMPARE(m_db->scalar(QStringLiteral("show standard_conforming_strings")).toString(), QStringLiteral("on"));
        SubjectListChecks::injectionCases(*m_db);
    }

    // A list without a key column is read whole at open and stays intact beside other
    // statements.
    void listsSurviveOtherStatements() {
        // Adds five subjects, P1 to P5, born on 2000-01-01 through 2000-01-05.
        for (int i = 1; i <= 5; ++i)
            addSubject(*m_db, QStringLiteral("P%1").arg(i), QStringLiteral("名"), QStringLiteral("男"),
                       QDate(2000, 1, i));
        LazyQueryModel model;
        // A chunk size of 2 would split the five rows over three chunks. listSql has no key
        // column, though, so open reads all five and nothing is left to fetch.
        model.setChunkSize(2);
        model.open(*m_db, SubjectList::listSql());
        // A statement run on the connection after open must leave the rows already held untouched.
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from jg")).toInt(), 0);
        QCOMPARE(model.rowCount(), 5);
        QVERIFY(!model.canFetchMore());
    }

    void readsEveryRowOnce_data() {
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::newRow("ascending") << Qt::AscendingOrder;
        QTest::newRow("descending") << Qt::DescendingOrder;
    }
    void readsEveryRowOnce() {
        QFETCH(Qt::SortOrder, order);
        LazyListChecks::readsEveryRowOnce(*m_db, order);
    }

    // The page walks through 3,000 subjects a chunk at a time; its own edit and delete between
    // two chunks neither lose nor repeat a row, and refresh and find read in chunks again.
    void pageReadsInChunks() {
        // ScopedScriptedDialogs takes the delete confirmation below, so no operator is needed.
        ScopedScriptedDialogs dialogs;
        LazyListChecks::addSubjects(*m_db, 3000);
        TFrame1 page(PageContext{m_db.get(), nullptr, nullptr});
        page.fill();
        LazyQueryModel& model = *page.model();
        // The page opens holding one chunk of 256 rows out of 3000.
        QCOMPARE(model.rowCount(), 256);
        // Moving 300 rows down passes the end of the first chunk, so the model reads a second one.
        // That makes 512 rows held, with row 300 holding U00301.
        for (int i = 0; i < 300; ++i)
            page.next();
        QCOMPARE(page.currentRow(), 300);
        QCOMPARE(model.rowCount(), 512);
        QCOMPARE(model.value(300, QStringLiteral("id")).toString(), QStringLiteral("U00301"));

        // The renamed row is posted between chunks. It must not come back later as a second copy.
        page.editRecord();
        page.findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral("改名"));
        QVERIFY(page.post());
        QCOMPARE(m_db->scalar(QStringLiteral("select name from username where id='U00301'")).toString(),
                 QStringLiteral("改名"));
        page.next();
        // After U00302 is deleted, the row that becomes current holds U00303.
        dialogs.pushAnswer(Dialogs::Answer::Ok); // 确定要删除当前记录吗？
        page.deleteRecord();
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from username where id='U00302'")).toInt(), 0);
        QCOMPARE(model.value(page.currentRow(), QStringLiteral("id")).toString(), QStringLiteral("U00303"));

        // Going to the last row reads every remaining chunk. That gives 3000 minus the one
        // deleted, so 2999 rows with the last at index 2998.
        page.last();
        QCOMPARE(model.rowCount(), 2999);
        QCOMPARE(page.currentRow(), 2998);
        // The held ids must equal the stored ids in id order. No row was lost or repeated, and the
        // name edited at row 300 is the one held.
        QStringList ids = LazyListChecks::heldIds(model);
        QStringList stored;
        for (const QSqlRecord& r : m_db->rows(QStringLiteral("select id from username order by id")))
            stored << r.value(0).toString();
        QCOMPARE(ids, stored);
        QCOMPARE(model.value(300, QStringLiteral("name")).toString(), QStringLiteral("改名"));

        // After refresh the current row stays at 2998 and holds U03000, the last id.
        page.refresh();
        QCOMPARE(page.currentRow(), 2998);
        QCOMPARE(model.value(2998, QStringLiteral("id")).toString(), QStringLiteral("U03000"));

        // The scripted dialog builds a single condition on the id field and accepts.
        scriptDialog<TFormQueryDlg>([](TFormQueryDlg& d) {
            d.findChild<QComboBox*>(QStringLiteral("fieldBox"))->setCurrentIndex(0);   // 用户ID
            d.findChild<QComboBox*>(QStringLiteral("compareBox"))->setCurrentIndex(3); // 大于或等于
            qobject_cast<QLineEdit*>(d.valueEditor())->setText(QStringLiteral("U02000"));
            d.addTerm();
            d.accept();
        });
        page.findRecords();
        // The filtered list again opens with one chunk of 256 rows. Reaching its last row holds
        // U02000 through U03000, which is 1001 rows.
        QCOMPARE(model.rowCount(), 256);
        QVERIFY(model.canFetchMore());
        page.last();
        QCOMPARE(model.rowCount(), 1001);
        QCOMPARE(model.value(0, QStringLiteral("id")).toString(), QStringLiteral("U02000"));
        // Only the delete confirmation was shown, so no read or save reported an error.
        QCOMPARE(dialogs.texts(), QStringList({QStringLiteral("确定要删除当前记录吗？")}));
    }
};

QTEST_MAIN(TestSubjectListPg)
#include "tst_subjectlist_pg.moc"
