// "单项数据分析": per-test maxima, averages and minima, the chosen test's factors and a line
// chart of its totals, each table exportable to a spreadsheet.
#pragma once

#include "analysis/TestStatistics.h"
#include "shell/PageContext.h"

#include <QWidget>

class QChart;
class QGroupBox;
class QLineSeries;
class QModelIndex;
class QPushButton;
class QTableView;
class QValueAxis;
class StatTableModel;

class TFrame10 : public QWidget {
    Q_OBJECT
public:
    explicit TFrame10(const PageContext& ctx, QWidget* parent = nullptr);

    // Initialisation: (re)opens the test table.
    void fill();

    void dxDBGrid1Click(const QModelIndex& index); // chooses the test under the cursor
    void RzBitBtn1Click();                         // "保存到EXCEL" of the test table
    void RzBitBtn2Click();                         // "保存到EXCEL" of the factor table

    QString chosenTest() const { return m_test; }
    StatTableModel* testModel() const { return m_tests; }
    StatTableModel* factorModel() const { return m_factors; }
    QChart* chart() const { return m_chart; }
    QLineSeries* line() const { return m_line; }
    QGroupBox* factorBand() const { return m_factorBand; }

private:
    void showTotals(const QList<double>& totals);
    void showError(const QString& what, const QString& message);

    PageContext m_ctx;
    TestStatistics m_stats;
    QString m_test;
    StatTableModel* m_tests;
    StatTableModel* m_factors;
    QTableView* m_testGrid = nullptr;
    QTableView* m_factorGrid = nullptr;
    QGroupBox* m_testBand = nullptr;
    QGroupBox* m_factorBand = nullptr;
    QChart* m_chart = nullptr;
    QLineSeries* m_line = nullptr;
    QValueAxis* m_axisX = nullptr;
    QValueAxis* m_axisY = nullptr;
};
