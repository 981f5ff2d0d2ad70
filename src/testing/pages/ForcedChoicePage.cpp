// The most/least-like page.
#include "ForcedChoicePage.h"
#include "SavedProgressPrompts.h"
#include "RatingGroup.h"

#include "shell/Dialogs.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

// Builds the item box, the two rating groups, navigation, save button and status bar. Unlike
// ChoiceRunnerPage, there is no variant, and the page reads no keys.
ForcedChoicePage::ForcedChoicePage(Database& bank, Database& info, QWidget* parent)
    : RunnerPage(RunnerKind::ForcedChoice, parent), m_bank(bank), m_info(info)
{
    m_run = std::make_unique<ForcedChoiceRun>(bank, SessionContext::current());
    auto* layout = new QVBoxLayout(this);

    m_itemGroup = new QGroupBox(QStringLiteral("测试题目:"), this);
    m_itemGroup->setObjectName(QStringLiteral("itemGroup"));
    auto* itemLayout = new QVBoxLayout(m_itemGroup);
    // Four lines of 18 points have to fit the 176 pixels of the group.
    itemLayout->setContentsMargins(6, 2, 6, 4);
    m_itemText = new QTextEdit(m_itemGroup);
    m_itemText->setObjectName(QStringLiteral("RzRichEdit1"));
    m_itemText->setReadOnly(true);
    m_itemText->document()->setDocumentMargin(2);
    itemLayout->addWidget(m_itemText);
    layout->addWidget(m_itemGroup);

    m_choicePanel = new QWidget(this);
    m_choicePanel->setObjectName(QStringLiteral("choicePanel"));
    auto* panel = new QHBoxLayout(m_choicePanel);
    panel->setContentsMargins(0, 0, 0, 0);
    // Both groups get the same three labels. A button's id within its group is the choice index
    // sent to the handlers.
    const QStringList options{QStringLiteral("选项A"), QStringLiteral("选项B"), QStringLiteral("选项C")};
    const RatingGroup most =
        makeRatingGroup(m_choicePanel, QStringLiteral("最符合的:"), options, QStringLiteral("RzRadioGroup2"), true);
    const RatingGroup least =
        makeRatingGroup(m_choicePanel, QStringLiteral("最不符合的:"), options, QStringLiteral("RzRadioGroup3"), true);
    m_most = most.buttons;
    m_least = least.buttons;
    panel->addWidget(most.box);
    panel->addWidget(least.box);
    // idClicked passes the clicked button's id, so the handlers receive 0, 1 or 2.
    connect(m_most, &QButtonGroup::idClicked, this, &ForcedChoicePage::RzRadioGroup2Click);
    connect(m_least, &QButtonGroup::idClicked, this, &ForcedChoicePage::RzRadioGroup3Click);
    layout->addWidget(m_choicePanel);

    const RunnerNavigation navigation = makeRunnerNavigation(this);
    m_navigation = navigation.panel;
    connect(navigation.previous, &QPushButton::clicked, this, &ForcedChoicePage::RzBitBtn1Click);
    connect(navigation.next, &QPushButton::clicked, this, &ForcedChoicePage::RzBitBtn2Click);
    connect(navigation.score, &QPushButton::clicked, this, &ForcedChoicePage::RzBitBtn3Click);
    layout->addWidget(m_navigation);

    m_save = makeSaveButton(this);
    connect(m_save, &QPushButton::clicked, this, &ForcedChoicePage::RzShapeButton1Click);
    layout->addWidget(m_save, 0, Qt::AlignHCenter);
    layout->addStretch();
    m_status = makeRunnerStatusBar(this);
    layout->addWidget(m_status.bar);
}

// If loading fails, m_loaded stays false and all handlers do nothing. The 176-pixel item height
// and 18-point font go together with the tight margins set in the constructor.
void ForcedChoicePage::LoadTest()
{
    QString warning;
    if (!m_run->load(&warning)) {
        Dialogs::instance().warning(warning);
        return;
    }
    m_loaded = true;
    const SessionContext& s = SessionContext::current();
    m_status.left->setText(s.subjectName);
    m_status.middle->setText(s.testName);
    m_itemGroup->setFixedHeight(176);
    QFont font = m_itemText->font();
    font.setPointSize(18);
    m_itemText->setFont(font);
    m_choicePanel->show();
    m_navigation->show();
    m_save->hide();
    // The journal is opened and given to the run before the offer to continue, which restores
    // through the run's own continueFromJournal.
    m_journal = openRunJournal(m_info, s);
    m_run->setJournal(m_journal.get());
    if (const auto offer = offerContinue(m_info, s, false))
        tellUnrestored(m_run->continueFromJournal(offer->answers).unrestored);
    ShowItem();
}

// Item lines are appended, then the cursor returns to the start so the first statement is in view.
// Both groups show the choices already stored for this item.
void ForcedChoicePage::ShowItem()
{
    if (!m_loaded)
        return;
    m_itemText->clear();
    for (const QString& line : m_run->itemLines())
        m_itemText->append(line);
    m_itemText->moveCursor(QTextCursor::Start);
    showRatingChoice(m_most, m_run->currentChoices().most);
    showRatingChoice(m_least, m_run->currentChoices().least);
    m_status.right->setText(m_run->progressText());
}

// The choice is only stored in the run. Checks on the pair happen when moving on or scoring.
void ForcedChoicePage::RzRadioGroup2Click(int choice)
{
    if (m_loaded)
        m_run->chooseMost(choice);
}

void ForcedChoicePage::RzRadioGroup3Click(int choice)
{
    if (m_loaded)
        m_run->chooseLeast(choice);
}

// Blocked after scoring and when the run has no earlier item.
void ForcedChoicePage::RzBitBtn1Click()
{
    if (!m_loaded || m_run->scored() || !m_run->previous())
        return;
    ShowItem();
    m_itemText->setFocus();
}

// next() refuses with a message when the current item fails its checks. Once the run reaches the
// end, only the status changes, and the last item stays on screen.
void ForcedChoicePage::RzBitBtn2Click()
{
    if (!m_loaded || m_run->scored())
        return;
    QString message;
    if (!m_run->next(&message)) {
        Dialogs::instance().warning(message);
        return;
    }
    if (m_run->atEnd()) {
        m_status.right->setText(QStringLiteral("测试已完成,未保存..."));
        return;
    }
    ShowItem();
    m_itemText->setFocus();
}

void ForcedChoicePage::RzBitBtn3Click()
{
    if (!m_loaded || m_run->scored())
        return;
    // Beyond the scoring call and the redraw callback, a third callback picks the dialog type for
    // a refusal message.
    const std::optional<ScoreOutcome> outcome = scoreRunnerPage(
        [this] { return m_run->score(); },
        [this] {
            ShowItem();
            m_itemText->setFocus();
        },
        [](const QString& message) {
            // An unmade choice is reported like an unanswered item, an equal pair with its check.
            if (message.endsWith(QStringLiteral("题未做!")))
                Dialogs::instance().information(message);
            else
                Dialogs::instance().warning(message);
        });
    if (!outcome)
        return;
    // The result replaces the item in a 350-pixel box. The rating groups and navigation are
    // hidden, so no further answers can be given.
    m_navigation->hide();
    m_choicePanel->hide();
    m_itemGroup->setFixedHeight(350);
    QFont font = m_itemText->font();
    font.setPointSize(14);
    m_itemText->setFont(font);
    m_itemText->clear();
    for (const QString& line : outcome->lines)
        m_itemText->append(line);
    m_itemText->moveCursor(QTextCursor::Start);
    m_save->show();
}

// saveRunnerResult also gets the scored flag and the status label. A positive id means a stored
// record, and the button is then hidden so the same result is not offered again.
void ForcedChoicePage::RzShapeButton1Click()
{
    const int id = saveRunnerResult(m_info, m_run->storedResult(), m_run->scored(), m_status.right, m_journal.get());
    if (id > 0) {
        m_lastSavedId = id;
        m_save->hide();
    }
}
