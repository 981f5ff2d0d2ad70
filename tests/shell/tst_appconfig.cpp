// Set.SYS: defaults, reading every key the way Windows INI files read, and writing single keys.
#include "TestHome.h"
#include "shell/AppConfig.h"
#include "shell/IniFile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

class TestAppConfig : public QObject {
    Q_OBJECT
private slots:
    void defaultsWithoutFile();
    void readsKeys_data();
    void readsKeys();
    void gb18030File();
    void multiLineDescriptionSurvivesSaveAndRestart();
    void savedValuesRoundTrip_data();
    void savedValuesRoundTrip();
    void saveKeepsTheRestOfTheFile();
    void saveCreatesMissingFile();
    void saveFailureChangesNothing();
    void bdeValues_data();
    void bdeValues();
    void programDirectory();
};

// With an empty directory every key has its default. bde 0 means local mode with no problem
// message, and the marquee joins the sydw and sydwxx values with a colon.
void TestAppConfig::defaultsWithoutFile()
{
    QTemporaryDir dir;
    const AppConfig config = AppConfig::load(dir.path());
    // keys() is the fixed set of nine names in this order. setValue() rejects any other name, as
    // saveFailureChangesNothing checks.
    QCOMPARE(AppConfig::keys(),
             QStringList({"sydw", "sydwxx", "pic", "bde", "name", "pass", "server", "grona", "imemode"}));
    QCOMPARE(config.value("sydw"), QString("关爱他人"));
    QCOMPARE(config.value("sydwxx"), QString("一帆风顺"));
    QCOMPARE(config.value("pic"), QString("setpi.jpg"));
    QCOMPARE(config.value("bde"), QString("0"));
    QCOMPARE(config.value("name"), QString("sa"));
    // Only the length of the default password is checked, not its text.
    QCOMPARE(config.value("pass").size(), 2);
    QCOMPARE(config.value("server"), QString("qov10"));
    QCOMPARE(config.value("grona"), QString("心理测评工作站"));
    QCOMPARE(config.value("imemode"), QString("imchinese"));
    QVERIFY(!config.isNetworkMode());
    QVERIFY(config.bdeProblem().isEmpty());
    QCOMPARE(config.marqueeText(), QString("关爱他人:一帆风顺"));
    // Start-up never writes.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// Each row writes the text into a file of the given name and names the key to read back. File,
// section and key names match in any case, and only [db] counts. The first of two duplicates wins,
// and lines starting with ';' are skipped. Spaces and surrounding quotes are dropped, backslashes
// stay literal, and only the first '=' splits the line.
void TestAppConfig::readsKeys_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString db = "[db]\n";
    QTest::newRow("sydw") << "Set.SYS" << db + "sydw=市心理咨询中心\n"
                          << "sydw"
                          << "市心理咨询中心";
    QTest::newRow("sydwxx") << "Set.SYS" << db + "sydwxx=欢迎光临\n"
                            << "sydwxx"
                            << "欢迎光临";
    QTest::newRow("pic") << "Set.SYS" << db + "pic=/srv/logo.png\n"
                         << "pic"
                         << "/srv/logo.png";
    QTest::newRow("bde") << "Set.SYS" << db + "bde=1\n"
                         << "bde"
                         << "1";
    QTest::newRow("name") << "Set.SYS" << db + "name=operator\n"
                          << "name"
                          << "operator";
    QTest::newRow("pass") << "Set.SYS" << db + "pass=s3cret\n"
                          << "pass"
                          << "s3cret";
    QTest::newRow("server") << "Set.SYS" << db + "server=10.0.0.5:5433\n"
                            << "server"
                            << "10.0.0.5:5433";
    QTest::newRow("grona") << "Set.SYS" << db + "grona=测评系统\n"
                           << "grona"
                           << "测评系统";
    QTest::newRow("imemode") << "Set.SYS" << db + "imemode=fcitx\n"
                             << "imemode"
                             << "fcitx";
    QTest::newRow("lower-case file") << "set.sys" << db + "sydw=小写文件\n"
                                     << "sydw"
                                     << "小写文件";
    QTest::newRow("upper-case file") << "SET.SYS" << db + "sydw=大写文件\n"
                                     << "sydw"
                                     << "大写文件";
    QTest::newRow("key case") << "Set.SYS" << db + "SyDw=键名大小写\n"
                              << "sydw"
                              << "键名大小写";
    QTest::newRow("section case") << "Set.SYS"
                                  << "[DB]\nsydw=节名大小写\n"
                                  << "sydw"
                                  << "节名大小写";
    // sydw appears only under [other], so its default stays in force even though [db] exists.
    QTest::newRow("other section ignored") << "Set.SYS"
                                           << "[other]\nsydw=别处\n[db]\nbde=0\n"
                                           << "sydw"
                                           << "关爱他人";
    QTest::newRow("unknown keys ignored") << "Set.SYS" << db + "colour=red\nfoo\nsydw=甲\n"
                                          << "sydw"
                                          << "甲";
    QTest::newRow("commas kept") << "Set.SYS" << db + "sydwxx=一,二,三\n"
                                 << "sydwxx"
                                 << "一,二,三";
    QTest::newRow("spaces trimmed") << "Set.SYS" << db + "  sydw  =  带空格  \n"
                                    << "sydw"
                                    << "带空格";
    QTest::newRow("quotes removed") << "Set.SYS" << db + "sydw=\"引号\"\n"
                                    << "sydw"
                                    << "引号";
    QTest::newRow("first wins") << "Set.SYS" << db + "sydw=第一\nsydw=第二\n"
                                << "sydw"
                                << "第一";
    QTest::newRow("comment line") << "Set.SYS" << db + ";sydw=注释\nsydw=正文\n"
                                  << "sydw"
                                  << "正文";
    // The Windows line ends and the UTF-8 byte-order mark must not end up in the section name or
    // the value.
    QTest::newRow("crlf and bom") << "Set.SYS"
                                  << "\xEF\xBB\xBF[db]\r\nsydw=视窗\r\n"
                                  << "sydw"
                                  << "视窗";
    QTest::newRow("empty value") << "Set.SYS" << db + "sydwxx=\n"
                                 << "sydwxx"
                                 << "";
    QTest::newRow("backslash path") << "Set.SYS" << db + "pic=C:\\pics\\unit.jpg\n"
                                    << "pic"
                                    << "C:\\pics\\unit.jpg";
    QTest::newRow("path with escape-like parts") << "Set.SYS" << db + "pic=D:\\new\\logo.jpg\n"
                                                 << "pic"
                                                 << "D:\\new\\logo.jpg";
    // Reading does no escape processing: the value is a, two backslashes, b, a backslash and r,
    // and it comes back unchanged.
    QTest::newRow("double backslash in password") << "Set.SYS" << db + "pass=a\\\\b\\r\n"
                                                  << "pass"
                                                  << "a\\\\b\\r";
    QTest::newRow("equals in value") << "Set.SYS" << db + "pass=a=b\n"
                                     << "pass"
                                     << "a=b";
    // A key line before any section header is not in [db], so the default is returned.
    QTest::newRow("no section") << "Set.SYS"
                                << "sydw=无节\n"
                                << "sydw"
                                << "关爱他人";
}

// The text is written as UTF-8 and looked up under both the key and its upper-case form, so
// value() ignores the case of the key.
void TestAppConfig::readsKeys()
{
    QFETCH(QString, fileName);
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QFile file(QDir(dir.path()).filePath(fileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    const AppConfig config = AppConfig::load(dir.path());
    QCOMPARE(config.value(key), expected);
    QCOMPARE(config.value(key.toUpper()), expected);
}

// A file in GB18030 bytes rather than UTF-8 must still load to the same text. The slot is skipped
// when Qt cannot encode GB18030.
void TestAppConfig::gb18030File()
{
    QStringEncoder encoder("GB18030");
    if (!encoder.isValid())
        QSKIP("GB18030 is not available in this Qt build");
    QTemporaryDir dir;
    QFile file(QDir(dir.path()).filePath("Set.SYS"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(encoder(QString("[db]\nsydw=旧文件编码\n")));
    file.close();
    QCOMPARE(AppConfig::load(dir.path()).value("sydw"), QString("旧文件编码"));
}

// setValue() must store a value containing line breaks, a CRLF pair, commas and a backslash on one
// file line. It must give the exact text back both from memory and after a fresh load().
void TestAppConfig::multiLineDescriptionSurvivesSaveAndRestart()
{
    TestHome home;
    home.writeSetSys({"sydw=单位", "bde=0"});
    AppConfig config = AppConfig::load(home.path());
    const QString description = "第一行\n第二行\r\n第三行，含逗号, 和反斜杠 C:\\new";
    QString error;
    QVERIFY2(config.setValue("sydwxx", description, &error), qPrintable(error));
    QCOMPARE(config.value("sydwxx"), description);
    // One line in the file, so other INI readers see the key whole.
    QFile file(home.file("Set.SYS"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.filter("sydwxx=").size(), 1);
    // A fresh load() turns that single line back into the original text, including the CR before
    // the second break.
    QCOMPARE(AppConfig::load(home.path()).value("sydwxx"), description);
}

// These values would change under plain INI reading, which trims spaces, drops surrounding quotes
// and keeps backslashes as they are. The writer must protect them, and the literal backslash-n
// text must not come back as a line break.
void TestAppConfig::savedValuesRoundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "sydw"
                           << "心理中心";
    QTest::newRow("surrounding spaces") << "server"
                                        << "  host  ";
    QTest::newRow("quoted") << "sydw"
                            << "\"引号\"";
    QTest::newRow("backslashes") << "pic"
                                 << "C:\\new\\raw\\\\x\\";
    QTest::newRow("literal escape text") << "sydwxx"
                                         << "写作 \\n 不是换行";
    QTest::newRow("path with escape-like parts") << "pic"
                                                 << "D:\\new\\logo.jpg";
    QTest::newRow("password with double backslash") << "pass"
                                                    << "p\\\\w\\n";
    QTest::newRow("empty") << "sydwxx"
                           << "";
    QTest::newRow("semicolon start") << "pass"
                                     << ";x";
}

void TestAppConfig::savedValuesRoundTrip()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QTemporaryDir dir;
    // The directory starts empty, so setValue() also has to create the file before the value can
    // be read back.
    AppConfig config = AppConfig::load(dir.path());
    QVERIFY(config.setValue(key, value));
    QCOMPARE(AppConfig::load(dir.path()).value(key), value);
}

// The existing file is a lower-case set.sys with an upper-case [DB] section and an upper-case SYDW
// key.
void TestAppConfig::saveKeepsTheRestOfTheFile()
{
    QTemporaryDir dir;
    QFile file(QDir(dir.path()).filePath("set.sys"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("; kept comment\n[other]\nx=1,2\n\n[DB]\nSYDW=old\nextra=keep\n\n[tail]\ny=2\n");
    file.close();
    AppConfig config = AppConfig::load(dir.path());
    QVERIFY(config.setValue("sydw", "新名称"));
    QVERIFY(config.setValue("imemode", "fcitx"));
    // The existing lower-case file is updated, not a second one made.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"set.sys"}));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The sydw line is rewritten in place with a lower-case key. imemode is added after the last
    // key of [DB], before its blank line, and the comment, [other] and [tail] are left as they
    // were.
    QCOMPARE(text,
             QString("; kept comment\n[other]\nx=1,2\n\n[DB]\nsydw=新名称\nextra=keep\nimemode=fcitx\n\n"
                     "[tail]\ny=2\n"));
}

// With no file at all, saving creates Set.SYS with exactly that spelling. Keys that were not saved
// still read their defaults.
void TestAppConfig::saveCreatesMissingFile()
{
    QTemporaryDir dir;
    AppConfig config = AppConfig::load(dir.path());
    QVERIFY(config.setValue("pic", "/tmp/logo.png"));
    QVERIFY(QFile::exists(QDir(dir.path()).filePath("Set.SYS")));
    const AppConfig reloaded = AppConfig::load(dir.path());
    QCOMPARE(reloaded.value("pic"), QString("/tmp/logo.png"));
    QCOMPARE(reloaded.value("sydw"), QString("关爱他人"));
}

// When the file cannot be written, setValue() returns false, puts a message in error and keeps the
// old value in memory, so a value changes only after the write succeeds.
void TestAppConfig::saveFailureChangesNothing()
{
    QTemporaryDir dir;
    // A directory where the file should be: not writable, even for root.
    QVERIFY(QDir(dir.path()).mkdir("Set.SYS"));
    AppConfig config = AppConfig::load(dir.path());
    QString error;
    QVERIFY(!config.setValue("sydw", "新", &error));
    QVERIFY(error.contains("无法写入配置文件"));
    QCOMPARE(config.value("sydw"), QString("关爱他人"));

    // A name outside keys() also fails, and the error names it.
    QVERIFY(!config.setValue("nosuchkey", "x", &error));
    QVERIFY(error.contains("nosuchkey"));
}

// Only 0 and 1 are accepted. 1 selects network mode, and any other text, the empty one included,
// keeps local mode and produces a problem message.
void TestAppConfig::bdeValues_data()
{
    QTest::addColumn<QString>("bde");
    QTest::addColumn<bool>("network");
    QTest::addColumn<bool>("problem");
    QTest::newRow("local") << "0" << false << false;
    QTest::newRow("network") << "1" << true << false;
    QTest::newRow("other number") << "2" << false << true;
    QTest::newRow("not a number") << "yes" << false << true;
    QTest::newRow("empty") << "" << false << true;
}

void TestAppConfig::bdeValues()
{
    QFETCH(QString, bde);
    QFETCH(bool, network);
    QFETCH(bool, problem);
    TestHome home;
    home.writeSetSys({"bde=" + bde});
    const AppConfig config = AppConfig::load(home.path());
    QCOMPARE(config.isNetworkMode(), network);
    QCOMPARE(!config.bdeProblem().isEmpty(), problem);
    // The message wraps the offending value in “ and ”, so an empty value still appears as a
    // visible pair of marks.
    if (problem) {
        QVERIFY(config.bdeProblem().contains("本机数据库"));
        QVERIFY(config.bdeProblem().contains("“" + bde + "”"));
    }
}

// --home takes either the next argument or an = suffix. A trailing slash is dropped and the result
// is absolute. Without the option the running program's own directory is returned.
void TestAppConfig::programDirectory()
{
    QTemporaryDir dir;
    QCOMPARE(AppConfig::programDirectory({"psydesk", "--home", dir.path()}), QDir(dir.path()).absolutePath());
    QCOMPARE(AppConfig::programDirectory({"psydesk", "--home=" + dir.path() + "/"}),
             QDir(dir.path()).absolutePath());
    QCOMPARE(AppConfig::programDirectory({"psydesk"}), QCoreApplication::applicationDirPath());
}

QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_appconfig.moc"
