// What the first-visit and the follow-up form share: notices, title panel with "保存记录",
// the three base data tabs and the questionnaire tabs.
#pragma once

#include "shell/PageContext.h"
#include "subjects/ChildRegistration.h"
#include "subjects/RegistrationQuestions.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QuestionnaireView;

class RegistrationForm : public QWidget {
    Q_OBJECT
public:
    RegistrationForm(const PageContext& ctx, RegistrationVisit visit, QWidget* parent);

    QuestionnaireView* questionnaire() const { return m_questions; }
    // The base data tabs as typed.
    RegistrationBaseData baseData() const;

protected:
    // Fills the drop-downs that both forms fill: relations and urban/rural.
    void fillCommonItems();
    // Shows a failed save or read in the operator's words; nothing was written.
    void showSaveFailed();

    PageContext m_ctx;
    ChildRegistration m_registration;
    QGridLayout* m_childGrid = nullptr; // the "儿童基本信息" tab, for the follow-up's extra fields
    QPushButton* m_saveButton = nullptr;
    QLineEdit* m_mzhEdit = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QComboBox* m_sexBox = nullptr;
    QDateEdit* m_birthEdit = nullptr;
    QLineEdit* m_telEdit = nullptr;
    QLineEdit* m_addrEdit = nullptr;
    QLineEdit* m_hcmEdit = nullptr;
    QLineEdit* m_wkgEdit = nullptr;
    QComboBox* m_cxBox = nullptr;
    QLineEdit* m_name1Edit = nullptr;
    QComboBox* m_ral1Box = nullptr;
    QLineEdit* m_tel1Edit = nullptr;
    QLineEdit* m_name2Edit = nullptr;
    QComboBox* m_ral2Box = nullptr;
    QLineEdit* m_tel2Edit = nullptr;
    QTabWidget* m_baseTabs = nullptr;
    QuestionnaireView* m_questions = nullptr;
};

// Puts items into a drop-down that starts with nothing chosen.
void setChoiceItems(QComboBox* box, const QStringList& items);
