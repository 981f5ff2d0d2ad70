// The grouped summary page.
#include "GroupedSummaryPage.h"

#include "StatExport.h"
#include "StatTableModel.h"
#include "data/Database.h"
#include "shell/Dialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFrame18::TFrame18(const PageContext& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_summary(*ctx.info), m_model(new StatTableModel(this))
{
    setObjectName(QStringLiteral("TFrame18"));
    resize(1000, 680);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* group = new QGroupBox(GroupedSummary::title(), this);
    group->setObjectName(QStringLiteral("RzCheckGroup1"));
    auto* boxes = new QHBoxLayout(group);
    // The boxes follow categoryCaptions in order and are named category0, category1 and so on;
    // categories() depends on that order.
    int n = 0;
    for (const QString& caption : GroupedSummary::categoryCaptions()) {
        auto* box = new QCheckBox(caption, group);
        box->setObjectName(QStringLiteral("category%1").arg(n++));
        boxes->addWidget(box);
        m_boxes << box;
    }
    top->addWidget(group, 1);
    auto* run = new QPushButton(QStringLiteral("开始汇总查询"), this);
    run->setObjectName(QStringLiteral("RzBitBtn2"));
    auto* save = new QPushButton(QStringLiteral("导出到EXCEL"), this);
    save->setObjectName(QStringLiteral("RzBitBtn1"));
    top->addWidget(run);
    top->addWidget(save);
    layout->addLayout(top);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
    m_grid->setModel(m_model);
    // Rows are selected whole and cells cannot be edited; the grid only displays the model's
    // table.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    layout->addWidget(m_grid, 1);

    connect(run, &QPushButton::clicked, this, &TFrame18::RzBitBtn2Click);
    connect(save, &QPushButton::clicked, this, &TFrame18::RzBitBtn1Click);
}

SummaryCategories TFrame18::categories() const
{
    SummaryCategories c;
    // Reads the first four boxes by position as group, age, sex and factor, so categoryCaptions
    // must list at least four captions in that order.
    c.byGroup = m_boxes.at(0)->isChecked();
    c.byAge = m_boxes.at(1)->isChecked();
    c.bySex = m_boxes.at(2)->isChecked();
    c.byFactor = m_boxes.at(3)->isChecked();
    return c;
}

void TFrame18::RzBitBtn2Click()
{
    try {
        m_model->setTable(m_summary.run(categories()));
    } catch (const DbError& e) {
        // On a database error the grid is emptied, so neither the grid nor a later export shows
        // the previous summary.
        m_model->setTable({});
        Dialogs::instance().warning(QStringLiteral("汇总查询失败: ") + e.message());
    }
}

void TFrame18::RzBitBtn1Click()
{
    // Exports whatever the model holds: the last successful summary, or an empty table before any
    // run or after a failed one.
    exportStatTable(m_model->table(), QStringLiteral("导出到EXCEL"), QStringLiteral("多项数据分析"));
}
