// Follow-up form: the child chooser, the past visit count and the save of the next visit.
#include "FollowUpPage.h"
#include "QuestionnaireView.h"

#include "data/Clock.h"
#include "data/DbError.h"
#include "shell/Dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The follow-up form reuses the base form's layout and adds a child chooser on top of it; the
// child's identity fields come from the chosen record rather than from typing.
TFrame12::TFrame12(const PageContext& ctx, QWidget* parent) : RegistrationForm(ctx, RegistrationVisit::FollowUp, parent)
{
    setObjectName(QStringLiteral("TFrame12"));
    // The chooser and the visit count go onto the tab that holds the child fields, in row 0 of the
    // shared grid, which the base form leaves free.
    QWidget* tab = m_mzhEdit->parentWidget();
    m_childBox = new QComboBox(tab);
    m_childBox->setObjectName(QStringLiteral("childBox"));
    m_childBox->setEditable(false);
    m_childBox->setMinimumWidth(200);
    m_hwnoEdit = new QLineEdit(tab);
    m_hwnoEdit->setObjectName(QStringLiteral("hwnoEdit"));
    // Filled only from the chosen child's record or after a save; saveRecord passes its text on as
    // the past visit count.
    m_hwnoEdit->setReadOnly(true);
    auto* chooserLabel = new QLabel(QStringLiteral("请在此选择儿童姓名:"), tab);
    chooserLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* visitsLabel = new QLabel(QStringLiteral("过去访问次数:"), tab);
    visitsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_childGrid->addWidget(chooserLabel, 0, 0, 1, 2);
    m_childGrid->addWidget(m_childBox, 0, 2, 1, 2);
    m_childGrid->addWidget(visitsLabel, 0, 4);
    m_childGrid->addWidget(m_hwnoEdit, 0, 5);

    // These fields show the chosen child but are not edited here, yet baseData still reads them
    // into the saved record.
    m_mzhEdit->setReadOnly(true);
    m_nameEdit->setReadOnly(true);
    m_sexBox->setEnabled(false);
    m_birthEdit->setEnabled(false);
    connect(m_childBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 comes from clearing the box or from setChoiceItems; it is skipped so that no
        // empty entry is looked up.
        if (index >= 0)
            childChosen(m_childBox->itemText(index));
    });
    connect(m_saveButton, &QPushButton::clicked, this, &TFrame12::saveRecord);
}

void TFrame12::fill()
{
    fillCommonItems();
    // The sex drop-down only shows the chosen child's sex.
    setChoiceItems(m_sexBox, RegistrationQuestions::sexItems());
    QStringList entries;
    // On a read failure the warning is shown and the chooser gets whatever entries were collected
    // before it, possibly none.
    try {
        for (const QString& entry : m_registration.chooserEntries())
            entries << entry;
    } catch (const DbError& e) {
        Dialogs::instance().warning(QStringLiteral("读取儿童名单失败: ") + e.message());
    }
    // Blocks currentIndexChanged while the box is refilled, including the change to index 0 when
    // items are added, so no child is chosen until the operator picks one.
    const QSignalBlocker block(m_childBox);
    setChoiceItems(m_childBox, entries);
}

void TFrame12::childChosen(const QString& entry)
{
    RegisteredChild child;
    bool found = false;
    try {
        // The chooser entry is turned back into a clinic number for the lookup.
        found = m_registration.findChild(ChildRegistration::clinicNumberOfEntry(entry), &child);
    } catch (const DbError& e) {
        Dialogs::instance().warning(QStringLiteral("读取儿童信息失败: ") + e.message());
    }
    // A child that is not found and a failed read both end here. The birth date goes back to
    // today, since a date edit cannot be empty.
    if (!found) {
        m_mzhEdit->clear();
        m_nameEdit->clear();
        m_sexBox->setCurrentIndex(-1);
        m_birthEdit->setDate(Clock::today());
        return;
    }
    m_mzhEdit->setText(child.mzh);
    m_nameEdit->setText(child.name);
    m_sexBox->setCurrentIndex(m_sexBox->findText(child.sex));
    // A stored birth date that is not valid is shown as today.
    m_birthEdit->setDate(child.birth.isValid() ? child.birth : Clock::today());
    m_hwnoEdit->setText(child.visits);
}

void TFrame12::saveRecord()
{
    int visit = 0;
    ChildRegistration::Outcome outcome = ChildRegistration::Outcome::Incomplete;
    try {
        // On a save, `visit` receives the number of the visit just written.
        outcome = m_registration.saveFollowUp(m_hwnoEdit->text(), baseData(), m_questions->answers(), &visit);
    } catch (const DbError&) {
        showSaveFailed();
        return;
    }
    switch (outcome) {
    case ChildRegistration::Outcome::Saved:
        // The count field takes the number returned by the save, so a second save counts on from
        // it.
        m_hwnoEdit->setText(QString::number(visit));
        Dialogs::instance().information(QStringLiteral("信息保存成功!"));
        break;
    case ChildRegistration::Outcome::NoChild:
        Dialogs::instance().information(QStringLiteral("请在此选择儿童姓名"));
        break;
    // An incomplete form or a duplicate shows nothing further here.
    case ChildRegistration::Outcome::Incomplete:
    case ChildRegistration::Outcome::Duplicate:
        break;
    }
}
