// Schema versions on the local database: the upgrade from version 1, the refusal of a newer
// database at start and by psydesk-cli db upgrade, and the version db init writes.
#include "SchemaVersionCases.h"
#include "TestHome.h"
#include "shell/AppConfig.h"
#include "shell/Connections.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An information database of version 1 in file.
void makeVersionOne(const QString& file)
{
    // Removing the file first means the version-1 schema is built into an empty file even when one
    // was already there; the scoped QFile below creates that empty file and closes it before
    // Database opens it.
    QFile::remove(file);
    { QFile create(file); create.open(QIODevice::WriteOnly); }
    Database db;
    ConnectionSettings s;
    s.file = file;
    QVERIFY(db.open(s));
    // The whole version-1 script runs inside one transaction on this connection.
    db.transaction([&] { runSqlScript(db, SchemaVersionCases::versionOneScript(false)); });
}

// qFatal ends the whole run when the file cannot be opened, so every caller gets an open database
// and needs no check of its own.
std::unique_ptr<Database> openFile(const QString& file)
{
    auto db = std::make_unique<Database>();
    ConnectionSettings s;
    s.file = file;
    if (!db->open(s))
        qFatal("cannot open %s", qPrintable(file));
    return db;
}

// Runs psydesk-cli from the test binary directory and returns its exit code. Standard output and
// standard error are joined into output, so a check finds a message on either stream. The wait is
// capped at 60 seconds, and the exit code is read even if that wait ran out.
int runCli(const QStringList& args, QString* output)
{
    QProcess p;
    p.start((testBinDir() + QStringLiteral("/psydesk-cli")), args);
    p.waitForFinished(60000);
    *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode();
}

} // namespace

class TestSchemaVersion : public QObject {
    Q_OBJECT
private slots:
    void upgradeFromVersionOneKeepsEveryRow();
    void newerSchemaIsRefusedUntouched();
    void failedUpgradeLeavesVersionOne();
    void startUpgradesAndRefuses_data();
    void startUpgradesAndRefuses();
    void cliUpgrade_data();
    void cliUpgrade();
    void dbInitWritesTheCurrentVersion();
};

void TestSchemaVersion::upgradeFromVersionOneKeepsEveryRow()
{
    TestHome home;
    makeVersionOne(home.file("v1.db"));
    auto v1 = openFile(home.file("v1.db"));
    auto fresh = home.openInfo();
    SchemaVersionCases::upgradeFromVersionOneKeepsEveryRow(*v1, *fresh);
}

void TestSchemaVersion::newerSchemaIsRefusedUntouched()
{
    TestHome home;
    auto db = home.openInfo();
    SchemaVersionCases::newerSchemaIsRefusedUntouched(*db);
}

void TestSchemaVersion::failedUpgradeLeavesVersionOne()
{
    TestHome home;
    makeVersionOne(home.file("v1.db"));
    auto v1 = openFile(home.file("v1.db"));
    SchemaVersionCases::failedUpgradeLeavesVersionOne(*v1);
}

void TestSchemaVersion::startUpgradesAndRefuses_data()
{
    QTest::addColumn<int>("version"); // 1: the version-1 schema; otherwise the version written
    QTest::addColumn<bool>("opens");
    QTest::newRow("version 1 is upgraded") << 1 << true;
    QTest::newRow("current") << SchemaVersion::kCurrent << true;
    // kCurrent + 1 is the nearest version that must be refused; 99 checks one far beyond it.
    QTest::newRow("newer is refused") << SchemaVersion::kCurrent + 1 << false;
    QTest::newRow("much newer is refused") << 99 << false;
}

void TestSchemaVersion::startUpgradesAndRefuses()
{
    QFETCH(int, version);
    QFETCH(bool, opens);
    TestHome home;
    writeSmallChoiceTest(home.bank());
    home.finishBank();
    // Version 1 rebuilds the info file with the old schema; any other version starts from the
    // current schema and writes the row's number over the stored version.
    if (version == 1) {
        makeVersionOne(home.infoFile());
    } else {
        auto db = home.openInfo();
        db->run("update schemaversion set version=:v", {version});
    }
    {
        // Opened in its own scope so the connection is closed before the file's bytes are taken
        // and before Connections opens the file.
        auto db = home.openInfo();
        SchemaVersionCases::fillVersionOne(*db);
    }
    // The bytes after filling are kept so a refused start can be shown to have left the file
    // exactly as it was.
    const QByteArray before = [&] {
        QFile f(home.infoFile());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const AppConfig config = AppConfig::load(home.path());
    Connections connections(config);
    const StartupOutcome out = connections.start();
    QCOMPARE(out.infoOpen, opens);
    QCOMPARE(connections.info().isOpen(), opens);
    // The bank and the home page open in every row, whether or not the information database was
    // accepted.
    QVERIFY(out.bankOpen && out.openHomePage);
    if (opens) {
        QVERIFY2(out.warnings.isEmpty(), qPrintable(out.warnings.join('|')));
        QCOMPARE(SchemaVersion::read(connections.info()), SchemaVersion::kCurrent);
        QCOMPARE(connections.info().scalar("select count(*) from testsave").toInt(), 2);
    } else {
        // A refused start gives exactly one warning, the message for that version. closeAll runs
        // before the file is read again, so the comparison sees the file as Connections left it.
        QCOMPARE(out.warnings, QStringList{SchemaVersion::tooNewMessage(version)});
        connections.closeAll();
        QFile f(home.infoFile());
        f.open(QIODevice::ReadOnly);
        QVERIFY2(f.readAll() == before, "the newer database was written");
    }
}

void TestSchemaVersion::cliUpgrade_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    // The third column is text the output must contain; %1 becomes kCurrent, so the row follows
    // the current version.
    QTest::newRow("version 1") << 1 << 0 << QStringLiteral("从版本1升级到版本%1").arg(SchemaVersion::kCurrent);
    QTest::newRow("current") << SchemaVersion::kCurrent << 0 << QStringLiteral("无需升级");
    QTest::newRow("newer") << SchemaVersion::kCurrent + 1 << 1 << QStringLiteral("更新版本的程序");
}

void TestSchemaVersion::cliUpgrade()
{
    QFETCH(int, version);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    TestHome home;
    if (version == 1) {
        makeVersionOne(home.infoFile());
    } else {
        auto db = home.openInfo();
        db->run("update schemaversion set version=:v", {version});
    }
    {
        auto db = home.openInfo();
        SchemaVersionCases::fillVersionOne(*db);
    }
    QString output;
    QCOMPARE(runCli({"db", "upgrade", "--home", home.path()}, &output), exitCode);
    QVERIFY2(output.contains(says), qPrintable(output));
    auto db = home.openInfo();
    // An upgrade ends at kCurrent and a newer database keeps its number. Version 1 gives max(1,
    // kCurrent) = kCurrent; kCurrent + 1 gives kCurrent + 1.
    QCOMPARE(SchemaVersion::read(*db), std::max(version, int(SchemaVersion::kCurrent)));
    QCOMPARE(db->scalar("select count(*) from usexx").toInt(), 1);
}

void TestSchemaVersion::dbInitWritesTheCurrentVersion()
{
    QTemporaryDir dir;
    QString output;
    // db init writes into the empty temporary directory. The new vuvurIDIROV.db there must hold
    // kCurrent, and its testjournal must be empty.
    QCOMPARE(runCli({"db", "init", dir.path()}, &output), 0);
    auto db = openFile(dir.filePath("vuvurIDIROV.db"));
    QCOMPARE(SchemaVersion::read(*db), SchemaVersion::kCurrent);
    QCOMPARE(db->scalar("select count(*) from testjournal").toInt(), 0);
    // Missing --home is a usage error.
    QCOMPARE(runCli({"db", "upgrade"}, &output), 2);
}

QTEST_GUILESS_MAIN(TestSchemaVersion)
#include "tst_schemaversion.moc"
