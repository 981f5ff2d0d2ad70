// The settings pages in local mode: the menus by mode with every entry live, the using-unit
// page, the input-method page and its framework lists.
#include "TestHome.h"
#include "shell/AppConfig.h"
#include "shell/ImeName.h"
#include "shell/InputMethods.h"
#include "shell/IniFile.h"
#include "shell/pages/InputMethodPage.h"
#include "shell/pages/MainWindow.h"
#include "shell/pages/MarqueeLabel.h"
#include "shell/pages/UnitInfoPage.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QtTest>

namespace {

// Every test needs a bank before the main window can open, so this writes the small choice test
// and finishes it.
void writeBank(TestHome& home)
{
    writeSmallChoiceTest(home.bank());
    home.finishBank();
}

// Returns an empty string when the file cannot be opened, since readAll then reads nothing; the
// checks for "pic=" rely on this when Set.SYS is absent.
QString fileText(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Collects the captions of visible, non-separator actions; disabled actions are still listed, so
// the enabled state is checked separately.
QStringList visibleEntries(QMenu* menu)
{
    QStringList list;
    for (QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            list << a->text();
    return list;
}

} // namespace

class TestSettingsPages : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function, so a stubbed input-method source never leaks into the next
    // test.
    void cleanup() { InputMethods::setSource({}); }
    void localModeMenus();
    void everyEntryIsLive();
    void unitPageSavesAndShowsAtOnce();
    void unitPictureStaysInMemoryUntilSave();
    void inputMethodPage();
    void inputMethodPageWithoutFramework();
    void frameworkLists_data();
    void frameworkLists();
};

void TestSettingsPages::localModeMenus()
{
    TestHome home;
    writeBank(home);
    ScopedScriptedDialogs dialogs;
    // No Set.SYS is written here, so the window starts with its default configuration, and no
    // dialog may appear on start-up.
    Tmainf window(home.path());
    QVERIFY(dialogs.texts().isEmpty());
    QCOMPARE(visibleEntries(window.findChild<QMenu*>("menuSettings")),
             QStringList({"使用单位信息设置", "中文输入法设置"}));
    QCOMPARE(visibleEntries(window.findChild<QMenu*>("menuMaintenance")), QStringList({"数据库备份", "数据库还原"}));
    QVERIFY(window.findChild<QWidget*>("btnMaintenance")->isEnabled());
    QVERIFY(window.findChild<QWidget*>("btnSettings")->isEnabled());
}

void TestSettingsPages::everyEntryIsLive()
{
    // Every entry of the toolbar and its menus opens its page or runs its command, except the
    // printed reports, which are built elsewhere.
    const PageCatalog catalog = PageCatalog::standard();
    QStringList dead;
    for (const PageEntry& entry : catalog.entries())
        if (!entry.isSeparator() && !entry.isEnabled() && entry.place.button != ToolButton::Reports)
            dead << entry.caption;
    QCOMPARE(dead, QStringList());
    for (const char* name : {"TFrame7", "TFrame8", "TFrame16", "TFrame17"})
        QVERIFY(catalog.has(name));
    QVERIFY(catalog.find("backup")->isCommand());
    QVERIFY(catalog.find("restore")->isCommand());

    // Each settings page opens in the window as its class.
    TestHome home;
    writeBank(home);
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path());
    for (const char* name : {"TFrame7", "TFrame8", "TFrame16", "TFrame17"}) {
        // openPage returns false when a name cannot be opened, and the name becomes the failure
        // message.
        QVERIFY2(window.openPage(name), name);
        QCOMPARE(window.currentPage()->objectName(), QString(name));
    }
    QVERIFY(dialogs.texts().isEmpty());
}

void TestSettingsPages::unitPageSavesAndShowsAtOnce()
{
    TestHome home;
    writeBank(home);
    // bde=0 is an unrelated key, written only to prove that saving rewrites sydw and sydwxx and
    // leaves the other keys in place.
    home.writeSetSys({"sydw=旧单位", "sydwxx=旧简介", "bde=0"});
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path());
    window.findChild<QAction*>("actTFrame7")->trigger();
    auto* page = qobject_cast<TFrame7*>(window.currentPage());
    QVERIFY(page);
    auto* name = page->findChild<QLineEdit*>("unitNameEdit");
    auto* description = page->findChild<QTextEdit*>("unitDescriptionEdit");
    QCOMPARE(name->text(), QString("旧单位"));
    QCOMPARE(description->toPlainText(), QString("旧简介"));
    // Both edits get the configured input method.
    QCOMPARE(name->property(kImeNameProperty).toString(), QString("imchinese"));

    name->setText("阳光心理中心");
    // The description holds a line break and a backslash so that the save must keep both through
    // the file and back.
    description->setPlainText("第一行\n第二行 C:\\路径");
    QTest::mouseClick(page->findChild<QPushButton*>("RzBitBtn1"), Qt::LeftButton);
    QCOMPARE(dialogs.texts(), QStringList({"使用单位信息保存成功!"}));
    QCOMPARE(dialogs.shown().back().icon, Dialogs::Icon::Information);
    // The marquee shows the name, a colon, then the description, updated as soon as the save
    // succeeds without reopening the window.
    QCOMPARE(window.findChild<MarqueeLabel*>("marquee")->text(), QString("阳光心理中心:第一行\n第二行 C:\\路径"));
    // The file holds the values, the description with its line break; the other keys stay.
    const AppConfig reread = AppConfig::load(home.path());
    QCOMPARE(reread.value("sydw"), QString("阳光心理中心"));
    QCOMPARE(reread.value("sydwxx"), QString("第一行\n第二行 C:\\路径"));
    QCOMPARE(reread.value("bde"), QString("0"));
    // In the file the line break is stored as U+2028 so the value stays on one line of Set.SYS,
    // while AppConfig::load returns a real "\n".
    QVERIFY(fileText(home.file("Set.SYS")).contains(QString("sydwxx=第一行") + QChar(0x2028) + "第二行"));
    // The home page opened next shows the new name.
    window.findChild<QToolButton*>("btnHome")->click();
    QCOMPARE(window.currentPage()->findChild<QLabel*>("unitNameLabel")->text(), QString("阳光心理中心"));
}

void TestSettingsPages::unitPictureStaysInMemoryUntilSave()
{
    TestHome home;
    writeBank(home);
    // Only sydw is set, so pic starts at its default value, setpi.jpg.
    home.writeSetSys({"sydw=单位"});
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    // A file name with a space and non-ASCII characters, so the path must survive unquoted and
    // unescaped.
    const QString picture = home.file("单位 标志.png");
    QVERIFY(image.save(picture));
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path());
    QVERIFY(window.openPage("TFrame7"));
    QWidget* page = window.currentPage();
    // A cancelled dialog changes nothing.
    dialogs.pushFileName(QString());
    QTest::mouseClick(page->findChild<QLabel*>("unitPictureLabel"), Qt::LeftButton);
    QCOMPARE(window.config().value("pic"), QString("setpi.jpg"));

    dialogs.pushFileName(picture);
    QTest::mouseClick(page->findChild<QLabel*>("unitPictureLabel"), Qt::LeftButton);
    QCOMPARE(page->findChild<QLabel*>("unitPicture")->pixmap().size(), QSize(40, 30));
    // The choice is held only in the window's in-memory config; the file on disk gets no pic key
    // yet.
    QCOMPARE(window.config().value("pic"), picture);
    QVERIFY(!fileText(home.file("Set.SYS")).contains("pic="));
    // The home page shows it while the program runs.
    QVERIFY(window.openPage("TFrame9"));
    // The home page reads the in-memory config, so it shows the 40x30 picture before anything is
    // saved.
    QCOMPARE(window.currentPage()->findChild<QLabel*>("unitPicture")->pixmap().size(), QSize(40, 30));
    QVERIFY(!fileText(home.file("Set.SYS")).contains("pic="));
    // "保存" writes it.
    QVERIFY(window.openPage("TFrame7"));
    QTest::mouseClick(window.currentPage()->findChild<QPushButton*>("RzBitBtn1"), Qt::LeftButton);
    QCOMPARE(AppConfig::load(home.path()).value("pic"), picture);
    // One dialog only, the save message: neither the cancelled nor the accepted picture dialog
    // shows a message.
    QVERIFY(dialogs.texts().size() == 1);
}

void TestSettingsPages::inputMethodPage()
{
    // The stubbed source reports five engines under IBus; cleanup() removes it after this test.
    InputMethods::setSource([] {
        return InputMethodList{"IBus", {"xkb:us::eng", "libpinyin", "rime", "table:wubi-jidian86", "anthy"}};
    });
    TestHome home;
    writeBank(home);
    // rime is index 2 of the stubbed list, so button ime2 should start checked.
    home.writeSetSys({"imemode=rime"});
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path());
    window.findChild<QAction*>("actTFrame17")->trigger();
    auto* page = qobject_cast<TFrame17*>(window.currentPage());
    QVERIFY(page);
    auto* group = page->findChild<QGroupBox*>("RzRadioGroup1");
    QCOMPARE(group->title(), QString("选择您所熟习的输入法:"));
    const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>();
    QCOMPARE(buttons.size(), 5);
    // Five items in two columns: three rows.
    QCOMPARE(group->height(), 3 * 17 + 28);
    QCOMPARE(TFrame17::groupHeight(0), 28);
    QCOMPARE(TFrame17::groupHeight(4), 2 * 17 + 28);
    // The configured one is chosen; the first column holds the first three.
    auto* rime = page->findChild<QRadioButton*>("ime2");
    QVERIFY(rime->isChecked());
    auto* grid = qobject_cast<QGridLayout*>(group->layout());
    QVERIFY(grid);
    // Items fill the first column top to bottom before the second, so with five items ime0 to ime2
    // are rows 0 to 2 of column 0 and ime3, ime4 are rows 0 and 1 of column 1; QPoint holds column
    // first.
    const QList<std::pair<const char*, QPoint>> places = {
        {"ime0", {0, 0}}, {"ime2", {0, 2}}, {"ime3", {1, 0}}, {"ime4", {1, 1}}};
    for (const auto& [name, place] : places) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(grid->indexOf(page->findChild<QRadioButton*>(name)), &row, &column, &rowSpan,
                              &columnSpan);
        QCOMPARE(QPoint(column, row), place);
    }
    QVERIFY(page->findChild<QLabel*>("statusLabel")->text().contains("IBus"));

    page->findChild<QRadioButton*>("ime4")->setChecked(true);
    QTest::mouseClick(page->findChild<QPushButton*>("RzBitBtn1"), Qt::LeftButton);
    // The choice is written to Set.SYS and to the window's config at once, so pages opened after
    // it use it without a restart.
    QCOMPARE(AppConfig::load(home.path()).value("imemode"), QString("anthy"));
    QCOMPARE(window.config().value("imemode"), QString("anthy"));
    // Pages opened afterwards give it to their text fields.
    QVERIFY(window.openPage("TFrame7"));
    QCOMPARE(window.currentPage()->findChild<QLineEdit*>("unitNameEdit")->property(kImeNameProperty).toString(),
             QString("anthy"));
    QVERIFY(dialogs.texts().isEmpty());
}

void TestSettingsPages::inputMethodPageWithoutFramework()
{
    // An empty list stands for no running input-method framework, so the page has no radio buttons
    // to show.
    InputMethods::setSource([] { return InputMethodList{}; });
    TestHome home;
    writeBank(home);
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path());
    QVERIFY(window.openPage("TFrame17"));
    QWidget* page = window.currentPage();
    QCOMPARE(page->findChildren<QRadioButton*>().size(), 0);
    QVERIFY(page->findChild<QLabel*>("statusLabel")->text().contains("没有运行中的输入法框架"));
    // "应用" without a selection writes nothing: not even a Set.SYS.
    QTest::mouseClick(page->findChild<QPushButton*>("RzBitBtn1"), Qt::LeftButton);
    // writeBank writes no Set.SYS, and applying with nothing selected must not create one.
    QVERIFY(!QFile::exists(home.file("Set.SYS")));
    QCOMPARE(window.config().value("imemode"), QString("imchinese"));
    QVERIFY(dialogs.texts().isEmpty());
}

void TestSettingsPages::frameworkLists_data()
{
    QTest::addColumn<QStringList>("running");
    // The profile value is a relative path, a "|", then the file's contents; frameworkLists splits
    // it at the first "|" and writes the file under a temporary directory.
    QTest::addColumn<QString>("profile"); // written at the framework's place under configHome
    QTest::addColumn<QString>("gsettings");
    QTest::addColumn<QString>("framework");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("none running") << QStringList{"bash", "Xvfb"} << QString() << QString() << QString()
                                  << QStringList();
    QTest::newRow("IBus preload engines")
        << QStringList{"ibus-daemon"} << QString() << QString("['xkb:us::eng', 'libpinyin', 'rime']\n")
        << QString("IBus") << QStringList{"xkb:us::eng", "libpinyin", "rime"};
    QTest::newRow("Fcitx 5 profile")
        << QStringList{"fcitx5"}
        << QString("fcitx5/profile|[Groups/0]\nName=默认\nDefault Layout=us\n\n[Groups/0/Items/0]\nName=keyboard-us\n"
                   "Layout=\n\n[Groups/0/Items/1]\nName=pinyin\nLayout=\n\n[GroupOrder]\n0=默认\n")
        << QString() << QString("Fcitx 5") << QStringList{"keyboard-us", "pinyin"};
    QTest::newRow("Fcitx 4 profile, enabled only")
        << QStringList{"fcitx"}
        << QString("fcitx/profile|[Profile]\nEnabledIMList=fcitx-keyboard-us:True,pinyin:True,shuangpin:False,"
                   "sunpinyin:True\n")
        << QString() << QString("Fcitx") << QStringList{"fcitx-keyboard-us", "pinyin", "sunpinyin"};
}

void TestSettingsPages::frameworkLists()
{
    QFETCH(QStringList, running);
    QFETCH(QString, profile);
    QFETCH(QString, gsettings);
    QFETCH(QString, framework);
    QFETCH(QStringList, names);
    QTemporaryDir config;
    if (!profile.isEmpty()) {
        // section('|', 0, 0) is the path and section('|', 1) is everything after the first "|";
        // the contents hold no "|", so nothing is lost.
        const QString path = config.filePath(profile.section('|', 0, 0));
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(profile.section('|', 1).toUtf8());
    }
    InputMethods::Probe probe;
    probe.runningPrograms = [running] { return running; };
    // Only the gsettings program gets the scripted output; any other command returns an empty
    // string.
    probe.output = [gsettings](const QString& program, const QStringList&) {
        return program == "gsettings" ? gsettings : QString();
    };
    // The temporary directory stands in for the user's config home, so only the profile written
    // above can be found.
    probe.configHome = config.path();
    const InputMethodList list = InputMethods::detect(probe);
    QCOMPARE(list.framework, framework);
    QCOMPARE(list.names, names);
}

QTEST_MAIN(TestSettingsPages)
#include "tst_settingspages.moc"
