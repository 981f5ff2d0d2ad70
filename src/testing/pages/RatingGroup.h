// A radio group (RzRadioGroup) whose buttons can also show no choice.
#pragma once

#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QWidget;

struct RatingGroup {
    QGroupBox* box = nullptr;
    QButtonGroup* buttons = nullptr; // ids 0..n-1 in the order of the choices
};
// A captioned group of radio buttons, laid out in one row (horizontal) or one column.
RatingGroup makeRatingGroup(QWidget* parent, const QString& caption, const QStringList& choices,
                            const QString& objectName, bool horizontal);
// Checks choice `choice` (0-based), or none for -1.
void showRatingChoice(QButtonGroup* buttons, int choice);
