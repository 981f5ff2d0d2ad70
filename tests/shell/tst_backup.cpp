// Local backup and restore of the information database: a consistent copy while another
// process saves, refused restores that leave the database as it was, a restore that keeps the
// replaced file, the toolbar commands with the page on screen, and psydesk-cli db backup/restore.
#include "../data/ResultIdCases.h"
#include "TestHome.h"
#include "data/Clock.h"
#include "shell/AppConfig.h"
#include "shell/Connections.h"
#include "shell/InfoBackup.h"
#include "shell/pages/MainWindow.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QtTest>

namespace {

// Hashes the whole file with SHA-256, so a digest taken before a refused restore and one taken
// after show that no byte of the database file changed, not only its rows.
QByteArray digest(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The subject ids in a database file.
QStringList subjects(const QString& file)
{
    // Opens the file read-only, so that reading a kept or backup file cannot alter it. If it
    // cannot be opened, the one-item list "<cannot open>" matches no expected list, so a
    // comparison with an empty QStringList() cannot pass by accident.
    ConnectionSettings s;
    s.file = file;
    s.readOnly = true;
    Database db;
    if (!db.open(s))
        return {QStringLiteral("<cannot open>")};
    QStringList ids;
    // Sorted by id, so comparisons with literal lists such as {"A1", "A2"} do not depend on the
    // order in which rows were inserted.
    for (const QSqlRecord& r : db.rows(QStringLiteral("select id from username order by id")))
        ids << r.value(0).toString();
    return ids;
}

// Files of the home whose name starts with the database's base name and carries a date.
QStringList keptFiles(const TestHome& home)
{
    // Matches names such as vuvurIDIROV-20240301-103005.db, the kept files that restore leaves
    // behind. An empty list means no restore replaced the database.
    return QDir(home.path()).entryList({QStringLiteral("vuvurIDIROV-*")}, QDir::Files);
}

void writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    // Truncate makes an existing longer file end up with just these bytes; writing "" leaves a
    // zero-length file. A failed QVERIFY returns from this helper only, but QtTest still records
    // the failure.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A database of the home with a few hundred results, large enough to span many pages.
QString makeLargeBackup(TestHome& home, const QString& target)
{
    {
        // The scope closes this handle before AppConfig and Connections open the same file for the
        // backup.
        auto info = home.openInfo();
        addSubject(*info, QStringLiteral("B1"), QStringLiteral("备份"), QStringLiteral("男"), QDate(2000, 1, 1));
        // Makes 60 stored results for subject B1. The refused-restore rows then require the copy
        // to be larger than 16 blocks of 4096 bytes, so that cuts and overwrites land inside table
        // data.
        for (int i = 0; i < 60; ++i)
            addStoredResult(*info, QStringLiteral("B1"), QStringLiteral("备份"), QStringLiteral("测试量表"), 4, 20);
    }
    const AppConfig config = AppConfig::load(home.path());
    Connections connections(config);
    const InfoBackup::Outcome out = InfoBackup(connections, config).backup(target);
    // qFatal rather than QVERIFY, because QVERIFY returns without a value and cannot be used in a
    // function that returns a QString. A failed backup ends the whole test run.
    if (!out.ok)
        qFatal("backup failed: %s", qPrintable(out.reason));
    return target;
}

} // namespace

// Each slot builds its own TestHome and temporary folders, so no test depends on files left behind
// by another.
class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void backupWhileAnotherProcessSaves();
    void backupOntoExistingFileReplacesIt();
    void refusedRestoreLeavesTheDatabase_data();
    void refusedRestoreLeavesTheDatabase();
    void restoreKeepsTheReplacedFile();
    void toolbarBackupAndRestoreKeepThePage();
    void cancelledRestoreTouchesNothing();
    void commandLine();
};

// A helper process saves count results into the home's SQLite file while this process takes
// backups in a loop. Every copy must be a whole, gap-free prefix of the saves.
void TestBackup::backupWhileAnotherProcessSaves()
{
    TestHome home;
    QTemporaryDir out;
    QProcess worker;
    const int count = 400;
    worker.start((testBinDir() + QStringLiteral("/result_save_worker")),
                 {"--sqlite", home.infoFile(), "--tag", "1", "--count", QString::number(count)});
    // Handshake: wait up to 20 s for the worker's "ready" line, then send "go". Closing the write
    // channel shows that no more input follows.
    QVERIFY(worker.waitForReadyRead(20000));
    QCOMPARE(worker.readLine().trimmed(), QByteArray("ready"));
    worker.write("go\n");
    worker.closeWriteChannel();

    const AppConfig config = AppConfig::load(home.path());
    Connections connections(config);
    InfoBackup backup(connections, config);
    QStringList copies;
    int duringSaves = 0;
    // The n == 0 test makes at least one backup even if the worker has already finished. The loop
    // then runs until the worker stops, and the 20 ms waitForFinished paces the rounds and lets
    // QProcess update its state.
    for (int n = 0; worker.state() != QProcess::NotRunning || n == 0; ++n) {
        const QString file = out.filePath(QStringLiteral("copy-%1.db").arg(n));
        const InfoBackup::Outcome o = backup.backup(file);
        QVERIFY2(o.ok, qPrintable(o.reason));
        copies << file;
        // Counts only copies after which the worker was still running. The test then requires at
        // least one, otherwise no backup overlapped a save.
        if (worker.state() != QProcess::NotRunning)
            ++duringSaves;
        worker.waitForFinished(20);
    }
    QVERIFY(worker.state() == QProcess::NotRunning || worker.waitForFinished(60000));
    QVERIFY2(worker.exitStatus() == QProcess::NormalExit && worker.exitCode() == 0, worker.readAllStandardError().constData());
    QVERIFY2(duringSaves > 0, "no copy was made while the other process saved");
    qInfo("%d copies taken while the other process saved", duringSaves);
    // Taken after the worker has exited, so it must hold all count results; the check after the
    // loop asserts this through previous.
    const QString last = out.filePath(QStringLiteral("final.db"));
    QVERIFY(backup.backup(last).ok);
    copies << last;

    // Every copy is a whole database: each result it holds is complete, and the results are the
    // first ones saved, with no gap.
    int previous = 0;
    // For each copy: checkLocalFile returns an empty string when it accepts the file. Each result
    // must have exactly 3 jgmx and 5 jgmxx rows, and max(id) must equal the count, which allows no
    // gap. A copy holding 37 results must have 111 jgmx rows, 185 jgmxx rows and max id 37.
    for (const QString& file : copies) {
        QCOMPARE(InfoBackup::checkLocalFile(file), QString());
        ConnectionSettings s;
        s.file = file;
        s.readOnly = true;
        Database db;
        QVERIFY(db.open(s));
        const int results = db.scalar("select count(*) from jg").toInt();
        QCOMPARE(db.scalar("select count(*) from jgmx").toInt(), results * 3);
        QCOMPARE(db.scalar("select count(*) from jgmxx").toInt(), results * 5);
        if (results > 0)
            QCOMPARE(db.scalar("select max(id) from jg").toInt(), results);
        // Copies are taken in order, so each one holds at least as many results as the one before
        // it.
        QVERIFY(results >= previous);
        previous = results;
        // No half-written file is left beside the copies.
    }
    QCOMPARE(previous, count);
    // filter() matches substrings, so any name that contains ".part", hidden files included, fails
    // the test.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).filter(".part").size(), 0);
}

// The target already exists and its name has a blank, an apostrophe and Chinese characters. The
// backup must replace its content with a database that checkLocalFile accepts.
void TestBackup::backupOntoExistingFileReplacesIt()
{
    TestHome home;
    QTemporaryDir out;
    const QString target = out.filePath("已有 的'备份.db");
    writeBytes(target, "an older file");
    const AppConfig config = AppConfig::load(home.path());
    Connections connections(config);
    InfoBackup backup(connections, config);
    QVERIFY(backup.backup(target).ok);
    QCOMPARE(InfoBackup::checkLocalFile(target), QString());
    // The database itself and a missing folder are refused.
    QVERIFY(!backup.backup(home.infoFile()).ok);
    const InfoBackup::Outcome missing = backup.backup(out.filePath("no/such/folder/x.db"));
    QVERIFY(!missing.ok);
    QVERIFY(missing.reason.contains("不存在"));
    // After the two refused backups the home's database still opens and holds no subjects.
    QCOMPARE(subjects(home.infoFile()), QStringList());
}

// Each row gives how the chosen file is built and a fragment that the refusal reason must contain.
void TestBackup::refusedRestoreLeavesTheDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("text file") << "text" << "不是数据库文件";
    QTest::newRow("empty file") << "empty" << "不是数据库文件";
    QTest::newRow("truncated at a page boundary") << "truncatedPages" << "不完整";
    QTest::newRow("truncated mid-page") << "truncatedBytes" << "不完整";
    QTest::newRow("damaged page") << "damaged" << "已损坏";
    QTest::newRow("database without the information tables") << "foreign" << "没有信息数据库的表";
    // For the partial row, the reason must name the one missing table, usexx.
    QTest::newRow("information tables partly missing") << "partial" << "usexx";
    QTest::newRow("missing file") << "missing" << "找不到文件";
}

// Builds the chosen file for the row's kind, then restores it into a home whose live database
// holds subject C1. The refusal must come before anything is closed, renamed or written.
void TestBackup::refusedRestoreLeavesTheDatabase()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TestHome home;
    QTemporaryDir dir;
    // The chosen name has a blank and an apostrophe.
    const QString chosen = dir.filePath(QStringLiteral("备份 o'clock.db"));
    if (kind == "text") {
        writeBytes(chosen, "姓名,性别\n张三,男\n");
    } else if (kind == "empty") {
        writeBytes(chosen, "");
    } else if (kind.startsWith("truncated") || kind == "damaged") {
        // The damaged variants start from a valid backup made in a separate home, so that the home
        // under test keeps only C1.
        TestHome other;
        makeLargeBackup(other, chosen);
        QFile f(chosen);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        // The file must be larger than 16 blocks of 4096 bytes, so that half its size falls well
        // inside the data rather than in the header.
        QVERIFY(size > 16 * 4096);
        if (kind == "truncatedPages") {
            // Rounds half the size down to a multiple of 4096. For example, a 300000-byte file is
            // cut to 147456 bytes (36 × 4096), on a block boundary. truncatedBytes instead drops
            // the last 1000 bytes, mid-block.
            f.resize(size / 2 / 4096 * 4096);
        } else if (kind == "truncatedBytes") {
            f.resize(size - 1000);
        } else {
            // Garbage over a page in the middle of the table data.
            f.seek(size / 2 / 4096 * 4096);
            // Overwrites one 4096-byte block with 0x5a bytes. The size stays the same, so only a
            // check of the content can notice.
            f.write(QByteArray(4096, '\x5a'));
        }
    } else if (kind == "foreign" || kind == "partial") {
        // Both kinds start from a zero-length file that Database then opens for writing. foreign
        // gets one unrelated table with a row. partial gets every table from informationTables()
        // except usexx, each with only an id column.
        ConnectionSettings s;
        s.file = chosen;
        writeBytes(chosen, "");
        Database db;
        QVERIFY(db.open(s));
        if (kind == "foreign") {
            db.run("create table customers (id integer primary key, name text)");
            db.run("insert into customers (name) values ('x')");
        } else {
            for (const QString& table : InfoBackup::informationTables())
                if (table != "usexx")
                    db.run(QStringLiteral("create table %1 (id integer)").arg(table));
        }
    }

    {
        auto info = home.openInfo();
        addSubject(*info, "C1", "当前", "女", QDate(2001, 2, 3));
    }
    // Digest of the live file before the attempt. It is compared after closeAll, together with the
    // list of kept and .part files.
    const QByteArray before = digest(home.infoFile());
    const AppConfig config = AppConfig::load(home.path());
    Connections connections(config);
    // Opens the live connection, so that the test can show a refusal leaves it open and still on
    // the same file.
    QVERIFY(connections.reopenInfo());
    // restore calls this callback, while the connection is still open, to let the pages go before
    // it replaces the file. A refusal must happen before the call, so released stays false.
    bool released = false;
    const InfoBackup::Outcome out =
        InfoBackup(connections, config).restore(chosen, [&released] { released = true; });
    QVERIFY(!out.ok);
    QVERIFY2(out.reason.contains(reason), qPrintable(out.reason));
    // Refused before anything was closed: the page stayed, the connection is open on the same
    // file, and nothing was renamed or left behind.
    QVERIFY(!released);
    QVERIFY(connections.info().isOpen());
    QCOMPARE(connections.info().scalar("select name from username where id='C1'").toString(), QString("当前"));
    // Connections are closed before the file is hashed and the folder is listed.
    connections.closeAll();
    QCOMPARE(digest(home.infoFile()), before);
    QCOMPARE(keptFiles(home), QStringList());
    QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).filter(".part").size(), 0);
}

void TestBackup::restoreKeepsTheReplacedFile()
{
    TestHome home;
    QTemporaryDir dir;
    const AppConfig config = AppConfig::load(home.path());
    Connections connections(config);
    QVERIFY(connections.reopenInfo());
    // A1 goes into the backup. A2 is added afterwards, so it exists only in the live database that
    // the restore replaces.
    addSubject(connections.info(), "A1", "甲", "男", QDate(2000, 1, 1));
    const QString backupFile = dir.filePath("周一 备份's.db");
    InfoBackup backup(connections, config);
    QVERIFY(backup.backup(backupFile).ok);
    addSubject(connections.info(), "A2", "乙", "女", QDate(2000, 1, 1));

    // With the clock fixed, the kept file's name is built from a known value and can be compared
    // literally.
    Clock::setFixed(QDateTime(QDate(2024, 3, 1), QTime(10, 30, 5)));
    int released = 0;
    InfoBackup::Outcome out = backup.restore(backupFile, [&] {
        ++released;
        // Still open when the pages are released.
        QVERIFY(connections.info().isOpen());
    });
    QVERIFY2(out.ok, qPrintable(out.reason));
    // The callback runs exactly once per restore.
    QCOMPARE(released, 1);
    const QString kept = home.file("vuvurIDIROV-20240301-103005.db");
    QCOMPARE(out.keptFile, kept);
    // The kept file is the replaced database, so it holds both A1 and A2.
    QCOMPARE(subjects(kept), QStringList({"A1", "A2"}));
    // Reopened on the restored file, which is writable.
    QVERIFY(connections.info().isOpen());
    // The live database now has the backup's single subject. Adding A3 shows it is open for
    // writing.
    QCOMPARE(connections.info().scalar("select count(*) from username").toInt(), 1);
    addSubject(connections.info(), "A3", "丙", "女", QDate(2000, 1, 1));
    // A second restore in the same second keeps both replaced files.
    out = backup.restore(backupFile);
    // Resets the clock at once, so the fixed time does not leak into later tests in this process.
    Clock::setFixed({});
    QVERIFY(out.ok);
    QCOMPARE(out.keptFile, home.file("vuvurIDIROV-20240301-103005-2.db"));
    // The second kept file is the state just before this restore: A1 from the first restore, plus
    // A3.
    QCOMPARE(subjects(out.keptFile), QStringList({"A1", "A3"}));
    QCOMPARE(connections.info().scalar("select count(*) from username").toInt(), 1);
    connections.closeAll();
    // The restores only read the backup file; it still holds A1 alone.
    QCOMPARE(subjects(backupFile), QStringList({"A1"}));
}

void TestBackup::toolbarBackupAndRestoreKeepThePage()
{
    TestHome home;
    writeSmallChoiceTest(home.bank());
    home.finishBank();
    QTemporaryDir dir;
    // While this object lives, queued answers and file names stand in for the real dialogs, and
    // every message shown is recorded.
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path());
    addSubject(window.connections().info(), "S1", "张三", "男", QDate(2000, 1, 1));
    // The QPointer turns null once the page widget is deleted, which later shows whether a restore
    // freed the page.
    QVERIFY(window.openPage("TFrame1"));
    QPointer<QWidget> page = window.currentPage();

    // Backup: no page change, the default extension added.
    dialogs.pushFileName(dir.filePath("每周 备份"));
    window.findChild<QAction*>("actBackup")->trigger();
    QCOMPARE(dialogs.lastText(), QString("成功备份数据库！"));
    QCOMPARE(dialogs.shown().back().icon, Dialogs::Icon::Warning);
    QVERIFY(QFile::exists(dir.filePath("每周 备份.db")));
    QCOMPARE(window.currentPage(), page.data());

    // A refused file: the page and the connection are as they were.
    const QString text = dir.filePath("notes.db");
    writeBytes(text, "not a database");
    dialogs.clear();
    // Restore first asks a question, answered Ok here, and then shows the file dialog.
    dialogs.pushAnswer(Dialogs::Answer::Ok);
    dialogs.pushFileName(text);
    window.findChild<QAction*>("actRestore")->trigger();
    // On refusal the failure text carries the reason from InfoBackup after the fixed lines, which
    // are separated by \r.
    QCOMPARE(dialogs.texts(), QStringList({"是否要进行数据还原？\r还原后将覆盖现有数据库！",
                                           "数据库还原失败！\r请重新还原!\r所选文件不是数据库文件"}));
    QCOMPARE(dialogs.shown().front().buttons, Dialogs::Buttons::OkCancel);
    QCOMPARE(window.currentPage(), page.data());
    QVERIFY(window.connections().info().isOpen());

    // A good file: the page is freed before the connection closes and opened again after.
    addSubject(window.connections().info(), "S2", "李四", "女", QDate(2000, 1, 1));
    dialogs.clear();
    dialogs.pushAnswer(Dialogs::Answer::Ok);
    dialogs.pushFileName(dir.filePath("每周 备份.db"));
    window.findChild<QAction*>("actRestore")->trigger();
    QCOMPARE(dialogs.texts().last(), QString("成功还原数据库！"));
    // The old page goes through deferred deletion. Posting the DeferredDelete events now runs that
    // deletion, so the QPointer can be checked immediately.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(page.isNull());
    // The same page class is opened again, on the restored database.
    QCOMPARE(window.currentPageClass(), QString("TFrame1"));
    QVERIFY(window.currentPage());
    QCOMPARE(window.connections().info().scalar("select count(*) from username").toInt(), 1);
    QCOMPARE(keptFiles(home).size(), 1);
}

void TestBackup::cancelledRestoreTouchesNothing()
{
    TestHome home;
    writeSmallChoiceTest(home.bank());
    home.finishBank();
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path());
    QWidget* page = window.currentPage();
    const QByteArray before = digest(home.infoFile());
    // Cancel at the question, then at the file dialog.
    dialogs.pushAnswer(Dialogs::Answer::Cancel);
    window.findChild<QAction*>("actRestore")->trigger();
    dialogs.pushAnswer(Dialogs::Answer::Ok);
    dialogs.pushFileName(QString());
    window.findChild<QAction*>("actRestore")->trigger();
    QCOMPARE(dialogs.texts().size(), 2);
    QCOMPARE(window.currentPage(), page);
    QVERIFY(window.connections().info().isOpen());
    // A cancelled backup shows nothing.
    dialogs.pushFileName(QString());
    window.findChild<QAction*>("actBackup")->trigger();
    QCOMPARE(dialogs.texts().size(), 2);
    QCOMPARE(digest(home.infoFile()), before);
    QCOMPARE(keptFiles(home), QStringList());
}

void TestBackup::commandLine()
{
    TestHome home;
    QTemporaryDir dir;
    {
        auto info = home.openInfo();
        addSubject(*info, "K1", "定时", "男", QDate(2000, 1, 1));
    }
    const QString file = dir.filePath("夜间 'auto' 备份.db");
    // runCli runs psydesk-cli with the given arguments. Status 0 and the success text on stdout
    // mean the copy was written.
    CliRun run = runCli({"db", "backup", "--home", home.path(), file});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY(run.out.contains("成功备份数据库！"));
    QCOMPARE(subjects(file), QStringList({"K1"}));

    {
        auto info = home.openInfo();
        addSubject(*info, "K2", "定时", "男", QDate(2000, 1, 1));
    }
    // A refused file: status 1, the reason on stderr, the database unchanged.
    const QString text = dir.filePath("readme.txt");
    writeBytes(text, "hello");
    const QByteArray before = digest(home.infoFile());
    // A refused restore exits with 1, puts the reason on stderr, and neither renames nor changes
    // the database.
    run = runCli({"db", "restore", "--home", home.path(), text});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains("不是数据库文件"), qPrintable(run.err));
    QCOMPARE(digest(home.infoFile()), before);
    QCOMPARE(keptFiles(home), QStringList());

    // A good restore brings the database back to K1 and leaves exactly one kept file, which holds
    // K1 and K2.
    run = runCli({"db", "restore", "--home", home.path(), file});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(subjects(home.infoFile()), QStringList({"K1"}));
    QCOMPARE(keptFiles(home).size(), 1);
    QCOMPARE(subjects(home.file(keptFiles(home).first())), QStringList({"K1", "K2"}));

    // Bad arguments: status 2.
    QCOMPARE(runCli({"db", "backup", file}).status, 2);
    QCOMPARE(runCli({"db", "backup", "--home", home.path()}).status, 2);
    QCOMPARE(runCli({"db", "restore", "--home", dir.filePath("nowhere"), file}).status, 2);
    // A home without a database: status 1.
    QTemporaryDir empty;
    run = runCli({"db", "backup", "--home", empty.path(), dir.filePath("x.db")});
    QCOMPARE(run.status, 1);
    QVERIFY(!QFile::exists(dir.filePath("x.db")));
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
