// The main window: start-up messages, menus by mode, the page host and the close question.
#include "TestHome.h"
#include "data/DbError.h"
#include "shell/AppConfig.h"
#include "shell/ImeName.h"
#include "shell/pages/Banner.h"
#include "shell/pages/HomePage.h"
#include "shell/pages/MainWindow.h"
#include "shell/pages/MarqueeLabel.h"
#include "shell/pages/SplashWindow.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Binds a TCP socket to loopback port 0 so the system picks a free port, reads the number back
// with getsockname, closes the socket and returns the port in host byte order. Nothing listens
// there afterwards, so a connection to it is refused.
int unusedPort()
{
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

// A page of a fixed size with a few text-entry controls, counting its fills.
class FakePage : public QWidget {
public:
    // The line edit is a direct child. The memo, grid and label sit one level deeper inside box,
    // so a walk over text-entry controls has to descend. The label is not a text-entry control.
    FakePage(const QSize& size, QWidget* parent) : QWidget(parent)
    {
        resize(size);
        auto* edit = new QLineEdit(this);
        edit->setObjectName("edit");
        auto* box = new QWidget(this);
        auto* memo = new QPlainTextEdit(box);
        memo->setObjectName("memo");
        auto* grid = new QTableView(box);
        grid->setObjectName("grid");
        auto* label = new QLabel(box);
        label->setObjectName("label");
    }
    // The catalog factory calls fill once for each page it makes.
    void fill() { ++fills; }
    int fills = 0;
};

// Replaces TFrame2, TFrame3 and TFrame10 of the standard catalog with FakePages of the given size.
// Each page is named after its class and filled once; the other entries stay as in the standard
// catalog.
PageCatalog fakeCatalog(const QSize& size)
{
    PageCatalog catalog = PageCatalog::standard();
    for (const QString& pageClass : {QString("TFrame2"), QString("TFrame3"), QString("TFrame10")}) {
        catalog.setFactory(pageClass, [size, pageClass](const PageContext&, QWidget* parent) {
            auto* page = new FakePage(size, parent);
            page->setObjectName(pageClass);
            page->fill();
            return page;
        });
    }
    return catalog;
}

// Writes and finishes the small test bank, so the bank exists when the window starts.
void writeBank(TestHome& home)
{
    writeSmallChoiceTest(home.bank());
    home.finishBank();
}

// Looks up an action by object name; the result is null when there is none.
QAction* action(QWidget& window, const char* name)
{
    return window.findChild<QAction*>(name);
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void localModeShowsHomePage();
    void missingBankWarnsOnceAndHostsNothing();
    void wrongServerShowsNetworkEntries();
    void entriesWithoutPageAreDisabled();
    void catalogueHoldsEachEntryOnce();
    void everyBuiltPageOpensAsItsClass();
    void oneEntryMakesAPageAndACommand();
    void pickingAnEntryFreesThePreviousPage();
    void pagesAreCentredByIntegerHalves_data();
    void pagesAreCentredByIntegerHalves();
    void textEntriesGetTheInputMethodName();
    void pageThatFailsToFillIsDiscarded();
    void noAtTheCloseQuestionKeepsEverythingOpen();
    void yesClosesInformationThenBank();
    void homePagePicture();
    void splashShowsMainWindowOnThirdTick();
};

void TestMainWindow::localModeShowsHomePage()
{
    TestHome home;
    writeBank(home);
    // The description holds a U+2028 separator, which the marquee and the home page show as "\n".
    home.writeSetSys({"sydw=阳光学校", "sydwxx=第一行\u2028第二行", "grona=学校测评"});
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path());
    QVERIFY(dialogs.texts().isEmpty());
    QCOMPARE(window.windowTitle(), QString("心理测评工作站"));
    // The application title names message boxes, but nothing appends it to window captions
    // (a display name would be added to every caption on Linux).
    QCOMPARE(Dialogs::applicationTitle(), QString("学校测评"));
    QVERIFY(QGuiApplication::applicationDisplayName() != QString("学校测评"));
    QCOMPARE(window.findChild<Banner*>("banner")->caption(), QString("学校测评"));
    // The marquee joins the unit name and the description with ':'.
    QCOMPARE(window.findChild<MarqueeLabel*>("marquee")->text(), QString("阳光学校:第一行\n第二行"));
    QCOMPARE(window.currentPageClass(), QString("TFrame9"));
    auto* page = qobject_cast<TFrame9*>(window.currentPage());
    QVERIFY(page);
    QCOMPARE(page->parentWidget(), window.pageHost());
    QCOMPARE(page->findChild<QLabel*>("unitNameLabel")->text(), QString("阳光学校"));
    QCOMPARE(page->findChild<QLabel*>("unitDescriptionLabel")->text(), QString("第一行\n第二行"));
    // In local mode actTFrame8 and actTFrame16 are hidden, matching Shown::UnlessLocalMode and
    // Shown::NetworkMode in the catalog.
    QVERIFY(!action(window, "actTFrame8")->isVisible());
    QVERIFY(!action(window, "actTFrame16")->isVisible());
    QVERIFY(action(window, "actTFrame7")->isVisible());
    QVERIFY(action(window, "actTFrame17")->isVisible());
    QVERIFY(window.connections().info().isOpen());
    QVERIFY(window.connections().bank().isOpen());
}

void TestMainWindow::missingBankWarnsOnceAndHostsNothing()
{
    TestHome home;
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path());
    // Without a bank there is one warning, no page, and the information database is not opened.
    QCOMPARE(dialogs.texts(), QStringList({"无法连续到试题数据库，程序无法正常运行！\n请与开发商联系!"}));
    QCOMPARE(dialogs.shown().front().icon, Dialogs::Icon::Warning);
    QVERIFY(!window.currentPage());
    QVERIFY(window.pageHost()->findChildren<QWidget*>().isEmpty());
    QVERIFY(!window.connections().info().isOpen());
    // Here actTFrame8 is shown, while actTFrame16, a network-mode entry, is not.
    QVERIFY(action(window, "actTFrame8")->isVisible());
    QVERIFY(!action(window, "actTFrame16")->isVisible());
}

void TestMainWindow::wrongServerShowsNetworkEntries()
{
    TestHome home;
    writeBank(home);
    // Network settings that point at a port where nothing listens.
    home.writeSetSys({"bde=1", QString("server=127.0.0.1:%1").arg(unusedPort())});
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path());
    QCOMPARE(dialogs.texts(), QStringList({"无法连续到用户信息数据库，程序无法正常运行！\n"
                                           "请稍后在>系统设置>网络数据连接设置,重新设置!"}));
    // The failure is recorded, and both network entries are shown.
    QVERIFY(window.connections().infoOpenFailed());
    QVERIFY(action(window, "actTFrame8")->isVisible());
    QVERIFY(action(window, "actTFrame16")->isVisible());
    // The program runs on with the home page.
    QCOMPARE(window.currentPageClass(), QString("TFrame9"));
}

void TestMainWindow::entriesWithoutPageAreDisabled()
{
    TestHome home;
    writeBank(home);
    ScopedScriptedDialogs dialogs;
    PageCatalog catalog = PageCatalog::standard();
    // Only TFrame10 gets a factory, so only its action and its button are enabled. btnExit stays
    // enabled regardless.
    catalog.disableAll(); // nothing but the analysis page
    catalog.setFactory("TFrame10", [](const PageContext&, QWidget* parent) { return new QWidget(parent); });
    Tmainf window(home.path(), catalog);
    QVERIFY(!window.currentPage()); // no home page to open
    QVERIFY(!window.findChild<QToolButton*>("btnHome")->isEnabled());
    QVERIFY(!window.findChild<QToolButton*>("btnTesting")->isEnabled());
    QVERIFY(!window.findChild<QToolButton*>("btnSubjects")->isEnabled());
    QVERIFY(window.findChild<QToolButton*>("btnAnalysis")->isEnabled());
    QVERIFY(action(window, "actTFrame10")->isEnabled());
    QVERIFY(!action(window, "actTFrame18")->isEnabled());
    QVERIFY(!action(window, "actBackup")->isEnabled());
    QVERIFY(window.findChild<QToolButton*>("btnExit")->isEnabled());
    // The captions and order of the toolbar.
    QStringList captions;
    // Direct children of the toolbar named "btn…", in the order findChildren returns them.
    for (auto* button : window.findChild<QWidget*>("toolBar")->findChildren<QToolButton*>(
             QString(), Qt::FindDirectChildrenOnly))
        if (button->objectName().startsWith("btn"))
            captions << button->text();
    QCOMPARE(captions, QStringList({"首页", "用户管理", "项目测试", "结果测评", "数据分析", "报表打印",
                                    "数据维护", "系统设置", "退出"}));
    QStringList reportEntries;
    for (QAction* a : window.findChild<QMenu*>("menuReports")->actions())
        reportEntries << (a->isSeparator() ? QString("-") : a->text());
    QCOMPARE(reportEntries,
             QStringList({"试题集打印", "测试单打印", "-", "个人单项式报表", "个人总项式报表"}));
    QStringList settingsEntries;
    for (QAction* a : window.findChild<QMenu*>("menuSettings")->actions())
        settingsEntries << a->text();
    QCOMPARE(settingsEntries,
             QStringList({"网络数据库初始化", "网络数据连接设置", "使用单位信息设置", "中文输入法设置"}));
}

// The standard catalogue names TFrame1 to TFrame18 except TFrame15, plus backup, restore and
// DataExportPage: 20 names, compared sorted.
void TestMainWindow::catalogueHoldsEachEntryOnce()
{
    PageCatalog catalog = PageCatalog::standard();
    QStringList names;
    for (const PageEntry& entry : catalog.entries())
        if (!entry.isSeparator())
            names << entry.name;
    QStringList expected = {"backup", "restore", "DataExportPage"};
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18})
        expected << QString("TFrame%1").arg(n);
    QStringList sorted = names;
    sorted.sort();
    expected.sort();
    QCOMPARE(sorted, expected); // each once: add() refuses a second entry of a name
    // add() throws std::invalid_argument for a name already present, and setFactory() throws it
    // for a name not in the catalogue.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             catalog.add({"TFrame5", "测试单打印", Place::ReportsMenu, Shown::Always, {}}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, catalog.setFactory("TFrame99", {}));
    QCOMPARE(catalog.find("TFrame16")->shown, Shown::NetworkMode);
    QCOMPARE(catalog.find("TFrame8")->shown, Shown::UnlessLocalMode);
    QCOMPARE(catalog.buttonEntry(ToolButton::Subjects)->name, QString("TFrame1"));
    // No entry belongs to the Reports button.
    QVERIFY(!catalog.buttonEntry(ToolButton::Reports));
}

// Every entry with a factory must open as a widget whose class name equals the entry name. It must
// also be reachable through an enabled action, or through an enabled toolbar button that carries
// the entry's caption.
void TestMainWindow::everyBuiltPageOpensAsItsClass()
{
    TestHome home;
    writeBank(home);
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path());
    int built = 0;
    const PageCatalog catalog = PageCatalog::standard();
    for (const PageEntry& entry : catalog.entries()) {
        if (!entry.factory)
            continue;
        ++built;
        QVERIFY2(window.openPage(entry.name), qPrintable(entry.name));
        QCOMPARE(QString(window.currentPage()->metaObject()->className()), entry.name);
        QCOMPARE(window.currentPageClass(), entry.name);
        QAction* act = action(window, entry.actionName().toLatin1());
        // Entries in no button place get the name "none", which matches no button, so for them the
        // action has to pass.
        auto* button = window.findChild<QToolButton*>(entry.place == Place::HomeButton      ? "btnHome"
                                                      : entry.place == Place::SubjectsButton ? "btnSubjects"
                                                      : entry.place == Place::TestingButton  ? "btnTesting"
                                                      : entry.place == Place::ResultsButton  ? "btnResults"
                                                                                             : "none");
        QVERIFY2((act && act->isEnabled()) || (button && button->isEnabled() && button->text() == entry.caption),
                 qPrintable(entry.name));
    }
    // At least four entries have factories.
    QVERIFY(built >= 4);
    QVERIFY(dialogs.texts().isEmpty());
}

// A factory on TFrame5 enables its action. A command on backup enables actBackup and the
// maintenance button; restore, which has no command, stays disabled. Running a command passes a
// context with the information connection and opens no page.
void TestMainWindow::oneEntryMakesAPageAndACommand()
{
    TestHome home;
    writeBank(home);
    ScopedScriptedDialogs dialogs;
    PageCatalog catalog = PageCatalog::standard();
    catalog.setFactory("TFrame5", [](const PageContext&, QWidget* parent) {
        auto* page = new QWidget(parent);
        page->setObjectName("sheetPrint");
        return page;
    });
    int backups = 0;
    catalog.setCommand("backup", [&backups](const PageContext& context) {
        QVERIFY(context.info);
        ++backups;
    });
    Tmainf window(home.path(), catalog);
    QVERIFY(action(window, "actTFrame5")->isEnabled());
    action(window, "actTFrame5")->trigger();
    QCOMPARE(window.currentPageClass(), QString("TFrame5"));
    QCOMPARE(window.currentPage()->objectName(), QString("sheetPrint"));
    QVERIFY(window.findChild<QToolButton*>("btnMaintenance")->isEnabled());
    QVERIFY(!action(window, "actRestore")->isEnabled());
    action(window, "actBackup")->trigger();
    QCOMPARE(backups, 1);
    QCOMPARE(window.currentPageClass(), QString("TFrame5")); // a command opens no page
}

void TestMainWindow::pickingAnEntryFreesThePreviousPage()
{
    TestHome home;
    writeBank(home);
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path(), fakeCatalog(QSize(300, 200)));
    window.show();
    QPointer<QWidget> first = window.currentPage();
    QVERIFY(first);
    // The same entry again: a fresh home page replaces the one on screen.
    QTest::mouseClick(window.findChild<QToolButton*>("btnHome"), Qt::LeftButton);
    QPointer<QWidget> second = window.currentPage();
    QVERIFY(second && second != first);
    QTRY_VERIFY(first.isNull());
    // Another entry frees the home page.
    action(window, "actTFrame10")->trigger();
    QCOMPARE(window.currentPageClass(), QString("TFrame10"));
    QTRY_VERIFY(second.isNull());
    // After the switch, only the new page is a direct child of the host.
    QCOMPARE(window.pageHost()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    // A runner left in the launcher goes with it.
    QVERIFY(window.openPage("TFrame3"));
    // A widget created under the TFrame3 page is freed together with that page when btnResults
    // opens TFrame2.
    QPointer<QWidget> runner = new QWidget(window.currentPage());
    QTest::mouseClick(window.findChild<QToolButton*>("btnResults"), Qt::LeftButton);
    QCOMPARE(window.currentPageClass(), QString("TFrame2"));
    QTRY_VERIFY(runner.isNull());
}

// A 301×151 page leaves odd differences on a larger host. A 2001×1501 page is larger than the
// host, so its offsets are negative.
void TestMainWindow::pagesAreCentredByIntegerHalves_data()
{
    QTest::addColumn<QSize>("pageSize");
    QTest::newRow("smaller, odd difference") << QSize(301, 151);
    QTest::newRow("larger than the host") << QSize(2001, 1501);
}

void TestMainWindow::pagesAreCentredByIntegerHalves()
{
    QFETCH(QSize, pageSize);
    TestHome home;
    writeBank(home);
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path(), fakeCatalog(pageSize));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.openPage("TFrame2"));
    const QSize host = window.pageHost()->size();
    QWidget* page = window.currentPage();
    QCOMPARE(page->size(), pageSize);
    // Truncated towards zero, also for negative offsets.
    QCOMPARE(page->pos(),
             QPoint((host.width() - pageSize.width()) / 2, (host.height() - pageSize.height()) / 2));
    QVERIFY(page->isVisible());
    // The launcher fills the host instead.
    QVERIFY(window.openPage("TFrame3"));
    // The TFrame3 page is not centred but given the host's whole rect, and it follows the host
    // after a resize; QTRY_COMPARE waits for the resize events.
    QCOMPARE(window.currentPage()->geometry(), window.pageHost()->rect());
    window.resize(window.width() - 40, window.height() - 30);
    QTRY_COMPARE(window.currentPage()->geometry(), window.pageHost()->rect());
}

void TestMainWindow::textEntriesGetTheInputMethodName()
{
    TestHome home;
    writeBank(home);
    // The imemode value must be set as kImeNameProperty on the line edit, plain text edit and
    // table view, but not on the label.
    home.writeSetSys({"imemode=fcitx-pinyin"});
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path(), fakeCatalog(QSize(200, 100)));
    QVERIFY(window.openPage("TFrame2"));
    QWidget* page = window.currentPage();
    // A single fill shows that opening the page went through the factory exactly once.
    QCOMPARE(static_cast<FakePage*>(page)->fills, 1);
    for (const char* name : {"edit", "memo", "grid"})
        QCOMPARE(page->findChild<QWidget*>(name)->property(kImeNameProperty).toString(),
                 QString("fcitx-pinyin"));
    QVERIFY(!page->findChild<QWidget*>("label")->property(kImeNameProperty).isValid());
    // The same walk is offered to pages that make pages of their own.
    auto* runner = new QWidget(page);
    auto* runnerEdit = new QLineEdit(runner);
    // applyImeName on the page context runs the same walk for widgets that a page creates later.
    window.pageContext().applyImeName(runner);
    QCOMPARE(runnerEdit->property(kImeNameProperty).toString(), QString("fcitx-pinyin"));
}

void TestMainWindow::pageThatFailsToFillIsDiscarded()
{
    TestHome home;
    writeBank(home);
    ScopedScriptedDialogs dialogs;
    PageCatalog catalog = PageCatalog::standard();
    // The factory creates child widgets under the host and then throws. openPage must return
    // false, show the DbError text, and leave no widget in the host, including the earlier home
    // page.
    catalog.setFactory("TFrame2", [](const PageContext&, QWidget* parent) -> QWidget* {
        new QLineEdit(new QWidget(parent));
        throw DbError("表 jg 不存在");
    });
    Tmainf window(home.path(), catalog);
    QPointer<QWidget> homePage = window.currentPage();
    QVERIFY(!window.openPage("TFrame2"));
    QCOMPARE(dialogs.lastText(), QString("无法打开页面：\n表 jg 不存在"));
    QVERIFY(!window.currentPage());
    QTRY_VERIFY(homePage.isNull());
    QVERIFY(window.pageHost()->findChildren<QWidget*>().isEmpty());
}

void TestMainWindow::noAtTheCloseQuestionKeepsEverythingOpen()
{
    TestHome home;
    writeBank(home);
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path());
    window.show();
    // closed must not be emitted when the answer is No.
    QSignalSpy closed(&window, &Tmainf::closed);
    dialogs.pushAnswer(Dialogs::Answer::No);
    QTest::mouseClick(window.findChild<QToolButton*>("btnExit"), Qt::LeftButton);
    QCOMPARE(dialogs.texts(), QStringList({"确认要退出程序吗？"}));
    QCOMPARE(dialogs.shown().back().icon, Dialogs::Icon::Information);
    QCOMPARE(dialogs.shown().back().buttons, Dialogs::Buttons::YesNo);
    QVERIFY(window.isVisible());
    QVERIFY(window.connections().info().isOpen());
    QVERIFY(window.connections().bank().isOpen());
    QVERIFY(window.currentPage());
    QCOMPARE(closed.count(), 0);
    // The tray menu's exit asks the same question.
    dialogs.pushAnswer(Dialogs::Answer::No);
    // actTrayExit asks the same question; with No, the window and the connections stay open.
    action(window, "actTrayExit")->trigger();
    QCOMPARE(dialogs.texts().size(), 2);
    QVERIFY(window.isVisible());
    QVERIFY(window.connections().info().isOpen());
}

void TestMainWindow::yesClosesInformationThenBank()
{
    TestHome home;
    writeBank(home);
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path());
    window.show();
    QSignalSpy closed(&window, &Tmainf::closed);
    QPointer<QWidget> page = window.currentPage();
    // With Yes, close() succeeds, closed fires once, and both connections end closed.
    dialogs.pushAnswer(Dialogs::Answer::Yes); // 确认要退出程序吗？
    QVERIFY(window.close());
    QCOMPARE(closed.count(), 1);
    QVERIFY(page.isNull()); // freed before the connections closed
    QVERIFY(!window.connections().info().isOpen());
    QVERIFY(!window.connections().bank().isOpen());
}

void TestMainWindow::homePagePicture()
{
    TestHome home;
    writeBank(home);
    ScopedScriptedDialogs dialogs;
    {
        // The default name names no file: an empty image and no message.
        Tmainf window(home.path());
        auto* picture = window.currentPage()->findChild<QLabel*>("unitPicture");
        QVERIFY(picture->pixmap().isNull());
        QVERIFY(dialogs.texts().isEmpty());
    }
    // A 40×30 picture saved into the home, first named by its full path and then by its bare name.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(home.file("unit.png")));
    home.writeSetSys({"pic=" + home.file("unit.png")});
    {
        Tmainf window(home.path());
        auto* picture = window.currentPage()->findChild<QLabel*>("unitPicture");
        QCOMPARE(picture->pixmap().size(), QSize(40, 30));
    }
    // A relative name not found in the working directory is looked for in the program directory.
    home.writeSetSys({"pic=unit.png"});
    {
        Tmainf window(home.path());
        QCOMPARE(window.currentPage()->findChild<QLabel*>("unitPicture")->pixmap().size(), QSize(40, 30));
    }
    // A file that is no picture leaves the image empty.
    QFile broken(home.file("broken.jpg"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    home.writeSetSys({"pic=" + home.file("broken.jpg")});
    {
        Tmainf window(home.path());
        QVERIFY(window.currentPage()->findChild<QLabel*>("unitPicture")->pixmap().isNull());
    }
}

void TestMainWindow::splashShowsMainWindowOnThirdTick()
{
    TestHome home;
    writeBank(home);
    ScopedScriptedDialogs dialogs;
    Tmainf window(home.path());
    // Each ticked signal records whether the window is visible. It stays hidden after ticks one
    // and two and is shown after the third.
    auto* splash = new Tlogf(&window, 30);
    QSignalSpy shown(splash, &Tlogf::mainWindowShown);
    QList<bool> visibleAfterTick;
    connect(splash, &Tlogf::ticked, this, [&] { visibleAfterTick << window.isVisible(); });
    splash->show();
    // The splash has a fixed size of 400×273.
    QCOMPARE(splash->size(), QSize(400, 273));
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(visibleAfterTick, QList<bool>({false, false, true}));
    QVERIFY(window.isVisible());
    QVERIFY(!splash->isTicking());
    // After a further 100 ms the tick count is still 3: ticking stopped once the window was shown,
    // while the splash stays visible.
    QTest::qWait(100);
    QCOMPARE(splash->ticks(), 3);
    // The splash stays until the end.
    QVERIFY(splash->isVisible());
    delete splash;
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
