// What every list page shares: its read-only grid and its search through the query builder.
#pragma once

#include "querybuilder/TZTQueryEx.h"

#include <QString>
#include <functional>

class Database;
class QAbstractItemModel;
class QTableView;
class QWidget;

// A grid of whole rows, read-only, one row selectable at a time, without row numbers.
QTableView* makeListGrid(const QString& objectName, QAbstractItemModel* model, QWidget* parent, int rowHeight = 24);

// The search of a list page: the builder configured with the page's fields, its dialog opened
// over the page, and the list statement in force, which a confirmed search replaces only when
// the new list opens (otherwise the list in force is opened again).
class ListSearch {
public:
    using Configure = void (*)(TZTQueryEx& query);
    // The list statement for a condition of the builder (empty: the whole list).
    using Statement = std::function<QString(const QString& condition)>;

    ListSearch(QWidget* page, Database* db, Configure configure, Statement statement);

    TZTQueryEx& query() { return m_query; }
    // The statement the list shows.
    QString sql() const { return m_sql; }

    // Runs the dialog (the previous conditions shown again); on confirmation opens the new
    // statement with open. Returns true when the list now shows the new search.
    bool find(const std::function<bool(const QString& sql)>& open);

private:
    TZTQueryEx m_query;
    Statement m_statement;
    QString m_sql;
};
