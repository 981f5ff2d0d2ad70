// Record navigator buttons with their hints.
#include "RecordNavigator.h"

#include <QHBoxLayout>
#include <QToolButton>

RecordNavigator::RecordNavigator(QWidget* parent) : QWidget(parent) {
    struct ButtonText {
        const char* name;
        const char* glyph;
        const char* hint;
    };
    // The rows follow the Button enum order. Index i is the value that the clicked signal emits.
    static const ButtonText texts[ButtonCount] = {
        {"navFirst", "|◀", "第一条记录"},   {"navPrior", "◀", "前一条记录"},
        {"navNext", "▶", "后一条记录"},     {"navLast", "▶|", "最后条记录"},
        {"navInsert", "+", "插入新记录"},   {"navDelete", "−", "删除当前记录"},
        {"navEdit", "▲", "修改当前记录"},   {"navPost", "✔", "保存修改记录"},
        {"navCancel", "✘", "取消修改记录"}, {"navRefresh", "↻", "刷新记录"},
    };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(texts[i].name));
        b->setText(QString::fromUtf8(texts[i].glyph));
        b->setToolTip(QString::fromUtf8(texts[i].hint));
        b->setMinimumSize(34, 26);
        b->setAutoRaise(false);
        // i is captured by value, so each button reports its own position.
        connect(b, &QToolButton::clicked, this, [this, i] { emit clicked(Button(i)); });
        layout->addWidget(b);
        m_buttons[i] = b;
    }
    // The stretch keeps the buttons packed to the left at their minimum size.
    layout->addStretch();
}

void RecordNavigator::setEnabled(Button which, bool enabled) {
    m_buttons[which]->setEnabled(enabled);
}

// Example: follow(0, true, false) disables First, Prior, Post and Cancel and enables the rest.
// follow(-1, false, true), inserting with no current row, enables Insert, Delete, Post, Cancel and
// Refresh.
void RecordNavigator::follow(int row, bool more, bool editing) {
    setEnabled(First, row > 0);
    setEnabled(Prior, row > 0);
    setEnabled(Next, more);
    setEnabled(Last, more);
    setEnabled(Insert, true);
    // Delete stays enabled while editing even without a current row, so a row being inserted can
    // be dropped.
    setEnabled(Delete, row >= 0 || editing);
    setEnabled(Edit, !editing && row >= 0);
    setEnabled(Post, editing);
    setEnabled(Cancel, editing);
    setEnabled(Refresh, true);
}
