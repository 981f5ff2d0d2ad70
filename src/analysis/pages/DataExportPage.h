// "原始数据导出": the stored results of one test or of all tests, optionally limited by a
// query-builder condition, written to .xlsx, CSV or SPSS .sav.
#pragma once

#include "analysis/ResultExport.h"
#include "querybuilder/TZTQueryEx.h"
#include "shell/PageContext.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;

class DataExportPage : public QWidget {
    Q_OBJECT
public:
    explicit DataExportPage(const PageContext& ctx, QWidget* parent = nullptr);

    // Lists the tests that have stored results.
    void fill();

    void chooseCondition(); // "设置条件"
    void clearCondition();  // "清除条件"
    void exportResults();   // "导出"

    ExportRequest request() const;
    TZTQueryEx& query() { return m_query; }
    QComboBox* testBox() const { return m_tests; }
    QCheckBox* itemsBox() const { return m_items; }

private:
    void showCondition();

    PageContext m_ctx;
    TZTQueryEx m_query;
    QString m_condition;
    QComboBox* m_tests = nullptr;
    QCheckBox* m_items = nullptr;
    QLabel* m_conditionLabel = nullptr;
};
