// The network settings pages against the PostgreSQL test server: "更新连接" refused and
// accepted without a restart, and the network database initialisation running psql.
#include "TestHome.h"
#include "shell/AppConfig.h"
#include "shell/ExternalTool.h"
#include "shell/pages/MainWindow.h"
#include "shell/pages/NetworkInitPage.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int unusedPort()
{
    // Binding to port 0 on loopback lets the system pick a free port, and getsockname reads which
    // one it was; closing the socket leaves nothing listening there, so a connection to it is
    // refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

QString fileText(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// The user is postgres with no password; database defaults to postgres for the admin actions, and
// kInitCatalog opens the catalog that the initialisation creates.
ConnectionSettings adminSettings(int port, const QString& database = QStringLiteral("postgres"))
{
    ConnectionSettings s;
    s.engine = Dialect::Engine::Postgres;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.database = database;
    s.user = QStringLiteral("postgres");
    return s;
}

// The one name used both when rewriting the script and when dropping the catalog, so they always
// agree.
const QString kInitCatalog = QStringLiteral("psydesk_init_check");

// If the admin connection cannot be opened this does nothing; it runs before and after the
// initialisation test and again in cleanupTestCase, so no run leaves the catalog behind.
void dropInitCatalog(int port)
{
    Database db;
    if (db.open(adminSettings(port)))
        db.run(QStringLiteral("drop database if exists %1").arg(kInitCatalog));
}

} // namespace

class TestSettingsPagesPg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { dropInitCatalog(m_port); }
    void networkModeMenus();
    void updateConnectionRefusedThenAccepted();
    void updateConnectionWithoutStartupConnection();
    void initialisationRunsPsqlAndShowsItsLog();
    void initialisationRefusals();

private:
    void writeHome(TestHome& home, const QString& server) const;
    QLineEdit* edit(Tmainf& window, const char* name) const
    {
        return window.currentPage()->findChild<QLineEdit*>(name);
    }
    int m_port = 0;
};

void TestSettingsPagesPg::initTestCase()
{
    QString why;
    // PgTestServer::port returns 0 when no test server is available and fills why with the reason.
    m_port = PgTestServer::port(&why);
    if (m_port == 0)
        QFAIL(qPrintable(why));
}

void TestSettingsPagesPg::writeHome(TestHome& home, const QString& server) const
{
    writeSmallChoiceTest(home.bank());
    home.finishBank();
    // bde=1, unlike the local tests' bde=0, opens the window in network mode; the server string is
    // what each test varies.
    home.writeSetSys({"bde=1", "name=postgres", "pass=unused", "server=" + server});
}

void TestSettingsPagesPg::networkModeMenus()
{
    TestHome home;
    writeHome(home, QString("127.0.0.1:%1").arg(m_port));
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path());
    QStringList visible;
    for (QAction* a : window.findChild<QMenu*>("menuSettings")->actions())
        if (a->isVisible() && a->isEnabled())
            visible << a->text();
    QCOMPARE(visible, QStringList({"网络数据库初始化", "网络数据连接设置", "使用单位信息设置", "中文输入法设置"}));
}

void TestSettingsPagesPg::updateConnectionRefusedThenAccepted()
{
    TestHome home;
    const QString good = QString("127.0.0.1:%1").arg(m_port);
    writeHome(home, good);
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path());
    QVERIFY(dialogs.texts().isEmpty());
    window.findChild<QAction*>("actTFrame8")->trigger();
    QCOMPARE(window.currentPageClass(), QString("TFrame8"));
    QCOMPARE(edit(window, "serverEdit")->text(), good);
    QCOMPARE(edit(window, "userEdit")->text(), QString("postgres"));
    QCOMPARE(edit(window, "passwordEdit")->echoMode(), QLineEdit::Password);
    // Kept so the refused update can be shown to leave Set.SYS byte for byte unchanged.
    const QString before = fileText(home.file("Set.SYS"));

    // A server where nothing listens: refused, and the program keeps working on the old one.
    edit(window, "serverEdit")->setText(QString("127.0.0.1:%1").arg(unusedPort()));
    QTest::mouseClick(window.currentPage()->findChild<QPushButton*>("RzBitBtn1"), Qt::LeftButton);
    QCOMPARE(dialogs.texts(), QStringList({"数据库连接错误,不能进行更新!"}));
    QCOMPARE(dialogs.shown().back().icon, Dialogs::Icon::Warning);
    Database& info = window.connections().info();
    QVERIFY(info.isOpen());
    // After the refusal the info connection is still the one on the test server's port, and a
    // query on it still works.
    QCOMPARE(info.connection().port(), m_port);
    QCOMPARE(info.scalar("select count(*) from username").toInt(), 0);
    QCOMPARE(fileText(home.file("Set.SYS")), before);
    QCOMPARE(window.config().value("server"), good);

    // The same server typed with blanks and another password: accepted, stored as typed.
    const QString typed = "  " + good + " ";
    edit(window, "serverEdit")->setText(typed);
    // The apostrophe and space must round-trip through the config and the file unchanged.
    edit(window, "passwordEdit")->setText("neu'es pw");
    dialogs.clear();
    QTest::mouseClick(window.currentPage()->findChild<QPushButton*>("RzBitBtn1"), Qt::LeftButton);
    QCOMPARE(dialogs.texts(), QStringList({"数据库连接设置成功!"}));
    QVERIFY(info.isOpen());
    QCOMPARE(window.config().value("server"), typed);
    QCOMPARE(window.config().value("pass"), QString("neu'es pw"));
    const AppConfig reread = AppConfig::load(home.path());
    QCOMPARE(reread.value("server").trimmed(), good);
    QCOMPARE(reread.value("pass"), QString("neu'es pw"));
    QCOMPARE(reread.value("name"), QString("postgres"));

    // The pages opened afterwards work on the new connection.
    dialogs.clear();
    // Both pages must open without any error dialog on the connection that was just accepted.
    QVERIFY(window.openPage("TFrame1"));
    QVERIFY(window.openPage("TFrame2"));
    QVERIFY2(dialogs.texts().isEmpty(), qPrintable(dialogs.texts().join('|')));
}

void TestSettingsPagesPg::updateConnectionWithoutStartupConnection()
{
    TestHome home;
    // Nothing listens on this port, so start-up fails to connect and shows a single warning.
    writeHome(home, QString("127.0.0.1:%1").arg(unusedPort()));
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path());
    QCOMPARE(dialogs.texts().size(), 1); // the network warning of the start-up
    QVERIFY(window.connections().infoOpenFailed());
    dialogs.clear();
    QVERIFY(window.openPage("TFrame8"));
    auto* update = window.currentPage()->findChild<QPushButton*>("RzBitBtn1");

    // Still wrong: refused, and there is nothing to go back to.
    QTest::mouseClick(update, Qt::LeftButton);
    QCOMPARE(dialogs.texts(), QStringList({"数据库连接错误,不能进行更新!"}));
    // With no earlier connection to fall back on, info stays closed after the refusal.
    QVERIFY(!window.connections().info().isOpen());

    // Right: connected without a restart, and from now on a later failure goes back to it.
    edit(window, "serverEdit")->setText(QString("127.0.0.1:%1").arg(m_port));
    dialogs.clear();
    QTest::mouseClick(update, Qt::LeftButton);
    QCOMPARE(dialogs.texts(), QStringList({"数据库连接设置成功!"}));
    QVERIFY(window.connections().info().isOpen());
    QVERIFY(!window.connections().infoOpenFailed());
    // Now that one update has succeeded, a refused one keeps that connection open on m_port
    // instead of closing it.
    edit(window, "serverEdit")->setText(QString("127.0.0.1:%1").arg(unusedPort()));
    dialogs.clear();
    QTest::mouseClick(update, Qt::LeftButton);
    QCOMPARE(dialogs.texts(), QStringList({"数据库连接错误,不能进行更新!"}));
    QVERIFY(window.connections().info().isOpen());
    QCOMPARE(window.connections().info().connection().port(), m_port);
}

void TestSettingsPagesPg::initialisationRunsPsqlAndShowsItsLog()
{
    dropInitCatalog(m_port);
    TestHome home;
    writeHome(home, QString("127.0.0.1:%1").arg(m_port));
    // The product's script, creating a catalog of its own so that the test server's stays.
    QString script = fileText(testSourceDir() + QStringLiteral("/data/schema/qovinfodb.sql"));
    QVERIFY(script.contains("\"vuvurIDIROV\""));
    script.replace("\"vuvurIDIROV\"", kInitCatalog);
    {
        QFile f(home.file("qovinfodb.sql"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(script.toUtf8());
    }
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path());
    window.findChild<QAction*>("actTFrame16")->trigger();
    auto* page = qobject_cast<TFrame16*>(window.currentPage());
    QVERIFY(page);
    auto* login = page->findChild<QLineEdit*>("userEdit");
    QCOMPARE(login->text(), QString("postgres"));
    // The login name comes from the config and cannot be edited on this page.
    QVERIFY(login->isReadOnly());
    page->findChild<QLineEdit*>("serverEdit")->setText(QString(" 127.0.0.1:%1 ").arg(m_port));
    page->findChild<QLineEdit*>("passwordEdit")->setText("unused");
    const QString psql = ExternalTool::find("psql");
    QVERIFY(!psql.isEmpty());
    // The scripted file dialog answers with the psql path when the page asks for the tool.
    dialogs.pushFileName(psql);
    auto* run = page->findChild<QPushButton*>("RzBitBtn1");
    QTest::mouseClick(run, Qt::LeftButton);
    // The window goes on while psql works; the log is shown when it is done.
    QVERIFY(page->isRunning() || dialogs.texts().size() == 1);
    // Waits up to 60 seconds for the single dialog holding psql's log.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.texts().size(), 1, 60000);
    QVERIFY(run->isEnabled());
    QCOMPARE(dialogs.shown().back().icon, Dialogs::Icon::Information);
    const QString log = dialogs.lastText();
    QVERIFY2(log.contains("CREATE TABLE"), qPrintable(log));
    // The log shown is the same text as the ini.log written into the home directory.
    QCOMPARE(log, fileText(home.file("ini.log")));
    Database created;
    QVERIFY(created.open(adminSettings(m_port, kInitCatalog)));
    // The new catalog exists and holds an empty jg table from the script.
    QCOMPARE(created.scalar("select count(*) from jg").toInt(), 0);
    created.close();

    // A second run fails in psql (the catalog exists): the error is in the log that is shown.
    dialogs.clear();
    dialogs.pushFileName(psql);
    QTest::mouseClick(run, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.texts().size(), 1, 60000);
    // The catalog already exists on the second run, so psql fails and its error reaches the log
    // that is shown.
    QVERIFY2(dialogs.lastText().contains("already exists"), qPrintable(dialogs.lastText()));
    dropInitCatalog(m_port);
}

void TestSettingsPagesPg::initialisationRefusals()
{
    TestHome home;
    writeHome(home, QString("127.0.0.1:%1").arg(m_port));
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path());
    QVERIFY(window.openPage("TFrame16"));
    auto* run = window.currentPage()->findChild<QPushButton*>("RzBitBtn1");
    QTest::mouseClick(run, Qt::LeftButton);
    // Without qovinfodb.sql in the home directory the page refuses before asking for a tool.
    QCOMPARE(dialogs.texts(), QStringList({"操作失败!找不到程序目录下的QOVINFODB.SQL文件!"}));
    QCOMPARE(dialogs.shown().back().icon, Dialogs::Icon::Information);

    QFile script(home.file("qovinfodb.sql"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("select 1;\n");
    script.close();
    // A cancelled tool dialog does nothing; a program that cannot start is reported.
    dialogs.clear();
    // An empty file name stands for a cancelled tool dialog: no message and no run.
    dialogs.pushFileName(QString());
    QTest::mouseClick(run, Qt::LeftButton);
    QVERIFY(dialogs.texts().isEmpty());
    dialogs.pushFileName(home.file("no such tool"));
    QTest::mouseClick(run, Qt::LeftButton);
    // A path that does not exist cannot start, which gives this failure message, and the button is
    // enabled again afterwards.
    QCOMPARE(dialogs.texts(), QStringList({"操作失败!未能安装网络数据库存!"}));
    QVERIFY(run->isEnabled());
}

QTEST_MAIN(TestSettingsPagesPg)
#include "tst_settingspages_pg.moc"
