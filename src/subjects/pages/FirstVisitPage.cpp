// First-visit form: the clinic number check and the save of visit 1.
#include "FirstVisitPage.h"
#include "QuestionnaireView.h"

#include "data/DbError.h"
#include "shell/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

namespace {
// Clinic numbers are kept in upper case whatever is typed or pasted.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};
} // namespace

TFrame11::TFrame11(const PageContext& ctx, QWidget* parent) : RegistrationForm(ctx, RegistrationVisit::First, parent)
{
    setObjectName(QStringLiteral("TFrame11"));
    m_mzhEdit->setValidator(new UpperCaseValidator(m_mzhEdit));
    // Checked when the field is left, not on every keystroke, so that a new number may begin
    // with an existing one (A12 after A1).
    connect(m_mzhEdit, &QLineEdit::editingFinished, this, &TFrame11::clinicNumberLeft);
    connect(m_saveButton, &QPushButton::clicked, this, &TFrame11::saveRecord);
}

void TFrame11::fill()
{
    setChoiceItems(m_sexBox, RegistrationQuestions::sexItems());
    fillCommonItems();
}

void TFrame11::refuseExistingNumber()
{
    // Emptied before the message: the message box takes the focus, which ends the edit again.
    m_mzhEdit->clear();
    Dialogs::instance().information(QStringLiteral("已存在的门诊号,请另输一个!"));
    m_mzhEdit->setFocus();
}

void TFrame11::clinicNumberLeft()
{
    const QString mzh = m_mzhEdit->text().trimmed();
    if (mzh.isEmpty())
        return;
    try {
        if (m_registration.clinicNumberExists(mzh))
            refuseExistingNumber();
    } catch (const DbError& e) {
        Dialogs::instance().warning(QStringLiteral("读取门诊号失败: ") + e.message());
    }
}

void TFrame11::saveRecord()
{
    const RegistrationBaseData data = baseData();
    ChildRegistration::Outcome outcome = ChildRegistration::Outcome::Incomplete;
    try {
        outcome = m_registration.saveFirstVisit(data, m_questions->answers());
    } catch (const DbError&) {
        showSaveFailed();
        return;
    }
    switch (outcome) {
    case ChildRegistration::Outcome::Saved:
        Dialogs::instance().information(QStringLiteral("信息保存成功!"));
        break;
    case ChildRegistration::Outcome::Duplicate:
        refuseExistingNumber();
        break;
    case ChildRegistration::Outcome::Incomplete:
    case ChildRegistration::Outcome::NoChild:
        break;
    }
}
