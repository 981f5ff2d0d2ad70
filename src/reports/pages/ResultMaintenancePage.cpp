// Result maintenance page.
#include "ResultMaintenancePage.h"

#include "data/Database.h"
#include "data/LazyQueryModel.h"
#include "shell/Dialogs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Both toggle buttons use these two captions, and setToggle is what switches a button between them
// after it is built.
static const QString editCaption = QStringLiteral("修改");
static const QString saveCaption = QStringLiteral("保存");

// m_store works on the page's database (ctx.info), and m_search gets this page's query setup and
// list statement; both grid models are children of the page.
TFrame2::TFrame2(const PageContext& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_store(*ctx.info),
      m_search(this, ctx.info, ResultMaintenance::configureQuery,
               [](const QString& c) { return ResultMaintenance::listSql(c); }),
      m_results(new LazyQueryModel(this)), m_factors(new LazyQueryModel(this)) {
    setObjectName(QStringLiteral("TFrame2"));
    using F = LazyQueryModel::Format;
    // Newest first, as the list statement orders it; the chunks follow the same order.
    m_results->setKeyColumn(QStringLiteral("id"), Qt::DescendingOrder);
    // Eleven columns; a column named here must also come back from the list statement for a grid
    // cell to show it.
    m_results->setAlignment(Qt::AlignCenter);
    m_results->setColumns({
        {QStringLiteral("id"), QStringLiteral("测试ID")},
        {QStringLiteral("userid"), QStringLiteral("用户ID")},
        {QStringLiteral("username"), QStringLiteral("用户姓名")},
        {QStringLiteral("timeing"), QStringLiteral("测试时间"), F::DateTime},
        {QStringLiteral("hmna"), QStringLiteral("测试项目")},
        {QStringLiteral("tmc"), QStringLiteral("试题数")},
        {QStringLiteral("sumcount"), QStringLiteral("总得分"), F::Number},
        {QStringLiteral("maxavgcount"), QStringLiteral("分制"), F::Number},
        {QStringLiteral("avgcount"), QStringLiteral("平均分"), F::Number},
        {QStringLiteral("type"), QStringLiteral("结论")},
        {QStringLiteral("bgr"), QStringLiteral("报告人")},
    });
    // Factor rows carry their own key "id", which postFactor saves by; "jgid" is the result they
    // belong to.
    m_factors->setKeyColumn(QStringLiteral("id"));
    m_factors->setAlignment(Qt::AlignCenter);
    m_factors->setColumns({
        {QStringLiteral("jgid"), QStringLiteral("测试ID")},
        {QStringLiteral("hmna"), QStringLiteral("因子名称")},
        {QStringLiteral("sumcount"), QStringLiteral("总得分"), F::Number},
        {QStringLiteral("avgcount"), QStringLiteral("平均分"), F::Number},
        {QStringLiteral("type"), QStringLiteral("结论")},
    });
    // Queued: a view asks for more rows while it paints, no place for a message box.
    connect(m_results, &LazyQueryModel::readFailed, this, [](const QString& message) {
        Dialogs::instance().message(Dialogs::Icon::Warning, Dialogs::Buttons::Ok,
                                    QStringLiteral("读取测试结果失败: ") + message);
    }, Qt::QueuedConnection);
    connect(m_factors, &LazyQueryModel::readFailed, this, [](const QString& message) {
        Dialogs::instance().message(Dialogs::Icon::Warning, Dialogs::Buttons::Ok,
                                    QStringLiteral("读取因子结果失败: ") + message);
    }, Qt::QueuedConnection);
    // The UI is built last because the grids are made over the two models configured above.
    buildUi();
}

TFrame2::~TFrame2() = default;

void TFrame2::buildUi() {
    auto* group = new QGroupBox(QStringLiteral("结果测评维护"), this);
    auto* groupLayout = new QVBoxLayout(group);

    auto* buttons = new QHBoxLayout;
    // Creates one button in the group, gives it an object name and appends it to the button row,
    // so the buttons appear in the order of the calls below.
    auto button = [group, buttons](const char* name, const QString& text) {
        auto* b = new QPushButton(text, group);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    connect(button("findButton", QStringLiteral("查找")), &QPushButton::clicked, this,
            &TFrame2::RzBitBtn1Click);
    connect(button("deleteButton", QStringLiteral("删除")), &QPushButton::clicked, this,
            &TFrame2::RzBitBtn2Click);
    connect(button("refreshButton", QStringLiteral("刷新")), &QPushButton::clicked, this,
            &TFrame2::RzBitBtn3Click);
    buttons->addStretch();
    groupLayout->addLayout(buttons);

    m_resultGrid = makeListGrid(QStringLiteral("resultGrid"), m_results, group);
    // Widths for the first ten of the eleven result columns; the last column ("bgr") keeps the
    // view's default width.
    const int widths[] = {60, 80, 80, 130, 150, 55, 60, 50, 60, 200};
    for (int i = 0; i < 10; ++i)
        m_resultGrid->setColumnWidth(i, widths[i]);
    m_factorGrid = makeListGrid(QStringLiteral("factorGrid"), m_factors, group);
    // Only the first four of the five factor columns get a width; "type" keeps the default.
    const int factorWidths[] = {60, 120, 60, 60};
    for (int i = 0; i < 4; ++i)
        m_factorGrid->setColumnWidth(i, factorWidths[i]);

    m_headerPanel = new QGroupBox(QStringLiteral("测试评论编辑:"), group);
    m_headerPanel->setObjectName(QStringLiteral("headerPanel"));
    auto* headerLayout = new QGridLayout(m_headerPanel);
    m_reporterEdit = new QLineEdit(m_headerPanel);
    m_reporterEdit->setObjectName(QStringLiteral("reporterEdit"));
    // The reporter name is limited to 50 characters as it is typed.
    m_reporterEdit->setMaxLength(50);
    m_conclusionMemo = new QPlainTextEdit(m_headerPanel);
    m_conclusionMemo->setObjectName(QStringLiteral("conclusionMemo"));
    m_headerToggle = new QPushButton(editCaption, m_headerPanel);
    m_headerToggle->setObjectName(QStringLiteral("headerToggle"));
    headerLayout->addWidget(new QLabel(QStringLiteral("报告人:"), m_headerPanel), 0, 0);
    headerLayout->addWidget(m_reporterEdit, 0, 1);
    headerLayout->addWidget(m_headerToggle, 0, 2);
    headerLayout->addWidget(new QLabel(QStringLiteral("结论:"), m_headerPanel), 1, 0, Qt::AlignTop);
    headerLayout->addWidget(m_conclusionMemo, 1, 1, 1, 2);

    m_factorPanel = new QGroupBox(QStringLiteral("测试因子结论浏览:"), group);
    m_factorPanel->setObjectName(QStringLiteral("factorPanel"));
    auto* factorLayout = new QGridLayout(m_factorPanel);
    m_factorLabel = new QLabel(m_factorPanel);
    m_factorLabel->setObjectName(QStringLiteral("factorLabel"));
    m_factorMemo = new QPlainTextEdit(m_factorPanel);
    m_factorMemo->setObjectName(QStringLiteral("factorMemo"));
    // The factor toggle starts with the save caption, which matches m_factorOffersEdit being false
    // at start.
    m_factorToggle = new QPushButton(saveCaption, m_factorPanel);
    m_factorToggle->setObjectName(QStringLiteral("factorToggle"));
    factorLayout->addWidget(m_factorLabel, 0, 0);
    factorLayout->addWidget(m_factorToggle, 0, 1, Qt::AlignRight);
    factorLayout->addWidget(m_factorMemo, 1, 0, 1, 2);
    // The header panel shows at first; a click on a "type" cell in one of the grids decides which
    // of the two panels is visible.
    m_factorPanel->hide();

    auto* lower = new QHBoxLayout;
    // Below the result grid, the factor grid and the edit panels share the width 3 to 2.
    lower->addWidget(m_factorGrid, 3);
    auto* panels = new QVBoxLayout;
    panels->addWidget(m_headerPanel);
    panels->addWidget(m_factorPanel);
    lower->addLayout(panels, 2);

    groupLayout->addWidget(m_resultGrid, 3);
    groupLayout->addLayout(lower, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);

    connect(m_headerToggle, &QPushButton::clicked, this, &TFrame2::RzBitBtn4Click);
    connect(m_factorToggle, &QPushButton::clicked, this, &TFrame2::RzBitBtn5Click);
    connect(m_resultGrid, &QTableView::clicked, this, &TFrame2::RzDBGrid1CellClick);
    connect(m_factorGrid, &QTableView::clicked, this, &TFrame2::RzDBGrid2CellClick);
    // Every change of the current row, by mouse or keyboard, goes through resultRowChanged; a
    // cleared selection arrives as row -1.
    connect(m_resultGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { resultRowChanged(current.isValid() ? current.row() : -1); });
    connect(m_factorGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { factorRowChanged(current.isValid() ? current.row() : -1); });
    // Typing into a bound field puts its row into edit, as the toggles would.
    auto headerTyped = [this] {
        // m_loading filters out the changes showHeader and showFactor make:
        // QPlainTextEdit::textChanged also fires on setPlainText, which would otherwise mark a
        // freshly shown row as edited.
        if (!m_loading && m_row >= 0)
            m_headerEditing = true;
    };
    connect(m_reporterEdit, &QLineEdit::textEdited, this, headerTyped);
    connect(m_conclusionMemo, &QPlainTextEdit::textChanged, this, headerTyped);
    connect(m_factorMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading && m_factorRow >= 0)
            m_factorEditing = true;
    });
}

// The date delimiter is set on the query first, then the current list statement is opened.
void TFrame2::fill() {
    query().setDateTimeCompart(m_ctx.info->dialect().dateDelimiter());
    openResults(listSql());
}

// Unsaved typing is dropped here, so callers that keep it call postPending first. Even when
// opening fails, the page moves to whatever rows the model holds, or to no row.
bool TFrame2::openResults(const QString& sql) {
    m_headerEditing = false;
    m_factorEditing = false;
    bool ok = true;
    try {
        m_results->open(*m_ctx.info, sql);
    } catch (const DbError& e) {
        Dialogs::instance().message(Dialogs::Icon::Warning, Dialogs::Buttons::Ok,
                                    QStringLiteral("读取测试结果失败: ") + e.message());
        ok = false;
    }
    // Row 0 is the newest result, given the descending key order.
    moveTo(m_results->rowCount() > 0 ? 0 : -1);
    return ok;
}

// m_syncing keeps the currentRowChanged handlers from treating this programmatic selection as a
// user move. Without it, each move would post edits and call moveTo again.
void TFrame2::selectGridRow(QTableView* grid, int row) {
    m_syncing = true;
    if (row >= 0) {
        const QModelIndex index = grid->model()->index(row, 0);
        grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
        grid->scrollTo(index);
    } else {
        grid->selectionModel()->clearSelection();
    }
    m_syncing = false;
}

// m_row is set before the grid is selected, so the handler's row == m_row check would also stop a
// re-entry.
void TFrame2::moveTo(int row) {
    m_row = row;
    selectGridRow(m_resultGrid, row);
    ADOQuery1AfterScroll();
}

// Runs after every move of the result row. It takes that row's id (0 when there is no row), drops
// edit flags, refills the header fields, reopens the factor list for that id and moves to its
// first factor.
void TFrame2::ADOQuery1AfterScroll() {
    m_selectedId = m_row >= 0 ? m_results->value(m_row, QStringLiteral("id")).toInt() : 0;
    m_headerEditing = false;
    m_factorEditing = false;
    showHeader();
    try {
        m_factors->open(*m_ctx.info, ResultMaintenance::factorSql(), {m_selectedId});
    } catch (const DbError& e) {
        // On failure the factor list is emptied, so factor rows of the previous result do not
        // remain beside the new one.
        m_factors->clear();
        Dialogs::instance().message(Dialogs::Icon::Warning, Dialogs::Buttons::Ok,
                                    QStringLiteral("读取因子结果失败: ") + e.message());
    }
    moveFactorTo(m_factors->rowCount() > 0 ? 0 : -1);
}

void TFrame2::moveFactorTo(int row) {
    m_factorRow = row;
    selectGridRow(m_factorGrid, row);
    showFactor();
}

void TFrame2::showHeader() {
    // m_loading stays set while both fields are filled, so the typing handlers do not start an
    // edit.
    m_loading = true;
    m_reporterEdit->setText(m_results->value(m_row, QStringLiteral("bgr")).toString());
    m_conclusionMemo->setPlainText(m_results->value(m_row, QStringLiteral("type")).toString());
    m_loading = false;
}

void TFrame2::showFactor() {
    m_loading = true;
    m_factorMemo->setPlainText(m_factors->value(m_factorRow, QStringLiteral("type")).toString());
    m_loading = false;
}

// A user move to another result row first posts the pending header and factor edits. If posting
// fails, the grid is put back on m_row, so the grid and the page's row keep agreeing and the typed
// text stays in the fields.
void TFrame2::resultRowChanged(int row) {
    if (m_syncing || row == m_row)
        return;
    // Leaving a row saves what was typed into it.
    if (!postPending()) {
        selectGridRow(m_resultGrid, m_row);
        return;
    }
    moveTo(row);
}

void TFrame2::factorRowChanged(int row) {
    if (m_syncing || row == m_factorRow)
        return;
    // Moving between factor rows posts only the factor conclusion; the header edit stays pending.
    if (!postFactor()) {
        selectGridRow(m_factorGrid, m_factorRow);
        return;
    }
    moveFactorTo(row);
}

// Does nothing and reports success when the header was not edited. After a successful save, the
// cached row is changed in place, so the grid shows the new values without another query. An empty
// field is cached as null.
bool TFrame2::postHeader() {
    if (!m_headerEditing)
        return true;
    const QString reporter = m_reporterEdit->text();
    const QString conclusion = m_conclusionMemo->toPlainText();
    try {
        m_store.saveHeader(m_selectedId, reporter, conclusion);
    } catch (const DbError& e) {
        Dialogs::instance().message(Dialogs::Icon::Warning, Dialogs::Buttons::Ok,
                                    QStringLiteral("保存数据失败,请重新保存!\n") + e.message());
        return false;
    }
    QVariantList values = m_results->rowValues(m_row);
    const int bgr = m_results->fieldIndex(QStringLiteral("bgr"));
    const int type = m_results->fieldIndex(QStringLiteral("type"));
    // fieldIndex gives a negative number when the column is not in the model, and then that value
    // is left alone.
    if (bgr >= 0)
        values[bgr] = reporter.isEmpty() ? QVariant() : QVariant(reporter);
    if (type >= 0)
        values[type] = conclusion.isEmpty() ? QVariant() : QVariant(conclusion);
    m_results->setRowValues(m_row, values);
    m_headerEditing = false;
    return true;
}

// Mirrors postHeader for the current factor row: it saves by the factor's own "id" and patches the
// cached "type" only after the store accepted it.
bool TFrame2::postFactor() {
    if (!m_factorEditing)
        return true;
    const QString conclusion = m_factorMemo->toPlainText();
    try {
        m_store.saveFactorConclusion(m_factors->value(m_factorRow, QStringLiteral("id")).toInt(), conclusion);
    } catch (const DbError& e) {
        Dialogs::instance().message(Dialogs::Icon::Warning, Dialogs::Buttons::Ok,
                                    QStringLiteral("保存数据失败,请重新保存!\n") + e.message());
        return false;
    }
    QVariantList values = m_factors->rowValues(m_factorRow);
    const int type = m_factors->fieldIndex(QStringLiteral("type"));
    if (type >= 0)
        values[type] = conclusion.isEmpty() ? QVariant() : QVariant(conclusion);
    m_factors->setRowValues(m_factorRow, values);
    m_factorEditing = false;
    return true;
}

// The header is posted first. If that fails, the factor edit is not tried. Only after both succeed
// do the toggles return to their starting state ("修改" for the header, "保存" for the factors).
bool TFrame2::postPending() {
    if (!postHeader() || !postFactor())
        return false;
    setToggle(m_headerToggle, &m_headerOffersEdit, true);
    setToggle(m_factorToggle, &m_factorOffersEdit, false);
    return true;
}

// Search starts only once pending edits are saved. A failed save keeps the user on the current
// row.
void TFrame2::RzBitBtn1Click() {
    if (!postPending())
        return;
    // m_search builds the statement, and openResults runs it; its bool tells whether the list
    // opened.
    m_search.find([this](const QString& sql) { return openResults(sql); });
}

void TFrame2::RzBitBtn2Click() {
    // m_selectedId is 0 when there is no current row.
    if (m_selectedId == 0)
        return;
    if (!Dialogs::instance().okCancel(QStringLiteral("确定要删除选定记录？"), Dialogs::Icon::Warning))
        return;
    // The row and its id are read again here, so the deletion uses the row the page is on at this
    // moment.
    const int row = m_row;
    m_selectedId = m_results->value(row, QStringLiteral("id")).toInt();
    try {
        m_store.deleteResult(m_selectedId);
    } catch (const DbError& e) {
        Dialogs::instance().message(Dialogs::Icon::Warning, Dialogs::Buttons::Ok,
                                    QStringLiteral("删除失败,该测试结果没有删除: ") + e.message());
        return;
    }
    // Whatever was typed into the deleted result goes with it.
    m_headerEditing = false;
    m_factorEditing = false;
    setToggle(m_headerToggle, &m_headerOffersEdit, true);
    setToggle(m_factorToggle, &m_factorOffersEdit, false);
    // The row is removed from the model's cache without a requery. If it was the last loaded row
    // and more rows remain in the database, one more chunk is fetched so that a row can take its
    // place.
    m_results->removeCachedRow(row);
    if (row >= m_results->rowCount() && m_results->canFetchMore())
        m_results->fetchMore();
    // Stays on the same index, or on the new last row. For example, with 5 rows, deleting row 4
    // leaves 4 rows and moves to row 3; deleting the only row moves to -1.
    moveTo(qMin(row, m_results->rowCount() - 1));
}

void TFrame2::RzBitBtn3Click() {
    if (!postPending())
        return;
    openResults(listSql());
}

// The caption follows the state, never the other way round: "修改" while the button offers
// to start editing, "保存" while it offers to post.
void TFrame2::setToggle(QPushButton* button, bool* offersEdit, bool offerEdit) {
    *offersEdit = offerEdit;
    button->setText(offerEdit ? editCaption : saveCaption);
}

// When the button offers to edit, it needs a current row; it then starts editing and puts the
// focus in the conclusion. When it offers to save, it posts only if an edit is pending. A failed
// post leaves the caption on "保存", and so does pressing it with nothing pending.
void TFrame2::RzBitBtn4Click() {
    if (m_headerOffersEdit) {
        if (m_row < 0)
            return;
        m_headerEditing = true;
        setToggle(m_headerToggle, &m_headerOffersEdit, false);
        m_conclusionMemo->setFocus();
        return;
    }
    if (m_headerEditing && postHeader())
        setToggle(m_headerToggle, &m_headerOffersEdit, true);
}

// The same two-state logic as the header toggle, tested in the other order. At start the button
// offers to save, so a press does nothing until the memo has been typed into.
void TFrame2::RzBitBtn5Click() {
    if (!m_factorOffersEdit) {
        if (m_factorEditing && postFactor())
            setToggle(m_factorToggle, &m_factorOffersEdit, true);
        return;
    }
    if (m_factorRow < 0)
        return;
    m_factorEditing = true;
    setToggle(m_factorToggle, &m_factorOffersEdit, false);
    m_factorMemo->setFocus();
}

// Only a click in the "type" column (compared case-insensitively) brings the header panel back;
// clicks in other columns change nothing here.
void TFrame2::RzDBGrid1CellClick(const QModelIndex& index) {
    if (m_results->columnName(index.column()).compare(QLatin1String("type"), Qt::CaseInsensitive) != 0)
        return;
    m_headerPanel->show();
    m_factorPanel->hide();
}

void TFrame2::RzDBGrid2CellClick(const QModelIndex& index) {
    if (m_factors->columnName(index.column()).compare(QLatin1String("type"), Qt::CaseInsensitive) != 0)
        return;
    m_headerPanel->hide();
    m_factorPanel->show();
    // The label names the clicked factor (its trimmed "hmna") followed by the conclusion caption.
    m_factorLabel->setText(m_factors->value(index.row(), QStringLiteral("hmna")).toString().trimmed() +
                           QStringLiteral("因子结论:"));
}
