// The questionnaire of the child registration forms as data, and how an answer becomes text.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

enum class RegistrationVisit { First, FollowUp };

struct RegistrationQuestion {
    enum class Kind { Text, Single, Multiple, YesNo };
    Kind kind;
    QString caption;   // stored as usexx.hmlr
    QStringList items; // choice items; for a text question its one unit word
    QString firstTab;  // tab on the first-visit form
    int firstRow;      // position in the first visit's usexx rows (1-based)
    QString followTab; // tab on the follow-up form; empty: not asked at a follow-up
    int followRow;     // 0 when not asked

    QString unitWord() const { return kind == Kind::Text ? items.value(0) : QString(); }
    bool askedAt(RegistrationVisit visit) const { return visit == RegistrationVisit::First || followRow > 0; }
    QString tab(RegistrationVisit visit) const { return visit == RegistrationVisit::First ? firstTab : followTab; }
    int row(RegistrationVisit visit) const { return visit == RegistrationVisit::First ? firstRow : followRow; }
    // The question whose checked items ask for the age at which a parent left home.
    bool asksAgeAway() const;
};

namespace RegistrationQuestions {

// Every question of both forms, in the order of the table they come from.
const std::vector<RegistrationQuestion>& all();
// The questions of one form in the order their usexx rows are written.
std::vector<const RegistrationQuestion*> ofVisit(RegistrationVisit visit);
// The questionnaire tabs of one form, in order, and the questions of one tab in row order.
QStringList tabs(RegistrationVisit visit);
std::vector<const RegistrationQuestion*> ofTab(RegistrationVisit visit, const QString& tab);
// The note under the title of a tab, or empty.
QString tabNote(const QString& tab);

// Item lists of the base data drop-downs.
QStringList sexItems();
QStringList relationItems();
QStringList urbanRuralItems();

// The input box of the parents-away question.
QString ageAwayCaption();
QString ageAwayPrompt();
// The item text after the operator entered the age at which that parent left.
QString withAgeAway(const QString& itemText, const QString& age);

// Answers as stored in usexx.hmjg.
QString textAnswer(const QString& editText);
QString singleAnswer(const QStringList& items, int chosen); // chosen -1: none
QString multipleAnswer(const QStringList& itemTexts, const std::vector<bool>& checked);
QString yesNoAnswer(bool checked);

} // namespace RegistrationQuestions
