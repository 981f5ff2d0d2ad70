// The entries of the toolbar and its menus, and the factories of the pages built so far.
#include "PageCatalog.h"
#include "ConnectionSettingsPage.h"
#include "HomePage.h"
#include "InputMethodPage.h"
#include "MaintenanceCommands.h"
#include "NetworkInitPage.h"
#include "UnitInfoPage.h"

#include "analysis/pages/DataExportPage.h"
#include "analysis/pages/GroupedSummaryPage.h"
#include "analysis/pages/TestStatisticsPage.h"
#include "reports/pages/ItemSetPage.h"
#include "reports/pages/PersonReportPages.h"
#include "reports/pages/ResultMaintenancePage.h"
#include "reports/pages/TestSheetPage.h"
#include "subjects/pages/FirstVisitPage.h"
#include "subjects/pages/FollowUpPage.h"
#include "subjects/pages/RegistrationQueryPage.h"
#include "subjects/pages/SubjectListPage.h"
#include "testing/pages/LauncherPage.h"

#include <stdexcept>

// A separator has an empty name, so it gets no action name. Otherwise the first letter is
// upper-cased and "act" is put in front: "backup" gives "actBackup", and "TFrame5" stays
// "actTFrame5".
QString PageEntry::actionName() const
{
    return name.isEmpty() ? QString() : QStringLiteral("act") + name.front().toUpper() + name.mid(1);
}

// Every entry, in menu order. Adding a page or command is one line here (see PageCatalog.h).
PageCatalog PageCatalog::standard()
{
    // Within each place, the order of these add calls is the order of the menu entries. An entry
    // with inMenu false is what the toolbar button itself opens.
    PageCatalog catalog;
    catalog.add({"TFrame9", "首页", Place::HomeButton, Shown::Always, makePage<TFrame9>});

    catalog.add({"TFrame1", "用户管理", Place::SubjectsButton, Shown::Always, makePage<TFrame1>});
    catalog.add({"TFrame11", "首访信息登记", Place::SubjectsMenu, Shown::Always, makePage<TFrame11>});
    catalog.add({"TFrame12", "随访信息登记", Place::SubjectsMenu, Shown::Always, makePage<TFrame12>});
    catalog.add({"TFrame13", "修改用户信息", Place::SubjectsMenu, Shown::Always, makePage<TFrame13>});

    catalog.add({"TFrame3", "项目测试", Place::TestingButton, Shown::Always, makePage<TFrame3>});
    catalog.add({"TFrame2", "结果测评", Place::ResultsButton, Shown::Always, makePage<TFrame2>});

    catalog.add({"TFrame10", "单项数据分析", Place::AnalysisMenu, Shown::Always, makePage<TFrame10>});
    catalog.add({"TFrame18", "多项数据分析", Place::AnalysisMenu, Shown::Always, makePage<TFrame18>});
    catalog.add({"DataExportPage", "原始数据导出", Place::AnalysisMenu, Shown::Always, makePage<DataExportPage>});

    catalog.add({"TFrame4", "试题集打印", Place::ReportsMenu, Shown::Always, makePage<TFrame4>});
    catalog.add({"TFrame5", "测试单打印", Place::ReportsMenu, Shown::Always, makePage<TFrame5>});
    // The line falls between "测试单打印" and "个人单项式报表" in the Reports menu.
    catalog.addSeparator(Place::ReportsMenu);
    catalog.add({"TFrame14", "个人单项式报表", Place::ReportsMenu, Shown::Always, makePage<TFrame14>});
    catalog.add({"TFrame6", "个人总项式报表", Place::ReportsMenu, Shown::Always, makePage<TFrame6>});

    // A command entry passes an empty factory. That makes it a command entry for setCommand, and
    // setFactory then refuses it.
    catalog.add({"backup", "数据库备份", Place::MaintenanceMenu, Shown::Always, {}, MaintenanceCommands::backup});
    catalog.add({"restore", "数据库还原", Place::MaintenanceMenu, Shown::Always, {}, MaintenanceCommands::restore});

    // Visible only once start-up has found the network mode; the next entry is visible unless
    // start-up found the local mode.
    catalog.add({"TFrame16", "网络数据库初始化", Place::SettingsMenu, Shown::NetworkMode, makePage<TFrame16>});
    catalog.add({"TFrame8", "网络数据连接设置", Place::SettingsMenu, Shown::UnlessLocalMode, makePage<TFrame8>});
    catalog.add({"TFrame7", "使用单位信息设置", Place::SettingsMenu, Shown::Always, makePage<TFrame7>});
    catalog.add({"TFrame17", "中文输入法设置", Place::SettingsMenu, Shown::Always, makePage<TFrame17>});
    return catalog;
}

// An empty name throws here, so separators can only come from addSeparator. The duplicate check
// goes through find, which skips separators, so any number of separators may sit in one place.
void PageCatalog::add(PageEntry entry)
{
    if (entry.name.isEmpty())
        throw std::invalid_argument("a catalogue entry needs a name");
    if (find(entry.name))
        throw std::invalid_argument(("catalogue entry given twice: " + entry.name).toStdString());
    m_entries.append(std::move(entry));
}

void PageCatalog::addSeparator(PagePlace place)
{
    // Both strings are empty, shown keeps its default Always, and factory and command stay empty,
    // so isEnabled() is false.
    m_entries.append(PageEntry{QString(), QString(), place});
}

// Any entry without a command counts as a page entry here, including one whose factory is empty.
void PageCatalog::setFactory(const QString& pageClass, PageFactory factory)
{
    PageEntry* entry = findMutable(pageClass);
    if (!entry || entry->isCommand())
        throw std::invalid_argument(("no page entry in the catalogue: " + pageClass).toStdString());
    entry->factory = std::move(factory);
}

void PageCatalog::setCommand(const QString& name, PageCommand command)
{
    // Any entry whose factory is empty counts as a command entry here. After disableAll, every
    // named entry passes this check.
    PageEntry* entry = findMutable(name);
    if (!entry || entry->factory)
        throw std::invalid_argument(("no command entry in the catalogue: " + name).toStdString());
    entry->command = std::move(command);
}

// Separators are cleared as well; they hold no callbacks anyway.
void PageCatalog::disableAll()
{
    for (PageEntry& entry : m_entries) {
        entry.factory = {};
        entry.command = {};
    }
}

const PageEntry* PageCatalog::find(const QString& name) const
{
    // Linear scan that returns the first match. Separators are skipped, so an empty name always
    // gives null.
    for (const PageEntry& entry : m_entries)
        if (!entry.isSeparator() && entry.name == name)
            return &entry;
    return nullptr;
}

PageEntry* PageCatalog::findMutable(const QString& name)
{
    // find only returns pointers into m_entries, which this non-const member may change.
    return const_cast<PageEntry*>(find(name));
}

const PageEntry* PageCatalog::buttonEntry(ToolButton button) const
{
    // The first entry whose place is the button itself (inMenu false). In the standard catalogue
    // only Home, Subjects, Testing and Results have one; the other buttons give null.
    for (const PageEntry& entry : m_entries)
        if (entry.place == PagePlace{button, false})
            return &entry;
    return nullptr;
}

QList<const PageEntry*> PageCatalog::menuEntries(ToolButton button) const
{
    QList<const PageEntry*> list;
    // Separators match too, because addSeparator gives them a place.
    for (const PageEntry& entry : m_entries)
        if (entry.place == PagePlace{button, true})
            list << &entry;
    return list;
}

bool PageCatalog::has(const QString& pageClass) const
{
    const PageEntry* entry = find(pageClass);
    // A command entry, or a page entry with an empty factory, gives false.
    return entry && entry->factory;
}

PageFactory PageCatalog::factory(const QString& pageClass) const
{
    const PageEntry* entry = find(pageClass);
    // An unknown name gives an empty function, so the caller must test it before calling it.
    return entry ? entry->factory : PageFactory();
}

PageCommand PageCatalog::command(const QString& name) const
{
    const PageEntry* entry = find(name);
    return entry ? entry->command : PageCommand();
}
