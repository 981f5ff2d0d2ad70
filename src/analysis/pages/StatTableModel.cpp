// Statistics rows for a grid.
#include "StatTableModel.h"

#include "testing/NumberFormat.h"

// Rebuilds the shown-column map inside a model reset so that views drop their old indexes; for
// example, hidden flags false, true, false give m_shown 0, 2, so model column 1 reads table column
// 2.
void StatTableModel::setTable(StatTable table)
{
    beginResetModel();
    m_table = std::move(table);
    m_shown.clear();
    for (int i = 0; i < m_table.columns.size(); ++i)
        if (!m_table.columns.at(i).hidden)
            m_shown << i;
    endResetModel();
}

int StatTableModel::rowCount(const QModelIndex& parent) const
{
    // Flat table: any valid parent has no children.
    return parent.isValid() ? 0 : m_table.rowCount();
}

int StatTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant StatTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_table.rowCount() || index.column() >= m_shown.size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    // Rows map one to one, while the column goes through m_shown to its table column; a null value
    // shows as empty text.
    const QVariant v = m_table.rows.at(size_t(index.row())).value(m_shown.at(index.column()));
    if (v.isNull())
        return QString();
    // Integer and floating values all pass through numberText as doubles, so they share one number
    // format; any other type shows its text form.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return numberText(v.toDouble());
    default:
        return v.toString();
    }
}

QVariant StatTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_shown.size())
        return {};
    return m_table.columns.at(m_shown.at(section)).caption;
}
