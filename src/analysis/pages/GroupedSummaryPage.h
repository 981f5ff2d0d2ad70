// "多项数据分析": average totals per test, broken down by the ticked categories, exportable
// to a spreadsheet.
#pragma once

#include "analysis/GroupedSummary.h"
#include "shell/PageContext.h"

#include <QWidget>

class QCheckBox;
class QTableView;
class StatTableModel;

class TFrame18 : public QWidget {
    Q_OBJECT
public:
    explicit TFrame18(const PageContext& ctx, QWidget* parent = nullptr);

    void fill() {}

    void RzBitBtn2Click(); // "开始汇总查询"
    void RzBitBtn1Click(); // "导出到EXCEL"

    SummaryCategories categories() const;
    StatTableModel* model() const { return m_model; }

private:
    PageContext m_ctx;
    GroupedSummary m_summary;
    StatTableModel* m_model;
    QList<QCheckBox*> m_boxes;
    QTableView* m_grid = nullptr;
};
