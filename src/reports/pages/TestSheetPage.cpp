// The test-sheet page.
#include "TestSheetPage.h"

#include "ReportPageParts.h"
#include "data/Database.h"
#include "data/LazyQueryModel.h"
#include "reports/TestSheet.h"
#include "shell/Dialogs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// One selection for the whole program: every TFrame5 reads and writes this variable, and it
// survives the page itself.
static TFrame5::Selection s_selection;

TFrame5::Selection TFrame5::selection()
{
    return s_selection;
}

void TFrame5::resetSelection()
{
    // Back to id 0 and an empty test name.
    s_selection = {};
}

TFrame5::TFrame5(const PageContext& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx),
      m_search(this, ctx.info, TestSheet::configureQuery, [](const QString& c) { return TestSheet::listSql(c); }),
      m_results(new LazyQueryModel(this))
{
    setObjectName(QStringLiteral("TFrame5"));
    // The starting size of the page; the layout below fills it.
    resize(1180, 700);
    using F = LazyQueryModel::Format;
    // The newest result comes first, as on the result maintenance page.
    m_results->setKeyColumn(QStringLiteral("id"), Qt::DescendingOrder);
    m_results->setAlignment(Qt::AlignCenter);
    m_results->setColumns({
        {QStringLiteral("id"), QStringLiteral("测试单号")},
        {QStringLiteral("userid"), QStringLiteral("用户ID")},
        {QStringLiteral("username"), QStringLiteral("用户姓名")},
        {QStringLiteral("timeing"), QStringLiteral("测试时间"), F::DateTime},
        {QStringLiteral("hmna"), QStringLiteral("测试项目")},
        {QStringLiteral("tmc"), QStringLiteral("题目数")},
        {QStringLiteral("sumcount"), QStringLiteral("总得分"), F::Number},
        {QStringLiteral("maxavgcount"), QStringLiteral("分制"), F::Number},
        {QStringLiteral("avgcount"), QStringLiteral("平均分"), F::Number},
        {QStringLiteral("type"), QStringLiteral("测试结论")},
        {QStringLiteral("bgr"), QStringLiteral("报告人")},
    });
    // Queued, so the warning appears after the view has finished asking for rows, not in the
    // middle of its painting.
    connect(m_results, &LazyQueryModel::readFailed, this, [](const QString& message) {
        Dialogs::instance().warning(QStringLiteral("读取测试结果失败: ") + message);
    }, Qt::QueuedConnection);

    auto* group = new QGroupBox(QStringLiteral("测试单打印"), this);
    auto* groupLayout = new QVBoxLayout(group);
    auto* buttons = new QHBoxLayout;
    auto* find = new QPushButton(QStringLiteral("查找"), group);
    find->setObjectName(QStringLiteral("RzBitBtn1"));
    auto* print = new QPushButton(QStringLiteral("打印"), group);
    print->setObjectName(QStringLiteral("RzBitBtn2"));
    buttons->addWidget(find);
    buttons->addWidget(print);
    buttons->addStretch();
    groupLayout->addLayout(buttons);
    m_grid = makeListGrid(QStringLiteral("RzDBGrid1"), m_results, group);
    // Ten widths for eleven columns; "bgr" keeps the default width.
    const int widths[] = {60, 80, 80, 130, 150, 55, 60, 50, 60, 200};
    for (int i = 0; i < 10; ++i)
        m_grid->setColumnWidth(i, widths[i]);
    groupLayout->addWidget(m_grid);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);

    connect(find, &QPushButton::clicked, this, &TFrame5::RzBitBtn1Click);
    connect(print, &QPushButton::clicked, this, &TFrame5::RzBitBtn2Click);
    connect(m_grid, &QTableView::clicked, this, &TFrame5::RzDBGrid1CellClick);
}

TFrame5::~TFrame5() = default;

void TFrame5::fill()
{
    m_search.query().setDateTimeCompart(m_ctx.info->dialect().dateDelimiter());
    openResults(m_search.sql());
}

// Shows a warning and returns false when the statement fails. Returns true once the model has
// opened it.
bool TFrame5::openResults(const QString& sql)
{
    try {
        m_results->open(*m_ctx.info, sql);
    } catch (const DbError& e) {
        Dialogs::instance().warning(QStringLiteral("读取测试结果失败: ") + e.message());
        return false;
    }
    return true;
}

void TFrame5::RzBitBtn1Click()
{
    m_search.find([this](const QString& sql) { return openResults(sql); });
}

void TFrame5::RzDBGrid1CellClick(const QModelIndex& index)
{
    // An invalid index (a click outside any row) leaves the last selection as it was.
    if (!index.isValid())
        return;
    const QVariant id = m_results->value(index.row(), QStringLiteral("id"));
    // A null id is stored as 0, the same as having no selection.
    s_selection.id = id.isNull() ? 0 : id.toInt();
    s_selection.testName = m_results->value(index.row(), QStringLiteral("hmna")).toString();
}

void TFrame5::RzBitBtn2Click()
{
    try {
        // Prints the result clicked last, not whichever row is current now. The selection survives
        // a new search and a reopening of the page, and with no click since the start or a reset,
        // id 0 is read.
        const TestSheetData data = TestSheet::read(*m_ctx.info, m_ctx.bank, s_selection.id);
        // m_lastReport is replaced only when both reading and building succeed; after a DbError
        // the previous report stays.
        m_lastReport = TestSheet::build(data, reportpages::unitName(m_ctx));
    } catch (const DbError& e) {
        Dialogs::instance().warning(QStringLiteral("读取测试结果失败: ") + e.message());
        return;
    }
    // The preview works from the stored report, so lastReport() afterwards returns exactly what
    // was shown.
    reportpages::preview(*m_lastReport);
}
