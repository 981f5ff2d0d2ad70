// The raw data export page.
#include "DataExportPage.h"

#include "data/Database.h"
#include "querybuilder/pages/TFormQueryDlg.h"
#include "shell/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// This first entry carries no item data, so choosing it makes request() send an empty test name,
// which the export reads as all tests.
static const QString allTests = QStringLiteral("全部项目");

DataExportPage::DataExportPage(const PageContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("DataExportPage"));
    resize(760, 420);
    ResultExport::configureQuery(m_query);
    m_query.setConnection(ctx.info);
    m_query.setDateTimeCompart(ctx.info->dialect().dateDelimiter());
    TFormQueryDlg::install(m_query, this);

    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("原始数据导出"), this);
    auto* form = new QFormLayout(box);
    m_tests = new QComboBox(box);
    m_tests->setObjectName(QStringLiteral("testBox"));
    m_tests->setMinimumWidth(260);
    form->addRow(QStringLiteral("测试项目:"), m_tests);

    auto* conditionRow = new QHBoxLayout;
    m_conditionLabel = new QLabel(box);
    m_conditionLabel->setObjectName(QStringLiteral("conditionLabel"));
    m_conditionLabel->setWordWrap(true);
    auto* choose = new QPushButton(QStringLiteral("设置条件"), box);
    choose->setObjectName(QStringLiteral("chooseCondition"));
    auto* clear = new QPushButton(QStringLiteral("清除条件"), box);
    clear->setObjectName(QStringLiteral("clearCondition"));
    conditionRow->addWidget(m_conditionLabel, 1);
    conditionRow->addWidget(choose);
    conditionRow->addWidget(clear);
    form->addRow(QStringLiteral("查询条件:"), conditionRow);

    m_items = new QCheckBox(QStringLiteral("同时导出题目得分"), box);
    m_items->setObjectName(QStringLiteral("itemsBox"));
    form->addRow(QString(), m_items);

    auto* note = new QLabel(QStringLiteral("每条测试结果一行：用户ID、姓名、性别、出生日期、测试分组、测试时间、总分、"
                                           "平均分、结论和各因子得分。可存为Excel工作簿（.xlsx）、CSV文件（UTF-8）"
                                           "或SPSS数据文件（.sav）。"),
                            box);
    note->setWordWrap(true);
    form->addRow(QString(), note);

    auto* run = new QPushButton(QStringLiteral("导出"), box);
    run->setObjectName(QStringLiteral("exportButton"));
    form->addRow(QString(), run);
    layout->addWidget(box);
    layout->addStretch(1);
    // m_condition starts empty, so the label first shows the no-condition text.
    showCondition();

    connect(choose, &QPushButton::clicked, this, &DataExportPage::chooseCondition);
    connect(clear, &QPushButton::clicked, this, &DataExportPage::clearCondition);
    connect(run, &QPushButton::clicked, this, &DataExportPage::exportResults);
}

void DataExportPage::fill()
{
    // Each call rebuilds the list from the distinct test names stored now. A database error leaves
    // the all-tests entry and any names read before it, and shows a warning.
    m_tests->clear();
    m_tests->addItem(allTests);
    try {
        QSqlQuery q = m_ctx.info->run(QStringLiteral("select distinct hmna from jg where hmna is not null order by hmna"));
        while (q.next())
            m_tests->addItem(q.value(0).toString(), q.value(0).toString());
    } catch (const DbError& e) {
        Dialogs::instance().warning(QStringLiteral("读取测试项目失败: ") + e.message());
    }
}

ExportRequest DataExportPage::request() const
{
    ExportRequest r;
    r.testName = m_tests->currentData().toString();
    r.condition = m_condition;
    r.items = m_items->isChecked();
    return r;
}

void DataExportPage::showCondition()
{
    // A condition of only whitespace counts as none; otherwise line breaks and runs of spaces are
    // collapsed for the label.
    m_conditionLabel->setText(m_condition.trimmed().isEmpty() ? QStringLiteral("（无，导出全部结果）")
                                                              : m_condition.simplified());
}

void DataExportPage::chooseCondition()
{
    // A cancelled dialog keeps the previous condition.
    if (!m_query.Execute(true))
        return;
    m_condition = m_query.QueryTerm();
    showCondition();
}

void DataExportPage::clearCondition()
{
    // The builder's terms are emptied as well, so the builder no longer holds the cleared
    // condition.
    m_query.Terms().clear();
    m_condition.clear();
    showCondition();
}

void DataExportPage::exportResults()
{
    Dialogs& dialogs = Dialogs::instance();
    QString path = dialogs.saveFileName(QStringLiteral("原始数据导出"), ResultExport::fileDialogFilter());
    if (path.isEmpty())
        return;
    ResultExport::Format format;
    // An unknown suffix gets .xlsx added rather than replaced: "data" becomes "data.xlsx" and
    // "data.txt" becomes "data.txt.xlsx".
    if (!ResultExport::formatForPath(path, &format))
        path += QStringLiteral(".xlsx");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The progress callback only lets the window repaint, holding back user input, and always
    // returns true, so the export cannot be cancelled from here.
    const ResultExport::Outcome outcome = ResultExport(*m_ctx.info).write(path, request(), [](int, int) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    });
    QApplication::restoreOverrideCursor();
    // An error message comes first. With no error, written false means no result matched;
    // otherwise the page reports the count and every written file, joined with "、".
    if (!outcome.error.isEmpty())
        dialogs.warning(outcome.error);
    else if (!outcome.written)
        dialogs.information(QStringLiteral("没有符合条件的测试结果，未写入文件。"));
    else
        dialogs.information(QStringLiteral("已导出%1条测试结果到%2").arg(outcome.results).arg(outcome.files.join(QStringLiteral("、"))));
}
