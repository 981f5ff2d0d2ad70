// One row in edit at a time over a lazily read list.
#include "RowEditModel.h"

// The model resets when the list is reopened, and the row index held for editing would then point
// at different data.
RowEditModel::RowEditModel(QObject* parent) : LazyQueryModel(parent)
{
    // Reopening the list ends any edit.
    connect(this, &QAbstractItemModel::modelReset, this, [this] {
        m_editRow = -1;
        m_texts.clear();
    });
}

int RowEditModel::editableIndex(int column) const
{
    // Gives the column's position in m_editable, which is also its position in m_texts, or -1 if
    // the column is not editable.
    return m_editable.indexOf(columnName(column));
}

bool RowEditModel::beginEdit(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    m_editRow = row;
    m_texts.clear();
    for (const QString& name : m_editable) {
        int column = -1;
        // The loop does not stop at a match, so the last column with that name is used. Editable
        // names with no visible column fall back to the row's stored value.
        for (int c = 0; c < columnCount(); ++c) {
            if (columnName(c) == name)
                column = c;
        }
        // The grid's own text of the cell: dates as yyyy-MM-dd, numbers without decimals.
        m_texts << (column >= 0 ? LazyQueryModel::data(index(row, column), Qt::DisplayRole).toString()
                                : value(row, name).toString());
    }
    // The whole row is repainted so the view shows the edit texts through data().
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

QStringList RowEditModel::editTexts() const
{
    return m_texts;
}

void RowEditModel::acceptEdit(const QVariantList& values)
{
    const int row = m_editRow;
    if (row < 0)
        return;
    // Only fields named in m_editable are overwritten, each at its own field index; extra values
    // are ignored.
    QVariantList stored = rowValues(row);
    for (int i = 0; i < m_editable.size() && i < values.size(); ++i) {
        const int field = fieldIndex(m_editable.at(i));
        if (field >= 0 && field < stored.size())
            stored[field] = values.at(i);
    }
    // The edit state is cleared before setRowValues, so any read the update triggers sees the
    // stored values rather than the typed texts.
    m_editRow = -1;
    m_texts.clear();
    setRowValues(row, stored);
}

void RowEditModel::cancelEdit()
{
    const int row = m_editRow;
    m_editRow = -1;
    m_texts.clear();
    // The row is repainted only if one was in edit, so the stored values replace the typed ones.
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

Qt::ItemFlags RowEditModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = LazyQueryModel::flags(index);
    if (index.isValid() && index.row() == m_editRow && editableIndex(index.column()) >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant RowEditModel::data(const QModelIndex& index, int role) const
{
    if (index.isValid() && index.row() == m_editRow && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        const int i = editableIndex(index.column());
        if (i >= 0)
            return m_texts.value(i);
    }
    // Outside the edited cells, an editor opens with the grid's display text.
    if (role == Qt::EditRole)
        return LazyQueryModel::data(index, Qt::DisplayRole);
    return LazyQueryModel::data(index, role);
}

bool RowEditModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the row in edit accepts input, and only in its editable columns. Other cells refuse it.
    if (role != Qt::EditRole || !index.isValid() || index.row() != m_editRow)
        return false;
    const int i = editableIndex(index.column());
    if (i < 0)
        return false;
    m_texts[i] = value.toString();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}
