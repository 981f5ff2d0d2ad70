// The life-events page.
#include "LifeEventsPage.h"
#include "SavedProgressPrompts.h"
#include "RatingGroup.h"

#include "shell/Dialogs.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

// The page is built once with every widget it needs. LoadTest reads the test and fills these
// widgets later, and until it succeeds every handler returns at once.
LifeEventsPage::LifeEventsPage(Database& bank, Database& info, QWidget* parent)
    : RunnerPage(RunnerKind::LifeEvents, parent), m_bank(bank), m_info(info)
{
    // The engine is made from the bank and the current session when the page is built. It reads
    // the test only when LoadTest calls load().
    m_run = std::make_unique<LifeEventsRun>(bank, SessionContext::current());
    auto* layout = new QVBoxLayout(this);

    m_itemGroup = new QGroupBox(QStringLiteral("测试题目:"), this);
    m_itemGroup->setObjectName(QStringLiteral("itemGroup"));
    auto* itemLayout = new QVBoxLayout(m_itemGroup);
    m_itemText = new QTextEdit(m_itemGroup);
    m_itemText->setObjectName(QStringLiteral("RzRichEdit1"));
    m_itemText->setReadOnly(true);
    itemLayout->addWidget(m_itemText);
    layout->addWidget(m_itemGroup);

    using R = LifeEventsRun;
    // These are the four ratings in the order they are laid out. Frequency is handled on its own
    // in the loop below.
    const R::Rating ratings[] = {R::Frequency, R::Nature, R::Strength, R::Duration};
    m_detailPanel = new QWidget(this);
    m_detailPanel->setObjectName(QStringLiteral("detailPanel"));
    auto* details = new QHBoxLayout(m_detailPanel);
    details->setContentsMargins(0, 0, 0, 0);
    for (R::Rating r : ratings) {
        // The frequency group belongs to the page and goes in the main column as one row. The
        // other three belong to the detail panel, so hiding that panel hides all three at once.
        QWidget* owner = r == R::Frequency ? static_cast<QWidget*>(this) : m_detailPanel;
        // The object name comes from the rating's value plus one, so the rating with value 0 is
        // named RzRadioGroup1.
        RatingGroup group = makeRatingGroup(owner, R::caption(r), R::choices(r),
                                            QStringLiteral("RzRadioGroup%1").arg(int(r) + 1), r == R::Frequency);
        // m_groups and m_buttons are indexed by the rating's value. ShowItem walks indexes 0 to 3
        // and casts each one back to a Rating, so the four ratings must have the values 0 to 3.
        m_groups[r] = group.box;
        m_buttons[r] = group.buttons;
        // The captured rating lets one handler serve all four groups. The id is the 0-based choice
        // index that makeRatingGroup gave the button.
        connect(group.buttons, &QButtonGroup::idClicked, this, [this, r](int id) { RzRadioGroupClick(r, id); });
        if (r == R::Frequency)
            layout->addWidget(group.box);
        else
            details->addWidget(group.box);
    }
    layout->addWidget(m_detailPanel);

    const RunnerNavigation navigation = makeRunnerNavigation(this);
    m_navigation = navigation.panel;
    connect(navigation.previous, &QPushButton::clicked, this, &LifeEventsPage::RzBitBtn1Click);
    connect(navigation.next, &QPushButton::clicked, this, &LifeEventsPage::RzBitBtn2Click);
    connect(navigation.score, &QPushButton::clicked, this, &LifeEventsPage::RzBitBtn3Click);
    layout->addWidget(m_navigation);

    m_save = makeSaveButton(this);
    connect(m_save, &QPushButton::clicked, this, &LifeEventsPage::RzShapeButton1Click);
    layout->addWidget(m_save, 0, Qt::AlignHCenter);
    layout->addStretch();
    m_status = makeRunnerStatusBar(this);
    layout->addWidget(m_status.bar);
}

void LifeEventsPage::LoadTest()
{
    QString warning;
    // If the test cannot be loaded, the warning is shown and m_loaded stays false, so the page
    // stays inert.
    if (!m_run->load(&warning)) {
        Dialogs::instance().warning(warning);
        return;
    }
    m_loaded = true;
    const SessionContext& s = SessionContext::current();
    m_status.left->setText(s.subjectName);
    m_status.middle->setText(s.testName);
    // These are the answering size and font. RzBitBtn3Click later switches the page to 350 pixels
    // and 14 points to show the result.
    m_itemGroup->setFixedHeight(129);
    QFont font = m_itemText->font();
    font.setPointSize(18);
    m_itemText->setFont(font);
    m_groups[LifeEventsRun::Frequency]->show();
    m_navigation->show();
    m_save->hide();
    m_journal = openRunJournal(m_info, s);
    // The journal is attached before any resume, so the run already has it when it continues from
    // the journal.
    m_run->setJournal(m_journal.get());
    // Passing false means no saved-progress set is offered, only the journal of an interrupted
    // run.
    if (const auto offer = offerContinue(m_info, s, false))
        tellUnrestored(m_run->continueFromJournal(offer->answers).unrestored);
    ShowItem();
}

void LifeEventsPage::ShowItem()
{
    if (!m_loaded)
        return;
    m_itemText->setPlainText(m_run->itemText());
    const LifeEventsRun::Ratings& r = m_run->currentRatings();
    for (int g = 0; g < 4; ++g) {
        const auto rating = LifeEventsRun::Rating(g);
        // choiceOfValue turns the stored value of each rating into a button index.
        // showRatingChoice checks that button, or none for -1, so a rating with no answer yet
        // shows no choice.
        showRatingChoice(m_buttons[g], LifeEventsRun::choiceOfValue(rating, r[rating]));
    }
    m_detailPanel->setVisible(m_run->detailsShown());
    m_status.right->setText(m_run->progressText());
}

void LifeEventsPage::RzRadioGroupClick(LifeEventsRun::Rating rating, int choice)
{
    // Once the run is scored, clicks no longer change the answers.
    if (!m_loaded || m_run->scored())
        return;
    m_run->choose(rating, choice);
    // Only the frequency choice can change whether the detail panel applies, so only that choice
    // updates it here.
    if (rating == LifeEventsRun::Frequency)
        m_detailPanel->setVisible(m_run->detailsShown());
}

void LifeEventsPage::RzBitBtn1Click()
{
    // When previous() declines, the item on screen stays as it is.
    if (!m_loaded || m_run->scored() || !m_run->previous())
        return;
    ShowItem();
    m_itemText->setFocus();
}

void LifeEventsPage::RzBitBtn2Click()
{
    if (!m_loaded || m_run->scored())
        return;
    QString message;
    // When next() refuses, the item stays and its message is shown as information.
    if (!m_run->next(&message)) {
        Dialogs::instance().information(message);
        return;
    }
    ShowItem();
    m_itemText->setFocus();
}

void LifeEventsPage::RzBitBtn3Click()
{
    if (!m_loaded || m_run->scored())
        return;
    // On an incomplete run, scoreRunnerPage shows the message and then calls the second lambda,
    // which puts the item back. Only a complete score goes on to the result view.
    const std::optional<ScoreOutcome> outcome = scoreRunnerPage([this] { return m_run->score(); }, [this] {
        ShowItem();
        m_itemText->setFocus();
    });
    if (!outcome)
        return;
    // The answering controls are swapped for the result lines, shown in the enlarged item box.
    m_navigation->hide();
    m_groups[LifeEventsRun::Frequency]->hide();
    m_detailPanel->hide();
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

void LifeEventsPage::RzShapeButton1Click()
{
    // saveRunnerResult returns 0 when nothing was saved. In that case the save button stays
    // visible so the subject can try again.
    const int id = saveRunnerResult(m_info, m_run->storedResult(), m_run->scored(), m_status.right, m_journal.get());
    if (id > 0) {
        m_lastSavedId = id;
        m_save->hide();
    }
}
