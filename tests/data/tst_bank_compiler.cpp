// The test bank compiler: the demo sources build, broken sources are refused with one clear
// message and leave no output behind, and what is written is what the runners read.
#include "TestHome.h"
#include "data/Database.h"
#include "data/bank/TestBankCompiler.h"
#include "data/bank/TestBankPictures.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray kCatalogue = R"([category]
id: 1000
name: 分类
)";

// A valid test, 200, with three items scored 1 or 0. Factor 甲 covers items 1-2 (scores 0 to 2) and
// 乙 covers item 3 with no norm band. The refusal rows quote its line numbers: age on 5, "否 | 0" on
// 10, "2 | 第二题" on 14, "乙" on 19, the 甲 band on 22, and 24 just past the final newline. Adding or
// removing a line here shifts those messages.
const QByteArray kTest = R"([test]
id: 200
parent: 1000
name: 小测验
age: 0-1200
maxavg: 2

[options]
是 | 1
否 | 0

[items]
1 | 第一题
2 | 第二题
3 | 第三题

[factors]
甲 | ,1-2,
乙 | ,3,

[norms]
甲 | 0 | 3 | 甲的解释
* | 0 | 4 | 总分解释
)";

// A source folder: catalogue.txt and tests/t.txt, with one file replaced, added or removed.
void writeSources(const QString& root, const QString& path, const QByteArray& content)
{
    // The folder starts from the two valid files. Assigning `path` either replaces one of them or
    // adds another file, such as tests/p.txt.
    QMap<QString, QByteArray> files{{QStringLiteral("catalogue.txt"), kCatalogue},
                                    {QStringLiteral("tests/t.txt"), kTest}};
    files[path] = content;
    // Every call writes both defaults again. A second call on the same root therefore puts
    // tests/t.txt back unless `path` names it, and files from earlier calls stay in place.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (it.value() == "<none>")
            continue;
        const QString file = QDir(root).filePath(it.key());
        // Parent folders such as tests/ are created first so that the open below can succeed.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        // A failing QVERIFY returns from this helper only. The running test still records the
        // failure, but the caller goes on.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(it.value());
    }
}

// Only the first occurrence of `from` is replaced. The Q_ASSERT catches a pattern that does not
// occur, but only in builds with assertions enabled.
QByteArray replaced(QByteArray text, const char* from, const char* to)
{
    const int at = text.indexOf(from);
    Q_ASSERT(at >= 0);
    return text.replace(at, int(qstrlen(from)), to);
}

// A test body of the given id and items, for the runner-specific cases.
QByteArray testFile(int id, const QByteArray& items, const QByteArray& rest = {},
                    const QByteArray& header = "age: 0-1200")
{
    return "[test]\nid: " + QByteArray::number(id) + "\nparent: 1000\nname: 专用测验\n" + header +
           "\nmaxavg: 1\n\n" + items + "\n" + rest;
}

// A picture-matrix test (id 18) of adults below 100 years, with six candidates.
QByteArray pictureTest(const QByteArray& items, const QByteArray& rest)
{
    // The options are six unscored candidates, 1 to 6, so an answer (ac) must lie between 1 and 6.
    // The age line replaces the default with 60-1199 months.
    return testFile(18, "[options]\n1\n2\n3\n4\n5\n6\n\n[items]\n" + items, rest, "age: 60-1199");
}

// Test 81 gets `items` items, each with an empty cc column except item 1 when badCc is set. It
// also gets 24 factors with empty item lists, and a conversion table for both sexes and 24 scales
// that maps raw 0-3 to 40+raw. gapAt removes that raw score from 女 scale 5 only: gapAt 2 drops "女
// | 5 | 2 | 42", and -1 drops nothing.
QByteArray inventory(bool badCc, int gapAt, int items = 566)
{
    QByteArray text = "[options]\n是 | 1\n否 | 2\n无法回答 | 0\n\n[items]\ncolumns: topid | toplr | cc\n";
    for (int k = 1; k <= items; ++k)
        text += QByteArray::number(k) + " | 第" + QByteArray::number(k) + "句 | " +
                (k == 1 && badCc ? "1" : "") + "\n";
    text += "\n[factors]\n";
    for (int k = 1; k <= 24; ++k)
        text += "量表" + QByteArray::number(k) + " | ,\n";
    text += "\n[mmpi-conversion]\n";
    for (const char* sex : {"男", "女"})
        for (int k = 1; k <= 24; ++k)
            for (int raw = 0; raw <= 3; ++raw)
                if (!(raw == gapAt && k == 5 && qstrcmp(sex, "女") == 0))
                    text += QByteArray(sex) + " | " + QByteArray::number(k) + " | " +
                            QByteArray::number(raw) + " | " + QByteArray::number(40 + raw) + "\n";
    return testFile(81, text);
}

QByteArray averageSd(bool complete)
{
    QByteArray text = "[average-sd]\n";
    // Ages 5 to 16 for both sexes, with mean 10+3*age and sd 8 (age 16: mean 58). The incomplete
    // form leaves out only the 16-year 女 row.
    for (int age = 5; age <= 16; ++age)
        for (const char* sex : {"男", "女"})
            if (complete || age != 16 || qstrcmp(sex, "女") != 0)
                text += QByteArray::number(age) + " | " + sex + " | " + QByteArray::number(10 + 3 * age) +
                        " | 8\n";
    return text;
}

// Every factor covers item 1. When lastAge is given, an @age line goes before the last factor
// only. manyFactors(8, "0-100") thus leaves 7 factors for anyone older than 100 months.
QByteArray manyFactors(int count, const QByteArray& lastAge = {})
{
    QByteArray text = "[factors]\n";
    for (int k = 1; k <= count; ++k) {
        if (k == count && !lastAge.isEmpty())
            text += "@age " + lastAge + "\n";
        text += "因子" + QByteArray::number(k) + " | ,1,\n";
    }
    return text;
}

} // namespace

// The tests drive the compiler both through the psydesk-cli process and directly through
// TestBankCompiler, then read the written bank with Database.
class TestBankCompilerTest : public QObject {
    Q_OBJECT

private slots:
    void demoBankBuildsWithTheCli();
    void badArgumentsExitWithTwo();
    void brokenSourcesAreRefused_data();
    void brokenSourcesAreRefused();
    void numbersTheProgramCannotHold_data();
    void numbersTheProgramCannotHold();
    void normBandsLeftOpenAreNamed();
    void byteOrderMarksBeforeSectionsAreNotText();
    void cliRefusalKeepsTheOldBank();
    void storedColumnsAreWhatTheRunnersRead();
    void figuresAreDrawnAsPng();
    void pictureFilesMustBeWholePictures_data();
    void pictureFilesMustBeWholePictures();
};

void TestBankCompilerTest::demoBankBuildsWithTheCli()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("sysinfodb.db"));
    QProcess cli;
    // The figures are drawn by a console tool: no display, no platform plugin.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These variables are removed so the build has to draw its figures without any display server
    // or platform plugin setting.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    cli.setProcessEnvironment(env);
    cli.start((testBinDir() + QStringLiteral("/psydesk-cli")),
              {QStringLiteral("bank"), QStringLiteral("build"),
               (testSourceDir() + QStringLiteral("/data/testbank")), out});
    // The demo bank holds every test, so it gets a longer wait than the other CLI runs.
    QVERIFY(cli.waitForFinished(60000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    QVERIFY(QString::fromUtf8(cli.readAllStandardOutput()).contains(QStringLiteral("已生成题库")));
    // A successful build leaves no ".building" file beside the output.
    QVERIFY(!QFile::exists(out + QStringLiteral(".building")));

    Database bank;
    ConnectionSettings settings;
    settings.file = out;
    // The bank is opened read-only, so the checks cannot change what the build wrote.
    settings.readOnly = true;
    QVERIFY(bank.open(settings));
    // More than 40 catalogue nodes, and all 566 items of test 81, show that the whole demo source
    // went in.
    QVERIFY(bank.scalar(QStringLiteral("select count(*) from treename")).toInt() > 40);
    QCOMPARE(bank.scalar(QStringLiteral("select count(*) from toplr where hmid=81")).toInt(), 566);
}

void TestBankCompilerTest::badArgumentsExitWithTwo()
{
    // Each case breaks the command line differently: the group alone, one argument short, an
    // unknown sub-command, and one argument too many.
    const QList<QStringList> cases{
        {QStringLiteral("bank")},
        {QStringLiteral("bank"), QStringLiteral("build"), QStringLiteral("only-source")},
        {QStringLiteral("bank"), QStringLiteral("compile"), QStringLiteral("a"), QStringLiteral("b.db")},
        {QStringLiteral("bank"), QStringLiteral("build"), QStringLiteral("a"), QStringLiteral("b.db"),
         QStringLiteral("c")},
    };
    for (const QStringList& args : cases) {
        QProcess cli;
        cli.start((testBinDir() + QStringLiteral("/psydesk-cli")), args);
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 2);
        // Every refusal carries the usage on stderr, in addition to exit code 2.
        QVERIFY(QString::fromUtf8(cli.readAllStandardError()).contains(QStringLiteral("用法")));
    }
}

void TestBankCompilerTest::brokenSourcesAreRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");

    const QString test = QStringLiteral("tests/t.txt");
    // Catalogue and syntax.
    QTest::newRow("no catalogue") << QStringLiteral("catalogue.txt") << QByteArray("<none>")
                                  << QStringLiteral("缺少目录文件 catalogue.txt");
    // The name value is a run of bytes that is not valid UTF-8. The refusal names the file but no
    // line.
    QTest::newRow("not utf-8") << test << QByteArray("[test]\nname: \xb2\xe2\xca\xd4\n")
                               << QStringLiteral("tests/t.txt: 文件不是 UTF-8 编码");
    QTest::newRow("unknown section") << test << (kTest + "[normen]\n")
                                     << QStringLiteral("tests/t.txt 第24行: 未知的节 [normen]");
    QTest::newRow("missing name") << test << replaced(kTest, "name: 小测验\n", "")
                                  << QStringLiteral("tests/t.txt 第1行: 缺少“name”");
    QTest::newRow("unknown parent") << test << replaced(kTest, "parent: 1000", "parent: 999")
                                    << QStringLiteral("上级分类 999 不存在");
    QTest::newRow("id taken by a category") << test << replaced(kTest, "id: 200", "id: 1000")
                                            << QStringLiteral("编号 1000 已在 catalogue.txt 第1行 使用");
    QTest::newRow("test sex") << test << replaced(kTest, "maxavg: 2", "maxavg: 2\nsex: 男性")
                              << QStringLiteral("性别“男性”无效");
    // Lower and upper bounds are parsed and then compared; a reversed band is refused.
    QTest::newRow("test age band") << test << replaced(kTest, "age: 0-1200", "age: 1200-0")
                                   << QStringLiteral("年龄下限 1200 大于上限 0");
    QTest::newRow("age not a range") << test << replaced(kTest, "age: 0-1200", "age: 18岁以上")
                                     << QStringLiteral("tests/t.txt 第5行: 年龄范围应写成");
    // Items.
    QTest::newRow("gap in numbering") << test << replaced(kTest, "3 | 第三题", "4 | 第三题")
                                      << QStringLiteral("tests/t.txt 第15行: 题号应为 3");
    QTest::newRow("field count") << test << replaced(kTest, "2 | 第二题", "2 | 第二题 | 多余")
                                 << QStringLiteral("第14行: 这一行有 3 个字段");
    QTest::newRow("unknown option set")
        << test
        << replaced(kTest, "1 | 第一题\n2 | 第二题\n3 | 第三题",
                    "columns: topid | toplr | options\n1 | 第一题 | 五级\n2 | 第二题 |\n3 | 第三题 |")
        << QStringLiteral("第14行: 选项组“五级”没有定义");
    QTest::newRow("score not a number")
        << test << replaced(kTest, "否 | 0", "否 | 零") << QStringLiteral("第10行: 选项分数“零”不是数字");
    QTest::newRow("option without score")
        << test << testFile(201, "[options]\n是 | 1\n否\n\n[items]\n1 | 题\n")
        << QStringLiteral("第10行: 这个选项没有分数，而选项组的其他选项有");
    // The c column supplies a third option text for item 1, but no cc score goes with it, while
    // the set's options are scored.
    QTest::newRow("item option without score")
        << test << testFile(201, "[options]\n是 | 1\n否 | 0\n\n[items]\ncolumns: topid | toplr | c\n1 | 题 | 也许\n")
        << QStringLiteral("第1题第3个选项（C 列）没有分数（cc 列）");
    // A chc of 3 claims a third option, but the option set and the item columns supply only texts
    // A and B.
    QTest::newRow("chc above the texts")
        << test
        << replaced(kTest, "1 | 第一题\n2 | 第二题\n3 | 第三题",
                    "columns: topid | toplr | chc\n1 | 第一题 | 3\n2 | 第二题 |\n3 | 第三题 |")
        << QStringLiteral("第1题有 3 个选项，但第3个选项（C 列）没有文字");
    // A chc of 2 limits item 1 to two options, yet a cc score for a third option is given.
    QTest::newRow("score beyond chc")
        << test
        << replaced(kTest, "1 | 第一题\n2 | 第二题\n3 | 第三题",
                    "columns: topid | toplr | cc\n1 | 第一题 | 2\n2 | 第二题 |\n3 | 第三题 |")
        << QStringLiteral("第1题有 2 个选项，却还写了第3个选项的分数（cc 列）");
    // Test 40's answer page has eight option buttons, so nine options cannot be shown.
    QTest::newRow("too many options for the page")
        << test
        << testFile(40, "[options]\n1|1\n2|2\n3|3\n4|4\n5|5\n6|6\n7|7\n8|8\n9|9\n\n[items]\n1 | 宝宝爱笑\n",
                    manyFactors(6))
        << QStringLiteral("第1题有 9 个选项，而气质问卷答题页只有 8 个选项按钮");
    // Test 147 needs a reading passage (j column) for each item.
    QTest::newRow("passage missing") << test
                                     << testFile(147, "[options]\n甲|1\n乙|2\n\n[items]\n1 | 题目\n",
                                                 manyFactors(4))
                                     << QStringLiteral("第1题缺少阅读材料（j 列）");
    // Factors.
    QTest::newRow("item list form") << test << replaced(kTest, "乙 | ,3,", "乙 | 3")
                                    << QStringLiteral("第19行: 因子“乙”: 题目列表应以逗号开头并以逗号结尾");
    QTest::newRow("item list repeats")
        << test << replaced(kTest, "甲 | ,1-2,", "甲 | ,1,2,1,") << QStringLiteral("题号 1 在题目列表中重复");
    QTest::newRow("item that does not exist")
        << test << replaced(kTest, "乙 | ,3,", "乙 | ,3,9,")
        << QStringLiteral("因子“乙”的题目列表含有题号 9，而本测试只有 3 道题");
    QTest::newRow("factor sex") << test << replaced(kTest, "乙 | ,3,", "@sex 女性\n乙 | ,3,")
                                << QStringLiteral("因子“乙”: 性别“女性”无效");
    QTest::newRow("unknown directive") << test << replaced(kTest, "乙 | ,3,", "@agemax 30\n乙 | ,3,")
                                       << QStringLiteral("未知的指令“@agemax”");
    // Norms.
    QTest::newRow("empty band") << test << replaced(kTest, "甲 | 0 | 3 |", "甲 | 3 | 3 |")
                                << QStringLiteral("第22行: 常模“甲”的分数下限 3 应小于上限 3");
    QTest::newRow("norm age band") << test << replaced(kTest, "* | 0 | 4", "@age 30-10\n* | 0 | 4")
                                   << QStringLiteral("常模“小测验”的年龄下限 30 大于上限 10");
    QTest::newRow("norm sex") << test << replaced(kTest, "* | 0 | 4", "@sex 男的\n* | 0 | 4")
                              << QStringLiteral("常模“小测验”: 性别“男的”无效");
    // A norm name must be one of the test's factors or the test's own name; 丙 is neither.
    QTest::newRow("norm name nobody looks up")
        << test << replaced(kTest, "甲 | 0 | 3 |", "丙 | 0 | 3 |")
        << QStringLiteral("常模“丙”既不是本测试的因子名，也不是测试名“小测验”");
    QTest::newRow("norm without text")
        << test << replaced(kTest, "| 甲的解释", "|") << QStringLiteral("常模“甲”没有解释文字");
    // What the scoring rules read.
    QTest::newRow("16PF needs sixteen factors")
        << test << testFile(46, "[options]\n是|2\n否|0\n\n[items]\n1 | 题\n", manyFactors(15))
        << QStringLiteral("只有 15 个因子，次级人格因素读取16个主因素，需要至少 16 个");
    // Test 36's eighth factor is limited to 0-100 months, so a 101-month male subject would see
    // only 7 factors.
    QTest::newRow("factor missing for older subjects")
        << test << testFile(36, "[options]\n是|1\n否|0\n\n[items]\n1 | 题\n", manyFactors(8, "0-100"))
        << QStringLiteral("对男性、101个月的受测者只有 7 个因子");
    // Test 16's rule looks up a factor named C; only A and B are given.
    QTest::newRow("drinking rule needs C")
        << test << testFile(16, "[options]\n是|1\n否|0\n\n[items]\n1 | 题\n", "[factors]\nA | ,1,\nB | ,1,\n")
        << QStringLiteral("没有名为“C”的因子");
    // Test 70's rule writes into factor 1 and reads item 11, so a one-item test is refused.
    QTest::newRow("level score reads item 11")
        << test << testFile(70, "[options]\n是|1\n否|0\n\n[items]\n1 | 题\n", manyFactors(1))
        << QStringLiteral("有 1 道题，需要至少 11 道（等级分写入第1个因子并读取第11题）");
    // Dedicated runners.
    const QByteArray figure = "columns: topid | ac | picture\n1 | 2 | matrix 2x2 shape=row\n";
    QTest::newRow("picture answer out of range")
        << test
        << pictureTest("columns: topid | ac | picture\n1 | 7 | matrix 2x2 shape=row\n", averageSd(true))
        << QStringLiteral("第1题的正确答案（ac 列）应为 1 到 6 之间的整数");
    QTest::newRow("picture without figure")
        << test << pictureTest("columns: topid | ac\n1 | 2\n", averageSd(true))
        << QStringLiteral("第1题没有图片（picture 列）");
    QTest::newRow("picture file missing")
        << test << pictureTest("columns: topid | ac | picture\n1 | 2 | pics/1.png\n", averageSd(true))
        << QStringLiteral("第1题的图片文件“pics/1.png”无法读取");
    QTest::newRow("figure description")
        << test
        << pictureTest("columns: topid | ac | picture\n1 | 2 | matrix 4x4 shape=row\n", averageSd(true))
        << QStringLiteral("第1题的图形描述有误: 矩阵大小只能是 2x2 或 3x3");
    // The norm table lacks only its 16-year 女 row, and the message names exactly that gap.
    QTest::newRow("age norms incomplete") << test << pictureTest(figure, averageSd(false))
                                          << QStringLiteral("需要 5 至 16 岁男女各年龄的常模，缺少: 16岁女");
    // Raising the test's upper age to 1200 months calls for a 100-year male norm, which averageSd
    // does not supply.
    QTest::newRow("picture test for centenarians")
        << test << replaced(pictureTest(figure, averageSd(true)), "age: 60-1199", "age: 60-1200")
        << QStringLiteral("允许 1200 个月的受测者，但没有100岁男性的年龄常模");
    // An extra row for age 17 with sd 0 falls below the 0.1 to 1000 range.
    QTest::newRow("age norm sd") << test << pictureTest(figure, averageSd(true) + "17 | 男 | 60 | 0\n")
                                 << QStringLiteral("标准差 0 超出范围（应在 0.1 到 1000 之间）");
    // Test 104's scene items need at least one month bound, in ac or bc.
    QTest::newRow("scene without age bounds")
        << test
        << testFile(104, "[items]\ncolumns: topid | b | toplr | ac | bc\n1 | 喂养 | 会吸吮 | |\n",
                    manyFactors(2), "age: 0-30")
        << QStringLiteral("第1题缺少月龄界限（ac、bc 列至少写一个）");
    // The highest item bound is 6 months, but the test accepts subjects up to 30 months.
    QTest::newRow("scenes stop too young")
        << test
        << testFile(104, "[items]\ncolumns: topid | b | toplr | ac | bc\n1 | 喂养 | 会吸吮 | 2 | 6\n",
                    manyFactors(2), "age: 0-30")
        << QStringLiteral("允许 30 个月的受测者，但题目的月龄界限最高只有 6");
    // Test 133's items must start with a 35-digit grid; five digits are refused.
    QTest::newRow("short digit grid")
        << test << testFile(133, "[items]\n1 | 12345\n") << QStringLiteral("第1题应以 35 个数字开头");
    // Test 103 needs three statements per item, in a, b and c; c is left empty.
    QTest::newRow("forced choice statement")
        << test << testFile(103, "[items]\ncolumns: topid | a | b | c\n1 | 甲 | 乙 |\n")
        << QStringLiteral("第1题缺少第3句陈述（c 列）");
    // The inventory must have exactly 566 items.
    QTest::newRow("inventory length")
        << test << inventory(false, -1, 399) << QStringLiteral("有 399 道题，需要正好 566 道");
    // With badCc, item 1's cc column holds 1 where only 0 is allowed.
    QTest::newRow("inventory cc") << test << inventory(true, -1)
                                  << QStringLiteral("第1题的 cc 列必须为 0 分");
    // gapAt 2 removes raw score 2 of 女 scale 5, which breaks the run of raw scores from 0.
    QTest::newRow("conversion gap") << test << inventory(false, 2)
                                    << QStringLiteral(
                                           "女性第5量表的原始分转换应从 0 起逐分连续，缺少原始分 2");
    // The appended row repeats 男 scale 3, raw 1, which the table already holds with score 41.
    QTest::newRow("conversion repeated") << test << (inventory(false, -1) + "男 | 3 | 1 | 55\n")
                                         << QStringLiteral("男性第3量表原始分 1 的转换重复");
}

// A refused build reports exactly one error containing the expected text. It also leaves neither
// the output nor its ".building" file on disk.
void TestBankCompilerTest::brokenSourcesAreRefused()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    writeSources(dir.filePath(QStringLiteral("src")), path, content);
    const QString out = dir.filePath(QStringLiteral("out.db"));
    TestBankCompiler compiler;
    QVERIFY(!compiler.build(dir.filePath(QStringLiteral("src")), out));
    QVERIFY2(compiler.errors().size() == 1, qPrintable(compiler.errors().join(QLatin1Char('\n'))));
    QVERIFY2(compiler.errors().first().contains(expected), qPrintable(compiler.errors().first()));
    QVERIFY(!QFile::exists(out));
    QVERIFY(!QFile::exists(out + QStringLiteral(".building")));
}

// Each row: a number the program cannot hold or a test cannot reach, refused at the line
// that holds it (the first line containing `line`), at once.
void TestBankCompilerTest::numbersTheProgramCannotHold_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("expected");

    const QString test = QStringLiteral("tests/t.txt");
    // The inventory's table lacks 女 scale 5's raw score 3, and one linear row follows, read as
    // sex, scale, highest raw, mean and sd.
    auto linear = [](const QByteArray& row) {
        return inventory(false, 3) + "\n[mmpi-conversion-linear]\n" + row + "\n";
    };
    // Each bound lies above the allowed 0 to 57 highest raw score. The message quotes the bound as
    // written.
    for (const char* bound : {"2000000000", "10000000", "1000000"})
        QTest::newRow(qPrintable(QStringLiteral("T-score row up to raw %1").arg(bound)))
            << test << linear("女 | 5 | " + QByteArray(bound) + " | 20 | 5") << QByteArray(bound)
            << QStringLiteral("最高原始分 %1 超出范围（应在 0 到 57 之间）").arg(bound);
    QTest::newRow("T-score row sd 1e-300") << test << linear("女 | 5 | 3 | 2 | 1e-300") << QByteArray("1e-300")
                                           << QStringLiteral("标准差 1e-300 超出范围");
    QTest::newRow("T-score row mean 1e308") << test << linear("女 | 5 | 3 | 1e308 | 2") << QByteArray("1e308")
                                            << QStringLiteral("平均数 1e+308 超出范围");
    // The T score is 50 + 10*(raw-mean)/sd. For raw 3, mean 0 and sd 0.1, that gives 50 + 10*3/0.1
    // = 350, above 200.
    QTest::newRow("T scores beyond 200") << test << linear("女 | 5 | 3 | 0 | 0.1") << QByteArray("0.1")
                                         << QStringLiteral("原始分 3 的 T 分 350 超出范围（应在 -100 到 200 之间）");
    QTest::newRow("T-score row of scale 25") << test << linear("女 | 25 | 3 | 2 | 1") << QByteArray("| 25 |")
                                             << QStringLiteral("量表序号 25 超出范围");
    // The appended row lands in the [mmpi-conversion] section that ends the inventory. The message
    // prints the value in the program's own form, 1e+300.
    QTest::newRow("converted score 1e300") << test << (inventory(false, 3) + "女 | 5 | 3 | 1e300\n")
                                           << QByteArray("1e300") << QStringLiteral("转换分 1e+300 超出范围");
    QTest::newRow("raw score beyond the scale") << test << (inventory(false, 3) + "女 | 1 | 16 | 80\n")
                                                << QByteArray("| 1 | 16 |")
                                                << QStringLiteral("原始分 16 超出范围（应在 0 到 15 之间）");
    // A range reaching 2000000000 must be rejected at once, not walked item by item. The
    // one-second limit in the slot below depends on that.
    QTest::newRow("item range up to 2000000000")
        << test << replaced(kTest, "乙 | ,3,", "乙 | ,1-2000000000,") << QByteArray("乙")
        << QStringLiteral("因子“乙”的题目列表含有题号 2000000000，而本测试只有 3 道题");
    QTest::newRow("item number beyond int")
        << test << replaced(kTest, "乙 | ,3,", "乙 | ,99999999999,") << QByteArray("乙")
        << QStringLiteral("题目列表含有题号 99999999999");
    QTest::newRow("option score 1e300") << test << replaced(kTest, "否 | 0", "否 | 1e300") << QByteArray("否")
                                        << QStringLiteral("选项分数 1e+300 超出范围（应在 -10000 到 10000 之间）");
    QTest::newRow("item score column -1e300")
        << test
        << replaced(kTest, "1 | 第一题\n2 | 第二题\n3 | 第三题",
                    "columns: topid | toplr | bc\n1 | 第一题 | -1e300\n2 | 第二题 |\n3 | 第三题 |")
        << QByteArray("-1e300") << QStringLiteral("bc 列的分数 -1e+300 超出范围");
    QTest::newRow("test age 0-4294967296") << test << replaced(kTest, "age: 0-1200", "age: 0-4294967296")
                                           << QByteArray("age:") << QStringLiteral("月龄 4294967296 超出范围（应在 0 到 1200 之间）");
    QTest::newRow("test age past 100 years") << test << replaced(kTest, "age: 0-1200", "age: 0-1201")
                                             << QByteArray("age:") << QStringLiteral("月龄 1201 超出范围");
    QTest::newRow("category age 0-99999999999")
        << QStringLiteral("catalogue.txt") << (kCatalogue + "age: 0-99999999999\n") << QByteArray("age:")
        << QStringLiteral("月龄 99999999999 超出范围");
    QTest::newRow("factor age 0-99999999999")
        << test << replaced(kTest, "乙 | ,3,", "@age 0-99999999999\n乙 | ,3,") << QByteArray("@age")
        << QStringLiteral("@age: 月龄 99999999999 超出范围");
    QTest::newRow("norm bound 1e300") << test << replaced(kTest, "* | 0 | 4", "* | 0 | 1e300")
                                      << QByteArray("* |") << QStringLiteral("分数界限 1e+300 超出范围");
    QTest::newRow("maxavg 2000000000") << test << replaced(kTest, "maxavg: 2", "maxavg: 2000000000")
                                       << QByteArray("maxavg") << QStringLiteral("maxavg 2000000000 超出范围");
    // An id that does not fit an int is reported as not an integer, not as out of range.
    QTest::newRow("id beyond int") << test << replaced(kTest, "id: 200", "id: 99999999999") << QByteArray("id:")
                                   << QStringLiteral("“id”应为整数");
    QTest::newRow("parent that does not exist") << test << replaced(kTest, "parent: 1000", "parent: 2000000000")
                                                << QByteArray("parent:") << QStringLiteral("上级分类 2000000000 不存在");
    const QByteArray figure = "columns: topid | ac | picture\n1 | 2 | matrix 2x2 shape=row\n";
    QTest::newRow("age norm sd 1e-300") << test << pictureTest(figure, averageSd(true) + "17 | 男 | 60 | 1e-300\n")
                                        << QByteArray("17 |") << QStringLiteral("标准差 1e-300 超出范围");
    QTest::newRow("age norm of 2000000000 years")
        << test << pictureTest(figure, averageSd(true) + "2000000000 | 男 | 60 | 5\n") << QByteArray("2000000000")
        << QStringLiteral("年龄 2000000000 超出范围（应在 0 到 100 之间）");
    QTest::newRow("picture answer 1e300")
        << test << pictureTest("columns: topid | ac | picture\n1 | 1e300 | matrix 2x2 shape=row\n", averageSd(true))
        << QByteArray("1e300") << QStringLiteral("ac 列的分数 1e+300 超出范围");
    QTest::newRow("scene age bound 2000")
        << test
        << testFile(104, "[items]\ncolumns: topid | b | toplr | ac | bc\n1 | 喂养 | 会吸吮 | 2 | 2000\n",
                    manyFactors(2), "age: 0-30")
        << QByteArray("2000") << QStringLiteral("第1题的月龄界限应在 0 到 1200 之间");
    // Norm bands: a reachable score without one.
    QTest::newRow("factor band deleted")
        << test << replaced(kTest, "甲 | 0 | 3 | 甲的解释", "甲 | 0 | 1 | 甲低\n甲 | 2 | 3 | 甲高") << QByteArray("甲 | ,")
        << QStringLiteral("因子“甲”对男性、0个月的受测者可得 0 到 2 分，但得分 1 不在任何常模分数段内");
    // The total reaches 3 (three items scored 1), but the band [0, 3) stops below it. The error
    // points at the [test] line.
    QTest::newRow("top band too low") << test << replaced(kTest, "* | 0 | 4", "* | 0 | 3") << QByteArray("[test]")
                                      << QStringLiteral("总分对男性、0个月的受测者可得 0 到 3 分，但得分 3 不在任何常模分数段内");
    // For subjects under 600 months the only total band starts at 1, so a 0-month subject's score
    // 0 falls outside every band.
    QTest::newRow("band for older subjects only")
        << test << replaced(kTest, "* | 0 | 4", "@age 600-1200\n* | 0 | 4 | 年长者\n@age 0-599\n* | 1 | 4") << QByteArray("[test]")
        << QStringLiteral("总分对男性、0个月的受测者可得 0 到 3 分，但得分 0 不在任何常模分数段内");
    // Lines that are not what they look like.
    QTest::newRow("unterminated section header")
        << test << replaced(kTest, "[items]", "[items") << QByteArray("[items")
        << QStringLiteral("节标题“[items”缺少结尾的“]”");
}

void TestBankCompilerTest::numbersTheProgramCannotHold()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);

    // The expected line is the first one containing the marker, counted from 1. For example,
    // "age:" in kTest gives "tests/t.txt 第5行: ".
    const QList<QByteArray> lines = content.split('\n');
    int number = 0;
    while (number < lines.size() && !lines.at(number).contains(line))
        ++number;
    // A marker missing from the content would make the expected location meaningless, so the row
    // fails here.
    QVERIFY2(number < lines.size(), line.constData());
    const QString at = QStringLiteral("%1 第%2行: ").arg(path).arg(number + 1);

    QTemporaryDir dir;
    writeSources(dir.filePath(QStringLiteral("src")), path, content);
    const QString out = dir.filePath(QStringLiteral("out.db"));
    TestBankCompiler compiler;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!compiler.build(dir.filePath(QStringLiteral("src")), out));
    // The refusal must come in under a second, so huge counts and ranges cannot be expanded before
    // they are checked.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    const QString errors = compiler.errors().join(QLatin1Char('\n'));
    QVERIFY2(compiler.errors().size() == 1, qPrintable(errors));
    // The single error must begin with the file and line prefix built above, not just mention the
    // number somewhere.
    QVERIFY2(compiler.errors().first().startsWith(at), qPrintable(at + " / " + errors));
    QVERIFY2(compiler.errors().first().contains(expected), qPrintable(errors));
    QVERIFY(!QFile::exists(out));
}

void TestBankCompilerTest::normBandsLeftOpenAreNamed()
{
    // Factor 乙 of the small test has no band at all: built, with a warning naming its scores.
    QTemporaryDir dir;
    // kTest as it stands builds, since a factor without bands is only a warning.
    writeSources(dir.filePath(QStringLiteral("src")), QStringLiteral("tests/t.txt"), kTest);
    TestBankCompiler compiler;
    QVERIFY2(compiler.build(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("out.db"))),
             qPrintable(compiler.errors().join('\n')));
    // 乙 covers item 3 only, scored 0 or 1, so the warning names scores 0 to 1 on 乙's line, 19.
    QCOMPARE(compiler.warnings(),
             QStringList({QStringLiteral("tests/t.txt 第19行: 因子“乙”对男性、0个月的受测者没有常模分数段，得分 0 到 1 都只显示分数")}));
}

void TestBankCompilerTest::byteOrderMarksBeforeSectionsAreNotText()
{
    QTemporaryDir dir;
    // Two marks open the file and a third comes before [items]. All must be skipped, and all three
    // items still counted.
    const QByteArray bom = "\xEF\xBB\xBF";
    writeSources(dir.filePath(QStringLiteral("src")), QStringLiteral("tests/t.txt"),
                 bom + bom + replaced(kTest, "[items]", "\xEF\xBB\xBF[items]"));
    TestBankCompiler compiler;
    QVERIFY2(compiler.build(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("out.db"))),
             qPrintable(compiler.errors().join('\n')));
    QCOMPARE(compiler.summary().items, 3);
}

// A refused CLI build must leave an existing bank exactly as it was.
void TestBankCompilerTest::cliRefusalKeepsTheOldBank()
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    const QString out = dir.filePath(QStringLiteral("sysinfodb.db"));
    auto build = [&](QString* errors) {
        QProcess cli;
        cli.start((testBinDir() + QStringLiteral("/psydesk-cli")),
                  {QStringLiteral("bank"), QStringLiteral("build"), src, out});
        // The wait result is not checked. The exit code read afterwards decides whether the build
        // passed.
        cli.waitForFinished(30000);
        *errors = QString::fromUtf8(cli.readAllStandardError());
        return cli.exitCode();
    };
    QString errors;
    writeSources(src, QStringLiteral("tests/t.txt"), kTest);
    // The first build succeeds, and its bytes are kept for the comparison after the refused build.
    QCOMPARE(build(&errors), 0);
    QFile built(out);
    QVERIFY(built.open(QIODevice::ReadOnly));
    const QByteArray good = built.readAll();
    built.close();

    // Item 4 does not exist in a three-item test, so the rebuild is refused with exit code 1. That
    // differs from the argument refusals, which use code 2.
    writeSources(src, QStringLiteral("tests/t.txt"), replaced(kTest, "乙 | ,3,", "乙 | ,3,4,"));
    QCOMPARE(build(&errors), 1);
    QVERIFY2(errors.contains(QStringLiteral("tests/t.txt 第19行: 因子“乙”的题目列表含有题号 4")),
             qPrintable(errors));
    QVERIFY(errors.contains(QStringLiteral("题库未生成: 1 处错误")));
    QVERIFY(built.open(QIODevice::ReadOnly));
    // The old bank is byte-identical and no ".building" file is left, so the refused build never
    // replaced the file.
    QCOMPARE(built.readAll(), good);
    QVERIFY(!QFile::exists(out + QStringLiteral(".building")));
}

void TestBankCompilerTest::storedColumnsAreWhatTheRunnersRead()
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    // In this raw string, "\n" inside a field is a backslash and an n, which the compiler stores
    // as a line break. "\|" is a literal bar, not a field separator. The checks below compare
    // against a real newline and a plain "|".
    const QByteArray passage =
        testFile(147, R"([options]
甲 | 1
乙 | 2
丙 | 3
丁 | 4

[items]
columns: topid | j | toplr
1 | 一段\n两行的材料 | 你会选 A\|B 中的哪一个？
)",
                 "[factors]\n@sex 女\n竞争 | ,1,\n合作 | ,1,\n回避 | ,1,\n迁就 | ,1,\n");
    writeSources(src, QStringLiteral("tests/t.txt"), kTest);
    // A second test file is added beside t.txt. It is restricted to 女 at test level, and its
    // factors carry @sex 女 too.
    writeSources(src, QStringLiteral("tests/p.txt"),
                 replaced(passage, "age: 0-1200", "age: 0-1200\nsex: 女"));
    TestBankCompiler compiler;
    QVERIFY2(compiler.build(src, dir.filePath(QStringLiteral("b.db"))),
             qPrintable(compiler.errors().join(QLatin1Char('\n'))));

    Database bank;
    ConnectionSettings settings;
    settings.file = dir.filePath(QStringLiteral("b.db"));
    settings.readOnly = true;
    QVERIFY(bank.open(settings));

    // Item 1 stores chc 2 for its two options, A as 是, and bc 0 from 否's score. It has no cc or C,
    // since there is no third option.
    const auto items = bank.rows(QStringLiteral("select * from toplr where hmid=:p order by topid"), {200});
    QCOMPARE(items.size(), size_t(3));
    QCOMPARE(items[0].value(QStringLiteral("chc")).toInt(), 2);
    QCOMPARE(items[0].value(QStringLiteral("A")).toString(), QStringLiteral("是"));
    QCOMPARE(items[0].value(QStringLiteral("bc")).toDouble(), 0.0);
    QVERIFY(items[0].value(QStringLiteral("cc")).isNull());
    QVERIFY(items[0].value(QStringLiteral("C")).isNull());

    const auto passageItem =
        bank.rows(QStringLiteral("select * from toplr where hmid=:p order by topid"), {147}).at(0);
    // The passage test's four options give chc 4. The passage goes to j and leaves jc empty.
    QCOMPARE(passageItem.value(QStringLiteral("chc")).toInt(), 4);
    QCOMPARE(passageItem.value(QStringLiteral("j")).toString(), QStringLiteral("一段\n两行的材料"));
    QCOMPARE(passageItem.value(QStringLiteral("toplr")).toString(),
             QStringLiteral("你会选 A|B 中的哪一个？"));
    QVERIFY(passageItem.value(QStringLiteral("jc")).isNull());

    // Factor rows in source order, ranges written out, read with the runner's query.
    const auto factors = bank.rows(
        QStringLiteral(
            "select * from hmez where hmid=:o and agemin<=:l and agemax>=:k and xb like :o order by id "),
        {200, 40, 40, QStringLiteral("%男%")});
    // Only test 200's two factors match a 40-month male, in source order. 甲's range "1-2" is
    // stored as ",1,2,".
    QCOMPARE(factors.size(), size_t(2));
    QCOMPARE(factors[0].value(QStringLiteral("ez")).toString(), QStringLiteral("甲"));
    QCOMPARE(factors[0].value(QStringLiteral("topid")).toString(), QStringLiteral(",1,2,"));
    // Test 147's factors are all marked 女, so the same male query finds none of them.
    QCOMPARE(bank.rows(QStringLiteral("select * from hmez where hmid=:o and agemin<=:l and agemax>=:k and xb "
                                      "like :o order by id "),
                       {147, 40, 40, QStringLiteral("%男%")})
                 .size(),
             size_t(0));

    // The catalogue node keeps the option count, maxavg, the age upper bound 1200 as max, and the
    // parent category.
    const auto node = bank.rows(QStringLiteral("select * from treename where id=:i"), {200}).at(0);
    QCOMPARE(node.value(QStringLiteral("chc")).toInt(), 2);
    QCOMPARE(node.value(QStringLiteral("maxavg")).toInt(), 2);
    QCOMPARE(node.value(QStringLiteral("max")).toInt(), 1200);
    QCOMPARE(node.value(QStringLiteral("parentid")).toInt(), 1000);

    // "*" is the test's own name; a band is half open.
    const QString norm = QStringLiteral("select * from [account] where name=:i and min<=:o and max>:p and "
                                        "hmid=:j and agemin<=:s and agemax>=:d and xb like :w");
    // Score 3 falls in the total band [0, 4), looked up under the test's name, so the total
    // explanation comes back.
    QCOMPARE(bank.rows(norm, {QStringLiteral("小测验"), 3.0, 3.0, 200, 0, 0, QStringLiteral("%女%")})
                 .at(0)
                 .value(QStringLiteral("explain"))
                 .toString(),
             QStringLiteral("总分解释"));
    // 甲's band is [0, 3), so score 3 matches no row.
    QCOMPARE(bank.rows(norm, {QStringLiteral("甲"), 3.0, 3.0, 200, 0, 0, QStringLiteral("%女%")}).size(),
             size_t(0));
}

void TestBankCompilerTest::figuresAreDrawnAsPng()
{
    MatrixFigure figure;
    QString why;
    // The description is parsed into a MatrixFigure. On failure, `why` receives the reason.
    QVERIFY(
        parseMatrixFigure(QStringLiteral("matrix 3x3 shape=row fill=col count=diag seed=4"), &figure, &why));
    const QByteArray first = drawMatrixFigure(figure, 5, 8, 1);
    QImage image;
    QVERIFY(image.loadFromData(first, "PNG"));
    QCOMPARE(image.format(), QImage::Format_Grayscale8);
    QCOMPARE(image.size(), QSize(602, 326));                // a 3 x 3 grid over a row of eight candidates
    QCOMPARE(qGray(image.pixel(0, 0)), 255);                // black figures on white
    QCOMPARE(qGray(image.pixel(image.width() / 2, 10)), 0); // the grid's frame
    QCOMPARE(drawMatrixFigure(figure, 5, 8, 1), first);     // a rebuilt bank is byte-identical
    // Changing the second argument from 5 to 2 changes the picture, so that argument takes part in
    // drawing.
    QVERIFY(drawMatrixFigure(figure, 2, 8, 1) != first);
    // A description whose only attribute is size=const is refused, and the reason asks for at
    // least one attribute.
    QVERIFY(!parseMatrixFigure(QStringLiteral("matrix 3x3 size=const"), &figure, &why));
    QVERIFY(why.contains(QStringLiteral("至少要有一个属性")));
    // An attribute name the parser does not know is refused too.
    QVERIFY(!parseMatrixFigure(QStringLiteral("matrix 3x3 colour=row"), &figure, &why));
}

void TestBankCompilerTest::pictureFilesMustBeWholePictures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");

    // One 40x30 white image is encoded in each format, so only the encoding differs between rows.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    auto encoded = [&](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    const QByteArray png = encoded("PNG");
    QTest::newRow("png") << png << true;
    QTest::newRow("jpeg") << encoded("JPEG") << true;
    QTest::newRow("bmp") << encoded("BMP") << true;
    // Half of a valid PNG keeps the header but cannot be decoded whole.
    QTest::newRow("png cut short") << png.left(png.size() / 2) << false;
    // A correct PNG signature followed by filler must not pass as a picture.
    QTest::newRow("png signature on garbage")
        << QByteArray("\x89PNG\r\n\x1a\n" + QByteArray(200, 'x')) << false;
    QTest::newRow("text file") << QByteArray("not a picture\n") << false;
    // Readable, but not one of the formats the test screens are promised.
    QTest::newRow("gif") << QByteArray::fromBase64(
                                "R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==")
                         << false;
}

// A picture file is read whole before it goes into the bank: a damaged one would only show up
// as a blank puzzle in front of a testee.
void TestBankCompilerTest::pictureFilesMustBeWholePictures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);

    // The stand-alone check must give the same verdict that the build reaches below.
    QCOMPARE(looksLikePicture(bytes), accepted);

    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("src"));
    writeSources(root, QStringLiteral("tests/t.txt"),
                 pictureTest("columns: topid | ac | picture\n1 | 2 | pics/1.png\n", averageSd(true)));
    // The picture path in the item is relative to the test file's folder, so the file goes under
    // tests/pics.
    QFile file(QDir(root).filePath(QStringLiteral("tests/pics/1.png")));
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()) && file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    const QString out = dir.filePath(QStringLiteral("out.db"));
    TestBankCompiler compiler;
    QCOMPARE(compiler.build(root, out), accepted);
    if (!accepted) {
        QCOMPARE(compiler.errors().size(), 1);
        QVERIFY2(compiler.errors().first().contains(
                     QStringLiteral("第1题的图片文件“pics/1.png”不是 PNG、BMP 或 JPEG 图片")),
                 qPrintable(compiler.errors().first()));
        return;
    }
    Database bank;
    ConnectionSettings settings;
    settings.file = out;
    settings.readOnly = true;
    QVERIFY(bank.open(settings));
    // An accepted picture is stored as the exact bytes of the file, not re-encoded.
    QCOMPARE(bank.scalar(QStringLiteral("select picture from toplr where hmid=18 and topid=1")).toByteArray(),
             bytes);
}

// The suite runs without a GUI application object, like the console drawing it tests.
QTEST_GUILESS_MAIN(TestBankCompilerTest)
#include "tst_bank_compiler.moc"
