// The start-up connection steps: test bank first, then the information database by mode.
#include "TestHome.h"
#include "shell/AppConfig.h"
#include "shell/Connections.h"
#include "shell/InstanceLock.h"
#include "data/DatabaseKind.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback port that nothing listens on: bound once to learn a free number, then released.
int unusedPort()
{
    // Port 0 lets the system pick a free ephemeral port. getsockname reads back the chosen port in
    // network byte order, which is why the return value goes through ntohs.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Builds the small choice test in the bank and finishes it, so that start() has an openable bank
// to reach first.
void writeBank(TestHome& home)
{
    writeSmallChoiceTest(home.bank());
    home.finishBank();
}

} // namespace

// Qt Test runs each private slot as a test in declaration order. A slot ending in _data supplies
// the rows for the test of the same name, which reads them with QFETCH.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void localModeOpensBoth();
    void missingBankStopsBeforeTheInformationDatabase();
    void bankThatIsNotADatabase();
    void filesOfTheWrongKindGetTheOpenWarning_data();
    void filesOfTheWrongKindGetTheOpenWarning();
    void kindProblemsNameTheReason_data();
    void kindProblemsNameTheReason();
    void cliNamesTheFileAndWhy_data();
    void cliNamesTheFileAndWhy();
    void serverThatNeverAnswersIsGivenUp();
    void missingLocalInformationDatabase();
    void wrongServerInNetworkMode();
    void badBdeRunsLocal();
    void closeAllClosesBoth();
    void networkSettings_data();
    void networkSettings();
    void secondInstanceIsRefused();
    void lockOfAnEndedProcessIsTakenOver();
};

// With no Set.SYS, both databases open with no warnings, the home page opens and both menu entries
// stay hidden.
void TestStartup::localModeOpensBoth()
{
    TestHome home;
    writeBank(home);
    const AppConfig config = AppConfig::load(home.path()); // no Set.SYS: local mode
    Connections connections(config);
    const StartupOutcome out = connections.start();
    QVERIFY(out.warnings.isEmpty());
    QVERIFY(out.bankOpen && out.infoOpen && out.openHomePage);
    QVERIFY(!out.connectionSettingsVisible && !out.databaseInitVisible);
    QVERIFY(!connections.infoOpenFailed());
    QCOMPARE(connections.info().settings().file, home.infoFile());
    // The start-up opens the bank read-only. The two treename rows come from the bank that
    // writeBank wrote.
    QVERIFY(connections.bank().settings().readOnly);
    QCOMPARE(connections.bank().scalar("select count(*) from treename").toInt(), 2);
}

void TestStartup::missingBankStopsBeforeTheInformationDatabase()
{
    TestHome home; // an information database but no bank
    // This is network mode aimed at a port with no listener, but the missing bank must stop
    // start-up first. That is why infoOpenFailed stays false.
    home.writeSetSys({"bde=1", "server=127.0.0.1:" + QString::number(unusedPort())});
    const AppConfig config = AppConfig::load(home.path());
    Connections connections(config);
    const StartupOutcome out = connections.start();
    QCOMPARE(out.warnings, QStringList({"无法连续到试题数据库，程序无法正常运行！\n请与开发商联系!"}));
    QVERIFY(!out.bankOpen && !out.infoOpen && !out.openHomePage);
    QVERIFY(!connections.info().isOpen());
    QVERIFY(!connections.infoOpenFailed()); // never tried
    // The menu entries stay as designed.
    QVERIFY(out.connectionSettingsVisible);
    QVERIFY(!out.databaseInitVisible);
    // The open never creates the missing file.
    QVERIFY(!QFile::exists(home.bankFile()));
}

void TestStartup::bankThatIsNotADatabase()
{
    TestHome home;
    // The file holds 4096 bytes of 'x', which is not a SQLite file. Only the bank warning is
    // expected, so start-up again stops at the bank.
    QFile bank(home.bankFile());
    QVERIFY(bank.open(QIODevice::WriteOnly));
    bank.write(QByteArray(4096, 'x'));
    bank.close();
    const AppConfig config = AppConfig::load(home.path());
    Connections connections(config);
    const StartupOutcome out = connections.start();
    QCOMPARE(out.warnings, QStringList({Connections::bankWarning()}));
    QVERIFY(!connections.bank().isOpen());
}

namespace {

// The data columns carry this as an int, because a column of type Spoil would need Qt metatype
// registration.
enum class Spoil { Empty, InfoAsBank, BankAsInfo, Garbage, Corrupt, BankWithoutItems };

// Replaces file by something that opens as SQLite, or not, but is not the database wanted.
void spoil(TestHome& home, const QString& file, Spoil how)
{
    // Each file is replaced by a copy of the other database: valid SQLite, but with the other set
    // of tables. QFile::copy does not overwrite an existing file, hence the remove first.
    if (how == Spoil::InfoAsBank || how == Spoil::BankAsInfo) {
        const QString from = how == Spoil::InfoAsBank ? home.infoFile() : home.bankFile();
        QFile::remove(file);
        QVERIFY(QFile::copy(from, file));
        return;
    }
    if (how == Spoil::BankWithoutItems) {
        Database db;
        // This leaves a readable bank that lacks only the toplr table, the case that names the
        // missing table in its reason.
        QVERIFY(db.open(Connections::localSettings(file)));
        db.run(QStringLiteral("drop table toplr"));
        return;
    }
    QFile f(file);
    if (how == Spoil::Corrupt) {
        // The first page holds the catalogue: scribble over it behind the file header.
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Skipping the 100-byte SQLite header keeps the file recognisable as SQLite, so the check
        // reports it as damaged rather than as not a database.
        f.seek(100);
        f.write(QByteArray(2000, '\x5a'));
        return;
    }
    // Empty and Garbage both arrive here. Truncate leaves 0 bytes, and only Garbage then refills
    // it.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (how == Spoil::Garbage)
        f.write(QByteArray(4096, 'x'));
}

} // namespace

// The bank column selects which file is spoiled: true spoils the bank, false spoils the
// information database.
void TestStartup::filesOfTheWrongKindGetTheOpenWarning_data()
{
    QTest::addColumn<bool>("bank");
    QTest::addColumn<int>("how");
    QTest::newRow("0-byte information database") << false << int(Spoil::Empty);
    QTest::newRow("test bank in place of the information database") << false << int(Spoil::BankAsInfo);
    QTest::newRow("information database in place of the bank") << true << int(Spoil::InfoAsBank);
    QTest::newRow("0-byte bank") << true << int(Spoil::Empty);
    QTest::newRow("bank without its item table") << true << int(Spoil::BankWithoutItems);
    QTest::newRow("damaged information database") << false << int(Spoil::Corrupt);
}

void TestStartup::filesOfTheWrongKindGetTheOpenWarning()
{
    QFETCH(bool, bank);
    QFETCH(int, how);
    TestHome home;
    writeBank(home);
    spoil(home, bank ? home.bankFile() : home.infoFile(), Spoil(how));
    // The file's bytes are captured after spoiling but before start(), so the final comparison
    // proves the open wrote nothing.
    const QByteArray before = [&] {
        QFile f(bank ? home.bankFile() : home.infoFile());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const AppConfig config = AppConfig::load(home.path());
    Connections connections(config);
    const StartupOutcome out = connections.start();
    QCOMPARE(out.warnings, QStringList({bank ? Connections::bankWarning() : Connections::localInfoWarning()}));
    // A spoiled information database still lets the bank open. A spoiled bank stops start-up
    // before the information database is tried.
    QCOMPARE(out.bankOpen, !bank);
    QVERIFY(!out.infoOpen);
    QVERIFY(!connections.info().isOpen());
    // The flag is set only when the information database was actually attempted, which happens
    // only in the rows that spoil it.
    QCOMPARE(connections.infoOpenFailed(), !bank);
    // Looked at, not changed.
    QFile after(bank ? home.bankFile() : home.infoFile());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

// Each reason is the text after "file: " that openDatabaseOfKind puts into its out-parameter.
void TestStartup::kindProblemsNameTheReason_data()
{
    QTest::addColumn<bool>("bank");
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << false << int(Spoil::Empty) << QStringLiteral("文件是空的，不是数据库文件");
    QTest::newRow("garbage") << true << int(Spoil::Garbage) << QStringLiteral("不是数据库文件");
    QTest::newRow("damaged") << false << int(Spoil::Corrupt) << QStringLiteral("数据库文件已损坏");
    QTest::newRow("other kind") << true << int(Spoil::InfoAsBank) << QStringLiteral("不是试题数据库（没有试题数据库的表）");
    QTest::newRow("table missing") << true << int(Spoil::BankWithoutItems)
                                   << QStringLiteral("不是完整的试题数据库（缺少表 toplr）");
}

void TestStartup::kindProblemsNameTheReason()
{
    QFETCH(bool, bank);
    QFETCH(int, how);
    QFETCH(QString, reason);
    TestHome home;
    writeBank(home);
    const QString file = bank ? home.bankFile() : home.infoFile();
    spoil(home, file, Spoil(how));
    Database db;
    ConnectionSettings settings = Connections::localSettings(file);
    // The kind check is made directly with read-only settings, without going through start().
    settings.readOnly = true;
    QString why;
    QVERIFY(!openDatabaseOfKind(db, settings, bank ? DatabaseKind::TestBank : DatabaseKind::Information, &why));
    // For example, the "empty" row expects the information database's path, then ": ", then the
    // empty-file reason.
    QCOMPARE(why, file + QStringLiteral(": ") + reason);
    QVERIFY(!db.isOpen());
}

void TestStartup::cliNamesTheFileAndWhy_data()
{
    QTest::addColumn<QStringList>("arguments"); // %BANK% and %HOME% stand for the spoiled home
    QTest::addColumn<bool>("bank");
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("message");
    // These score arguments are shared by the first two rows, which both spoil the bank.
    const QStringList score{"score", "--bank", "%BANK%", "--test", "200", "--sex", "女", "--age-months", "400",
                            "--answers", "1,2,3,4"};
    QTest::newRow("score on an empty bank")
        << score << true << int(Spoil::Empty) << QStringLiteral("无法打开试题数据库 %BANK%: 文件是空的，不是数据库文件");
    QTest::newRow("score on the information database")
        << score << true << int(Spoil::InfoAsBank)
        << QStringLiteral("无法打开试题数据库 %BANK%: 不是试题数据库（没有试题数据库的表）");
    QTest::newRow("stats on garbage")
        << QStringList{"stats", "--home", "%HOME%", "tests", "--out", "%HOME%/x.csv"} << false
        << int(Spoil::Garbage) << QStringLiteral("无法打开用户信息数据库 %HOME%/vuvurIDIROV.db: 不是数据库文件");
    QTest::newRow("db init over an empty file")
        << QStringList{"db", "init", "%HOME%"} << false << int(Spoil::Empty)
        << QStringLiteral("已有的文件不能用作用户信息数据库 %HOME%/vuvurIDIROV.db: 文件是空的，不是数据库文件");
    QTest::newRow("export on a damaged file")
        << QStringList{"export", "--home", "%HOME%", "--out", "%HOME%/x.csv"} << false << int(Spoil::Corrupt)
        << QStringLiteral("无法打开用户信息数据库 %HOME%/vuvurIDIROV.db: 数据库文件已损坏");
}

void TestStartup::cliNamesTheFileAndWhy()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, bank);
    QFETCH(int, how);
    QFETCH(QString, message);
    TestHome home;
    writeBank(home);
    spoil(home, bank ? home.bankFile() : home.infoFile(), Spoil(how));
    // The placeholders are replaced in both the arguments and the expected message, so both name
    // the same temporary paths.
    auto fill = [&](QString text) {
        return text.replace(QStringLiteral("%BANK%"), home.bankFile()).replace(QStringLiteral("%HOME%"), home.path());
    };
    for (QString& argument : arguments)
        argument = fill(argument);
    QProcess cli;
    // The command-line program is started from the test binary directory, and it gets up to 60
    // seconds to finish.
    cli.start((testBinDir() + QStringLiteral("/psydesk-cli")), arguments);
    QVERIFY(cli.waitForFinished(60000));
    // Each row expects exit code 1 and the exact trimmed standard-error text.
    QCOMPARE(cli.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(cli.readAllStandardError()).trimmed(), fill(message));
    // A failed command must leave no output file. The score rows pass no --out, so for them this
    // check holds trivially.
    QVERIFY(!QFile::exists(home.file(QStringLiteral("x.csv"))));
}

void TestStartup::serverThatNeverAnswersIsGivenUp()
{
    // A listening socket that is never accepted: the system completes the connection, and
    // nothing ever answers the client's start-up message.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, so bind takes a free port, which getsockname then
    // reports.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Without accept, the kernel still completes connections into the backlog of 8, so the client
    // connects and then hears nothing.
    QCOMPARE(::listen(fd, 8), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    TestHome home;
    writeBank(home);
    // A user and password are supplied so the client goes as far as its start-up message.
    home.writeSetSys({"bde=1", QString("server=127.0.0.1:%1").arg(ntohs(addr.sin_port)), "name=sa", "pass=pw"});
    const AppConfig config = AppConfig::load(home.path());
    Connections connections(config);
    QElapsedTimer clock;
    clock.start();
    // Only start() is timed; the home and configuration set-up happen before the clock matters.
    const StartupOutcome out = connections.start();
    const qint64 waited = clock.elapsed();
    ::close(fd);
    QCOMPARE(out.warnings, QStringList({Connections::networkInfoWarning()}));
    QVERIFY(out.bankOpen && !out.infoOpen);
    // The connect timeout of the start-up is three seconds.
    QVERIFY2(waited >= 2000 && waited < 5000, qPrintable(QString::number(waited)));
}

void TestStartup::missingLocalInformationDatabase()
{
    TestHome home;
    writeBank(home);
    // This is local mode with no information database file. The final check shows the failed open
    // did not create one.
    QVERIFY(QFile::remove(home.infoFile()));
    const AppConfig config = AppConfig::load(home.path());
    Connections connections(config);
    const StartupOutcome out = connections.start();
    // The local-mode warning text differs from the network-mode text in wrongServerInNetworkMode.
    QCOMPARE(out.warnings, QStringList({"无法连续到用户数据库，程序无法正常运行！\n请与开发商联系!"}));
    QVERIFY(out.bankOpen && !out.infoOpen && out.openHomePage);
    QVERIFY(connections.infoOpenFailed());
    QVERIFY(!QFile::exists(home.infoFile()));
}

void TestStartup::wrongServerInNetworkMode()
{
    TestHome home;
    writeBank(home);
    // In network mode, the settings tried are derived from Set.SYS: the Postgres engine, host and
    // port split from server, a fixed database name, and user and password from name and pass.
    const int port = unusedPort();
    home.writeSetSys({"bde=1", QString("server=127.0.0.1:%1").arg(port), "name=nobody", "pass=pw"});
    const AppConfig config = AppConfig::load(home.path());
    Connections connections(config);
    const StartupOutcome out = connections.start();
    QCOMPARE(out.warnings, QStringList({"无法连续到用户信息数据库，程序无法正常运行！\n"
                                        "请稍后在>系统设置>网络数据连接设置,重新设置!"}));
    QVERIFY(out.bankOpen && !out.infoOpen && out.openHomePage);
    QVERIFY(connections.infoOpenFailed());
    QVERIFY(out.connectionSettingsVisible && out.databaseInitVisible);
    const ConnectionSettings& tried = connections.info().settings();
    // The failed connection still leaves these settings readable through info().
    QCOMPARE(tried.engine, Dialect::Engine::Postgres);
    QCOMPARE(tried.host, QString("127.0.0.1"));
    QCOMPARE(tried.port, port);
    QCOMPARE(tried.database, QString("vuvurIDIROV"));
    QCOMPARE(tried.user, QString("nobody"));
    QCOMPARE(tried.password, QString("pw"));
}

void TestStartup::badBdeRunsLocal()
{
    TestHome home;
    writeBank(home);
    // bde=2 is not an accepted value, so the configuration reports a problem, the server line is
    // not used, and start-up runs in local mode.
    home.writeSetSys({"bde=2", "server=127.0.0.1:1"});
    const AppConfig config = AppConfig::load(home.path());
    Connections connections(config);
    const StartupOutcome out = connections.start();
    QCOMPARE(out.warnings.size(), 1);
    // The configuration's own problem text is the only warning, and it is shown by start().
    QCOMPARE(out.warnings.first(), config.bdeProblem());
    QVERIFY(out.infoOpen);
    QCOMPARE(connections.info().dialect().engine(), Dialect::Engine::Sqlite);
    QVERIFY(!out.connectionSettingsVisible && !out.databaseInitVisible);
}

void TestStartup::closeAllClosesBoth()
{
    TestHome home;
    writeBank(home);
    const AppConfig config = AppConfig::load(home.path());
    Connections connections(config);
    connections.start();
    // Both databases must be open first; otherwise the closed checks below would pass trivially.
    QVERIFY(connections.info().isOpen() && connections.bank().isOpen());
    connections.closeAll();
    QVERIFY(!connections.info().isOpen());
    QVERIFY(!connections.bank().isOpen());
}

// The port defaults to 5432 when it is missing or not a number. An IPv6 address needs brackets to
// carry a port: "[::1]:5434" gives host "::1" and port 5434, while bare "fe80::1" stays whole on
// 5432.
void TestStartup::networkSettings_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("host") << "qov10"
                          << "qov10" << 5432;
    QTest::newRow("host:port") << "db.example:6543"
                               << "db.example" << 6543;
    QTest::newRow("address:port") << "127.0.0.1:5433"
                                  << "127.0.0.1" << 5433;
    QTest::newRow("bracketed v6") << "[::1]:5434"
                                  << "::1" << 5434;
    QTest::newRow("bare v6") << "fe80::1"
                             << "fe80::1" << 5432;
    // With a non-numeric port, "host:abc" is kept whole as the host, and no whitespace is trimmed.
    QTest::newRow("bad port kept whole") << "host:abc"
                                         << "host:abc" << 5432;
    QTest::newRow("spaces kept") << " host "
                                 << " host " << 5432;
}

void TestStartup::networkSettings()
{
    QFETCH(QString, server);
    QFETCH(QString, host);
    QFETCH(int, port);
    // This static helper is tested on its own. The database name, user and password are expected
    // back unchanged.
    const ConnectionSettings s = Connections::networkSettings(server, "vuvurIDIROV", "sa", "pw");
    QCOMPARE(s.host, host);
    QCOMPARE(s.port, port);
    QCOMPARE(s.database, QString("vuvurIDIROV"));
    QCOMPARE(s.user, QString("sa"));
    QCOMPARE(s.password, QString("pw"));
}

void TestStartup::secondInstanceIsRefused()
{
    QTemporaryDir dir;
    ScopedScriptedDialogs dialogs;
    // The first instance is another process, as it is in use.
    QProcess holder;
    // The holder is this same test binary running main's --hold-lock branch on the temporary
    // directory.
    holder.setProgram(QCoreApplication::applicationFilePath());
    holder.setArguments({"--hold-lock", dir.path()});
    holder.start();
    // The "locked" line arrives only after tryAcquire succeeded, so the second lock is tried while
    // the first is certainly held.
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));

    InstanceLock second(dir.path());
    // acquireOrExplain fails and shows the message through the scripted dialogs. tryAcquire, used
    // in main, shows nothing.
    QVERIFY(!second.acquireOrExplain());
    QCOMPARE(dialogs.texts(), QStringList({"程序已经运行，退出!"}));

    holder.closeWriteChannel(); // lets the holder end and release the lock
    QVERIFY(holder.waitForFinished(10000));
    // The texts are cleared so the next check proves that a successful acquire shows no dialog.
    dialogs.clear();
    QVERIFY(second.acquireOrExplain());
    QVERIFY(dialogs.texts().isEmpty());
}

void TestStartup::lockOfAnEndedProcessIsTakenOver()
{
    QTemporaryDir dir;
    QProcess holder;
    holder.setProgram(QCoreApplication::applicationFilePath());
    holder.setArguments({"--hold-lock", dir.path()});
    holder.start();
    QVERIFY(holder.waitForReadyRead(10000));
    holder.kill(); // the lock file stays behind
    QVERIFY(holder.waitForFinished(10000));
    // The lock file left behind by the killed holder is Tumblewick in the lock directory.
    QVERIFY(QFile::exists(dir.filePath("Tumblewick")));
    InstanceLock next(dir.path());
    // The test expects the file to be taken over, so its mere presence does not count as a running
    // instance.
    QVERIFY(next.tryAcquire());
}

// "--hold-lock DIR": take the lock, say so, and hold it until standard input closes.
int main(int argc, char** argv)
{
    // When started with exactly "--hold-lock DIR", the binary acts as the lock holder for the
    // instance tests instead of running them.
    if (argc == 3 && qstrcmp(argv[1], "--hold-lock") == 0) {
        QCoreApplication app(argc, argv);
        InstanceLock lock(QString::fromLocal8Bit(argv[2]));
        // Exit code 3 means the lock was not taken, and "locked" is never printed.
        if (!lock.tryAcquire())
            return 3;
        std::fputs("locked\n", stdout);
        // Standard output to a pipe is block-buffered. Without the flush, the parent's
        // waitForReadyRead would wait until the helper exits.
        std::fflush(stdout);
        char buffer[64];
        // read returns 0 once the parent closes its write channel, or on a kill; either way the
        // loop ends.
        while (::read(0, buffer, sizeof buffer) > 0) {
        }
        return 0;
    }
    // QProcess and the widget-free tests need a QCoreApplication. qExec receives argc and argv so
    // that Qt Test command-line options still apply.
    QCoreApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
