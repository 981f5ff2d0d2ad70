// A grid's model over a statistics table: the shown columns under their captions, numbers in
// the program's number format.
#pragma once

#include "analysis/StatTable.h"

#include <QAbstractTableModel>

class StatTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StatTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setTable(StatTable table);
    const StatTable& table() const { return m_table; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    StatTable m_table;
    QList<int> m_shown; // table column of each model column
};
