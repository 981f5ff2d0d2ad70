// Registration query page: click-driven detail grids and the edit of one row per grid.
#include "RegistrationQueryPage.h"

#include "data/DbError.h"
#include "shell/Dialogs.h"
#include "subjects/RowEditModel.h"

#include <QAbstractItemDelegate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The two captions of every grid's toggle button. setEditing switches between them, so the text is
// the only visible sign that the grid's model holds a row in edit.
const QString kEdit = QStringLiteral("修改记录");
const QString kSave = QStringLiteral("保存记录");

// Date columns get the model's Date format; every other kind is shown as plain text.
LazyQueryModel::Format formatOf(RegistrationRecords::Kind kind)
{
    return kind == RegistrationRecords::Kind::Date ? LazyQueryModel::Format::Date : LazyQueryModel::Format::Plain;
}
} // namespace

TFrame13::TFrame13(const PageContext& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_records(*ctx.info),
      m_search(this, ctx.info, RegistrationRecords::configureQuery,
               [](const QString& c) { return RegistrationRecords::childrenSql(c); })
{
    setObjectName(QStringLiteral("TFrame13"));

    m_queryButton = new QPushButton(QStringLiteral("查询用户"), this);
    m_queryButton->setObjectName(QStringLiteral("queryButton"));
    connect(m_queryButton, &QPushButton::clicked, this, &TFrame13::queryUsers);

    auto* left = new QSplitter(Qt::Vertical, this);
    // Children, visits and contacts are stacked on the left, and answers sit alone on the right.
    // The panels must be built before the clicked signals below are connected, because view()
    // reads the panels that buildPanel fills.
    left->addWidget(buildPanel(Grid::Children, "childrenGrid"));
    left->addWidget(buildPanel(Grid::Visits, "visitsGrid"));
    left->addWidget(buildPanel(Grid::Contacts, "contactsGrid"));
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(buildPanel(Grid::Answers, "answersGrid"));
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    // The starting split is 660 + 580 = 1240, the width passed to resize below.
    split->setSizes({660, 580});

    auto* top = new QHBoxLayout;
    top->addWidget(m_queryButton);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    resize(1240, 740);
    // Only these two grids drive loading. A click in contacts or answers changes nothing else.
    connect(view(Grid::Children), &QTableView::clicked, this, &TFrame13::childClicked);
    connect(view(Grid::Visits), &QTableView::clicked, this, &TFrame13::visitClicked);
}

QWidget* TFrame13::buildPanel(Grid grid, const char* name)
{
    // panel() indexes the four-slot array by the enum's value, so every Grid value must be below
    // 4. The widths table further down depends on the same rule.
    Panel& p = panel(grid);
    p.grid = grid;
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    auto* caption = new QLabel(RegistrationRecords::panelCaption(grid), box);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    p.toggle = new QPushButton(kEdit, box);
    p.toggle->setObjectName(QLatin1String(name) + QStringLiteral("Toggle"));
    header->addWidget(caption);
    header->addStretch(1);
    header->addWidget(p.toggle);
    layout->addLayout(header);

    // The key column "id" is what post() reads from the edit row to tell m_records which record to
    // update.
    p.model = new RowEditModel(this);
    p.model->setKeyColumn(QStringLiteral("id"));
    QList<LazyQueryModel::Column> columns;
    for (const RegistrationRecords::Column& c : RegistrationRecords::columns(grid))
        columns.append({c.name, c.caption, formatOf(c.kind)});
    p.model->setColumns(columns);
    p.model->setEditableColumns(RegistrationRecords::editableColumns(grid));
    // The warning is queued, so it is shown after the model's read has returned rather than in the
    // middle of it.
    connect(p.model, &LazyQueryModel::readFailed, this, [](const QString& message) {
        Dialogs::instance().warning(QStringLiteral("读取登记信息失败: ") + message);
    }, Qt::QueuedConnection);

    p.view = new QTableView(box);
    p.view->setObjectName(QLatin1String(name));
    p.view->setModel(p.model);
    p.view->setSelectionBehavior(QAbstractItemView::SelectRows);
    p.view->setSelectionMode(QAbstractItemView::SingleSelection);
    p.view->setEditTriggers(QAbstractItemView::AllEditTriggers);
    p.view->setAlternatingRowColors(true);
    p.view->verticalHeader()->setDefaultSectionSize(22);
    p.view->horizontalHeader()->setStretchLastSection(true);
    // Widths that show every heading and value whole; the last column takes the rest.
    static const QList<int> widths[] = {{100, 100, 50, 100}, {50, 100, 70, 70, 110, 60}, {80, 110, 90}, {170}};
    // Only the listed leading columns get a fixed width. Any further columns keep the default, and
    // the last one stretches.
    const QList<int>& gridWidths = widths[size_t(grid)];
    for (int c = 0; c < gridWidths.size(); ++c)
        p.view->setColumnWidth(c, gridWidths.at(c));
    if (grid == Grid::Answers) {
        // The questions are long: they wrap in their cells instead of being cut off.
        p.view->setWordWrap(true);
        p.view->setTextElideMode(Qt::ElideNone);
    }
    layout->addWidget(p.view, 1);

    connect(p.toggle, &QPushButton::clicked, this, [this, grid] { toggleEdit(grid); });
    // Moving the current row away from a row in edit posts that row (see currentRowChanged).
    connect(p.view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, grid](const QModelIndex& current) { currentRowChanged(grid, current.row()); });
    return box;
}

void TFrame13::fill()
{
    // The builder must know the engine's date delimiter before it writes any date condition into
    // the children SQL.
    query().setDateTimeCompart(m_ctx.info->dialect().dateDelimiter());
    open(Grid::Children, childrenSql());
}

// On a read error, the grid is emptied, its button goes back to "修改记录" and false is returned to
// the caller. On success, the button is also reset and the first row becomes current, so
// toggleEdit has a row to start from. An empty result leaves no current row.
bool TFrame13::open(Grid grid, const QString& sql, const QVariantList& params)
{
    Panel& p = panel(grid);
    try {
        p.model->open(*m_ctx.info, sql, params);
    } catch (const DbError& e) {
        Dialogs::instance().warning(QStringLiteral("读取登记信息失败: ") + e.message());
        p.model->clear();
        setEditing(grid, false);
        return false;
    }
    setEditing(grid, false);
    if (grid == Grid::Answers)
        p.view->resizeRowsToContents();
    if (p.model->rowCount() > 0)
        p.view->selectionModel()->setCurrentIndex(p.model->index(0, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

void TFrame13::queryUsers()
{
    // A children row still in edit is posted first. If it is refused, the search does not run and
    // the typed values stay.
    if (!post(Grid::Children))
        return;
    // The search hands each SQL it builds to open, and open's result tells the search whether the
    // list opened.
    m_search.find([this](const QString& sql) { return open(Grid::Children, sql); });
}

void TFrame13::childClicked(const QModelIndex& index)
{
    // Reloading visits would drop a pending visits edit, so that edit is posted first. The clicked
    // child's "mzh" is the only parameter.
    if (!index.isValid() || !post(Grid::Visits))
        return;
    const QVariant mzh = model(Grid::Children)->value(index.row(), QStringLiteral("mzh"));
    open(Grid::Visits, RegistrationRecords::visitsSql(), RegistrationRecords::visitsParams(mzh));
}

void TFrame13::visitClicked(const QModelIndex& index)
{
    // Both detail grids are posted before either reloads. If contacts is refused, answers is not
    // even tried.
    if (!index.isValid() || !post(Grid::Contacts) || !post(Grid::Answers))
        return;
    RowEditModel* visits = model(Grid::Visits);
    // One parameter list, built from the visit's "mzh" and "hwno", serves both detail queries.
    const QVariantList params = RegistrationRecords::visitDetailParams(
        visits->value(index.row(), QStringLiteral("mzh")), visits->value(index.row(), QStringLiteral("hwno")));
    open(Grid::Contacts, RegistrationRecords::contactsSql(), params);
    open(Grid::Answers, RegistrationRecords::answersSql(), params);
}

void TFrame13::toggleEdit(Grid grid)
{
    Panel& p = panel(grid);
    // The first press starts an edit on the current row. If beginEdit refuses, for example when no
    // row is current (-1), the button keeps "修改记录". The second press posts.
    if (!p.model->isEditing()) {
        const int row = p.view->currentIndex().row();
        if (p.model->beginEdit(row))
            setEditing(grid, true);
        return;
    }
    post(grid);
}

bool TFrame13::post(Grid grid)
{
    Panel& p = panel(grid);
    if (!p.model->isEditing())
        return true;
    // A cell still being typed in belongs to the row.
    for (int column = 0; column < p.model->columnCount(); ++column) {
        if (QWidget* editor = p.view->indexWidget(p.model->index(p.model->editRow(), column))) {
            emit p.view->itemDelegate()->commitData(editor);
            emit p.view->itemDelegate()->closeEditor(editor);
        }
    }
    QVariantList values;
    // convert returns an empty string when every text converts into values. Otherwise its message
    // is shown, nothing is written and the row stays in edit.
    const QString invalid = RegistrationRecords::convert(grid, p.model->editTexts(), &values);
    if (!invalid.isEmpty()) {
        Dialogs::instance().warning(invalid);
        return false;
    }
    try {
        m_records.update(grid, p.model->value(p.model->editRow(), QStringLiteral("id")), values);
    } catch (const DbError& e) {
        // The row stays in edit and the button keeps "保存记录": the next press tries again.
        Dialogs::instance().warning(m_records.refusalText(e, grid));
        return false;
    }
    // The cached row takes the new values only after the database update succeeded.
    p.model->acceptEdit(values);
    setEditing(grid, false);
    return true;
}

void TFrame13::currentRowChanged(Grid grid, int row)
{
    Panel& p = panel(grid);
    // The guard skips the signal caused by putting the selection back below. Moves that stay on
    // the edit row are ignored too.
    if (m_restoring || !p.model->isEditing() || row == p.model->editRow())
        return;
    // Leaving the row in edit posts it, as a dataset does when it scrolls.
    const int editRow = p.model->editRow();
    // For example, with row 2 in edit, a click on row 5 posts row 2. If that post is refused, the
    // selection is put back on row 2, and the resulting currentRowChanged(2) returns early.
    if (!post(grid)) {
        m_restoring = true;
        p.view->selectionModel()->setCurrentIndex(p.model->index(editRow, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_restoring = false;
    }
}

void TFrame13::setEditing(Grid grid, bool editing)
{
    // Only the caption changes here. Whether a row is in edit is kept by the model.
    panel(grid).toggle->setText(editing ? kSave : kEdit);
}
