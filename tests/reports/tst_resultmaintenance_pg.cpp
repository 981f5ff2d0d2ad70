// Result maintenance on the network database: date search, delete and edits, the list read in
// chunks.
#include "TestHome.h"

#include "data/LazyQueryModel.h"
#include "querybuilder/pages/TFormQueryDlg.h"
#include "querybuilder/pages/TZTDateEdit.h"
#include "reports/pages/ResultMaintenancePage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

class TestResultMaintenancePg : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> m_db;

private slots:
    void init() {
        ConnectionSettings settings;
        QString why;
        if (!PgTestServer::createDatabase(QStringLiteral("resultmaintenance"), &settings, &why))
            QFAIL(qPrintable(why));
        m_db = std::make_unique<Database>();
        QVERIFY2(m_db->open(settings), qPrintable(m_db->lastError()));
    }
    void cleanup() {
        scriptedDialogs().clear();
        m_db.reset();
    }

    void searchesByDateAndDeletes() {
        ScopedScriptedDialogs dialogs;
        const int older = addStoredResult(*m_db, QStringLiteral("A1"), QStringLiteral("张三"));
        // Backdates the first result to 2019 so that the date term below (on or after 2020-01-01)
        // leaves it out, and so that it sorts below the newer result as row 1.
        m_db->run(QStringLiteral("update jg set timeing=:t where id=:i"),
                  {QDateTime(QDate(2019, 5, 1), QTime(9, 0)), older});
        // The apostrophe in this test name must be matched by the "O'" prefix term below. The
        // search must still show no message and find exactly this row.
        const int newer =
            addStoredResult(*m_db, QStringLiteral("B2"), QStringLiteral("李四"), QStringLiteral("O'量表"));

        TFrame2 page(PageContext{m_db.get(), nullptr, nullptr});
        page.fill();
        // Two results are listed, newest first, and the time column shows minutes. The factor grid
        // holds the two factor rows of the selected result.
        QCOMPARE(page.resultModel()->rowCount(), 2);
        QCOMPARE(page.resultModel()->index(1, 3).data().toString(), QStringLiteral("2019-05-01 09:00"));
        QCOMPARE(page.factorModel()->rowCount(), 2);

        // Answers the query dialog that RzBitBtn1Click opens. The combo boxes are set by position,
        // so reordering the dialog's field or comparison lists changes which term these indices
        // build.
        scriptDialog<TFormQueryDlg>([](TFormQueryDlg& d) {
            d.findChild<QComboBox*>(QStringLiteral("fieldBox"))->setCurrentIndex(3);   // 测试时间
            d.findChild<QComboBox*>(QStringLiteral("compareBox"))->setCurrentIndex(3); // 大于或等于
            qobject_cast<TZTDateEdit*>(d.valueEditor())->setDate(QDate(2020, 1, 1));
            d.addTerm();
            d.findChild<QComboBox*>(QStringLiteral("fieldBox"))->setCurrentIndex(4);   // 测试项目
            d.findChild<QComboBox*>(QStringLiteral("compareBox"))->setCurrentIndex(8); // 左边等于
            qobject_cast<QLineEdit*>(d.valueEditor())->setText(QStringLiteral("O'"));
            d.addTerm();
            d.accept();
        });
        page.RzBitBtn1Click();
        // texts() gathers every message the page showed. It must be empty here, and on failure the
        // texts are printed.
        QVERIFY2(dialogs.texts().isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(page.resultModel()->rowCount(), 1);
        QCOMPARE(page.selectedId(), newer);

        // The page is called twice with the reporter edit changed in between. Only after the
        // second call is the new text checked in the stored bgr of the selected result.
        page.RzBitBtn4Click();
        page.findChild<QLineEdit*>(QStringLiteral("reporterEdit"))->setText(QStringLiteral("王医生"));
        page.RzBitBtn4Click();
        QCOMPARE(m_db->scalar(QStringLiteral("select bgr from jg where id=:i"), {newer}).toString(),
                 QStringLiteral("王医生"));

        // The queued Ok answers the delete confirmation. The result goes, and so do its rows in
        // jgmx and jgmxx, and an empty list leaves selectedId at 0.
        dialogs.pushAnswer(Dialogs::Answer::Ok); // 确定要删除选定记录？
        page.RzBitBtn2Click();
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from jg")).toInt(), 1);
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from jgmx where jgid=:i"), {newer}).toInt(), 0);
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from jgmxx where jgid=:i"), {newer}).toInt(),
                 0);
        QCOMPARE(page.resultModel()->rowCount(), 0);
        QCOMPARE(page.selectedId(), 0);
    }

    // 3,000 results, newest first, read 256 at a time. Between two chunks the page deletes and
    // edits held results, and results not read yet are deleted and edited elsewhere, the one
    // the next chunk starts after included: every remaining result comes once, in order.
    void readsResultsInChunks() {
        ScopedScriptedDialogs dialogs;
        const int total = 3000;
        // runBatch calls the lambda once per row. The lambda appends one row's values to p and
        // returns false once id has reached total, which ends the batch inside the single
        // transaction.
        m_db->transaction([&] {
            int id = 0;
            m_db->runBatch(QStringLiteral("insert into jg (id,userid,username,hmna,timeing,bgr) "
                                          "values (:i,:u,:n,:h,:t,:b)"),
                           [&](QVariantList& p) {
                               if (id >= total)
                                   return false;
                               ++id;
                               // userid cycles through 50 values (id % 50), and the test time
                               // moves one day every 10 ids.
                               p << id << QStringLiteral("U%1").arg(id % 50) << QStringLiteral("名")
                                 << QStringLiteral("测试量表")
                                 << QDateTime(QDate(2020, 1, 1).addDays(id / 10), QTime(9, 0))
                                 << QStringLiteral("医生");
                               return true;
                           });
        });
        addStoredResult(*m_db, QStringLiteral("U1"), QStringLiteral("名")); // id 3001, with factor rows
        ResultMaintenance store(*m_db);
        TFrame2 page(PageContext{m_db.get(), nullptr, nullptr});
        page.fill();
        LazyQueryModel& results = *page.resultModel();
        // Only the first chunk of 256 rows is read on fill. The newest result, id 3001, is
        // selected, with its two factor rows.
        QCOMPARE(results.rowCount(), 256);
        QVERIFY(results.canFetchMore());
        QCOMPARE(page.selectedId(), total + 1);
        QCOMPARE(page.factorModel()->rowCount(), 2);

        // Rows 0..5 hold ids 3001 down to 2996. After the delete the selection moves to the next
        // row, id 2995.
        page.moveTo(5);
        QCOMPARE(page.selectedId(), 2996);
        dialogs.pushAnswer(Dialogs::Answer::Ok); // 确定要删除选定记录？
        page.RzBitBtn2Click();
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from jg where id=2996")).toInt(), 0);
        QCOMPARE(page.selectedId(), 2995);
        // After that delete, row 10 holds id 2990: row 5 is now 2995.
        page.moveTo(10);
        const int edited = page.selectedId();
        page.RzBitBtn4Click();
        page.findChild<QLineEdit*>(QStringLiteral("reporterEdit"))->setText(QStringLiteral("王医生"));
        page.RzBitBtn4Click();
        // This delete and update go through other handles, not the page. Ids 1000 and 2000 have
        // not been read yet.
        store.deleteResult(1000);
        m_db->run(QStringLiteral("update jg set bgr=:b where id=2000"), {QStringLiteral("李医生")});
        // The last row read: the next chunk starts after it, and the page reads that chunk to
        // have a row to show.
        page.moveTo(results.rowCount() - 1);
        // With 255 rows held, row 254 holds id 2746 (rows 5..254 run from 2995 down). Deleting it
        // leaves 254 rows, then a chunk of 256 is read and the selection lands on 2745.
        const int boundary = page.selectedId();
        dialogs.pushAnswer(Dialogs::Answer::Ok); // 确定要删除选定记录？
        page.RzBitBtn2Click();
        QCOMPARE(results.rowCount(), 254 + 256);
        QCOMPARE(page.selectedId(), boundary - 1);

        // The grid asks for more rows too as the current row moves down; every read is a chunk.
        QSignalSpy inserted(&results, &QAbstractItemModel::rowsInserted);
        // The count limit stops the loop even if canFetchMore never turns false.
        for (int fetches = 0; results.canFetchMore() && fetches <= total; ++fetches) {
            results.fetchMore();
            page.moveTo(results.rowCount() - 1); // reads that result's factor rows in between
        }
        QVERIFY(!results.canFetchMore());
        // rowsInserted carries parent, first and last. last − first < 256 means no single insert
        // added more than one chunk.
        QVERIFY2(inserted.size() >= 9, qPrintable(QString::number(inserted.size())));
        for (const QList<QVariant>& rows : inserted)
            QVERIFY(rows.at(2).toInt() - rows.at(1).toInt() < 256);

        // The held ids must equal the stored ids in descending order. That means no row appears
        // twice and none is missing, and the deleted 2996, 1000 and 2746 are absent.
        QList<int> held;
        for (int row = 0; row < results.rowCount(); ++row)
            held << results.value(row, QStringLiteral("id")).toInt();
        QList<int> stored;
        for (const QSqlRecord& r : m_db->rows(QStringLiteral("select id from jg order by id desc")))
            stored << r.value(0).toInt();
        QCOMPARE(held, stored);
        // 3001 results minus the three deleted.
        QCOMPARE(held.size(), total + 1 - 3);
        auto bgr = [&](int id) {
            return results.value(int(held.indexOf(id)), QStringLiteral("bgr")).toString();
        };
        QCOMPARE(bgr(edited), QStringLiteral("王医生"));
        QCOMPARE(bgr(2000), QStringLiteral("李医生"));

        // Reloading goes back to one chunk with the newest result selected.
        page.RzBitBtn3Click();
        QCOMPARE(results.rowCount(), 256);
        QCOMPARE(page.selectedId(), total + 1);
        // IDs up to 1500 are 1500 results, less the deleted 1000, which makes 1499. Newest first,
        // so 1500 is selected and the last row holds id 1.
        scriptDialog<TFormQueryDlg>([](TFormQueryDlg& d) {
            d.findChild<QComboBox*>(QStringLiteral("fieldBox"))->setCurrentIndex(0);   // 测试ID
            d.findChild<QComboBox*>(QStringLiteral("compareBox"))->setCurrentIndex(5); // 小于或等于
            qobject_cast<QLineEdit*>(d.valueEditor())->setText(QStringLiteral("1500"));
            d.addTerm();
            d.accept();
        });
        page.RzBitBtn1Click();
        QCOMPARE(results.rowCount(), 256);
        QCOMPARE(page.selectedId(), 1500);
        results.fetchAll();
        QCOMPARE(results.rowCount(), 1499); // 1000 is gone
        QCOMPARE(results.value(1498, QStringLiteral("id")).toInt(), 1);
        // Only the two deletes made through the page asked for confirmation; deleteResult on the
        // store showed nothing.
        QCOMPARE(dialogs.texts(), QStringList(2, QStringLiteral("确定要删除选定记录？")));
    }
};

QTEST_MAIN(TestResultMaintenancePg)
#include "tst_resultmaintenance_pg.moc"
