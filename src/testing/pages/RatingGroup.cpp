// Radio groups that can show no choice.
#include "RatingGroup.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

RatingGroup makeRatingGroup(QWidget* parent, const QString& caption, const QStringList& choices,
                            const QString& objectName, bool horizontal)
{
    RatingGroup g;
    // The group box owns its layout, its button group and its buttons.
    g.box = new QGroupBox(caption, parent);
    g.box->setObjectName(objectName);
    QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(g.box))
                                    : static_cast<QBoxLayout*>(new QVBoxLayout(g.box));
    g.buttons = new QButtonGroup(g.box);
    for (int k = 0; k < choices.size(); ++k) {
        auto* button = new QRadioButton(choices[k], g.box);
        QFont font = button->font();
        font.setPointSize(12);
        button->setFont(font);
        // Each button's id is its index in choices, so idClicked reports the 0-based choice.
        g.buttons->addButton(button, k);
        layout->addWidget(button);
    }
    // The trailing stretch keeps the buttons packed at the start of the row or column.
    layout->addStretch();
    return g;
}

void showRatingChoice(QButtonGroup* buttons, int choice)
{
    // An exclusive group cannot be cleared while one of its buttons is checked.
    buttons->setExclusive(false);
    // A choice of -1, or any value that is not an id, matches no button, so every button is
    // unchecked.
    for (QAbstractButton* button : buttons->buttons())
        button->setChecked(buttons->id(button) == choice);
    buttons->setExclusive(true);
}
