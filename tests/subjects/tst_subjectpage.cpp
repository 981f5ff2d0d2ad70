// The subject list page driven like an operator: browse, insert, edit, delete, search.
#include "SubjectListChecks.h"

#include "data/LazyQueryModel.h"
#include "querybuilder/pages/TFormQueryDlg.h"
#include "subjects/pages/SubjectListPage.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace SubjectListChecks;

// Drives a TFrame1 page over a local database with three subjects, A1, B2 and C3. The database is
// rebuilt for each test, so changes made in one test never reach another.
class TestSubjectPage : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<ScopedScriptedDialogs> m_dialogs;
    std::unique_ptr<TFrame1> m_page;

    // Looks up a widget by object name and stops the whole run with qFatal if it is missing. A
    // renamed widget then fails with its name instead of a null dereference.
    template <typename T> T* child(const char* name) {
        T* w = m_page->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }
    // Clicks a navigator tool button with the mouse, so the button's enabled state and its click
    // signal take part just as they would for an operator.
    void nav(const char* name) { QTest::mouseClick(child<QToolButton>(name), Qt::LeftButton); }
    // Returns the display text of a model cell, which is the formatted value the grid shows, such
    // as a date as 1990-01-01.
    QString cell(int row, int column) { return m_page->model()->index(row, column).data().toString(); }
    void openPage() {
        // The page gets only the database; the other two context members are null. fill then reads
        // the list.
        m_page = std::make_unique<TFrame1>(PageContext{m_db.get(), nullptr, nullptr});
        m_page->resize(900, 600);
        m_page->fill();
    }
    // Types text the way an input method delivers it (QTest::keyClicks is Latin-1 only).
    static void typeText(QWidget* widget, const QString& text) {
        // A key press with key code 0 that carries the whole text brings non-Latin characters in
        // one event.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &press);
    }
    void typeInto(const char* name, const QString& text) {
        auto* edit = child<QLineEdit>(name);
        // Select-all followed by Delete empties the field through key events, so the page sees
        // typing rather than a programmatic setText.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        typeText(edit, text);
    }

private slots:
    void init() {
        m_home = std::make_unique<TestHome>();
        m_db = m_home->openInfo();
        m_dialogs = std::make_unique<ScopedScriptedDialogs>();
        // Two subjects with stored results, plus C3 in 病人组, give three rows before the page opens.
        twoSubjectsWithResults(*m_db);
        addSubject(*m_db, QStringLiteral("C3"), QStringLiteral("张小明"), QStringLiteral("男"),
                   QDate(2010, 6, 1), QStringLiteral("病人组"));
        openPage();
    }
    void cleanup() {
        scriptedDialogs().clear();
        m_page.reset();
        m_dialogs.reset();
        m_db.reset();
        m_home.reset();
    }

    void showsTheListAndTheCurrentRow() {
        auto* grid = child<QTableView>("subjectGrid");
        QStringList headers;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            headers << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers,
                 QStringList({"用户ID", "姓名", "性别", "出生日期", "联系电话", "测试分组", "家庭住址"}));
        QCOMPARE(m_page->model()->rowCount(), 3);
        QCOMPARE(cell(0, 3), QStringLiteral("1990-01-01"));
        QCOMPARE(m_page->currentRow(), 0);
        QCOMPARE(child<QLineEdit>("idEdit")->text(), QStringLiteral("A1"));
        QCOMPARE(child<QLineEdit>("nameEdit")->text(), QStringLiteral("张三"));
        QCOMPARE(child<QComboBox>("sexBox")->currentText(), QStringLiteral("男"));
        QCOMPARE(child<QDateEdit>("birthEdit")->date(), QDate(1990, 1, 1));

        // Setting the grid's current index moves the page's current row and refills the form
        // fields from row 2.
        grid->setCurrentIndex(grid->model()->index(2, 1));
        QCOMPARE(child<QLineEdit>("idEdit")->text(), QStringLiteral("C3"));
        QCOMPARE(child<QComboBox>("groupBox")->currentText(), QStringLiteral("病人组"));

        QStringList hints;
        for (const char* name : {"navFirst", "navPrior", "navNext", "navLast", "navInsert", "navDelete",
                                 "navEdit", "navPost", "navCancel", "navRefresh"})
            hints << child<QToolButton>(name)->toolTip();
        QCOMPARE(hints,
                 QStringList({"第一条记录", "前一条记录", "后一条记录", "最后条记录", "插入新记录",
                              "删除当前记录", "修改当前记录", "保存修改记录", "取消修改记录", "刷新记录"}));
        // navPrior is disabled on the first row and navNext on the last.
        nav("navFirst");
        QCOMPARE(m_page->currentRow(), 0);
        QVERIFY(!child<QToolButton>("navPrior")->isEnabled());
        nav("navNext");
        QCOMPARE(m_page->currentRow(), 1);
        nav("navLast");
        QCOMPARE(m_page->currentRow(), 2);
        QVERIFY(!child<QToolButton>("navNext")->isEnabled());
    }

    void insertsASubject() {
        nav("navInsert");
        QCOMPARE(m_page->state(), TFrame1::State::Insert);
        QCOMPARE(child<QLineEdit>("idEdit")->text(), QString());
        // keyClicks is enough for a Latin id. typeInto then replaces that id with d4.
        QTest::keyClicks(child<QLineEdit>("idEdit"), QStringLiteral("d4x-long-id"));
        QCOMPARE(child<QLineEdit>("idEdit")->text(), QStringLiteral("D4X-LONG-I")); // upper case, 10 at most
        typeInto("idEdit", QStringLiteral("d4"));
        typeInto("nameEdit", QStringLiteral("赵六"));
        typeInto("telEdit", QStringLiteral("5551234"));
        // Index 1 of each box picks 女 and 对照组, as the stored row checked below shows.
        child<QComboBox>("sexBox")->setCurrentIndex(1);
        child<QComboBox>("groupBox")->setCurrentIndex(1);
        child<QDateEdit>("birthEdit")->setDate(QDate(2015, 8, 9));
        nav("navPost");
        // An empty dialog list means the post was accepted without any message.
        QCOMPARE(m_dialogs->texts(), QStringList());
        QCOMPARE(m_page->state(), TFrame1::State::Browse);
        // The id typed as d4 is stored as D4.
        const QSqlRecord row =
            m_db->rows(QStringLiteral("select * from username where id=:i"), {QStringLiteral("D4")}).front();
        QCOMPARE(row.value(QStringLiteral("name")).toString(), QStringLiteral("赵六"));
        QCOMPARE(row.value(QStringLiteral("xb")).toString(), QStringLiteral("女"));
        QCOMPARE(row.value(QStringLiteral("TESTGROU")).toString(), QStringLiteral("对照组"));
        QCOMPARE(variantToDate(row.value(QStringLiteral("csdate"))), QDate(2015, 8, 9));
        // The new row stands where it was inserted and is current.
        QCOMPARE(m_page->model()->rowCount(), 4);
        QCOMPARE(cell(m_page->currentRow(), 0), QStringLiteral("D4"));
        QCOMPARE(cell(m_page->currentRow(), 3), QStringLiteral("2015-08-09"));
        // Refresh reads the table again and still finds four rows, so the new row really was
        // stored.
        nav("navRefresh");
        QCOMPARE(m_page->model()->rowCount(), 4);
    }

    void refusalsKeepTheRowInEdit_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("message");
        // b2 is upper-cased to B2, which already exists. An empty id is refused before anything is
        // written.
        QTest::newRow("duplicate") << "b2"
                                   << "用户ID不能重复,该用户ID已经存在!";
        QTest::newRow("missing") << ""
                                 << "用户ID不能为空,请填写后再保存!";
    }
    void refusalsKeepTheRowInEdit() {
        QFETCH(QString, id);
        QFETCH(QString, message);
        nav("navInsert");
        QTest::keyClicks(child<QLineEdit>("idEdit"), id);
        typeInto("nameEdit", QStringLiteral("重复的人"));
        nav("navPost");
        // A refused post keeps the page in Insert with the typed name, and leaves navPost enabled
        // so the operator can correct the id and try again.
        QCOMPARE(m_dialogs->lastText(), message);
        QCOMPARE(m_page->state(), TFrame1::State::Insert);
        QCOMPARE(child<QLineEdit>("nameEdit")->text(), QStringLiteral("重复的人"));
        QVERIFY(child<QToolButton>("navPost")->isEnabled());
        // Moving away tries to save first and stays when that is refused.
        nav("navNext");
        QCOMPARE(m_page->state(), TFrame1::State::Insert);
        nav("navCancel");
        QCOMPARE(m_page->state(), TFrame1::State::Browse);
        // After Cancel the table still holds three rows and the form is back on A1.
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from username")), 3);
        QCOMPARE(child<QLineEdit>("idEdit")->text(), QStringLiteral("A1"));
    }

    void editsASubject() {
        auto* grid = child<QTableView>("subjectGrid");
        // Row 1 holds B2.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        typeInto("nameEdit", QStringLiteral("李四改"));
        QCOMPARE(m_page->state(), TFrame1::State::Edit); // typing starts the edit
        typeInto("addressEdit", QStringLiteral("上海"));
        // Moving to another row saves the edit.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QCOMPARE(m_page->state(), TFrame1::State::Browse);
        QCOMPARE(m_page->currentRow(), 0);
        QCOMPARE(m_db->scalar(QStringLiteral("select name from username where id='B2'")).toString(),
                 QStringLiteral("李四改"));
        QCOMPARE(cell(1, 6), QStringLiteral("上海"));

        // Cancel restores the field from the held row and writes nothing to the database.
        nav("navEdit");
        typeInto("nameEdit", QStringLiteral("不要了"));
        nav("navCancel");
        QCOMPARE(child<QLineEdit>("nameEdit")->text(), QStringLiteral("张三"));
        QCOMPARE(m_db->scalar(QStringLiteral("select name from username where id='A1'")).toString(),
                 QStringLiteral("张三"));
    }

    void deletesASubjectWithItsResults() {
        // B2's five owned counts are kept so the test can show that deleting A1 leaves B2's rows
        // alone.
        const Owned other = owned(*m_db, QStringLiteral("B2"));
        // A Cancel answer to the first confirmation leaves A1 and everything it owns in place.
        m_dialogs->pushAnswer(Dialogs::Answer::Cancel);
        nav("navDelete");
        QCOMPARE(owned(*m_db, QStringLiteral("A1")), (Owned{1, 2, 6, 10, 5}));

        m_dialogs->pushAnswer(Dialogs::Answer::Ok);
        // With Ok, A1 and all its owned rows go. The list drops to two rows, and B2 becomes
        // current at row 0.
        nav("navDelete"); // confirmed
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("确定要删除当前记录吗？"));
        QCOMPARE(owned(*m_db, QStringLiteral("A1")), (Owned{0, 0, 0, 0, 0}));
        QCOMPARE(owned(*m_db, QStringLiteral("B2")), other);
        QCOMPARE(m_page->model()->rowCount(), 2);
        QCOMPARE(m_page->currentRow(), 0);
        QCOMPARE(child<QLineEdit>("idEdit")->text(), QStringLiteral("B2"));
    }

    void searchesWithTheQueryBuilder() {
        // The script runs when the page opens TFormQueryDlg. It adds one condition on field index
        // 1 with comparison index 6 and the value 张, then presses the query button.
        scriptDialog<TFormQueryDlg>([](TFormQueryDlg& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("编写查询条件"));
            d.findChild<QComboBox*>(QStringLiteral("fieldBox"))->setCurrentIndex(1);   // 姓名
            d.findChild<QComboBox*>(QStringLiteral("compareBox"))->setCurrentIndex(6); // 包含
            qobject_cast<QLineEdit*>(d.valueEditor())->setText(QStringLiteral("张"));
            d.addTerm();
            d.findChild<QPushButton*>(QStringLiteral("queryButton"))->click();
        });
        QTest::mouseClick(child<QPushButton>("findButton"), Qt::LeftButton);
        // The page's list statement carries the condition exactly as the query builder wrote it,
        // spacing and trailing carriage return included.
        QCOMPARE(m_page->listSql(),
                 QStringLiteral("select * from username where  username.name  LIKE  '%张%' \r"));
        // 张三 and 张小明 match, giving two rows. Refresh keeps the condition in place.
        QCOMPARE(m_page->model()->rowCount(), 2);
        QCOMPARE(cell(1, 1), QStringLiteral("张小明"));
        nav("navRefresh"); // the search stays
        QCOMPARE(m_page->model()->rowCount(), 2);

        // A cancelled dialog changes nothing.
        scriptDialog<TFormQueryDlg>([](TFormQueryDlg& d) { d.reject(); });
        QTest::mouseClick(child<QPushButton>("findButton"), Qt::LeftButton);
        QCOMPARE(m_page->model()->rowCount(), 2);
        // The single condition added above is still the query's only term.
        QCOMPARE(m_page->query().Terms().count(), 1);

        // Confirming with every condition removed lists everyone again.
        scriptDialog<TFormQueryDlg>([](TFormQueryDlg& d) {
            d.deleteTerm(); // the last condition is selected on opening
            d.accept();
        });
        // With no condition left the full list of three comes back, and no message appeared at any
        // point in the test.
        QTest::mouseClick(child<QPushButton>("findButton"), Qt::LeftButton);
        QCOMPARE(m_page->model()->rowCount(), 3);
        QVERIFY(m_dialogs->texts().isEmpty());
    }

    void searchForAnApostropheName() {
        // A name with an apostrophe goes through the query builder as a value.
        addSubject(*m_db, QStringLiteral("Q1"), QStringLiteral("O'Neil"), QStringLiteral("女"),
                   QDate(1999, 9, 9));
        scriptDialog<TFormQueryDlg>([](TFormQueryDlg& d) {
            d.findChild<QComboBox*>(QStringLiteral("fieldBox"))->setCurrentIndex(1);
            qobject_cast<QLineEdit*>(d.valueEditor())->setText(QStringLiteral("O'Neil"));
            d.addTerm();
            d.accept();
        });
        QTest::mouseClick(child<QPushButton>("findButton"), Qt::LeftButton);
        QVERIFY(m_dialogs->texts().isEmpty());
        QCOMPARE(m_page->model()->rowCount(), 1);
        QCOMPARE(child<QLineEdit>("idEdit")->text(), QStringLiteral("Q1"));
        // The row counts of username and jg are checked after the search, so a value that had run
        // as SQL would show up as changed data.
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from username")), 4);
        QCOMPARE(count(*m_db, QStringLiteral("select count(*) from jg")), 3);
    }

    void enterMovesToTheNextField() {
        m_page->show();
        // Focus checks need an active window. Where a platform cannot activate one, the test is
        // skipped rather than failed.
        if (!QTest::qWaitForWindowActive(m_page.get()))
            QSKIP("the window cannot be activated on this platform");
        child<QLineEdit>("idEdit")->setFocus();
        QTRY_VERIFY(child<QLineEdit>("idEdit")->hasFocus());
        // Return and Enter both move focus to the next field: id, name, tel, and from address on
        // to sex, group and birth date.
        QTest::keyClick(child<QLineEdit>("idEdit"), Qt::Key_Return);
        QTRY_VERIFY(child<QLineEdit>("nameEdit")->hasFocus());
        QTest::keyClick(child<QLineEdit>("nameEdit"), Qt::Key_Enter);
        QTRY_VERIFY(child<QLineEdit>("telEdit")->hasFocus());
        child<QLineEdit>("addressEdit")->setFocus();
        QTRY_VERIFY(child<QLineEdit>("addressEdit")->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(child<QComboBox>("sexBox")->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(child<QComboBox>("groupBox")->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(child<QDateEdit>("birthEdit")->hasFocus());
        QCOMPARE(m_page->state(), TFrame1::State::Browse); // walking the fields changes nothing
    }

    // The list holds only what has been shown, not the whole table.
    void largeListsOpenInChunks() {
        // The 2000 extra subjects are added in one transaction, and the page is opened again so
        // that its list sees all 2003 rows.
        m_db->transaction([&] {
            for (int i = 0; i < 2000; ++i)
                addSubject(*m_db, QStringLiteral("L%1").arg(i), QStringLiteral("批量"), QStringLiteral("男"),
                           QDate(2000, 1, 1));
        });
        openPage();
        // The first read holds fewer than 1000 rows. navLast reads on until all 2003 are held,
        // with the current row at index 2002.
        QVERIFY(m_page->model()->rowCount() < 1000);
        QVERIFY(m_page->model()->canFetchMore());
        nav("navLast");
        QCOMPARE(m_page->model()->rowCount(), 2003);
        QCOMPARE(m_page->currentRow(), 2002);
    }
};

QTEST_MAIN(TestSubjectPage)
#include "tst_subjectpage.moc"
