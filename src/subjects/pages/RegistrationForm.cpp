// The common layout of the registration forms and the reading of their base data.
#include "RegistrationForm.h"
#include "QuestionnaireView.h"

#include "data/Clock.h"
#include "shell/Dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Refills the box and leaves nothing selected. At index -1 currentText is empty, so an unchosen
// drop-down is saved as an empty string.
void setChoiceItems(QComboBox* box, const QStringList& items)
{
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
}

namespace {
// Captions sit right-aligned against the field that follows them.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The maximum length caps typed and pasted text alike.
QLineEdit* lineEdit(const char* name, int maxLength, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

QComboBox* dropDown(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setMinimumWidth(110);
    return box;
}

// A contact tab: name, relation, telephone.
QWidget* contactTab(QWidget* parent, QLineEdit** name, QComboBox** relation, QLineEdit** tel, const char* nameId,
                    const char* relationId, const char* telId)
{
    // The out parameters are set here, before the grid uses them. The caller gets back widgets
    // owned by the tab.
    auto* tab = new QWidget(parent);
    auto* grid = new QGridLayout(tab);
    *name = lineEdit(nameId, 50, tab);
    *relation = dropDown(relationId, tab);
    *tel = lineEdit(telId, 30, tab);
    grid->addWidget(caption(QStringLiteral("填表人姓名："), tab), 0, 0);
    grid->addWidget(*name, 0, 1);
    grid->addWidget(caption(QStringLiteral("与儿童关系："), tab), 0, 2);
    grid->addWidget(*relation, 0, 3);
    grid->addWidget(caption(QStringLiteral("填表人电话："), tab), 0, 4);
    grid->addWidget(*tel, 0, 5);
    // The name and telephone columns take the spare width; the stretching row 1 keeps the fields
    // at the top.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(1, 1);
    return tab;
}
} // namespace

// The registration object is made from *ctx.info, so the context must carry it.
RegistrationForm::RegistrationForm(const PageContext& ctx, RegistrationVisit visit, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_registration(*ctx.info)
{
    // Here the visit only changes the title; the questionnaire below is built for the visit as
    // well.
    const bool first = visit == RegistrationVisit::First;

    auto* notice = new QLabel(QStringLiteral("指异语:家长同志,非常高兴您和孩子能参与此次儿童成长追踪调查,为了保持联系,"
                                             "确保调查的可持续性,请您仔细认真地阅读每一个问题,并根据情况填好每一项信息.谢谢!"),
                              this);
    notice->setObjectName(QStringLiteral("notice"));
    notice->setWordWrap(true);

    auto* titlePanel = new QFrame(this);
    titlePanel->setObjectName(QStringLiteral("titlePanel"));
    titlePanel->setStyleSheet(QStringLiteral("#titlePanel { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                             "stop:0 #dbe8f7, stop:1 #f4f8fd); border: 1px solid #9db6d6; }"));
    auto* titleLayout = new QHBoxLayout(titlePanel);
    titleLayout->setContentsMargins(12, 4, 12, 4);
    auto* title = new QLabel(first ? QStringLiteral("儿童一般情况登记表(首访)") : QStringLiteral("儿童一般情况登记表(随访)"),
                             titlePanel);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    // The title is 1.5 times the label's point size, in bold.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    title->setFont(titleFont);
    m_saveButton = new QPushButton(QStringLiteral("保存记录"), titlePanel);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    titleLayout->addStretch(1);
    titleLayout->addWidget(title);
    titleLayout->addStretch(1);
    titleLayout->addWidget(m_saveButton);

    // "基本信息" heads the base data tabs beside their tab bar, leaving the height to the
    // questionnaire.
    m_baseTabs = new QTabWidget(this);
    m_baseTabs->setObjectName(QStringLiteral("baseTabs"));
    auto* baseCaption = new QLabel(QStringLiteral("基本信息"), m_baseTabs);
    baseCaption->setContentsMargins(0, 0, 12, 0);
    QFont captionFont = baseCaption->font();
    captionFont.setBold(true);
    baseCaption->setFont(captionFont);
    m_baseTabs->setCornerWidget(baseCaption, Qt::TopLeftCorner);

    auto* childTab = new QWidget(m_baseTabs);
    m_childGrid = new QGridLayout(childTab);
    m_childGrid->setContentsMargins(8, 6, 8, 6);
    m_childGrid->setVerticalSpacing(4);
    m_mzhEdit = lineEdit("mzhEdit", 20, childTab);
    m_nameEdit = lineEdit("nameEdit", 50, childTab);
    m_sexBox = dropDown("sexBox", childTab);
    // The date edit starts at today and cannot be empty, so baseData always hands on a date.
    m_birthEdit = new QDateEdit(Clock::today(), childTab);
    m_birthEdit->setObjectName(QStringLiteral("birthEdit"));
    m_birthEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_birthEdit->setCalendarPopup(true);
    m_telEdit = lineEdit("telEdit", 30, childTab);
    m_addrEdit = lineEdit("addrEdit", 100, childTab);
    m_hcmEdit = lineEdit("hcmEdit", 20, childTab);
    m_wkgEdit = lineEdit("wkgEdit", 20, childTab);
    m_cxBox = dropDown("cxBox", childTab);
    // Row 0 is left to the follow-up form's child chooser.
    m_childGrid->addWidget(caption(QStringLiteral("门诊号："), childTab), 1, 0);
    m_childGrid->addWidget(m_mzhEdit, 1, 1);
    m_childGrid->addWidget(caption(QStringLiteral("儿童姓名："), childTab), 1, 2);
    m_childGrid->addWidget(m_nameEdit, 1, 3);
    m_childGrid->addWidget(caption(QStringLiteral("性别："), childTab), 1, 4);
    m_childGrid->addWidget(m_sexBox, 1, 5);
    m_childGrid->addWidget(caption(QStringLiteral("出生日期："), childTab), 1, 6);
    m_childGrid->addWidget(m_birthEdit, 1, 7);
    m_childGrid->addWidget(caption(QStringLiteral("家庭电话："), childTab), 2, 0);
    m_childGrid->addWidget(m_telEdit, 2, 1);
    m_childGrid->addWidget(caption(QStringLiteral("家庭住址："), childTab), 2, 2);
    // The address spans columns 3 to 7, under the name, sex and birth fields.
    m_childGrid->addWidget(m_addrEdit, 2, 3, 1, 5);
    m_childGrid->addWidget(caption(QStringLiteral("身高cm:"), childTab), 3, 0);
    m_childGrid->addWidget(m_hcmEdit, 3, 1);
    m_childGrid->addWidget(caption(QStringLiteral("体重kg:"), childTab), 3, 2);
    m_childGrid->addWidget(m_wkgEdit, 3, 3);
    m_childGrid->addWidget(caption(QStringLiteral("城乡:"), childTab), 3, 4);
    m_childGrid->addWidget(m_cxBox, 3, 5);
    // Column 1 (clinic number, telephone, height) stretches once, and column 3 (name, weight)
    // twice.
    m_childGrid->setColumnStretch(1, 1);
    m_childGrid->setColumnStretch(3, 2);
    m_baseTabs->addTab(childTab, QStringLiteral("儿童基本信息"));
    m_baseTabs->addTab(contactTab(m_baseTabs, &m_name1Edit, &m_ral1Box, &m_tel1Edit, "name1Edit", "ral1Box", "tel1Edit"),
                       QStringLiteral("填表人信息"));
    m_baseTabs->addTab(contactTab(m_baseTabs, &m_name2Edit, &m_ral2Box, &m_tel2Edit, "name2Edit", "ral2Box", "tel2Edit"),
                       QStringLiteral("第二联系人信息"));
    // Number fields have the input method turned off so that digits are not held back as
    // composition, as in the birth date field.
    for (QLineEdit* e : {m_mzhEdit, m_telEdit, m_hcmEdit, m_wkgEdit, m_tel1Edit, m_tel2Edit})
        e->setAttribute(Qt::WA_InputMethodEnabled, false);

    auto* questionNotice =
        new QLabel(QStringLiteral("指异语:请您仔细认真地阅读每一个问题,并根据情况填好每一项信息.点击选取答案既可:"), this);
    questionNotice->setWordWrap(true);
    m_questions = new QuestionnaireView(visit, this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(notice);
    layout->addWidget(titlePanel);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(5);
    layout->addWidget(m_baseTabs);
    layout->addWidget(questionNotice);
    // Stretch 1 gives all the remaining height to the questionnaire tabs.
    layout->addWidget(m_questions, 1);
    // The page's design size: every questionnaire tab shows whole in the page host.
    resize(1240, 740);
}

void RegistrationForm::fillCommonItems()
{
    // Both contacts choose from the same relation list.
    setChoiceItems(m_ral1Box, RegistrationQuestions::relationItems());
    setChoiceItems(m_ral2Box, RegistrationQuestions::relationItems());
    setChoiceItems(m_cxBox, RegistrationQuestions::urbanRuralItems());
}

RegistrationBaseData RegistrationForm::baseData() const
{
    RegistrationBaseData d;
    // Only the clinic number and the name are trimmed; the other texts are passed on as typed.
    // Drop-downs with nothing chosen give empty strings.
    d.mzh = m_mzhEdit->text().trimmed();
    d.name = m_nameEdit->text().trimmed();
    d.sex = m_sexBox->currentText();
    d.birth = m_birthEdit->date();
    d.tel = m_telEdit->text();
    d.addr = m_addrEdit->text();
    d.hcm = m_hcmEdit->text();
    d.wkg = m_wkgEdit->text();
    d.cx = m_cxBox->currentText();
    d.filler = {m_name1Edit->text(), m_ral1Box->currentText(), m_tel1Edit->text()};
    d.second = {m_name2Edit->text(), m_ral2Box->currentText(), m_tel2Edit->text()};
    return d;
}

void RegistrationForm::showSaveFailed()
{
    // Shown by both forms when their save throws a database error.
    Dialogs::instance().message(Dialogs::Icon::Warning, Dialogs::Buttons::Ok, QStringLiteral("保存数据失败,请重新保存!"));
}
