// The scenario-rating page.
#include "ScenarioRatingPage.h"
#include "RunnerFrame.h"
#include "SavedProgressPrompts.h"

#include "shell/Dialogs.h"
#include "testing/ChoiceRun.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

// The page shows the scenario title, the item with its note, a two-choice rating, navigation with
// a fourth button to save progress, the save button and the status bar.
ScenarioRatingPage::ScenarioRatingPage(Database& bank, Database& info, QWidget* parent)
    : RunnerPage(RunnerKind::ScenarioRating, parent), m_bank(bank), m_info(info)
{
    m_run = std::make_unique<ScenarioRatingRun>(bank, SessionContext::current());
    auto* layout = new QVBoxLayout(this);

    m_scene = new QLabel(this);
    m_scene->setObjectName(QStringLiteral("sceneLabel"));
    QFont sceneFont = m_scene->font();
    sceneFont.setPointSize(14);
    sceneFont.setBold(true);
    m_scene->setFont(sceneFont);
    layout->addWidget(m_scene);

    m_itemGroup = new QGroupBox(QStringLiteral("测试题目:"), this);
    m_itemGroup->setObjectName(QStringLiteral("itemGroup"));
    auto* itemLayout = new QVBoxLayout(m_itemGroup);
    m_itemText = new QTextEdit(m_itemGroup);
    m_itemText->setObjectName(QStringLiteral("RzRichEdit1"));
    // Read-only, and typed keys do not rate on this page.
    m_itemText->setReadOnly(true);
    // With input methods off, the read-only item box also takes no composed text.
    m_itemText->setAttribute(Qt::WA_InputMethodEnabled, false);
    itemLayout->addWidget(m_itemText);
    m_note = new QLabel(m_itemGroup);
    m_note->setObjectName(QStringLiteral("noteLabel"));
    m_note->setWordWrap(true);
    itemLayout->addWidget(m_note);
    layout->addWidget(m_itemGroup);

    m_ratingGroup = new QGroupBox(QStringLiteral("评分:"), this);
    m_ratingGroup->setObjectName(QStringLiteral("RzRadioGroup2"));
    auto* ratingLayout = new QHBoxLayout(m_ratingGroup);
    // The button group is owned by the page. Its ids are 0 for "不记分" and 1 for "记分", and rate()
    // receives that id.
    m_ratings = new QButtonGroup(this);
    const QString choices[] = {QStringLiteral("不记分"), QStringLiteral("记分")};
    for (int k = 0; k < 2; ++k) {
        auto* button = new QRadioButton(choices[k], m_ratingGroup);
        button->setObjectName(QStringLiteral("rating%1").arg(k));
        QFont f = button->font();
        f.setPointSize(12);
        button->setFont(f);
        m_ratings->addButton(button, k);
        ratingLayout->addWidget(button);
    }
    ratingLayout->addStretch();
    connect(m_ratings, &QButtonGroup::idClicked, this, &ScenarioRatingPage::RzRadioGroup2Click);
    layout->addWidget(m_ratingGroup);

    const RunnerNavigation navigation = makeRunnerNavigation(this);
    m_navigation = navigation.panel;
    connect(navigation.previous, &QPushButton::clicked, this, &ScenarioRatingPage::RzBitBtn1Click);
    connect(navigation.next, &QPushButton::clicked, this, &ScenarioRatingPage::RzBitBtn2Click);
    connect(navigation.score, &QPushButton::clicked, this, &ScenarioRatingPage::RzBitBtn3Click);
    // The "continue later" button is added through addButton, so it sits after "统计" and the row
    // stays centred.
    connect(navigation.addButton(QStringLiteral("保存测试,下次继续"), QStringLiteral("RzBitBtn4")), &QPushButton::clicked,
            this, &ScenarioRatingPage::RzBitBtn4Click);
    layout->addWidget(m_navigation);

    m_save = makeSaveButton(this);
    connect(m_save, &QPushButton::clicked, this, &ScenarioRatingPage::RzShapeButton1Click);
    layout->addWidget(m_save, 0, Qt::AlignHCenter);
    layout->addStretch();

    // Only the three labels are kept, as separate members.
    const RunnerStatusBar status = makeRunnerStatusBar(this);
    m_statusLeft = status.left;
    m_statusMiddle = status.middle;
    m_statusRight = status.right;
    layout->addWidget(status.bar);
}

void ScenarioRatingPage::LoadTest()
{
    QString warning;
    if (!m_run->load(&warning)) {
        Dialogs::instance().warning(warning);
        return;
    }
    m_loaded = true;
    const SessionContext& s = SessionContext::current();
    m_statusLeft->setText(s.subjectName);
    m_statusMiddle->setText(s.testName);
    m_navigation->show();
    m_itemGroup->show();
    m_scene->show();
    m_note->show();
    m_ratingGroup->show();
    m_itemGroup->setFixedHeight(226);
    QFont font = m_itemText->font();
    font.setPointSize(14);
    m_itemText->setFont(font);
    m_save->hide();
    m_journal = openRunJournal(m_info, s);
    m_run->setJournal(m_journal.get());
    // Passing true means a saved-progress set may be offered as well as the journal, whichever is
    // newer.
    if (const auto offer = offerContinue(m_info, s, true)) {
        // From a saved set, the answers are restored and the journal is rewritten to match the
        // restored progress. If that rewrite fails, only a warning is shown and the run goes on.
        if (offer->source == ResumeOffer::Source::SavedSet) {
            tellUnrestored(m_run->restore(offer->answers).unrestored);
            try {
                m_journal->replaceBySavedSet(m_run->progress());
            } catch (const DbError& e) {
                Dialogs::instance().warning(AnswerJournal::writeFailedMessage(e.message()));
            }
        } else {
            // From the journal, the run is told whether a saved set also exists.
            tellUnrestored(m_run->continueFromJournal(offer->answers, offer->savedSetExists).unrestored);
        }
    }
    ShowItem();
    m_itemText->setFocus();
}

void ScenarioRatingPage::ShowItem()
{
    if (!m_loaded)
        return;
    const ScenarioItem& item = m_run->currentItem();
    m_scene->setText(QStringLiteral("情景") + item.scenario);
    m_itemText->clear();
    m_itemText->append(QString::number(item.number) + QStringLiteral("、") + item.text);
    m_note->setText(item.note);
    // The rating box is hidden while its checks are reset. Exclusivity is lifted so that a rating
    // of -1 can leave both buttons unchecked.
    m_ratingGroup->hide();
    const int rating = m_run->currentRating();
    m_ratings->setExclusive(false);
    for (QAbstractButton* button : m_ratings->buttons())
        button->setChecked(m_ratings->id(button) == rating);
    m_ratings->setExclusive(true);
    m_ratingGroup->show();
    m_statusRight->setText(m_run->progressText());
}

void ScenarioRatingPage::RzRadioGroup2Click(int index)
{
    // After scoring, rating clicks are ignored.
    if (m_loaded && !m_run->scored())
        m_run->rate(index);
}

void ScenarioRatingPage::RzBitBtn1Click()
{
    // When previous() declines, the item on screen stays as it is.
    if (!m_loaded || !m_run->previous())
        return;
    ShowItem();
    m_itemText->setFocus();
}

void ScenarioRatingPage::RzBitBtn2Click()
{
    if (!m_loaded)
        return;
    // When next() declines, the item stays and the status pane shows the finished-but-unsaved
    // text.
    if (!m_run->next()) {
        m_statusRight->setText(QStringLiteral("测试已完成,未保存..."));
        return;
    }
    ShowItem();
    m_itemText->setFocus();
}

void ScenarioRatingPage::RzBitBtn3Click()
{
    if (!m_loaded || m_run->scored())
        return;
    // An incomplete run shows its message and then redisplays the current item. Only a complete
    // score reaches showScoredLines.
    const std::optional<ScoreOutcome> outcome = scoreRunnerPage([this] { return m_run->score(); }, [this] {
        ShowItem();
        m_itemText->setFocus();
    });
    if (!outcome)
        return;
    showScoredLines(outcome->lines);
    const SessionContext& s = SessionContext::current();
    // A run continued from saved progress has its stored set deleted once it is scored. A failed
    // delete is only warned about.
    if (m_run->resumed())
        removeResumedProgress(m_info, s.hmid, s.subjectId);
}

void ScenarioRatingPage::showScoredLines(const QStringList& lines)
{
    // The answering controls are hidden, and the item box grows to 350 pixels to hold the result
    // lines.
    m_navigation->hide();
    m_ratingGroup->hide();
    m_scene->hide();
    m_note->hide();
    m_itemGroup->setFixedHeight(350);
    m_itemText->clear();
    for (const QString& line : lines)
        m_itemText->append(line);
    m_itemText->moveCursor(QTextCursor::Start);
    m_statusRight->setText(QStringLiteral("测试已完成,未保存..."));
    m_save->show();
}

void ScenarioRatingPage::RzBitBtn4Click()
{
    if (!m_loaded || m_run->scored())
        return;
    const SessionContext& s = SessionContext::current();
    // false selects the non-inventory wording of the question.
    saveProgressAsked(m_info, s.hmid, s.subjectId, false, m_run->progress(), m_journal.get());
}

void ScenarioRatingPage::RzShapeButton1Click()
{
    // hasUnsavedResult applies the same rule as saveRunnerResult: the run must be scored and the
    // session must still flag the result as unsaved.
    if (!hasUnsavedResult()) {
        Dialogs::instance().information(QStringLiteral("记录已保存！"));
        return;
    }
    const SaveOutcome outcome = saveScoredResult(m_info, m_run->storedResult(), SessionContext::current(),
                                                 m_journal.get());
    // On failure the save button stays visible for another try, and the outcome message is shown
    // either way.
    if (outcome.saved) {
        m_lastSavedId = outcome.id;
        m_statusRight->setText(QStringLiteral("记录已保存..."));
        m_save->hide();
    }
    Dialogs::instance().information(outcome.message);
}
