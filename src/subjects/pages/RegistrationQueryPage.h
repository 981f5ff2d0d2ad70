// The registration query page: children, their visits, a visit's contacts and answers in four
// grids, each with its own edit/save toggle, and the search through the query builder.
#pragma once

#include "querybuilder/pages/ListSearch.h"
#include "shell/PageContext.h"
#include "subjects/RegistrationRecords.h"

#include <QWidget>
#include <array>

class QModelIndex;
class QPushButton;
class QTableView;
class RowEditModel;

class TFrame13 : public QWidget {
    Q_OBJECT
public:
    using Grid = RegistrationRecords::Grid;

    explicit TFrame13(const PageContext& ctx, QWidget* parent = nullptr);

    // Opens the children's list; the other three stay empty until a click fills them.
    void fill();

    RowEditModel* model(Grid grid) const { return panel(grid).model; }
    QTableView* view(Grid grid) const { return panel(grid).view; }
    QPushButton* toggleButton(Grid grid) const { return panel(grid).toggle; }
    TZTQueryEx& query() { return m_search.query(); }
    QString childrenSql() const { return m_search.sql(); }

    // "查询用户"
    void queryUsers();
    // "修改记录" / "保存记录" of one grid.
    void toggleEdit(Grid grid);
    // Clicks on a cell of the children and of the visits grid.
    void childClicked(const QModelIndex& index);
    void visitClicked(const QModelIndex& index);

private:
    struct Panel {
        Grid grid;
        RowEditModel* model = nullptr;
        QTableView* view = nullptr;
        QPushButton* toggle = nullptr;
    };
    const Panel& panel(Grid grid) const { return m_panels[size_t(grid)]; }
    Panel& panel(Grid grid) { return m_panels[size_t(grid)]; }

    QWidget* buildPanel(Grid grid, const char* name);
    bool open(Grid grid, const QString& sql, const QVariantList& params = {});
    // Posts the row in edit, if any; false (and still editing) when it was refused.
    bool post(Grid grid);
    void currentRowChanged(Grid grid, int row);
    void setEditing(Grid grid, bool editing);

    PageContext m_ctx;
    RegistrationRecords m_records;
    ListSearch m_search;
    std::array<Panel, 4> m_panels;
    QPushButton* m_queryButton = nullptr;
    bool m_restoring = false;
};
