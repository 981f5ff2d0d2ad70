// A lazily read list in which one row at a time can be edited in its cells before it is posted.
#pragma once

#include "data/LazyQueryModel.h"

#include <QStringList>

// The grid shows the typed texts of the row being edited; the page converts and writes them
// and then applies what the database accepted (acceptEdit), or keeps the row in edit.
class RowEditModel : public LazyQueryModel {
    Q_OBJECT
public:
    explicit RowEditModel(QObject* parent = nullptr);

    // The columns (statement names) whose cells can be edited.
    void setEditableColumns(const QStringList& names) { m_editable = names; }

    bool beginEdit(int row);
    bool isEditing() const { return m_editRow >= 0; }
    int editRow() const { return m_editRow; }
    // The texts of the editable columns of the row being edited, in setEditableColumns order.
    QStringList editTexts() const;
    // Ends the edit with the values the database stored for the editable columns.
    void acceptEdit(const QVariantList& values);
    void cancelEdit();

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    int editableIndex(int column) const;

    QStringList m_editable;
    int m_editRow = -1;
    QStringList m_texts;
};
