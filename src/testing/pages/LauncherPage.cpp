// The test launcher page.
#include "LauncherPage.h"
#include "RunnerPage.h"

#include "data/Clock.h"
#include "shell/Dialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

// Builds the subject row, the catalog tree and the area that hosts one runner page at a time.
TFrame3::TFrame3(const PageContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("TFrame3"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(QStringLiteral("项目测试模块"), this);
    outer->addWidget(group);
    auto* layout = new QVBoxLayout(group);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("请选择测试用户:"), group));
    m_subjects = new QComboBox(group);
    m_subjects->setObjectName(QStringLiteral("RzComboBox1"));
    m_subjects->setEditable(false);
    m_subjects->setMinimumWidth(180);
    top->addWidget(m_subjects);
    m_sexLabel = new QLabel(group);
    m_sexLabel->setObjectName(QStringLiteral("sexLabel"));
    m_birthLabel = new QLabel(group);
    m_birthLabel->setObjectName(QStringLiteral("birthLabel"));
    m_nameLabel = new QLabel(group);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    for (QLabel* label : {m_sexLabel, m_birthLabel, m_nameLabel}) {
        label->setMinimumWidth(150);
        top->addSpacing(12);
        top->addWidget(label);
    }
    m_start = new QPushButton(QStringLiteral("开始测试"), group);
    m_start->setObjectName(QStringLiteral("RzBitBtn1"));
    top->addWidget(m_start);
    top->addStretch();
    layout->addLayout(top);

    auto* splitter = new QSplitter(Qt::Horizontal, group);
    m_tree = new QTreeWidget(splitter);
    m_tree->setObjectName(QStringLiteral("catalogTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setMouseTracking(true); // hot tracking
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette palette = m_tree->palette();
    // The tree's background takes the palette's tooltip colour.
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    m_tree->setPalette(palette);
    m_pageArea = new QWidget(splitter);
    m_pageArea->setObjectName(QStringLiteral("pageArea"));
    auto* areaLayout = new QVBoxLayout(m_pageArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_pageArea);
    splitter->setStretchFactor(1, 1);
    // The tree starts 260 pixels wide. The stretch factor gives any extra width to the page area.
    splitter->setSizes({260, 900});
    layout->addWidget(splitter, 1);

    connect(m_subjects, &QComboBox::currentIndexChanged, this, &TFrame3::RzComboBox1Change);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { treeNodeClicked(item); });
    connect(m_start, &QPushButton::clicked, this, &TFrame3::RzBitBtn1Click);
}

// Signals are blocked, so clearing and refilling the combo box does not run RzComboBox1Change. A
// database error stops filling and keeps whatever was loaded. Any open runner page is freed.
void TFrame3::fill()
{
    const QSignalBlocker blocker(m_subjects);
    m_subjects->clear();
    try {
        if (m_context.bank && m_context.bank->isOpen()) {
            m_catalog = loadCatalog(*m_context.bank);
            buildTree();
        }
        if (m_context.info && m_context.info->isOpen())
            for (const SubjectEntry& entry : loadSubjectEntries(*m_context.info))
                m_subjects->addItem(entry.text());
    } catch (const DbError& e) {
        Dialogs::instance().message(Dialogs::Icon::Error, Dialogs::Buttons::Ok, e.message());
    }
    m_subjects->setCurrentIndex(-1);
    freeRunnerPage();
    m_pageArea->show();
}

void TFrame3::buildTree()
{
    m_tree->clear();
    // catalogNodeColour's result is cast to an index into these three colours.
    const QColor colours[] = {QColor(0x00, 0x80, 0x00), QColor(0xFF, 0x00, 0x00), QColor(0x00, 0x00, 0xFF)};
    // std::function lets the lambda call itself for each node's children. Each tree item stores
    // its catalog index under UserRole for treeNodeClicked.
    std::function<void(QTreeWidgetItem*, const QVector<int>&)> add = [&](QTreeWidgetItem* parent,
                                                                          const QVector<int>& indexes) {
        for (int index : indexes) {
            const CatalogNode& node = m_catalog.nodes[index];
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
            item->setText(0, node.name);
            item->setToolTip(0, node.name);
            item->setData(0, Qt::UserRole, index);
            item->setForeground(0, colours[static_cast<int>(catalogNodeColour(node.level, node.siblingIndex))]);
            add(item, node.children);
        }
    };
    add(nullptr, m_catalog.roots);
}

// A negative index, such as the cleared selection after fill, is ignored. An unmatched subject
// clears the labels and the stored birth date.
void TFrame3::RzComboBox1Change(int index)
{
    if (index < 0 || !m_context.info)
        return;
    SessionContext& s = SessionContext::current();
    try {
        const auto chosen = chooseSubject(*m_context.info, s, m_subjects->itemText(index));
        if (!chosen) {
            m_sexLabel->clear();
            m_birthLabel->clear();
            m_nameLabel->clear();
            m_birth = QDate();
            return;
        }
        m_sexLabel->setText(chosen->sexLabel);
        m_birthLabel->setText(chosen->birthLabel);
        m_nameLabel->setText(chosen->nameLabel);
        m_birth = chosen->birth;
        // The age is stored in months, and only when a valid birth date is known.
        if (m_birth.isValid())
            s.age = monthsBetween(QDateTime(m_birth, QTime(0, 0)), Clock::now());
    } catch (const DbError& e) {
        Dialogs::instance().message(Dialogs::Icon::Error, Dialogs::Buttons::Ok, e.message());
    }
}

void TFrame3::treeNodeClicked(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The stored index is checked against the current catalog before a test is chosen.
    const int index = item->data(0, Qt::UserRole).toInt();
    if (index >= 0 && index < m_catalog.nodes.size())
        chooseTest(SessionContext::current(), m_catalog.nodes[index]);
}

void TFrame3::freeRunnerPage()
{
    // Deleting a null pointer does nothing, so this is safe to call with no page open.
    delete m_runner;
    m_runner = nullptr;
}

// A failed start check reports its message and frees any open page. On success the old page is
// freed before the profile decides which runner page to create.
void TFrame3::RzBitBtn1Click()
{
    SessionContext& s = SessionContext::current();
    const StartCheck check = checkStart(s, m_subjects->currentIndex() >= 0, m_birth, Clock::now());
    if (!check.ok) {
        if (check.warningIcon)
            Dialogs::instance().warning(check.message);
        else
            Dialogs::instance().information(check.message);
        freeRunnerPage();
        m_pageArea->show();
        return;
    }
    freeRunnerPage();
    const TestProfile profile = testProfile(s.hmid);
    if (!m_context.bank || !m_context.info) {
        Dialogs::instance().warning(QStringLiteral("数据库未连接，无法开始测试！"));
        return;
    }
    // A null page means no page exists for this profile, and the user is told so.
    RunnerPage* page = createRunnerPage(profile, *m_context.bank, *m_context.info, m_pageArea);
    if (!page) {
        Dialogs::instance().information(QStringLiteral("本版本尚未提供“") + s.testName + QStringLiteral("”的测试页面(")
                                        + profile.pageClass + QStringLiteral(")，暂时不能进行此项测试。"));
        m_pageArea->show();
        return;
    }
    m_runner = page;
    // The page is kept in m_runner, so the next start or fill deletes it.
    m_pageArea->layout()->addWidget(page);
    try {
        // A database error while loading is reported, but the page is still shown.
        page->load();
    } catch (const DbError& e) {
        Dialogs::instance().message(Dialogs::Icon::Error, Dialogs::Buttons::Ok, e.message());
    }
    if (m_context.applyImeName)
        m_context.applyImeName(page);
    page->show();
    m_pageArea->show();
}
