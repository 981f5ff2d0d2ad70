// Questionnaire tabs: text edits with their unit words, choice groups and yes/no buttons.
#include "QuestionnaireView.h"

#include "shell/Dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Widths (pixels) a choice group is laid out for: the whole tab, or half of it.
constexpr int kWideGroup = 1140;
constexpr int kHalfGroup = 560;

// Counts characters, not pixels; an empty list gives 0.
int longestItem(const QStringList& items)
{
    int longest = 0;
    for (const QString& item : items)
        longest = std::max(longest, int(item.size()));
    return longest;
}

// A group of a few short items shares its line with the next such group.
bool isShortGroup(const RegistrationQuestion& q)
{
    // Text and yes/no questions never pair. Three items of at most 6 characters each qualify; six
    // items, or one item of 7 characters, do not.
    return q.kind != RegistrationQuestion::Kind::Text && q.kind != RegistrationQuestion::Kind::YesNo &&
           q.items.size() <= 5 && longestItem(q.items) <= 6;
}

// Items per line: as many as fit the group's width.
int itemColumns(const QStringList& items, int width)
{
    // About 15 px per character plus 40. Longest item of 4 characters: 100 px, so 560/100 gives 5
    // columns, cut to 3 for a group of 3 items. An 80-character item needs 1240 px, more than
    // 1140, so the quotient 0 is raised to 1 column.
    const int perItem = longestItem(items) * 15 + 40;
    return std::clamp(width / perItem, 1, std::max(1, int(items.size())));
}
} // namespace

// Tabs and questions both come from the question table for this visit.
QuestionnaireView::QuestionnaireView(RegistrationVisit visit, QWidget* parent) : QTabWidget(parent), m_visit(visit)
{
    setObjectName(QStringLiteral("questionTabs"));
    // Every question of the visit gets its entry before any tab is built, so addQuestion finds one
    // for each question. Nothing is appended later, so the entries never move.
    for (const RegistrationQuestion* q : RegistrationQuestions::ofVisit(visit))
        m_entries.push_back(Entry{q});
    for (const QString& tab : RegistrationQuestions::tabs(visit))
        addTab(buildTab(tab), tab);
}

QWidget* QuestionnaireView::buildTab(const QString& tab)
{
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(6);
    // An empty note adds no label.
    const QString note = RegistrationQuestions::tabNote(tab);
    if (!note.isEmpty()) {
        auto* label = new QLabel(note, content);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: #a03000;"));
        layout->addWidget(label);
    }
    // Text questions of a tab stand in one grid so that their edits line up; two short choice
    // groups in a row share a line.
    QGridLayout* textGrid = nullptr;
    QHBoxLayout* pair = nullptr;
    for (const RegistrationQuestion* q : RegistrationQuestions::ofTab(m_visit, tab)) {
        // The grid is made at the tab's first text question and placed at that point in the
        // column. Later text questions of the tab all join it there, even when choice groups come
        // between them.
        if (q->kind == RegistrationQuestion::Kind::Text && !textGrid) {
            textGrid = new QGridLayout;
            textGrid->setVerticalSpacing(4);
            textGrid->setColumnStretch(2, 1);
            layout->addLayout(textGrid);
        }
        QBoxLayout* target = layout;
        // A short group either closes a pair line that holds one group, or opens a new one. Three
        // short groups in a row give a line of two and a line with the third. Any other question
        // ends an open pair.
        if (isShortGroup(*q)) {
            if (pair && pair->count() < 2) {
                target = pair;
                pair = nullptr;
            } else {
                pair = new QHBoxLayout;
                layout->addLayout(pair);
                target = pair;
            }
        } else {
            pair = nullptr;
        }
        addQuestion(*q, content, target, textGrid);
    }
    // The stretch keeps the questions at the top of a tall tab.
    layout->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

void QuestionnaireView::addQuestion(const RegistrationQuestion& q, QWidget* parent, QBoxLayout* layout,
                                    QGridLayout* textGrid)
{
    // The entry is found by the question's address, so the tab's questions must be the same table
    // objects the constructor listed. The result is used without a check for end.
    auto entry = std::find_if(m_entries.begin(), m_entries.end(), [&q](const Entry& e) { return e.question == &q; });
    // Names come from the question's row in this visit: row 12 gives "question12" and items
    // "question12_1", "question12_2" and so on.
    const QString name = QStringLiteral("question%1").arg(q.row(m_visit));
    auto itemName = [&name](int i) { return name + QStringLiteral("_%1").arg(i + 1); };
    switch (q.kind) {
    case RegistrationQuestion::Kind::Text: {
        // The edit starts out holding the unit word; answers passes the edited text through
        // textAnswer.
        auto* edit = new QLineEdit(q.unitWord(), parent);
        edit->setObjectName(name);
        edit->setFixedWidth(140);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Each text question takes the next grid row: caption in column 0, edit in column 1. The
        // stretch of column 2, set when the grid was made, keeps both to the left.
        const int line = textGrid->rowCount();
        textGrid->addWidget(new QLabel(q.caption, parent), line, 0);
        textGrid->addWidget(edit, line, 1);
        entry->edit = edit;
        entry->widget = edit;
        break;
    }
    case RegistrationQuestion::Kind::Single:
    case RegistrationQuestion::Kind::Multiple: {
        const bool single = q.kind == RegistrationQuestion::Kind::Single;
        auto* box = new QGroupBox(q.caption, parent);
        box->setObjectName(name);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(8, 4, 8, 4);
        grid->setVerticalSpacing(2);
        // Short groups are laid out for half the tab's width, because they share a line.
        const int columns = itemColumns(q.items, isShortGroup(q) ? kHalfGroup : kWideGroup);
        if (single)
            entry->group = new QButtonGroup(box);
        for (int i = 0; i < q.items.size(); ++i) {
            QAbstractButton* button = single ? static_cast<QAbstractButton*>(new QRadioButton(q.items.at(i), box))
                                             : new QCheckBox(q.items.at(i), box);
            button->setObjectName(itemName(i));
            // Items fill the grid row by row: 7 items in 3 columns take rows 0 to 2, and item 6
            // lands at row 2, column 0.
            grid->addWidget(button, i / columns, i % columns);
            if (single)
                entry->group->addButton(button, i);
            else if (q.asksAgeAway())
                connect(button, &QAbstractButton::toggled, this,
                        [this, button](bool checked) { askAgeAway(button, checked); });
            // Kept in item order; answers reads them back in that order.
            entry->buttons.push_back(button);
        }
        for (int c = 0; c < columns; ++c)
            grid->setColumnStretch(c, 1);
        // Side by side, the two groups of a line share its width.
        layout->addWidget(box, layout->direction() == QBoxLayout::LeftToRight ? 1 : 0);
        entry->widget = box;
        break;
    }
    case RegistrationQuestion::Kind::YesNo: {
        auto* button = new QRadioButton(q.caption, parent);
        button->setObjectName(name);
        // Alone in its group: a second click takes the "yes" back.
        button->setAutoExclusive(false);
        layout->addWidget(button);
        entry->buttons.push_back(button);
        entry->widget = button;
        break;
    }
    }
}

void QuestionnaireView::askAgeAway(QAbstractButton* item, bool checked)
{
    // Unchecking does not change the item's text. Checking again prompts again and starts from the
    // current text, which may already carry an earlier answer.
    if (!checked)
        return;
    const std::optional<QString> age = Dialogs::instance().inputText(RegistrationQuestions::ageAwayCaption(),
                                                                      RegistrationQuestions::ageAwayPrompt());
    // When the dialog gives no value, the item stays checked with its text unchanged.
    if (age)
        item->setText(RegistrationQuestions::withAgeAway(item->text(), *age));
}

std::vector<RegistrationAnswer> QuestionnaireView::answers() const
{
    std::vector<RegistrationAnswer> result;
    // One answer per entry, in the entries' order.
    result.reserve(m_entries.size());
    for (const Entry& e : m_entries) {
        const RegistrationQuestion& q = *e.question;
        QString answer;
        switch (q.kind) {
        case RegistrationQuestion::Kind::Text:
            answer = RegistrationQuestions::textAnswer(e.edit->text());
            break;
        case RegistrationQuestion::Kind::Single:
            // -1 when no item is chosen.
            answer = RegistrationQuestions::singleAnswer(q.items, e.group->checkedId());
            break;
        case RegistrationQuestion::Kind::Multiple: {
            QStringList texts;
            std::vector<bool> checked;
            for (QAbstractButton* b : e.buttons) {
                // The texts are read from the buttons themselves, since age answers may have
                // changed them since the build.
                texts << b->text();
                checked.push_back(b->isChecked());
            }
            answer = RegistrationQuestions::multipleAnswer(texts, checked);
            break;
        }
        case RegistrationQuestion::Kind::YesNo:
            // A yes/no entry holds exactly one button.
            answer = RegistrationQuestions::yesNoAnswer(e.buttons.front()->isChecked());
            break;
        }
        result.push_back({q.caption, answer});
    }
    return result;
}

QWidget* QuestionnaireView::questionWidget(int row) const
{
    // Linear search; nullptr when no question of this form has that row.
    for (const Entry& e : m_entries) {
        if (e.question->row(m_visit) == row)
            return e.widget;
    }
    return nullptr;
}
