// The catalogue of every toolbar and menu entry: which page class or command it runs, its
// caption, where it sits and when it is visible.
//
// One entry per page or command, and nothing else to edit: the main window builds its toolbar
// buttons, drop-down menus, page slots and enabling from these entries alone. To add a page,
// give its entry in PageCatalog::standard() a factory, e.g.
//     catalog.add({"TFrame5", "测试单打印", Place::ReportsMenu, Shown::Always, makePage<TFrame5>});
// and a command (no page opened) gets a command instead of a factory:
//     catalog.add({"backup", "数据库备份", Place::MaintenanceMenu, Shown::Always, {}, runBackup});
// An entry without a factory or command stays in its menu, disabled. The order of the entries
// is the order of the menus.
#pragma once

#include "shell/PageContext.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Creates a page as a child of the given parent and fills it.
using PageFactory = std::function<QWidget*(const PageContext& context, QWidget* parent)>;
// Runs a toolbar command that opens no page (database backup and restore).
using PageCommand = std::function<void(const PageContext& context)>;

// The usual factory: a page class with a (context, parent) constructor and a public fill().
template <typename Page> QWidget* makePage(const PageContext& context, QWidget* parent)
{
    auto* page = new Page(context, parent);
    page->fill();
    return page;
}

// The toolbar buttons that hold entries, left to right ("退出" follows them).
enum class ToolButton { Home, Subjects, Testing, Results, Analysis, Reports, Maintenance, Settings };

// Where an entry sits: the click of a toolbar button, or the drop-down menu of one.
struct PagePlace {
    ToolButton button;
    bool inMenu;
    friend bool operator==(const PagePlace&, const PagePlace&) = default;
};

namespace Place {
inline constexpr PagePlace HomeButton{ToolButton::Home, false};
inline constexpr PagePlace SubjectsButton{ToolButton::Subjects, false};
inline constexpr PagePlace SubjectsMenu{ToolButton::Subjects, true};
inline constexpr PagePlace TestingButton{ToolButton::Testing, false};
inline constexpr PagePlace ResultsButton{ToolButton::Results, false};
inline constexpr PagePlace AnalysisMenu{ToolButton::Analysis, true};
inline constexpr PagePlace ReportsMenu{ToolButton::Reports, true};
inline constexpr PagePlace MaintenanceMenu{ToolButton::Maintenance, true};
inline constexpr PagePlace SettingsMenu{ToolButton::Settings, true};
} // namespace Place

// When an entry is visible. The network entries depend on the mode, which the start-up steps
// decide; until they do (the test bank could not be opened) each keeps its designed state.
enum class Shown {
    Always,
    NetworkMode,     // hidden until the start-up finds the network mode
    UnlessLocalMode, // shown until the start-up finds the local mode
};

struct PageEntry {
    QString name;    // the page class ("TFrame5"), or the command's name ("backup")
    QString caption; // the menu entry's, or the toolbar button's, caption
    PagePlace place;
    Shown shown = Shown::Always;
    PageFactory factory = {}; // empty: the page is not built yet
    PageCommand command = {}; // set for an entry that runs a command instead of opening a page

    bool isSeparator() const { return name.isEmpty(); }
    bool isCommand() const { return bool(command); }
    bool isEnabled() const { return bool(factory) || bool(command); }
    // "act" + the name with its first letter in upper case: actTFrame5, actBackup.
    QString actionName() const;
};

class PageCatalog {
public:
    // Every entry of the program, the pages built so far with their factories.
    static PageCatalog standard();

    // Appends an entry. A name given twice is a programming error and throws
    // std::invalid_argument, in every build.
    void add(PageEntry entry);
    // A line between the menu entries before and after it.
    void addSeparator(PagePlace place);

    // Replaces the factory of a page entry (tests put fake pages in); an empty factory
    // disables it. Throws std::invalid_argument for a class without an entry.
    void setFactory(const QString& pageClass, PageFactory factory);
    // Replaces the command of a command entry, likewise.
    void setCommand(const QString& name, PageCommand command);
    // Disables every entry (tests then enable the few they need).
    void disableAll();

    const QList<PageEntry>& entries() const { return m_entries; }
    // The entry of a page class or command, or null.
    const PageEntry* find(const QString& name) const;
    // The entry on a toolbar button itself, or null.
    const PageEntry* buttonEntry(ToolButton button) const;
    // The entries (separators included) of a button's drop-down menu, in order.
    QList<const PageEntry*> menuEntries(ToolButton button) const;

    bool has(const QString& pageClass) const;
    PageFactory factory(const QString& pageClass) const;
    PageCommand command(const QString& name) const;

private:
    PageEntry* findMutable(const QString& name);

    QList<PageEntry> m_entries;
};
