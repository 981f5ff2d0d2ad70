// The main window and its page host.
#include "MainWindow.h"
#include "Artwork.h"
#include "Banner.h"
#include "MarqueeLabel.h"
#include "MenuStyle.h"
#include "data/Clock.h"
#include "shell/AppConfig.h"
#include "shell/Dialogs.h"
#include "shell/ImeName.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// This is the page opened at start-up when the start-up steps report that the home page should
// open.
const QString kHomePage = QStringLiteral("TFrame9");

// How each toolbar button looks; its caption is that of the entry on it, if there is one.
const ToolButtonLook kToolButtons[] = {
    {ToolButton::Home, "btnHome", nullptr, "首页", Artwork::Glyph::Home},
    {ToolButton::Subjects, "btnSubjects", "menuSubjects", "用户管理", Artwork::Glyph::Subjects},
    {ToolButton::Testing, "btnTesting", nullptr, "项目测试", Artwork::Glyph::Testing},
    {ToolButton::Results, "btnResults", nullptr, "结果测评", Artwork::Glyph::Results},
    {ToolButton::Analysis, "btnAnalysis", "menuAnalysis", "数据分析", Artwork::Glyph::Analysis},
    {ToolButton::Reports, "btnReports", "menuReports", "报表打印", Artwork::Glyph::Reports},
    {ToolButton::Maintenance, "btnMaintenance", "menuMaintenance", "数据维护", Artwork::Glyph::Maintenance},
    {ToolButton::Settings, "btnSettings", "menuSettings", "系统设置", Artwork::Glyph::Settings},
};
// The launcher fills the host instead of being centred.
const QString kLauncherPage = QStringLiteral("TFrame3");

// Delphi-style BGR colour numbers, as the page host's colours are given.
QColor fromBgr(int bgr)
{
    // The low byte is red and the high byte is blue, so 0x0000ff gives pure red and 0xff0000 pure
    // blue.
    return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

} // namespace

// m_config is built before m_connections, because Connections is constructed from *m_config. This
// relies on the members being declared in that order in the header.
Tmainf::Tmainf(const QString& programDir, PageCatalog catalog, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_config(std::make_unique<AppConfig>(AppConfig::load(programDir))),
      m_connections(std::make_unique<Connections>(*m_config)), m_catalog(std::move(catalog))
{
    setObjectName(QStringLiteral("Tmainf"));
    setWindowTitle(AppConfig::productTitle());
    setWindowIcon(Artwork::windowIcon());

    // The context only borrows these objects. They are owned by this window, so the pointers stay
    // valid for every page it hosts.
    m_context.info = &m_connections->info();
    m_context.bank = &m_connections->bank();
    m_context.config = m_config.get();
    m_context.connections = m_connections.get();
    // The setting is read again on each call, so a changed "imemode" reaches every page opened
    // afterwards.
    m_context.applyImeName = [this](QObject* container) {
        ApplyImeName(container, m_config->value(QStringLiteral("imemode")));
    };

    // showConfiguredTexts writes into the banner, tray icon and marquee, so the interface must
    // already exist.
    buildInterface();
    showConfiguredTexts();

    // First the whole screen, centred; the splash later shows the window maximised.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        resize(area.size());
        move(area.center() - rect().center());
    }

    // The connections start only after the menus exist, because showEntriesByMode looks their
    // actions up by name. Each warning gets its own dialog.
    m_startup = m_connections->start();
    for (const QString& warning : std::as_const(m_startup.warnings))
        Dialogs::instance().warning(warning);
    showEntriesByMode();
    if (m_startup.openHomePage)
        openPage(kHomePage);
}

// A QPointer is null for a page that is already gone, and deleting null does nothing. Deleting at
// once, rather than later, guarantees the pages are gone before closeAll.
Tmainf::~Tmainf()
{
    // Pages hold queries on the connections: free them first, at once.
    for (const QPointer<QWidget>& page : std::as_const(m_slots))
        delete page.data();
    m_slots.clear();
    m_connections->closeAll();
}

void Tmainf::buildInterface()
{
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    m_menuStyle = MenuStyle::instance();

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("clientArea"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_banner = new Banner(central);
    m_banner->setObjectName(QStringLiteral("banner"));
    layout->addWidget(m_banner);

    m_toolBar = new QToolBar(central);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->setStyleSheet(QStringLiteral(
        "QToolBar#toolBar { border: none; border-bottom: 1px solid #8eaed6; spacing: 2px; padding: 1px 4px;"
        "  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfeff, stop:0.5 #e3eefb,"
        "  stop:0.51 #d3e3f7, stop:1 #c4d8f2); }"
        "QToolBar#toolBar QToolButton { border: 1px solid transparent; border-radius: 3px; padding: 1px 6px;"
        "  color: #12307a; }"
        "QToolBar#toolBar QToolButton:hover { border-color: #d8a23c; background: qlineargradient(x1:0, y1:0,"
        "  x2:0, y2:1, stop:0 #fff6d8, stop:1 #ffd77a); }"
        "QToolBar#toolBar QToolButton:pressed, QToolBar#toolBar QToolButton:open { border-color: #c08a2a;"
        "  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbd88e, stop:1 #f6b645); }"
        "QToolBar#toolBar QToolButton:disabled { color: #8a97a8; }"
        "QToolBar#toolBar QToolButton[popupMode=\"1\"] { padding-right: 16px; }"
        "QToolBar#toolBar QToolButton::menu-button { border: none; width: 14px; }"
        "QToolBar#toolBar QToolButton::menu-indicator { subcontrol-position: bottom right; }"));
    layout->addWidget(m_toolBar);

    m_pageControl = new QTabWidget(central);
    m_pageControl->setObjectName(QStringLiteral("PageControl1"));
    // The tab widget serves only as a coloured frame around its single tab page, so its tab bar is
    // hidden.
    m_pageControl->tabBar()->hide();
    m_pageControl->setDocumentMode(true);
    QPalette hostPalette = m_pageControl->palette();
    hostPalette.setColor(QPalette::Window, fromBgr(16231596));
    m_pageControl->setPalette(hostPalette);
    m_pageControl->setAutoFillBackground(true);
    // The sheet has no parent until addTab reparents it into the tab widget.
    m_tabSheet = new QWidget;
    m_tabSheet->setObjectName(QStringLiteral("TabSheet1"));
    QPalette sheetPalette = m_tabSheet->palette();
    sheetPalette.setColor(QPalette::Window, fromBgr(14614270));
    m_tabSheet->setPalette(sheetPalette);
    m_tabSheet->setAutoFillBackground(true);
    // The filter lets eventFilter re-centre the current page whenever the sheet is resized.
    m_tabSheet->installEventFilter(this);
    m_pageControl->addTab(m_tabSheet, QString());
    layout->addWidget(m_pageControl, 1);
    setCentralWidget(central);

    // The toolbar, left to right, from the catalogue's entries.
    const QFont captionFont = Artwork::titleFont(16);
    // The order of kToolButtons is the order of the buttons from left to right; the exit button
    // comes after them all.
    for (const ToolButtonLook& look : kToolButtons)
        addCatalogButton(look);

    QToolButton* exitButton = addToolButton(QStringLiteral("btnExit"), QStringLiteral("退出"),
                                            Artwork::toolbarGlyph(Artwork::Glyph::Exit));
    connect(exitButton, &QToolButton::clicked, this, &QWidget::close);

    // Only direct children of the toolbar are changed, which are the buttons. Their menus are
    // children of the buttons and keep the font set in addMenu. This must run after the last
    // button is added.
    for (QToolButton* button : m_toolBar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        button->setFont(captionFont);

    // Status bar: the marquee and the clock.
    m_marquee = new MarqueeLabel(this);
    m_marquee->setObjectName(QStringLiteral("marquee"));
    m_marquee->setScroll(5, 200);
    statusBar()->addWidget(m_marquee, 1);
    m_clock = new QLabel(this);
    m_clock->setObjectName(QStringLiteral("clockLabel"));
    // The minimum width is the width of a sample time in this font plus 16 pixels, so the ticking
    // text never resizes the status bar.
    m_clock->setMinimumWidth(m_clock->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) +
                             16);
    m_clock->setAlignment(Qt::AlignCenter);
    statusBar()->addPermanentWidget(m_clock);
    statusBar()->setSizeGripEnabled(false);
    auto updateClock = [this] {
        m_clock->setText(Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    };
    // The clock is set once immediately, so it is not blank for the first second.
    updateClock();
    connect(&m_clockTimer, &QTimer::timeout, this, updateClock);
    m_clockTimer.start(1000);

    // The tray icon and its animation.
    m_tray = new QSystemTrayIcon(this);
    m_tray->setObjectName(QStringLiteral("trayIcon"));
    m_trayFrames = Artwork::trayFrames();
    // If there are no frames, value(0) returns an empty icon.
    m_tray->setIcon(m_trayFrames.value(0));
    auto* trayMenu = new QMenu(this);
    trayMenu->setObjectName(QStringLiteral("trayMenu"));
    trayMenu->setStyle(m_menuStyle);
    QAction* run = trayMenu->addAction(QStringLiteral("运行程序"));
    run->setObjectName(QStringLiteral("actTrayRun"));
    connect(run, &QAction::triggered, this, &Tmainf::restoreFromTray);
    QAction* quit = trayMenu->addAction(QStringLiteral("退出程序"));
    quit->setObjectName(QStringLiteral("actTrayExit"));
    connect(quit, &QAction::triggered, this, &QWidget::close);
    m_tray->setContextMenu(trayMenu);
    connect(&m_trayTimer, &QTimer::timeout, this, [this] {
        // The index wraps around, so with four frames it runs 0, 1, 2, 3, 0 and so on.
        m_trayFrame = (m_trayFrame + 1) % m_trayFrames.size();
        m_tray->setIcon(m_trayFrames.at(m_trayFrame));
    });
    m_trayTimer.start(500);
    // The animation timer runs even when no tray is available; the icon is just never shown.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
}

QToolButton* Tmainf::addToolButton(const QString& objectName, const QString& caption, const QIcon& icon)
{
    auto* button = new QToolButton(m_toolBar);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    m_toolBar->addWidget(button);
    return button;
}

QMenu* Tmainf::addMenu(QToolButton* button, const QString& objectName)
{
    // The menu is parented to its button, so it is freed together with the button.
    auto* menu = new QMenu(button);
    menu->setObjectName(objectName);
    menu->setStyle(m_menuStyle);
    menu->setFont(Artwork::uiFont(14));
    button->setMenu(menu);
    // A drop-down button has no action of its own: a click shows its menu.
    button->setPopupMode(QToolButton::InstantPopup);
    return menu;
}

void Tmainf::addCatalogButton(const ToolButtonLook& look)
{
    // own is null when no entry sits on the button itself; the caption then falls back to the
    // fixed text in the look.
    const PageEntry* own = m_catalog.buttonEntry(look.button);
    const QList<const PageEntry*> menuEntries = m_catalog.menuEntries(look.button);
    QToolButton* button = addToolButton(QString::fromLatin1(look.objectName),
                                        own ? own->caption : QString::fromUtf8(look.caption),
                                        Artwork::toolbarGlyph(look.glyph));
    bool anyEnabled = false;
    if (!menuEntries.isEmpty()) {
        // A menu, and so the menu name, is needed only when the button has menu entries.
        QMenu* menu = addMenu(button, QString::fromLatin1(look.menuName));
        for (const PageEntry* entry : menuEntries) {
            if (entry->isSeparator()) {
                menu->addSeparator();
                continue;
            }
            // addEntryAction comes before the ||, so every entry gets its action even after one
            // enabled entry has been found.
            anyEnabled = addEntryAction(menu, *entry)->isEnabled() || anyEnabled;
        }
    }
    // A disabled or missing own entry leaves the button as a pure drop-down, where a click shows
    // the menu.
    if (own && own->isEnabled()) {
        // A button with a menu gets a separate arrow for it; its own click opens its entry.
        if (button->menu())
            button->setPopupMode(QToolButton::MenuButtonPopup);
        connect(button, &QToolButton::clicked, this, [this, name = own->name] { runEntry(name); });
        anyEnabled = true;
    }
    // A button is disabled when its own entry is missing or disabled and its menu holds no enabled
    // action, for example a menu of separators only.
    button->setEnabled(anyEnabled);
}

QAction* Tmainf::addEntryAction(QMenu* menu, const PageEntry& entry)
{
    QAction* action = menu->addAction(entry.caption);
    action->setObjectName(entry.actionName());
    action->setEnabled(entry.isEnabled());
    // Network-mode entries start hidden; showEntriesByMode later sets their visibility from the
    // start-up outcome.
    action->setVisible(entry.shown != Shown::NetworkMode);
    // The entry's name is captured, not a pointer, and runEntry looks the entry up again when the
    // action is triggered.
    connect(action, &QAction::triggered, this, [this, name = entry.name] { runEntry(name); });
    return action;
}

void Tmainf::runEntry(const QString& name)
{
    // An unknown name does nothing.
    const PageEntry* entry = m_catalog.find(name);
    if (!entry)
        return;
    // A command runs with the shared context and leaves the current page on screen.
    if (entry->isCommand())
        entry->command(m_context);
    else
        openPage(name);
}

void Tmainf::showEntriesByMode()
{
    for (const PageEntry& entry : m_catalog.entries()) {
        // Entries shown always keep the visibility given at build time. Separators have no named
        // action.
        if (entry.shown == Shown::Always || entry.isSeparator())
            continue;
        // findChild searches every descendant, which includes the actions inside the toolbar
        // menus. The first action with that name wins.
        QAction* action = findChild<QAction*>(entry.actionName());
        if (!action)
            continue;
        // The start-up steps leave the designed state when they stop before the mode counts.
        action->setVisible(entry.shown == Shown::NetworkMode ? m_startup.databaseInitVisible
                                                             : m_startup.connectionSettingsVisible);
    }
}

void Tmainf::showConfiguredTexts()
{
    const QString title = m_config->value(QStringLiteral("grona"));
    Dialogs::setApplicationTitle(title);
    m_banner->setCaption(title);
    m_tray->setToolTip(title + QStringLiteral("\n     ---------关爱"));
    m_marquee->setText(m_config->marqueeText());
}

QWidget* Tmainf::currentPage() const
{
    // value() gives a null QPointer for an empty or unknown class, so the result is null when
    // nothing is hosted.
    return m_slots.value(m_currentClass).data();
}

void Tmainf::colseframe()
{
    for (const PageEntry& entry : m_catalog.entries()) {
        // take() removes each slot, so after this loop m_slots holds no catalogue entry's page.
        const QPointer<QWidget> page = m_slots.take(entry.name);
        if (!page)
            continue;
        page->hide();
        // Later, not now: the request to switch may come from the page's own handler.
        page->deleteLater();
    }
    m_currentClass.clear();
}

bool Tmainf::openPage(const QString& pageClass)
{
    // An unknown class returns before colseframe, so the page already on screen stays.
    const PageFactory factory = m_catalog.factory(pageClass);
    if (!factory)
        return false;
    colseframe();

    // The old pages are still children here, because deleteLater has not yet run. They are in this
    // snapshot and so are not deleted a second time below.
    const QList<QWidget*> before = m_tabSheet->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QWidget* page = nullptr;
    try {
        page = factory(m_context, m_tabSheet);
    } catch (const std::exception& e) {
        // A page that cannot fill itself (say, the database is not open) is discarded whole
        // and the reason shown, instead of ending the program.
        for (QWidget* child : m_tabSheet->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!before.contains(child))
                delete child;
        // A DbError carries its own message; any other exception falls back to what(), decoded as
        // local 8-bit text.
        const auto* dbError = dynamic_cast<const DbError*>(&e);
        Dialogs::instance().warning(QStringLiteral("无法打开页面：\n") +
                                    (dbError ? dbError->message() : QString::fromLocal8Bit(e.what())));
        return false;
    }
    if (!page)
        return false;
    if (page->parentWidget() != m_tabSheet)
        page->setParent(m_tabSheet);
    m_slots.insert(pageClass, page);
    m_currentClass = pageClass;
    // Pages that call resize() in their constructor keep that size. Other pages take their size
    // hint.
    if (!page->testAttribute(Qt::WA_Resized))
        page->adjustSize();
    // The page is positioned before it is shown, so it never appears at the corner first.
    placePage(page);
    page->show();
    // The input-method setting is applied to the new page and its children.
    m_context.applyImeName(page);
    m_pageControl->setCurrentWidget(m_tabSheet);
    return true;
}

void Tmainf::placePage(QWidget* page)
{
    // The launcher is matched through m_currentClass, so placePage must only be called after
    // openPage has recorded the class.
    if (m_currentClass == kLauncherPage) {
        page->setGeometry(m_tabSheet->rect());
        return;
    }
    // Integer halves, truncated towards zero: a page larger than the host starts left of and
    // above it.
    const int left = (m_tabSheet->width() - page->width()) / 2;
    const int top = (m_tabSheet->height() - page->height()) / 2;
    page->move(left, top);
}

bool Tmainf::eventFilter(QObject* watched, QEvent* event)
{
    // The host's size is only final once the window is laid out and shown.
    if (watched == m_tabSheet && event->type() == QEvent::Resize) {
        if (QWidget* page = currentPage())
            placePage(page);
    }
    // Every event is still passed on; the filter only adds the re-placement.
    return QMainWindow::eventFilter(watched, event);
}

void Tmainf::restoreFromTray()
{
    // Restoring from the tray always maximises the window, whatever its size was before.
    showMaximized();
    raise();
    activateWindow();
}

void Tmainf::releaseConnections()
{
    colseframe();
    // The freed pages' queries go before their connections close.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_connections->closeAll();
}

void Tmainf::closeEvent(QCloseEvent* event)
{
    // After one confirmed close, any further close is accepted without asking again.
    if (m_closed) {
        event->accept();
        return;
    }
    // Any answer other than Yes, including dismissing the dialog, cancels the close.
    if (Dialogs::instance().message(Dialogs::Icon::Information, Dialogs::Buttons::YesNo,
                                    QStringLiteral("确认要退出程序吗？")) != Dialogs::Answer::Yes) {
        event->ignore();
        return;
    }
    releaseConnections();
    m_closed = true;
    m_tray->hide();
    m_trayTimer.stop();
    event->accept();
    // The signal is emitted only after the connections are closed and the tray is stopped.
    emit closed();
}
