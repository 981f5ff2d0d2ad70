// The item-set page.
#include "ItemSetPage.h"

#include "ReportPageParts.h"
#include "data/Database.h"
#include "reports/ItemSet.h"
#include "shell/Dialogs.h"
#include "testing/Launcher.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Item data role holding the catalogue node id, set on every item by addNodes and read back by
// chooseIndex and findNode.
constexpr int IdRole = Qt::UserRole + 1;

// A combo box whose drop-down is the catalogue tree, every level choosable.
class TreeComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override
    {
        // Expanding before the popup opens makes every level visible and choosable, not only the
        // roots.
        if (auto* tree = qobject_cast<QTreeView*>(view()))
            tree->expandAll();
        QComboBox::showPopup();
    }
};
} // namespace

TFrame4::TFrame4(const PageContext& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("TFrame4"));
    resize(820, 260);
    auto* group = new QGroupBox(QStringLiteral("试题集打印"), this);
    auto* groupLayout = new QVBoxLayout(group);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("请选择试题集："), group));
    m_box = new TreeComboBox(group);
    m_box->setObjectName(QStringLiteral("RzComboBox1"));
    m_box->setMinimumWidth(320);
    // The tree is parented to the box and becomes its popup view, showing the box's model.
    m_tree = new QTreeView(m_box);
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumHeight(320);
    m_box->setModel(m_model);
    m_box->setView(m_tree);
    row->addWidget(m_box);
    auto* print = new QPushButton(QStringLiteral("打印试题集"), group);
    print->setObjectName(QStringLiteral("RzBitBtn1"));
    row->addWidget(print);
    row->addStretch();
    groupLayout->addLayout(row);
    groupLayout->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);

    connect(print, &QPushButton::clicked, this, &TFrame4::RzBitBtn1Click);
    // The view's current index is the node clicked, at whatever depth.
    connect(m_box, &QComboBox::activated, this, [this] { chooseIndex(m_tree->currentIndex()); });
}

TFrame4::~TFrame4() = default;

static void addNodes(const Catalog& catalog, const QVector<int>& indexes, QStandardItem* parent)
{
    // indexes point into catalog.nodes; each node's children are added under its item recursively,
    // so the model mirrors the catalogue tree in the given order.
    for (int i : indexes) {
        const CatalogNode& node = catalog.nodes.at(i);
        auto* item = new QStandardItem(node.name);
        item->setData(node.id, IdRole);
        item->setEditable(false);
        parent->appendRow(item);
        addNodes(catalog, node.children, item);
    }
}

void TFrame4::fill()
{
    // The current choice is cleared first, so a print after a failed or bank-less reload does
    // nothing instead of using a stale node.
    m_model->clear();
    m_hasCurrent = false;
    m_currentId = 0;
    m_currentName.clear();
    if (!m_ctx.bank)
        return;
    try {
        const Catalog catalog = loadCatalog(*m_ctx.bank);
        addNodes(catalog, catalog.roots, m_model->invisibleRootItem());
    } catch (const DbError& e) {
        Dialogs::instance().warning(QStringLiteral("读取题库目录失败: ") + e.message());
        return;
    }
    // The first root node becomes the current choice after a successful load.
    if (m_model->rowCount() > 0)
        chooseIndex(m_model->index(0, 0));
}

void TFrame4::chooseIndex(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    m_currentId = index.data(IdRole).toInt();
    m_currentName = index.data(Qt::DisplayRole).toString();
    m_hasCurrent = true;
    // Shows the chosen node in the closed box whatever its depth.
    m_box->setRootModelIndex(index.parent());
    m_box->setCurrentIndex(index.row());
    // Restoring the root afterwards lets the popup show the whole tree again; without it, the
    // drop-down would list only the chosen node's siblings.
    m_box->setRootModelIndex(QModelIndex());
    // Setting the tree's current index keeps it in step with the box, since the activated handler
    // reads the choice from the tree.
    m_tree->setCurrentIndex(index);
}

static QModelIndex findNode(const QStandardItemModel* model, const QModelIndex& parent, int id)
{
    // Depth-first search in row order: a node is checked before its children, and the first match
    // wins.
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex index = model->index(r, 0, parent);
        if (index.data(IdRole).toInt() == id)
            return index;
        const QModelIndex below = findNode(model, index, id);
        if (below.isValid())
            return below;
    }
    return {};
}

bool TFrame4::chooseNode(int id)
{
    const QModelIndex index = findNode(m_model, QModelIndex(), id);
    if (!index.isValid())
        return false;
    chooseIndex(index);
    return true;
}

void TFrame4::RzBitBtn1Click()
{
    // Nothing happens until a node has been chosen and a test bank is open.
    if (!m_hasCurrent || !m_ctx.bank)
        return;
    try {
        const ItemSetData data = ItemSet::read(*m_ctx.bank, m_currentId, m_currentName);
        // On a read error m_lastReport keeps the earlier report and no preview opens.
        m_lastReport = ItemSet::build(data, reportpages::unitName(m_ctx));
    } catch (const DbError& e) {
        Dialogs::instance().warning(QStringLiteral("读取试题失败: ") + e.message());
        return;
    }
    reportpages::preview(*m_lastReport);
}
