// The input-method page: the input methods the system offers, and "应用" to make one the
// input method of every text field.
#pragma once

#include "shell/PageContext.h"

#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QLabel;

class TFrame17 : public QWidget {
    Q_OBJECT
public:
    TFrame17(const PageContext& context, QWidget* parent = nullptr);
    void fill();
    // "应用".
    void RzBitBtn1Click();

    // The radio group's height for a number of items: two columns of 17 pixels and 28 more.
    static int groupHeight(int items) { return (items + 1) / 2 * 17 + 28; }

private:
    PageContext m_context;
    QGroupBox* m_group;
    QButtonGroup* m_buttons;
    QLabel* m_status;
};
