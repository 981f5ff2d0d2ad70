// A network-mode session through a server outage: a scored result whose save failed is saved
// once the server is back, exactly once, and the lists work again without a restart.
#include "TestHome.h"
#include "data/Clock.h"
#include "data/LazyQueryModel.h"
#include "subjects/pages/SubjectListPage.h"
#include "testing/SessionContext.h"
#include "testing/pages/ChoiceRunnerPage.h"
#include "testing/pages/LauncherPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

// Each test here shares one server database, one bank and the process-wide SessionContext, so the
// order set by initTestCase matters: the subject is written before any page reads the list, and
// the unsaved-result flag starts false so the later check that a scored result raises it is
// meaningful.
class TestOutagePg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void resultSavedOnceAfterTheOutage();

private:
    // Runs a one-value query on a fresh connection and returns the value as an int, or -1 when
    // that connection cannot open, so a comparison against a real count then fails instead of
    // passing by chance.
    int count(const QString& sql);

    std::unique_ptr<TestHome> m_home;
    ConnectionSettings m_settings;
    // The info database the pages read and write through PageContext; it stays open for the whole
    // run and must outlive every page built on it.
    Database m_info;
    // The bank opened from m_home; PageContext holds only its raw pointer, so the unique_ptr keeps
    // it alive.
    std::unique_ptr<Database> m_bank;
};

void TestOutagePg::initTestCase()
{
    QString why;
    // Without a database the whole case cannot run, so the reason is reported and the case stops
    // here.
    if (!PgTestServer::createDatabase(QStringLiteral("outage"), &m_settings, &why))
        QFAIL(qPrintable(why));
    QVERIFY2(m_info.open(m_settings), qPrintable(m_info.lastError()));
    // Exactly one subject, which is why the launcher's combo box is expected to hold one entry and
    // later two, once B002 is added.
    addSubject(m_info, QStringLiteral("A001"), QStringLiteral("张三"), QStringLiteral("女"), QDate(2016, 5, 1));
    m_home = std::make_unique<TestHome>();
    writeSmallChoiceTest(m_home->bank());
    m_home->finishBank();
    m_bank = m_home->openBank();
    // SessionContext::current() is shared across the process, so it is reset before any page can
    // set the unsaved-result flag.
    SessionContext::current().reset();
    SessionContext::current().setUnsavedResult(false);
    // Pins the clock so each read of it gives the same moment; cleanupTestCase clears it again
    // with an empty value.
    Clock::setFixed(QDateTime(QDate(2026, 12, 11), QTime(10, 30)));
}

void TestOutagePg::cleanupTestCase()
{
    Clock::setFixed({});
    // Clears the process-wide flag so a result left unsaved by a failed check does not carry over.
    SessionContext::current().setUnsavedResult(false);
}

// On a connection of its own: what the pages' connection sees is not the question.
int TestOutagePg::count(const QString& sql)
{
    // The probe is opened and dropped on each call, so every count sees committed rows only.
    Database probe;
    if (!probe.open(m_settings))
        return -1;
    return probe.scalar(sql).toInt();
}

void TestOutagePg::resultSavedOnceAfterTheOutage()
{
    // Dialogs are scripted and recorded for the whole test, and each block clears them first so
    // its comparisons see only the messages it caused.
    ScopedScriptedDialogs dialogs;
    PageContext context;
    context.info = &m_info;
    context.bank = m_bank.get();

    TFrame3 launcher(context);
    launcher.resize(1200, 800);
    launcher.fill();
    launcher.show();
    auto* subjects = launcher.findChild<QComboBox*>("RzComboBox1");
    QCOMPARE(subjects->count(), 1);
    subjects->setCurrentIndex(0);
    auto* tree = launcher.findChild<QTreeWidget*>("catalogTree");
    tree->expandAll();
    const auto nodes = tree->findItems(QStringLiteral("测试量表"), Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(nodes.size(), 1);
    tree->setCurrentItem(nodes.first());
    // setCurrentItem does not emit itemClicked, so the signal is sent by hand for the launcher to
    // react as it would to a real click.
    emit tree->itemClicked(nodes.first(), 0);
    QTest::mouseClick(launcher.findChild<QPushButton*>("RzBitBtn1"), Qt::LeftButton);
    auto* runner = qobject_cast<ChoiceRunnerPage*>(launcher.runnerPage());
    // If no runner page opened, the failure message lists whatever dialogs explain why.
    QVERIFY2(runner, qPrintable(dialogs.texts().join('|')));
    auto* itemText = runner->findChild<QTextEdit*>("RzRichEdit1");
    // Four answers for four items (tmc=4 below); the expected total of 10 equals 2+3+4+1.
    for (char key : {'2', '3', '4', '1'})
        QTest::keyClick(itemText, key);
    QTest::mouseClick(runner->findChild<QPushButton*>("RzBitBtn3"), Qt::LeftButton);
    QVERIFY(itemText->toPlainText().contains(QStringLiteral("测试总分：10")));
    QVERIFY(SessionContext::current().unsavedResult());
    auto* save = runner->findChild<QPushButton*>("RzShapeButton1");
    // Clears the scoring dialogs so that only the save failure is compared inside the outage.
    dialogs.clear();

    {
        PgOutage outage;
        QVERIFY2(outage.halted(), qPrintable(outage.why()));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(dialogs.texts(), QStringList({QStringLiteral("保存数据失败,请重新保存!")}));
        // The result stays on screen with its save button.
        QVERIFY(save->isVisibleTo(runner));
        QVERIFY(SessionContext::current().unsavedResult());
        QVERIFY(itemText->toPlainText().contains(QStringLiteral("测试总分：10")));

        // Lists read meanwhile say why they are empty.
        dialogs.clear();
        // A subject list filled during the outage must show exactly one error dialog, not one per
        // failed read.
        TFrame1 list(context);
        list.fill();
        QCOMPARE(dialogs.texts().size(), 1);
        QVERIFY2(dialogs.lastText().startsWith(QStringLiteral("读取用户信息失败: ")), qPrintable(dialogs.lastText()));
        dialogs.clear();
        TFrame3 other(context);
        other.fill();
        QCOMPARE(dialogs.texts().size(), 1);
        QVERIFY2(dialogs.lastText().contains(QStringLiteral("连接")), qPrintable(dialogs.lastText()));
        // If the server does not come back, the rest of the test would fail for the wrong reason,
        // so this is checked here.
        QVERIFY(outage.end());
    }

    dialogs.clear();
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(dialogs.texts(), QStringList({QStringLiteral("记录已保存！")}));
    QVERIFY(!save->isVisibleTo(runner));
    QVERIFY(!SessionContext::current().unsavedResult());
    // Exactly one jg row proves that the failed attempt stored nothing and the retry stored the
    // result once.
    QCOMPARE(count(QStringLiteral("select count(*) from jg")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from jg where userid='A001' and sumcount=10 and tmc=4")), 1);
    // Reading the id through count is valid only because jg holds exactly one row, as just
    // checked.
    const int id = count(QStringLiteral("select id from jg"));
    QCOMPARE(count(QStringLiteral("select count(*) from jgmx where jgid=%1").arg(id)), 2);
    QCOMPARE(count(QStringLiteral("select count(*) from jgmxx where jgid=%1").arg(id)), 4);
    // The total over jgmxx matching the count for this id shows no detail rows are left under any
    // other id.
    QCOMPARE(count(QStringLiteral("select count(*) from jgmxx")), 4);

    // A second press stores nothing more.
    dialogs.clear();
    // The save button is hidden by now, but a synthetic click still reaches it; the row count must
    // stay at one.
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(count(QStringLiteral("select count(*) from jg")), 1);

    // The subject list and the launcher work again on the same connection.
    dialogs.clear();
    TFrame1 list(context);
    list.fill();
    QVERIFY2(dialogs.texts().isEmpty(), qPrintable(dialogs.texts().join('|')));
    QCOMPARE(list.model()->rowCount(), 1);
    // Inserting and posting B002 writes through the pages' own connection, proving it works again
    // after the outage.
    list.insertRecord();
    list.findChild<QLineEdit*>("idEdit")->setText(QStringLiteral("B002"));
    list.findChild<QLineEdit*>("nameEdit")->setText(QStringLiteral("李四"));
    QVERIFY2(list.post(), qPrintable(dialogs.texts().join('|')));
    // Two rows: A001 from initTestCase and B002 just posted.
    QCOMPARE(count(QStringLiteral("select count(*) from username")), 2);
    TFrame3 again(context);
    again.fill();
    QVERIFY2(dialogs.texts().isEmpty(), qPrintable(dialogs.texts().join('|')));
    // A fresh launcher offers both subjects, so it reads the current list rather than anything
    // cached during the outage.
    QCOMPARE(again.findChild<QComboBox*>("RzComboBox1")->count(), 2);
}

QTEST_MAIN(TestOutagePg)
#include "tst_outage_pg.moc"
