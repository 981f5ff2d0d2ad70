// The test-sheet page TFrame5 "测试单打印": the stored results, "查找", and "打印" of the result
// clicked last as a test sheet.
#pragma once

#include "querybuilder/pages/ListSearch.h"
#include "reports/ReportDocument.h"
#include "shell/PageContext.h"

#include <QWidget>

#include <optional>

class LazyQueryModel;
class QModelIndex;
class QTableView;

class TFrame5 : public QWidget {
    Q_OBJECT
public:
    // The result clicked last; it lasts for the whole program run, across openings of the page.
    struct Selection {
        int id = 0;
        QString testName;
    };
    static Selection selection();
    static void resetSelection();

    explicit TFrame5(const PageContext& ctx, QWidget* parent = nullptr);
    ~TFrame5() override;

    // Reopens the result list and sets the builder's date delimiter for the engine.
    void fill();

    void RzBitBtn1Click(); // "查找"
    void RzBitBtn2Click(); // "打印"
    void RzDBGrid1CellClick(const QModelIndex& index);

    LazyQueryModel* resultModel() const { return m_results; }
    QTableView* grid() const { return m_grid; }
    TZTQueryEx& query() { return m_search.query(); }
    QString listSql() const { return m_search.sql(); }
    // The report the last "打印" showed.
    const std::optional<report::Document>& lastReport() const { return m_lastReport; }

private:
    bool openResults(const QString& sql);

    PageContext m_ctx;
    ListSearch m_search;
    LazyQueryModel* m_results;
    QTableView* m_grid = nullptr;
    std::optional<report::Document> m_lastReport;
};
