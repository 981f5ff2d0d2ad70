// Test homes, fixture banks and the PostgreSQL test server.
#include "TestHome.h"
#include "data/ResultStore.h"
#include "data/SqlScript.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTextStream>

QString testBinDir()
{
    return QStringLiteral(PSYDESK_BIN_DIR);
}

QString testSourceDir()
{
    return QStringLiteral(PSYDESK_SOURCE_DIR);
}

QString testStateDir()
{
    return QStringLiteral(PSYDESK_TEST_STATE_DIR);
}

// Creates the information database file empty, opens it and runs the SQLite information schema on
// it in one transaction. Failing to open stops the process with qFatal.
TestHome::TestHome()
{
    Database db;
    { QFile create(infoFile()); create.open(QIODevice::WriteOnly); }
    ConnectionSettings settings;
    settings.file = infoFile();
    if (!db.open(settings))
        qFatal("cannot create the information database: %s", qPrintable(db.lastError()));
    db.transaction([&] { runSqlScript(db, infoSchemaSqlite()); });
}

// Each call rewrites the whole file: Truncate drops earlier content and the [db] header comes
// first. For example, lines {"a=1"} give "[db]\na=1\n".
void TestHome::writeSetSys(const QStringList& lines, const QString& fileName)
{
    QFile f(file(fileName));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream out(&f);
    out << "[db]\n";
    for (const QString& line : lines)
        out << line << "\n";
}

// The writer is made on the first call, so later calls add to the same bank until finishBank.
TestBankWriter& TestHome::bank()
{
    if (!m_bank)
        m_bank = std::make_unique<TestBankWriter>(bankFile());
    return *m_bank;
}

// finish, then reset, so a later bank() starts a new writer; calling this with no writer does
// nothing.
void TestHome::finishBank()
{
    if (m_bank) {
        m_bank->finish();
        m_bank.reset();
    }
}

// Each call returns a new connection that the caller owns; failing to open stops the process.
std::unique_ptr<Database> TestHome::openInfo()
{
    auto db = std::make_unique<Database>();
    ConnectionSettings settings;
    settings.file = infoFile();
    settings.writeAheadLog = true; // as the program opens it
    if (!db->open(settings))
        qFatal("cannot open the information database: %s", qPrintable(db->lastError()));
    return db;
}

// The bank is opened read-only, so a test cannot change it through this connection.
std::unique_ptr<Database> TestHome::openBank()
{
    auto db = std::make_unique<Database>();
    ConnectionSettings settings;
    settings.file = bankFile();
    settings.readOnly = true;
    if (!db->open(settings))
        qFatal("cannot open the test bank: %s", qPrintable(db->lastError()));
    return db;
}

// Adds the directory node 1 and the test node hmid under it, then four items with four options
// each, valued 1 to 4. Four items therefore total from 4 to 16, which lies inside the total bands
// 0 to 10 and 10 to 17.
void writeSmallChoiceTest(TestBankWriter& bank, int hmid, const QString& name)
{
    bank.addNode({1, 0, QStringLiteral("测试目录"), 0, 0, 0, 0, QStringLiteral("男女"), {}});
    bank.addNode({hmid, 1, name, 4, 4, 1200, 36, QStringLiteral("男女"), QStringLiteral("示例")});
    for (int k = 1; k <= 4; ++k) {
        BankItem item;
        item.hmid = hmid;
        item.number = k;
        item.text = QStringLiteral("第%1题的题目").arg(k);
        for (int o = 1; o <= 4; ++o)
            item.options.push_back({QStringLiteral("选项%1").arg(o), double(o)});
        bank.addItem(item);
    }
    bank.addFactor({0, hmid, QStringLiteral("因子甲"), QStringLiteral(",1,3,"), 0, 9999, QStringLiteral("男女")});
    bank.addFactor({0, hmid, QStringLiteral("因子乙"), QStringLiteral(",2,4,"), 0, 9999, QStringLiteral("女")});
    bank.addNorm({hmid, QStringLiteral("因子甲"), 0, 5, 0, 9999, QStringLiteral("男女"), QStringLiteral("甲偏低")});
    bank.addNorm({hmid, QStringLiteral("因子甲"), 5, 8, 0, 9999, QStringLiteral("男女"), QStringLiteral("甲偏高")});
    bank.addNorm({hmid, name, 0, 10, 0, 9999, QStringLiteral("男女"), QStringLiteral("总分正常")});
    bank.addNorm({hmid, name, 10, 17, 0, 9999, QStringLiteral("男女"), QStringLiteral("总分偏高")});
}

// Runs psydesk-cli bank build on the source tree's data/testbank and waits up to 120 s. If it
// times out, crashes or exits non-zero, *error gets its standard error followed by QProcess's
// error text.
bool buildDemoBank(const QString& file, QString* error)
{
    QProcess build;
    build.start(QStringLiteral(PSYDESK_BIN_DIR "/psydesk-cli"),
                {QStringLiteral("bank"), QStringLiteral("build"), QStringLiteral(PSYDESK_SOURCE_DIR "/data/testbank"),
                 file});
    if (!build.waitForFinished(120000) || build.exitStatus() != QProcess::NormalExit || build.exitCode() != 0) {
        *error = QString::fromUtf8(build.readAllStandardError()) + build.errorString();
        return false;
    }
    return true;
}

void addSubject(Database& info, const QString& id, const QString& name, const QString& sex, const QDate& birth,
                const QString& group)
{
    info.run(QStringLiteral("insert into username (id,name,xb,csdate,TESTGROU) values (:a,:b,:c,:d,:e)"),
             {id, name, sex, birth, group});
}

// Stores a result with fixed values. The total is factors × 3, factor k scores 3k, and item k
// scores k % 4 + 1, so items 1 to 4 get 2, 3, 4, 1. The id comes from ResultStore::save.
int addStoredResult(Database& info, const QString& userId, const QString& userName, const QString& testName,
                    int factors, int items)
{
    StoredResult r;
    r.userId = userId;
    r.userName = userName;
    r.testName = testName;
    r.savedAt = QDateTime(QDate(2024, 3, 1), QTime(10, 30));
    r.total = factors * 3;
    r.conclusion = QStringLiteral("总分正常");
    r.average = 1.5;
    r.maxAverage = 4;
    r.itemCount = items;
    for (int k = 1; k <= factors; ++k)
        r.factors.push_back({QStringLiteral("因子%1").arg(k), 3.0 * k, 1.5, QStringLiteral("因子%1结论").arg(k)});
    for (int k = 1; k <= items; ++k)
        r.items.push_back({k, double(k % 4 + 1)});
    return ResultStore(info).save(r);
}

int PgTestServer::port(QString* why)
{
    // The state directory is taken from PSYDESK_PG_STATE, or else from testStateDir()/pg.
    const QString state = qEnvironmentVariable("PSYDESK_PG_STATE", testStateDir() + QStringLiteral("/pg"));
    QFile f(state + QStringLiteral("/port"));
    if (!f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = QStringLiteral("the PostgreSQL test server is not running (no %1); run the tests through ctest")
                       .arg(f.fileName());
        return 0;
    }
    // The port file holds the port as text; trimming removes the trailing newline. Text that is
    // not a number gives 0 from toInt, with no reason set.
    return QString::fromLatin1(f.readAll()).trimmed().toInt();
}

// Connects to the maintenance database "postgres" as user postgres on loopback, drops any database
// with the given name and creates it again from the template. *settings then gets the admin
// settings with only the database name changed.
bool PgTestServer::createDatabase(const QString& name, ConnectionSettings* settings, QString* why)
{
    const int p = port(why);
    if (p == 0)
        return false;
    ConnectionSettings admin;
    admin.engine = Dialect::Engine::Postgres;
    admin.host = QStringLiteral("127.0.0.1");
    admin.port = p;
    admin.database = QStringLiteral("postgres");
    admin.user = QStringLiteral("postgres");
    {
        Database db;
        if (!db.open(admin)) {
            *why = db.lastError();
            return false;
        }
        try {
            // Dropping first lets a rerun of the same test start from a fresh database; the name
            // is double-quoted as an identifier.
            db.run(QStringLiteral("drop database if exists \"%1\"").arg(name));
            db.run(QStringLiteral("create database \"%1\" template \"vuvurIDIROV\"").arg(name));
        } catch (const DbError& e) {
            *why = e.message();
            return false;
        }
    }
    *settings = admin;
    settings->database = name;
    return true;
}

// Runs scripts/pg-test-server.sh with the action and the state directory, with a 120 s limit.
// Stderr is merged into stdout so that the failure message carries all of the script's output.
static bool runPgScript(const char* action, QString* why)
{
    const QString state = qEnvironmentVariable("PSYDESK_PG_STATE", testStateDir() + QStringLiteral("/pg"));
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"), {QStringLiteral(PSYDESK_SOURCE_DIR "/scripts/pg-test-server.sh"),
                                          QString::fromLatin1(action), state});
    if (!script.waitForFinished(120000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        if (why)
            *why = QStringLiteral("pg-test-server.sh %1 failed: %2")
                       .arg(QString::fromLatin1(action), QString::fromUtf8(script.readAll()));
        return false;
    }
    return true;
}

bool PgTestServer::halt(QString* why)
{
    return runPgScript("halt", why);
}

bool PgTestServer::resume(QString* why)
{
    return runPgScript("resume", why);
}

// The server is halted in the initializer; on failure m_halted is false and m_why holds the
// reason.
PgOutage::PgOutage() : m_halted(PgTestServer::halt(&m_why)) {}

PgOutage::~PgOutage()
{
    end();
}

// Resumes only when this object halted the server. On success m_halted becomes false, so the
// destructor's later call does nothing; the result is also true when there was no outage.
bool PgOutage::end()
{
    if (m_halted && PgTestServer::resume(&m_why))
        m_halted = false;
    return !m_halted;
}

CliRun runCli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(PSYDESK_BIN_DIR "/psydesk-cli"), args);
    p.waitForFinished(120000);
    // The exit code is used only after a normal exit; a crash gives -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
