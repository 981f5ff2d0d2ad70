// Result maintenance driven like an operator: list, factor rows, find, delete, edits.
#include "TestHome.h"

#include "data/LazyQueryModel.h"
#include "querybuilder/pages/TFormQueryDlg.h"
#include "reports/pages/ResultMaintenancePage.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

// init builds a fresh home, database, three results and dialog recorder for every slot, and
// cleanup removes them, so no slot sees another's deletes or edits.
class TestResultMaintenance : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<ScopedScriptedDialogs> m_dialogs;
    std::unique_ptr<TFrame2> m_page;
    // The grid lists newest first, so grid row 0 is m_ids[2] and row 2 is m_ids[0].
    QList<int> m_ids; // oldest first

    // qFatal stops the whole run when a widget is missing, so no later call dereferences a null
    // pointer.
    template <typename T> T* child(const char* name) {
        T* w = m_page->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }
    void press(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    // Clicks the cell's centre on the viewport so that selection goes through the view's own mouse
    // handling. The rect is only valid once the page is shown and laid out.
    void clickCell(const char* grid, int row, int column) {
        auto* view = child<QTableView>(grid);
        const QRect rect = view->visualRect(view->model()->index(row, column));
        QVERIFY(rect.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Sends a single key press carrying the text, which inserts it at the cursor of a line edit or
    // a text edit.
    static void typeText(QWidget* widget, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &press);
    }
    int count(const QString& sql, const QVariantList& params = {}) {
        return m_db->scalar(sql, params).toInt();
    }
    // The page is shown and exposed before fill so that the grids have geometry for clickCell.
    void openPage() {
        m_page = std::make_unique<TFrame2>(PageContext{m_db.get(), nullptr, nullptr});
        m_page->resize(1100, 700);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        m_page->fill();
    }

private slots:
    void init() {
        m_home = std::make_unique<TestHome>();
        m_db = m_home->openInfo();
        m_dialogs = std::make_unique<ScopedScriptedDialogs>();
        addSubject(*m_db, QStringLiteral("A1"), QStringLiteral("张三"), QStringLiteral("男"),
                   QDate(1990, 1, 1));
        // The two numbers match the jgmx and jgmxx row counts the delete slot expects. For
        // example, the first result has 2 factor rows and 4 jgmxx rows, and the third has 4 and 6.
        m_ids = {addStoredResult(*m_db, QStringLiteral("A1"), QStringLiteral("张三"),
                                 QStringLiteral("测试量表"), 2, 4),
                 addStoredResult(*m_db, QStringLiteral("A1"), QStringLiteral("张三"),
                                 QStringLiteral("另一量表"), 3, 5),
                 addStoredResult(*m_db, QStringLiteral("B2"), QStringLiteral("李四"),
                                 QStringLiteral("测试量表"), 4, 6)};
    }
    // Releases in reverse order of creation, so the page goes before the database it was given.
    void cleanup() {
        scriptedDialogs().clear();
        m_page.reset();
        m_dialogs.reset();
        m_db.reset();
        m_home.reset();
    }

    void listsNewestFirstWithTheFactorsOfTheCurrentResult() {
        openPage();
        QStringList headers;
        for (int c = 0; c < m_page->resultModel()->columnCount(); ++c)
            headers << m_page->resultModel()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, QStringList({"测试ID", "用户ID", "用户姓名", "测试时间", "测试项目", "试题数",
                                       "总得分", "分制", "平均分", "结论", "报告人"}));
        QCOMPARE(m_page->resultModel()->rowCount(), 3);
        QCOMPARE(m_page->resultModel()->index(0, 0).data().toInt(), m_ids[2]);
        // Row 0 is the newest result, which is also the one selected when the page opens.
        QCOMPARE(m_page->resultModel()->index(0, 3).data().toString(), QStringLiteral("2024-03-01 10:30"));
        QCOMPARE(m_page->selectedId(), m_ids[2]);
        QCOMPARE(m_page->factorModel()->rowCount(), 4);
        QCOMPARE(m_page->factorModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("因子名称"));
        // Date values in this page's query are quoted with a single quote.
        QCOMPARE(m_page->query().DateTimeCompart(), QStringLiteral("'"));

        // Selecting row 1 shows m_ids[1]'s three factors and its conclusion.
        clickCell("resultGrid", 1, 0);
        QCOMPARE(m_page->selectedId(), m_ids[1]);
        QCOMPARE(m_page->factorModel()->rowCount(), 3);
        QCOMPARE(m_page->factorModel()->index(2, 1).data().toString(), QStringLiteral("因子3"));
        QCOMPARE(child<QPlainTextEdit>("conclusionMemo")->toPlainText(), QStringLiteral("总分正常"));
    }

    void emptyTable() {
        m_db->run(QStringLiteral("delete from jg"));
        openPage();
        // With no rows, the selected id is 0 and there are no factor rows. Delete then does
        // nothing and shows no message.
        QCOMPARE(m_page->selectedId(), 0);
        QCOMPARE(m_page->factorModel()->rowCount(), 0);
        press("deleteButton");
        QVERIFY(m_dialogs->texts().isEmpty()); // ignored silently
        press("headerToggle");
        QCOMPARE(child<QPushButton>("headerToggle")->text(), QStringLiteral("修改"));
    }

    void deletesAResultWithItsRows() {
        openPage();
        clickCell("resultGrid", 1, 1);
        const int id = m_ids[1];
        // The first answer is Cancel: the warning is asked and nothing is deleted.
        m_dialogs->pushAnswer(Dialogs::Answer::Cancel);
        press("deleteButton");
        QCOMPARE(m_dialogs->shown().back().icon, Dialogs::Icon::Warning);
        QCOMPARE(m_dialogs->lastText(), QStringLiteral("确定要删除选定记录？"));
        QCOMPARE(count(QStringLiteral("select count(*) from jg")), 3);

        m_dialogs->pushAnswer(Dialogs::Answer::Ok);
        press("deleteButton");
        // After Ok, the result is gone with all of its jgmx and jgmxx rows. What remains is
        // m_ids[0] and m_ids[2]: 2 + 4 and 4 + 6 rows.
        QCOMPARE(count(QStringLiteral("select count(*) from jg where id=:i"), {id}), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from jgmx where jgid=:i"), {id}), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from jgmxx where jgid=:i"), {id}), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from jgmx")), 2 + 4);
        QCOMPARE(count(QStringLiteral("select count(*) from jgmxx")), 4 + 6);
        // The row that took its place is current, with its own factors.
        QCOMPARE(m_page->resultModel()->rowCount(), 2);
        // m_ids[0] moves up into row 1 and becomes current, with its two factors.
        QCOMPARE(m_page->selectedId(), m_ids[0]);
        QCOMPARE(m_page->factorModel()->rowCount(), 2);
    }

    void deleteRefusedKeepsEverything() {
        openPage();
        // This SQLite trigger makes every delete from jgmxx abort.
        m_db->run(QStringLiteral(
            "create trigger refuse before delete on jgmxx begin select raise(abort, 'refused'); end"));
        m_dialogs->pushAnswer(Dialogs::Answer::Ok);
        press("deleteButton");
        QVERIFY(m_dialogs->lastText().startsWith(QStringLiteral("删除失败")));
        // The failed delete also leaves jg and jgmx untouched, and the list still has three rows.
        QCOMPARE(count(QStringLiteral("select count(*) from jg")), 3);
        QCOMPARE(count(QStringLiteral("select count(*) from jgmx where jgid=:i"), {m_ids[2]}), 4);
        QCOMPARE(m_page->resultModel()->rowCount(), 3);
    }

    void findStaysInForceAfterRefresh() {
        openPage();
        // The scripted function runs in place of the shown dialog and confirms it with one term.
        scriptDialog<TFormQueryDlg>([](TFormQueryDlg& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("查找记录"));
            d.findChild<QComboBox*>(QStringLiteral("fieldBox"))->setCurrentIndex(4); // 测试项目
            qobject_cast<QLineEdit*>(d.valueEditor())->setText(QStringLiteral("测试量表"));
            d.addTerm();
            d.accept();
        });
        press("findButton");
        QCOMPARE(m_page->listSql(),
                 QStringLiteral("select * from jg where  jg.hmna  =  '测试量表' \r  ORDER BY ID desc"));
        QCOMPARE(m_page->resultModel()->rowCount(), 2);
        QCOMPARE(m_page->selectedId(), m_ids[2]);
        press("refreshButton");
        QCOMPARE(m_page->resultModel()->rowCount(), 2);

        // The previous term is still in the dialog, so adding "测试ID < 2" leaves only m_ids[0].
        scriptDialog<TFormQueryDlg>([](TFormQueryDlg& d) {
            d.findChild<QComboBox*>(QStringLiteral("fieldBox"))->setCurrentIndex(0);   // 测试ID
            d.findChild<QComboBox*>(QStringLiteral("compareBox"))->setCurrentIndex(4); // 小于
            qobject_cast<QLineEdit*>(d.valueEditor())->setText(QStringLiteral("2"));
            d.addTerm();
            d.accept();
        });
        press("findButton"); // both conditions now
        QCOMPARE(m_page->resultModel()->rowCount(), 1);
        QCOMPARE(m_page->selectedId(), m_ids[0]);

        // Confirming with no condition left lists every result.
        scriptDialog<TFormQueryDlg>([](TFormQueryDlg& d) {
            // Deleting both terms and confirming falls back to the plain list of every result.
            d.deleteTerm();
            d.deleteTerm();
            d.accept();
        });
        press("findButton");
        QCOMPARE(m_page->listSql(), QStringLiteral("select * from jg order by id  desc"));
        QCOMPARE(m_page->resultModel()->rowCount(), 3);
        QVERIFY(m_dialogs->texts().isEmpty());
    }

    void editsTheResultHeader() {
        openPage();
        auto* toggle = child<QPushButton>("headerToggle");
        QCOMPARE(toggle->text(), QStringLiteral("修改"));
        press("headerToggle");
        QCOMPARE(toggle->text(), QStringLiteral("保存"));
        QVERIFY(m_page->headerEditing());
        // The reporter field starts empty, so the typed text becomes its whole value.
        typeText(child<QLineEdit>("reporterEdit"), QStringLiteral("李医生"));
        auto* memo = child<QPlainTextEdit>("conclusionMemo");
        // Selecting all first makes the typed text replace the old conclusion.
        memo->selectAll();
        typeText(memo, QStringLiteral("需要复查"));
        press("headerToggle");
        QCOMPARE(toggle->text(), QStringLiteral("修改"));
        QVERIFY(!m_page->headerEditing());
        const QSqlRecord row = m_db->rows(QStringLiteral("select * from jg where id=:i"), {m_ids[2]}).front();
        QCOMPARE(row.value(QStringLiteral("bgr")).toString(), QStringLiteral("李医生"));
        QCOMPARE(row.value(QStringLiteral("type")).toString(), QStringLiteral("需要复查"));
        // Column 10 is the reporter column, updated in the list without reopening.
        QCOMPARE(m_page->resultModel()->index(0, 10).data().toString(), QStringLiteral("李医生"));

        // Typing and moving to another result saves too.
        typeText(child<QLineEdit>("reporterEdit"), QStringLiteral("甲"));
        // Leaving a result with unsaved typing saves it: "甲" is appended to "李医生". The newly
        // current m_ids[0] shows an empty reporter.
        clickCell("resultGrid", 2, 0);
        QCOMPARE(m_db->scalar(QStringLiteral("select bgr from jg where id=:i"), {m_ids[2]}).toString(),
                 QStringLiteral("李医生甲"));
        QCOMPARE(child<QLineEdit>("reporterEdit")->text(), QString());
        QCOMPARE(count(QStringLiteral("select count(*) from jg where bgr is not null")), 1);
    }

    void editsAFactorConclusion() {
        openPage();
        auto* headerPanel = child<QGroupBox>("headerPanel");
        auto* factorPanel = child<QGroupBox>("factorPanel");
        QVERIFY(headerPanel->isVisible());
        QVERIFY(!factorPanel->isVisible());
        // Only a click in column 4, the factor conclusion column, switches from the header panel
        // to the factor panel.
        clickCell("factorGrid", 1, 1); // not the conclusion column: nothing changes
        QVERIFY(headerPanel->isVisible());
        clickCell("factorGrid", 1, 4);
        QVERIFY(!headerPanel->isVisible());
        QVERIFY(factorPanel->isVisible());
        QCOMPARE(child<QLabel>("factorLabel")->text(), QStringLiteral("因子2因子结论:"));
        QCOMPARE(child<QPlainTextEdit>("factorMemo")->toPlainText(), QStringLiteral("因子2结论"));

        auto* toggle = child<QPushButton>("factorToggle");
        // Pressing before any typing turns the button text to 保存, but editing stays off.
        press("factorToggle"); // before typing anything: nothing
        QCOMPARE(toggle->text(), QStringLiteral("保存"));
        QVERIFY(!m_page->factorEditing());

        auto* memo = child<QPlainTextEdit>("factorMemo");
        memo->moveCursor(QTextCursor::End);
        // Typing at the end of the memo turns editing on; the save stores the old text plus ",偏高".
        typeText(memo, QStringLiteral(",偏高"));
        QVERIFY(m_page->factorEditing());
        press("factorToggle");
        QCOMPARE(toggle->text(), QStringLiteral("修改"));
        // The factor row's id is read by column name and used to check the saved value in jgmx.
        const int factorId = m_page->factorModel()->value(1, QStringLiteral("id")).toInt();
        QCOMPARE(m_db->scalar(QStringLiteral("select type from jgmx where id=:i"), {factorId}).toString(),
                 QStringLiteral("因子2结论,偏高"));
        QCOMPARE(m_page->factorModel()->index(1, 4).data().toString(), QStringLiteral("因子2结论,偏高"));
        // A third press enters editing again without typing.
        press("factorToggle");
        QCOMPARE(toggle->text(), QStringLiteral("保存"));
        QVERIFY(m_page->factorEditing());

        // Clicking a result row brings the header panel back and hides the factor panel.
        clickCell("resultGrid", 0, 9);
        QVERIFY(headerPanel->isVisible());
        QVERIFY(!factorPanel->isVisible());
    }
};

QTEST_MAIN(TestResultMaintenance)
#include "tst_resultmaintenance.moc"
