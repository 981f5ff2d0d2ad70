// Network backup and restore against the PostgreSQL test server: pg_dump and pg_restore run
// with argument lists, so a path with an apostrophe and a blank works; a file that is no
// archive of the information database is refused with the database untouched; the toolbar
// commands and psydesk-cli db backup/restore.
#include "TestHome.h"
#include "shell/AppConfig.h"
#include "shell/Connections.h"
#include "shell/ExternalTool.h"
#include "shell/InfoBackup.h"
#include "shell/pages/MainWindow.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

namespace {

ConnectionSettings serverSettings(int port, const QString& database = QStringLiteral("vuvurIDIROV"))
{
    ConnectionSettings s;
    s.engine = Dialect::Engine::Postgres;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.database = database;
    s.user = QStringLiteral("postgres");
    return s;
}

// The information catalog of the server is the template of the other network tests: every
// test here leaves it empty, as it found it.
void emptyCatalog(int port)
{
    // qFatal ends the whole run when the server cannot be reached. "delete from" removes the rows
    // but keeps the tables.
    Database db;
    if (!db.open(serverSettings(port)))
        qFatal("cannot reach the test server: %s", qPrintable(db.lastError()));
    for (const QString& table : InfoBackup::informationTables())
        db.run(QStringLiteral("delete from %1").arg(table));
}

// Ids of an already open connection, sorted, for comparison with literal lists.
QStringList subjects(Database& db)
{
    QStringList ids;
    for (const QSqlRecord& r : db.rows(QStringLiteral("select id from username order by id")))
        ids << r.value(0).toString();
    return ids;
}

} // namespace

class TestBackupPg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Emptying the catalog both before and after each test means a test starts empty even if the
    // previous one stopped midway, and the catalog is empty when the run ends.
    void init() { emptyCatalog(m_port); }
    void cleanup() { emptyCatalog(m_port); }
    void toolbarCommandsWithAwkwardPath();
    void refusedArchives_data();
    void refusedArchives();
    void unreachableServer();
    void commandLine();

private:
    void writeHome(TestHome& home, int port) const;
    int m_port = 0;
    // Lives as long as the test object, so m_folder exists for every test.
    QTemporaryDir m_dir;
    QString m_folder; // a folder with an apostrophe and a blank in its name
};

void TestBackupPg::initTestCase()
{
    QString why;
    // port() returns 0 and fills why when no server is available. A failure in initTestCase makes
    // QtTest skip the test functions.
    m_port = PgTestServer::port(&why);
    if (m_port == 0)
        QFAIL(qPrintable(why));
    // The folder name has an apostrophe and a blank, so every path built in it has both.
    m_folder = m_dir.filePath(QStringLiteral("it's a 备份 folder"));
    QVERIFY(QDir().mkpath(m_folder));
}

void TestBackupPg::writeHome(TestHome& home, int port) const
{
    writeSmallChoiceTest(home.bank());
    home.finishBank();
    // Writes a small bank and settings lines that name the server's address and port and the user
    // postgres, for the network tests that follow.
    home.writeSetSys({"bde=1", QString("server=127.0.0.1:%1").arg(port), "name=postgres", "pass=unused"});
}

void TestBackupPg::toolbarCommandsWithAwkwardPath()
{
    TestHome home;
    writeHome(home, m_port);
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path());
    // No message at start-up: the window reached the server.
    QVERIFY2(dialogs.texts().isEmpty(), qPrintable(dialogs.texts().join('|')));
    Database& info = window.connections().info();
    addSubject(info, "N1", "网络甲", "男", QDate(2000, 1, 1));
    addStoredResult(info, "N1", "网络甲");
    QVERIFY(window.openPage("TFrame1"));
    QPointer<QWidget> page = window.currentPage();

    // Blank and apostrophe in both the folder and the file name. The backup must still produce a
    // non-empty file and leave no .part file.
    const QString file = QDir(m_folder).filePath("周一 o'clock.dump");
    dialogs.pushFileName(file);
    window.findChild<QAction*>("actBackup")->trigger();
    QCOMPARE(dialogs.texts(), QStringList({"数据库备份成功！......"}));
    QCOMPARE(dialogs.shown().back().icon, Dialogs::Icon::Information);
    QVERIFY(QFileInfo(file).size() > 0);
    QCOMPARE(window.currentPage(), page.data());
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden).filter(".part").size(), 0);

    // Later changes, then the restore brings back the backed-up state.
    addSubject(info, "N2", "网络乙", "女", QDate(2000, 1, 1));
    info.run("delete from jgmxx");
    dialogs.clear();
    dialogs.pushFileName(file);
    // Unlike the local restore, no answer is queued, and the only text recorded is the success
    // message.
    window.findChild<QAction*>("actRestore")->trigger();
    QCOMPARE(dialogs.texts(), QStringList({"数据库还原成功！........"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(page.isNull());
    QCOMPARE(window.currentPageClass(), QString("TFrame1"));
    // The reference taken before the restore still refers to an open connection.
    QVERIFY(info.isOpen());
    QCOMPARE(subjects(info), QStringList({"N1"}));
    QCOMPARE(info.scalar("select count(*) from jgmxx").toInt(), 4);
    QCOMPARE(info.scalar("select count(*) from jgmx").toInt(), 2);

    // A text file: the tool's refusal inside "出现错误" … "!", nothing changed.
    addSubject(info, "N3", "网络丙", "女", QDate(2000, 1, 1));
    const QString text = QDir(m_folder).filePath("notes 'x'.txt");
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("just text\n");
    f.close();
    page = window.currentPage();
    dialogs.clear();
    dialogs.pushFileName(text);
    window.findChild<QAction*>("actRestore")->trigger();
    QCOMPARE(dialogs.texts().size(), 1);
    // Only the prefix and the final "!" are checked, because the tool's own output between them
    // varies.
    QVERIFY2(dialogs.lastText().startsWith("出现错误所选文件不是数据库备份文件") && dialogs.lastText().endsWith("!"),
             qPrintable(dialogs.lastText()));
    QCOMPARE(dialogs.shown().back().icon, Dialogs::Icon::Warning);
    // The page is unchanged: the refusal came before the pages were released.
    QCOMPARE(window.currentPage(), page.data());
    QCOMPARE(subjects(info), QStringList({"N1", "N3"}));
}

void TestBackupPg::refusedArchives_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("text file") << "text" << "不是数据库备份文件";
    // A SQLite database file is refused with the same reason as plain text.
    QTest::newRow("SQLite database") << "sqlite" << "不是数据库备份文件";
    QTest::newRow("archive of another database") << "other" << "没有信息数据库的表";
}

void TestBackupPg::refusedArchives()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TestHome home; // its information database file doubles as the SQLite row's file
    writeHome(home, m_port);
    // Removed first, because QFile::copy does not overwrite an existing file.
    const QString file = QDir(m_folder).filePath("refused " + kind + "'s");
    QFile::remove(file);
    if (kind == "text") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Begins like a pg_dump custom archive but holds nothing else.
        f.write("PGDMP but not really");
    } else if (kind == "sqlite") {
        QVERIFY(QFile::copy(home.infoFile(), file));
    } else {
        // A real custom-format archive, of the server's "postgres" database, which has no
        // information tables.
        const ConnectionSettings postgres = serverSettings(m_port, "postgres");
        const ToolRun run = ExternalTool::run(ExternalTool::find("pg_dump"),
                                              ExternalTool::connectionArguments(postgres)
                                                  << "--format=custom" << "--file" << file,
                                              ExternalTool::environment(postgres));
        QVERIFY2(run.ok(), qPrintable(run.output));
    }
    const AppConfig config = AppConfig::load(home.path());
    Connections connections(config);
    QVERIFY(connections.reopenInfo());
    // R1 is in the live catalog and must survive the refused restore.
    addSubject(connections.info(), "R1", "保留", "男", QDate(2000, 1, 1));
    bool released = false;
    const InfoBackup::Outcome out = InfoBackup(connections, config).restore(file, [&] { released = true; });
    QVERIFY(!out.ok);
    QVERIFY2(out.reason.contains(reason), qPrintable(out.reason));
    QVERIFY(!released);
    QVERIFY(connections.info().isOpen());
    QCOMPARE(subjects(connections.info()), QStringList({"R1"}));
}

// With the port set to 1, the reason must carry a connection error, and neither the file nor a
// .part file may remain.
void TestBackupPg::unreachableServer()
{
    TestHome home;
    // A port where nothing listens: pg_dump's own message, and no file left.
    writeHome(home, 1);
    const AppConfig config = AppConfig::load(home.path());
    Connections connections(config);
    const QString file = QDir(m_folder).filePath("never written.dump");
    const InfoBackup::Outcome out = InfoBackup(connections, config).backup(file);
    QVERIFY(!out.ok);
    QVERIFY2(out.reason.contains("connection") || out.reason.contains("连接"), qPrintable(out.reason));
    QVERIFY(!QFile::exists(file));
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden).filter(".part").size(), 0);
}

// C1 is added directly on the server and backed up through the command line, then C2 is added. A
// refused text file gives status 1 with something on stderr; the good archive brings back C1 only.
void TestBackupPg::commandLine()
{
    TestHome home;
    writeHome(home, m_port);
    {
        Database db;
        QVERIFY(db.open(serverSettings(m_port)));
        addSubject(db, "C1", "命令行", "男", QDate(2000, 1, 1));
    }
    const QString file = QDir(m_folder).filePath("nightly 'cli' backup.dump");
    CliRun run = runCli({"db", "backup", "--home", home.path(), file});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    {
        Database db;
        QVERIFY(db.open(serverSettings(m_port)));
        addSubject(db, "C2", "命令行", "女", QDate(2000, 1, 1));
    }
    const QString text = QDir(m_folder).filePath("plain.txt");
    {
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    run = runCli({"db", "restore", "--home", home.path(), text});
    QCOMPARE(run.status, 1);
    // Only requires that stderr is not empty; its wording is not checked.
    QVERIFY(!run.err.isEmpty());
    run = runCli({"db", "restore", "--home", home.path(), file});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    Database db;
    QVERIFY(db.open(serverSettings(m_port)));
    QCOMPARE(subjects(db), QStringList({"C1"}));
}

QTEST_MAIN(TestBackupPg)
#include "tst_backup_pg.moc"
