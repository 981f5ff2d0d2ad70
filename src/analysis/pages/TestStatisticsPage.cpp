// The per-test statistics page.
#include "TestStatisticsPage.h"

#include "StatExport.h"
#include "StatTableModel.h"
#include "data/Database.h"
#include "shell/Dialogs.h"

#include <QChart>
#include <QChartView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLineSeries>
#include <QPushButton>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Builds a read-only grid that selects one whole row at a time, with alternating row colours and
// fixed 24-pixel rows.
QTableView* makeGrid(QAbstractItemModel* model, const char* name, QWidget* parent)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Names as wide as they are, the figures share the rest.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->horizontalHeader()->setMinimumSectionSize(70);
    grid->verticalHeader()->setDefaultSectionSize(24);
    // Every column stretches, and after each reset the first one is switched to fit its contents
    // once the model has columns; setTable always resets, so this also runs for the empty heading
    // tables.
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, [grid] {
        if (grid->model()->columnCount() > 0)
            grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    });
    grid->setAlternatingRowColors(true);
    return grid;
}

QPushButton* makeButton(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// m_stats is built from *ctx.info, so ctx.info must not be null; both models are children of the
// page.
TFrame10::TFrame10(const PageContext& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_stats(*ctx.info), m_tests(new StatTableModel(this)),
      m_factors(new StatTableModel(this))
{
    setObjectName(QStringLiteral("TFrame10"));
    resize(1180, 700);
    auto* layout = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    m_testBand = new QGroupBox(TestStatistics::testBandCaption(), this);
    m_testBand->setObjectName(QStringLiteral("testBand"));
    auto* testBox = new QVBoxLayout(m_testBand);
    m_testGrid = makeGrid(m_tests, "dxDBGrid1", m_testBand);
    testBox->addWidget(m_testGrid);
    auto* save1 = makeButton(QStringLiteral("保存到EXCEL"), "RzBitBtn1", m_testBand);
    testBox->addWidget(save1, 0, Qt::AlignRight);
    // Stretch factors 3 and 2 give the test band three fifths of the left column's height.
    left->addWidget(m_testBand, 3);

    m_factorBand = new QGroupBox(TestStatistics::factorBandCaption(), this);
    m_factorBand->setObjectName(QStringLiteral("factorBand"));
    auto* factorBox = new QVBoxLayout(m_factorBand);
    m_factorGrid = makeGrid(m_factors, "dxDBGrid2", m_factorBand);
    factorBox->addWidget(m_factorGrid);
    auto* save2 = makeButton(QStringLiteral("保存到EXCEL"), "RzBitBtn2", m_factorBand);
    factorBox->addWidget(save2, 0, Qt::AlignRight);
    left->addWidget(m_factorBand, 2);
    // The left column and the chart view share the page width equally, both with stretch 1.
    layout->addLayout(left, 1);

    // One red line through square markers, no legend; the x axis is the point's position. The
    // markers are drawn by the line itself from one small image: thousands of results draw in
    // milliseconds, where a marker item per point would take seconds.
    m_chart = new QChart;
    m_chart->setTitle(TestStatistics::chartTitle());
    m_chart->legend()->hide();
    m_line = new QLineSeries(m_chart);
    m_line->setPen(QPen(Qt::red, 2));
    const int markerSize = 8;
    // A filled red square whose 8-pixel side matches the marker size set below.
    QImage marker(markerSize, markerSize, QImage::Format_ARGB32_Premultiplied);
    marker.fill(Qt::red);
    m_line->setLightMarker(marker);
    m_line->setMarkerSize(markerSize);
    m_line->setPointsVisible(true);
    m_chart->addSeries(m_line);
    m_axisX = new QValueAxis(m_chart);
    // Whole-number labels, since the x values are point positions.
    m_axisX->setLabelFormat(QStringLiteral("%d"));
    m_axisY = new QValueAxis(m_chart);
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    m_line->attachAxis(m_axisX);
    m_line->attachAxis(m_axisY);
    auto* view = new QChartView(m_chart, this);
    view->setObjectName(QStringLiteral("DBChart1"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumWidth(420);
    layout->addWidget(view, 1);
    // Needs the series and both axes created above; an empty list sets the default 0–10 ranges.
    showTotals({});
    // The headings show before anything is read.
    m_tests->setTable({TestStatistics::testColumns(), {}});
    m_factors->setTable({TestStatistics::factorColumns(), {}});

    // Only the test grid reacts to clicks; a factor row chooses nothing.
    connect(m_testGrid, &QTableView::clicked, this, &TFrame10::dxDBGrid1Click);
    connect(save1, &QPushButton::clicked, this, &TFrame10::RzBitBtn1Click);
    connect(save2, &QPushButton::clicked, this, &TFrame10::RzBitBtn2Click);
}

void TFrame10::showError(const QString& what, const QString& message)
{
    Dialogs::instance().warning(what + message);
}

// On a read error the test grid is emptied, and the empty table drops the column headings too,
// before the message is shown; the factor grid and chart keep what they last showed.
void TFrame10::fill()
{
    try {
        m_tests->setTable(m_stats.testTable());
    } catch (const DbError& e) {
        m_tests->setTable({});
        showError(QStringLiteral("读取统计数据失败: "), e.message());
    }
}

// Reads the clicked row's "hmna" value by name from the model's table; an invalid index or an
// empty name leaves the whole page unchanged.
void TFrame10::dxDBGrid1Click(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString name = m_tests->table().value(index.row(), QStringLiteral("hmna")).toString();
    if (name.isEmpty())
        return;
    // The chosen test and the chart title change before the reads, so after a read error they name
    // the new test while the chart or factor grid may still show earlier data.
    m_test = name;
    m_chart->setTitle(TestStatistics::chartTitle(name));
    try {
        showTotals(m_stats.totals(name));
        m_factors->setTable(m_stats.factorTable(name));
    } catch (const DbError& e) {
        showError(QStringLiteral("读取统计数据失败: "), e.message());
    }
    // Set after the try, so the title follows the chosen test even on error; RzBitBtn2Click uses
    // this title as the sheet name.
    m_factorBand->setTitle(TestStatistics::factorBandCaption(name));
}

// Plots total i at position i+1. For totals 3, 7, 5 the points are (1,3), (2,7), (3,5); x spans
// 0–4, the spread of 4 gives a margin of max(1, 0.4) = 1, so y spans 2–8 before nice rounding.
void TFrame10::showTotals(const QList<double>& totals)
{
    QList<QPointF> points;
    points.reserve(totals.size());
    for (int i = 0; i < totals.size(); ++i)
        points << QPointF(i + 1, totals.at(i));
    m_line->replace(points);
    // With no totals the series has just been cleared, and fixed 0–10 ranges keep the empty
    // chart's axes readable.
    if (totals.isEmpty()) {
        m_axisX->setRange(0, 10);
        m_axisX->setTickCount(6);
        m_axisY->setRange(0, 10);
        return;
    }
    const auto [lo, hi] = std::minmax_element(totals.begin(), totals.end());
    // A tenth of the spread, but at least 1, so equal totals (spread 0) still get a y range of
    // non-zero height.
    const double margin = qMax(1.0, (*hi - *lo) * 0.1);
    // One empty position on each side keeps the first and last markers off the axis edges.
    m_axisX->setRange(0, totals.size() + 1);
    m_axisX->applyNiceNumbers(); // whole positions on the ticks
    m_axisY->setRange(*lo - margin, *hi + margin);
    m_axisY->applyNiceNumbers();
}

void TFrame10::RzBitBtn1Click()
{
    // The sheet is named after the fixed test band caption.
    exportStatTable(m_tests->table(), QStringLiteral("保存到EXCEL"), TestStatistics::testBandCaption());
}

void TFrame10::RzBitBtn2Click()
{
    // Uses the factor band's current title, which names the chosen test once one has been clicked.
    exportStatTable(m_factors->table(), QStringLiteral("保存到EXCEL"), m_factorBand->title());
}
