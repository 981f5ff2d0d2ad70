// psydesk-cli's argument handling shared by every command: the overall and group usage, --help
// of each command listing its options, and the refusals (exit status 2, a message and the
// usage on stderr, nothing on stdout).
#include "TestHome.h"

#include <QProcess>
#include <QtTest>

// Each slot runs psydesk-cli through runCli and checks the status, out and err of the CliRun it
// gets back. Argument refusals must end with status 2 and leave stdout empty.
class TestCliArguments : public QObject {
    Q_OBJECT
private slots:
    void overallUsage();
    void helpListsTheOptions_data();
    void helpListsTheOptions();
    void refusals_data();
    void refusals();
    void valueWithEqualsSign();
};

void TestCliArguments::overallUsage()
{
    // A bare call is a refusal: status 2 and nothing on stdout. Its usage text goes to err, and
    // the --help check below reuses it.
    const CliRun none = runCli({});
    QCOMPARE(none.status, 2);
    QVERIFY(none.out.isEmpty());
    const CliRun help = runCli({"--help"});
    QCOMPARE(help.status, 0);
    // --help prints on stdout, byte for byte, the usage that a bare call prints on stderr. Both
    // paths must therefore share one usage text.
    QCOMPARE(help.out, none.err);
    // Every registered command shows up in the overall usage.
    for (const char* line : {"psydesk-cli score --bank FILE", "psydesk-cli bank build SRC OUT.db",
                             "psydesk-cli db init HOME"})
        QVERIFY2(help.out.contains(QLatin1String(line)), qPrintable(help.out));
    const CliRun version = runCli({"--version"});
    QCOMPARE(version.status, 0);
    // PSYDESK_VERSION is pasted into the literal at compile time, so the expected output is
    // exactly "psydesk-cli ", the version and one newline.
    QCOMPARE(version.out, QStringLiteral("psydesk-cli " PSYDESK_VERSION "\n"));
    // An unknown command word is refused with status 2, the same as a bare call.
    QCOMPARE(runCli({"frobnicate"}).status, 2);
}

void TestCliArguments::helpListsTheOptions_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QStringList>("listed");
    // Each row pairs the command words with the option entries that its help must list.
    QTest::newRow("score") << QStringList{"score"}
                           << QStringList{"--bank FILE", "--test ID", "--sex 男|女", "--age-months N",
                                          "--answers 1,3,2,...", "--name TEXT", "--info FILE", "--subject ID",
                                          "--save", "-h, --help"};
    QTest::newRow("bank build") << QStringList{"bank", "build"} << QStringList{"SRC", "OUT.db", "-h, --help"};
    QTest::newRow("db init") << QStringList{"db", "init"} << QStringList{"HOME", "-h, --help"};
}

void TestCliArguments::helpListsTheOptions()
{
    QFETCH(QStringList, command);
    QFETCH(QStringList, listed);
    // --help goes after the command words, so "bank build --help" is tried, not "--help bank
    // build".
    const CliRun r = runCli(command + QStringList{"--help"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.err.isEmpty());
    // The help must open with its own usage line, for example "用法: psydesk-cli bank build" for the
    // row {"bank", "build"}.
    QVERIFY2(r.out.startsWith(QStringLiteral("用法: psydesk-cli ") + command.join(' ')), qPrintable(r.out));
    // Each entry must start an indented line (newline, two spaces) and be followed by a space
    // before its description. An entry that is only the first part of a longer one therefore does
    // not pass.
    for (const QString& item : listed)
        QVERIFY2(r.out.contains(QStringLiteral("\n  ") + item + QLatin1Char(' ')), qPrintable(item + "\n" + r.out));
    // Short form too.
    QCOMPARE(runCli(command + QStringList{"-h"}).out, r.out);
}

void TestCliArguments::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message"); // the first line on stderr; empty: the usage itself
    QTest::addColumn<QString>("usage");   // a line the usage must contain
    const QString scoreUsage = QStringLiteral("用法: psydesk-cli score --bank FILE");
    const QString bankUsage = QStringLiteral("用法: psydesk-cli bank build SRC OUT.db");
    // "--test" is the last word with nothing after it, so the message names the option whose value
    // is missing.
    QTest::newRow("value missing at the end") << QStringList{"score", "--bank", "b.db", "--test"}
                                              << "缺少 --test 的值" << scoreUsage;
    QTest::newRow("unknown option") << QStringList{"score", "--loud", "--bank", "b.db"} << "未知参数: --loud"
                                    << scoreUsage;
    // An unknown option written with "=" is quoted whole, value included.
    QTest::newRow("unknown option with a value") << QStringList{"score", "--colour=red"} << "未知参数: --colour=red"
                                                 << scoreUsage;
    QTest::newRow("stray word") << QStringList{"score", "--bank", "b.db", "extra"} << "未知参数: extra" << scoreUsage;
    QTest::newRow("too few arguments") << QStringList{"bank", "build", "src"} << "缺少参数 OUT.db" << bankUsage;
    QTest::newRow("too many arguments") << QStringList{"bank", "build", "a", "b.db", "c"} << "未知参数: c"
                                        << bankUsage;
    // An empty message skips the first-line check. Only the group's usage has to appear on stderr.
    QTest::newRow("group without sub-command") << QStringList{"bank"} << "" << bankUsage;
    // For an unknown sub-command, the usage shown is the group's, with its known sub-command line.
    QTest::newRow("unknown sub-command") << QStringList{"db", "vacuum"} << "" << "psydesk-cli db init HOME";
}

void TestCliArguments::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QFETCH(QString, usage);
    const CliRun r = runCli(args);
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
    // section('\n', 0, 0) keeps the text before the first newline, so only the first stderr line
    // is compared.
    if (!message.isEmpty())
        QCOMPARE(r.err.section(QLatin1Char('\n'), 0, 0), message);
    QVERIFY2(r.err.contains(usage), qPrintable(r.err));
}

void TestCliArguments::valueWithEqualsSign()
{
    // --name=VALUE is the same as --name VALUE.
    TestHome home;
    // The bank that both score runs read is prepared in the temporary home before either run
    // starts.
    writeSmallChoiceTest(home.bank());
    home.finishBank();
    const CliRun spaced = runCli({"score", "--bank", home.bankFile(), "--test", "200", "--sex", "女", "--age-months",
                                  "120", "--answers", "2,3,4,1", "--name", "张三"});
    // "--bank=" + home.bankFile() builds one argument, so the path travels inside the option word
    // itself.
    const CliRun joined = runCli({"score", "--bank=" + home.bankFile(), "--test=200", "--sex=女", "--age-months=120",
                                  "--answers=2,3,4,1", "--name=张三"});
    QCOMPARE(spaced.status, 0);
    QCOMPARE(joined.status, 0);
    // Both runs succeeded, and their identical stdout shows that the two spellings give the same
    // answers and subject data.
    QCOMPARE(joined.out, spaced.out);
}

QTEST_MAIN(TestCliArguments)
#include "tst_cli_arguments.moc"
