// The first-visit form: registers a child under a new clinic number with visit 1.
#pragma once

#include "RegistrationForm.h"

class TFrame11 : public RegistrationForm {
    Q_OBJECT
public:
    explicit TFrame11(const PageContext& ctx, QWidget* parent = nullptr);

    // Puts the items into the sex, relation and urban/rural drop-downs.
    void fill();

    // "保存记录"
    void saveRecord();

private:
    // The clinic number field was left: a number that exists already is refused.
    void clinicNumberLeft();
    void refuseExistingNumber();
};
