// The input-method page.
#include "InputMethodPage.h"
#include "shell/AppConfig.h"
#include "shell/Dialogs.h"
#include "shell/InputMethods.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The page starts with an empty radio group; fill() adds one radio button per input method into
// this group's grid and into m_buttons.
TFrame17::TFrame17(const PageContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("TFrame17"));
    resize(460, 300);

    m_group = new QGroupBox(QStringLiteral("选择您所熟习的输入法:"), this);
    m_group->setObjectName(QStringLiteral("RzRadioGroup1"));
    auto* grid = new QGridLayout(m_group);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(0);
    // The button ids are the indexes into the name list that fill() reads, so id i is the button
    // for list.names.at(i).
    m_buttons = new QButtonGroup(this);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setWordWrap(true);

    auto* apply = new QPushButton(QStringLiteral("应用"), this);
    apply->setObjectName(QStringLiteral("RzBitBtn1"));
    apply->setMinimumWidth(96);
    connect(apply, &QPushButton::clicked, this, &TFrame17::RzBitBtn1Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_group);
    layout->addWidget(m_status);
    layout->addStretch(1);
    layout->addWidget(apply, 0, Qt::AlignRight);
}

void TFrame17::fill()
{
    const InputMethodList list = InputMethods::current();
    // This cast holds because the constructor gave m_group a QGridLayout.
    auto* grid = static_cast<QGridLayout*>(m_group->layout());
    const QString configured = m_context.config->value(QStringLiteral("imemode"));
    for (int i = 0; i < list.names.size(); ++i) {
        auto* button = new QRadioButton(list.names.at(i), m_group);
        button->setObjectName(QStringLiteral("ime%1").arg(i));
        button->setProperty("imeName", list.names.at(i)); // the text may gain a shortcut '&'
        button->setFixedHeight(17);
        m_buttons->addButton(button, i);
        // The system's order, down the first column, then the second.
        const int rows = (list.names.size() + 1) / 2;
        grid->addWidget(button, i % rows, i / rows);
        // Only an exact match with the stored "imemode" value checks a button; if the setting
        // names no listed method, none is checked.
        if (list.names.at(i) == configured)
            button->setChecked(true);
    }
    // For 5 items this gives (5 + 1) / 2 * 17 + 28 = 79 pixels, matching the 3 rows of 17-pixel
    // buttons.
    m_group->setFixedHeight(groupHeight(int(list.names.size())));
    // An empty framework name means there is nothing to choose from; the current setting is still
    // shown.
    if (list.framework.isEmpty())
        m_status->setText(QStringLiteral("没有运行中的输入法框架（IBus 或 Fcitx），无可选择的输入法。"
                                         "当前设置：%1")
                              .arg(configured));
    else
        m_status->setText(QStringLiteral("%1 提供的输入法。当前设置：%2").arg(list.framework, configured));
}

void TFrame17::RzBitBtn1Click()
{
    QAbstractButton* chosen = m_buttons->checkedButton();
    // Nothing is checked when the list was empty or the setting matched no name, and then nothing
    // is saved.
    if (!chosen)
        return;
    QString why;
    // The name comes from the property and not from text(), which can carry an inserted shortcut
    // '&'.
    const QString name = chosen->property("imeName").toString();
    // On failure setValue leaves the reason in why; the status line then keeps its old text.
    if (!m_context.config->setValue(QStringLiteral("imemode"), name, &why)) {
        Dialogs::instance().warning(why);
        return;
    }
    m_status->setText(QStringLiteral("当前设置：%1").arg(name));
}
