// The item-set page TFrame4 "试题集打印": the catalogue as a drop-down tree and "打印试题集"
// of the chosen node's items.
#pragma once

#include "reports/ReportDocument.h"
#include "shell/PageContext.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QStandardItemModel;
class QTreeView;

class TFrame4 : public QWidget {
    Q_OBJECT
public:
    explicit TFrame4(const PageContext& ctx, QWidget* parent = nullptr);
    ~TFrame4() override;

    // Closes and reopens the catalogue.
    void fill();
    // Makes a catalogue node the current row, as choosing it in the drop-down tree does; false
    // for an id the catalogue does not hold.
    bool chooseNode(int id);
    int currentId() const { return m_currentId; }
    QString currentName() const { return m_currentName; }

    void RzBitBtn1Click(); // "打印试题集"

    QComboBox* catalogBox() const { return m_box; }
    const std::optional<report::Document>& lastReport() const { return m_lastReport; }

private:
    void chooseIndex(const QModelIndex& index);

    PageContext m_ctx;
    QComboBox* m_box = nullptr;
    QTreeView* m_tree = nullptr;
    QStandardItemModel* m_model = nullptr;
    int m_currentId = 0;
    QString m_currentName;
    bool m_hasCurrent = false;
    std::optional<report::Document> m_lastReport;
};
