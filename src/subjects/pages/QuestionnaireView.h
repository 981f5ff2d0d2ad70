// The questionnaire tabs of a registration form, built from the question table.
#pragma once

#include "subjects/ChildRegistration.h"
#include "subjects/RegistrationQuestions.h"

#include <QTabWidget>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QBoxLayout;
class QLineEdit;

class QuestionnaireView : public QTabWidget {
    Q_OBJECT
public:
    explicit QuestionnaireView(RegistrationVisit visit, QWidget* parent = nullptr);

    // One answer per question of the form, in the order the rows are written.
    std::vector<RegistrationAnswer> answers() const;

    // The widget of the question written as row `row` of this form (objectName "question<row>";
    // its items are "question<row>_<item>", counted from 1).
    QWidget* questionWidget(int row) const;

private:
    struct Entry {
        const RegistrationQuestion* question = nullptr;
        QLineEdit* edit = nullptr;                // text question
        QButtonGroup* group = nullptr;            // single choice
        std::vector<QAbstractButton*> buttons;    // choice items, or the one yes/no button
        QWidget* widget = nullptr;
    };

    QWidget* buildTab(const QString& tab);
    void addQuestion(const RegistrationQuestion& q, QWidget* parent, QBoxLayout* layout, QGridLayout* textGrid);
    void askAgeAway(QAbstractButton* item, bool checked);

    RegistrationVisit m_visit;
    std::vector<Entry> m_entries; // in row order
};
