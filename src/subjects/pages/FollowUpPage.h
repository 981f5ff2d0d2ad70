// The follow-up form: records the next visit of a registered child.
#pragma once

#include "RegistrationForm.h"

class QLineEdit;

class TFrame12 : public RegistrationForm {
    Q_OBJECT
public:
    explicit TFrame12(const PageContext& ctx, QWidget* parent = nullptr);

    // Puts the items into the relation and urban/rural drop-downs and the registered
    // children into the chooser.
    void fill();

    // "保存记录"
    void saveRecord();
    // A child was chosen in "请在此选择儿童姓名:".
    void childChosen(const QString& entry);

private:
    QComboBox* m_childBox = nullptr;
    QLineEdit* m_hwnoEdit = nullptr;
};
