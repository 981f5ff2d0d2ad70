// The grid set-up and the search that the list pages share.
#include "ListSearch.h"
#include "TFormQueryDlg.h"

#include <QHeaderView>
#include <QTableView>

QTableView* makeListGrid(const QString& objectName, QAbstractItemModel* model, QWidget* parent, int rowHeight) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(objectName);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    // The last column takes the width left over, as fitGridColumns expects.
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

ListSearch::ListSearch(QWidget* page, Database* db, Configure configure, Statement statement)
    : m_statement(std::move(statement)) {
    // The fields are configured before the dialog runner is installed. The starting statement is
    // the whole list, made with an empty condition.
    configure(m_query);
    m_query.setConnection(db);
    TFormQueryDlg::install(m_query, page);
    m_sql = m_statement({});
}

bool ListSearch::find(const std::function<bool(const QString& sql)>& open) {
    // Passing true keeps the previous conditions, so the dialog shows them again.
    if (!m_query.Execute(true))
        return false;
    const QString sql = m_statement(m_query.QueryTerm());
    if (open(sql)) {
        m_sql = sql;
        return true;
    }
    // If the new statement fails to open, the statement in force is opened again. The result of
    // that second open is not checked.
    open(m_sql);
    return false;
}
