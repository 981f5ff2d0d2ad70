// The choice-runner page.
#include "ChoiceRunnerPage.h"
#include "RunnerFrame.h"

#include "SavedProgressPrompts.h"

#include "shell/Dialogs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

// Vertical distance in pixels between option buttons. Button k sits at y = 24 * (k + 1), so the
// first is at 24 and the third at 72. ShowItem derives the option group's height from the same
// step.
static constexpr int kOptionStep = 24;

// Builds every widget once, with no item data in them. Item text and options appear only after
// LoadTest succeeds and calls ShowItem. The scoring rules are moved into the ChoiceRun created
// here.
ChoiceRunnerPage::ChoiceRunnerPage(Database& bank, Database& info, ChoiceRunnerVariant variant,
                                   std::unique_ptr<ScoringRules> rules, QWidget* parent)
    : RunnerPage(variant.kind, parent), m_bank(bank), m_info(info), m_variant(variant)
{
    // Every handler relies on m_run, so it is created before any widget that can raise a signal.
    m_run = std::make_unique<ChoiceRun>(bank, SessionContext::current(), variant, std::move(rules));

    auto* layout = new QVBoxLayout(this);

    m_itemGroup = new QGroupBox(QStringLiteral("测试题目:"), this);
    m_itemGroup->setObjectName(QStringLiteral("itemGroup"));
    auto* itemLayout = new QVBoxLayout(m_itemGroup);
    // The passage box exists only for variants that have a passage. Otherwise m_passage stays
    // null, and ShowItem and showScoredLines test it before use.
    if (variant.passage) {
        m_passage = new QTextEdit(m_itemGroup);
        m_passage->setObjectName(QStringLiteral("RzRichEdit2"));
        m_passage->setReadOnly(true);
        itemLayout->addWidget(m_passage);
    }
    m_itemText = new QTextEdit(m_itemGroup);
    m_itemText->setObjectName(QStringLiteral("RzRichEdit1"));
    m_itemText->setReadOnly(true);
    // Digit keys must arrive as plain characters, so the input method stays off here.
    m_itemText->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The page filters this box's key presses, so a character typed while the item text has focus
    // can answer the item (see eventFilter).
    m_itemText->installEventFilter(this);
    itemLayout->addWidget(m_itemText);
    layout->addWidget(m_itemGroup);

    m_optionGroup = new QGroupBox(QStringLiteral("试题选项:"), this);
    m_optionGroup->setObjectName(QStringLiteral("optionGroup"));
    m_optionGroup->setToolTip(QStringLiteral("当光标在题目显示框内时,按数值键也有效!"));
    // Creates variant.optionButtons hidden buttons. ShowItem later shows only as many as the
    // current item has options.
    for (int k = 0; k < variant.optionButtons; ++k) {
        auto* button = new QRadioButton(m_optionGroup);
        button->setObjectName(QStringLiteral("RzRadioButton%1").arg(k + 1));
        // Managed by hand: ShowItem leaves every button unchecked.
        button->setAutoExclusive(false);
        QFont optionFont = button->font();
        optionFont.setPointSize(12);
        button->setFont(optionFont);
        // This is only a starting place: ShowItem moves each button it shows to the same spot
        // again.
        button->setGeometry(12, kOptionStep * (k + 1), 900, 22);
        button->hide();
        // k is captured by value, so each button reports its own 0-based index to
        // RzRadioButtonClick.
        connect(button, &QRadioButton::clicked, this, [this, k] { RzRadioButtonClick(k); });
        m_options << button;
    }
    layout->addWidget(m_optionGroup);

    // The shared helper builds the navigation panel. The page keeps the pointers so it can hide
    // the whole panel once a result is shown.
    const RunnerNavigation navigation = makeRunnerNavigation(this);
    m_navigation = navigation.panel;
    m_previous = navigation.previous;
    m_next = navigation.next;
    m_score = navigation.score;
    connect(m_previous, &QPushButton::clicked, this, &ChoiceRunnerPage::RzBitBtn1Click);
    connect(m_next, &QPushButton::clicked, this, &ChoiceRunnerPage::RzBitBtn2Click);
    connect(m_score, &QPushButton::clicked, this, &ChoiceRunnerPage::RzBitBtn3Click);
    layout->addWidget(m_navigation);

    // The save button is hidden by showLoadedRun. It is shown again only by showScoredLines.
    m_save = makeSaveButton(this);
    connect(m_save, &QPushButton::clicked, this, &ChoiceRunnerPage::RzShapeButton1Click);
    layout->addWidget(m_save, 0, Qt::AlignHCenter);
    layout->addStretch();

    const RunnerStatusBar status = makeRunnerStatusBar(this);
    m_statusLeft = status.left;
    m_statusMiddle = status.middle;
    m_statusRight = status.right;
    layout->addWidget(status.bar);
}

// If m_run->load fails, m_loaded stays false and every handler returns at once. On success the
// steps run in order: answering layout, then journal, then the offer to continue, then the first
// item.
void ChoiceRunnerPage::LoadTest()
{
    QString warning;
    if (!m_run->load(&warning)) {
        Dialogs::instance().warning(warning);
        return;
    }
    m_loaded = true;
    showLoadedRun();
    openJournal();
    // On an accepted offer, the stored answers go back into the run and any that could not be
    // restored are reported. The run then jumps to the first unanswered item instead of item 1.
    if (const auto offer = offerContinue(m_info, SessionContext::current(), false)) {
        tellUnrestored(m_run->restoreAnswers(offer->answers).unrestored);
        m_run->moveToFirstUnanswered();
    }
    ShowItem();
    // Digit keys answer from the first item on, not only after the first move.
    m_itemText->setFocus();
    // A restored run whose items are all answered gets no usable options, only the "not saved"
    // status.
    if (m_run->atEnd())
        showAllAnswered();
}

void ChoiceRunnerPage::openJournal()
{
    m_journal = openRunJournal(m_info, SessionContext::current());
    m_run->setJournal(m_journal.get());
}

// Used when the run reports no further item. The options become unavailable, so neither clicks nor
// digit keys can record anything more.
void ChoiceRunnerPage::showAllAnswered()
{
    setOptionsAvailable(false);
    m_statusRight->setText(QStringLiteral("测试已完成,未保存..."));
}

void ChoiceRunnerPage::showLoadedRun()
{
    SessionContext& s = SessionContext::current();
    m_statusLeft->setText(s.subjectName);
    m_statusMiddle->setText(s.testName);
    m_navigation->show();
    m_itemText->show();
    setResultStretch(false);
    m_itemGroup->setFixedHeight(m_variant.itemGroupHeight);
    QFont font = m_itemText->font();
    font.setPointSize(m_variant.itemFontSize);
    m_itemText->setFont(font);
    m_optionGroup->show();
    m_save->hide();
}

// Variants either hide or disable the option group. optionsAvailable reads the same property, so
// these two methods must always use the same rule.
void ChoiceRunnerPage::setOptionsAvailable(bool available)
{
    if (m_variant.hideOptionsWhileRecording)
        m_optionGroup->setVisible(available);
    else
        m_optionGroup->setEnabled(available);
}

bool ChoiceRunnerPage::optionsAvailable() const
{
    // isVisibleTo(this) is used instead of isVisible, so the answer does not depend on whether the
    // page itself is currently on screen.
    if (m_variant.hideOptionsWhileRecording)
        return m_optionGroup->isVisibleTo(const_cast<ChoiceRunnerPage*>(this));
    return m_optionGroup->isEnabled();
}

// Redraws the page from the run's current item. Before a successful load it does nothing.
void ChoiceRunnerPage::ShowItem()
{
    if (!m_loaded)
        return;
    const ChoiceItem& item = m_run->currentItem();
    const QString answer = m_run->currentAnswer();
    // answered is -1 when the item has no answer yet. A previous answer is shown by red text on
    // its button, not by a check mark.
    const int answered = answer.isEmpty() ? -1 : optionIndexOfCode(answer);
    if (m_variant.kind == RunnerKind::Temperament)
        m_optionGroup->setEnabled(false);
    // Every button is hidden, unchecked and restyled first. This way options left from an item
    // with more options do not linger.
    for (int k = 0; k < m_options.size(); ++k) {
        QRadioButton* button = m_options[k];
        button->hide();
        button->setChecked(false);
        button->setStyleSheet(k == answered ? QStringLiteral("color: red;") : QString());
    }
    m_itemText->clear();
    m_itemText->append(QString::number(item.number) + QStringLiteral("、") + item.text);
    if (m_passage)
        m_passage->setPlainText(item.row.value(QStringLiteral("j")).toString());
    // The current item's option count is stored in the shared session context.
    SessionContext::current().optionCount = item.optionCount;
    // Clamps to the buttons that exist. For example, a 5-option item on a 4-button variant shows
    // 4.
    const int shown = std::min<int>(item.optionCount, m_options.size());
    for (int k = 0; k < shown; ++k) {
        QRadioButton* button = m_options[k];
        button->setText(OptionTable()[k].label + item.optionTexts[k]);
        button->move(12, kOptionStep * (k + 1));
        button->show();
    }
    m_statusRight->setText(m_run->progressText());
    // Height covers the shown buttons, one extra step and 8 pixels. For example, 3 options give 72
    // + 24 + 8 = 104.
    m_optionGroup->setFixedHeight(kOptionStep * shown + kOptionStep + 8);
    // Re-enabling here undoes the setOptionsAvailable(false) made by the click that led to this
    // redraw.
    m_optionGroup->setEnabled(true);
    if (m_variant.hideOptionsWhileRecording)
        m_optionGroup->show();
}

// A true result from recordAnswer means another item is shown; a false result is treated as the
// end of the items.
void ChoiceRunnerPage::RecordAnswer(const QString& code)
{
    if (!m_loaded)
        return;
    if (m_run->recordAnswer(code)) {
        ShowItem();
        m_itemText->setFocus();
    } else {
        showAllAnswered();
    }
}

// Options are made unavailable before recording. A second click that arrives before the next item
// is drawn then fails the optionsAvailable check.
void ChoiceRunnerPage::RzRadioButtonClick(int option)
{
    if (!m_loaded || !optionsAvailable())
        return;
    setOptionsAvailable(false);
    RecordAnswer(OptionTable()[option].answerCode);
}

// Ignored after scoring or while options are unavailable. optionForKey returns a negative value
// for keys that choose no option.
void ChoiceRunnerPage::RzRichEdit1KeyPress(QChar key)
{
    if (!m_loaded || runScored() || !optionsAvailable())
        return;
    const int option = m_run->optionForKey(key);
    if (option < 0)
        return;
    RecordAnswer(OptionTable()[option].answerCode);
}

// Any single-character key press on the item text is consumed here, even one that chooses no
// option. The read-only box never receives it. Other events go to the base filter.
bool ChoiceRunnerPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_itemText && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1) {
            RzRichEdit1KeyPress(text.at(0));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// previous() returns false when there is no earlier item, and then nothing is redrawn.
void ChoiceRunnerPage::RzBitBtn1Click()
{
    if (!m_loaded || !m_run->previous())
        return;
    ShowItem();
    m_itemText->setFocus();
}

// next() returns false when the run cannot move on, and then nothing is redrawn.
void ChoiceRunnerPage::RzBitBtn2Click()
{
    if (!m_loaded || !m_run->next())
        return;
    ShowItem();
    m_itemText->setFocus();
}

// Ignored once scored. scoreRunnerPage gets the scoring call and a callback that redraws and
// focuses the current item. An empty result leaves the page as it was.
void ChoiceRunnerPage::RzBitBtn3Click()
{
    if (!m_loaded || m_run->scored())
        return;
    const std::optional<ScoreOutcome> outcome = scoreRunnerPage([this] { return m_run->score(); }, [this] {
        ShowItem();
        m_itemText->setFocus();
    });
    if (!outcome)
        return;
    showScoredLines(outcome->lines);
}

// Turns the page into a result view. Answering controls are hidden, and the item text box is
// reused for the result lines.
void ChoiceRunnerPage::showScoredLines(const QStringList& lines)
{
    m_navigation->hide();
    m_optionGroup->hide();
    if (m_passage)
        m_passage->hide();
    // The result takes the room the options and buttons leave (at least its designed height),
    // and scrolls when it needs more, so that no line is cut off.
    m_itemGroup->setMinimumHeight(m_passage ? m_variant.itemGroupHeight + 60 : 350);
    // Lifts the fixed height set by showLoadedRun, because setFixedHeight fixed the maximum as
    // well.
    m_itemGroup->setMaximumHeight(QWIDGETSIZE_MAX);
    setResultStretch(true);
    m_itemText->clear();
    QFont font = m_itemText->font();
    font.setPointSize(14);
    m_itemText->setFont(font);
    for (const QString& line : lines)
        m_itemText->append(line);
    // Long advice texts scroll; the result is read from its first line.
    m_itemText->moveCursor(QTextCursor::Start);
    m_statusRight->setText(QStringLiteral("测试已完成,未保存..."));
    m_save->show();
}

void ChoiceRunnerPage::setResultStretch(bool result)
{
    // The free room below the answering layout stays empty; under a result the result takes it.
    static_cast<QBoxLayout*>(layout())->setStretchFactor(m_itemGroup, result ? 1 : 0);
}

// Without an unsaved result, it only reports that the record is saved. On success the new id is
// kept and the save button hidden. On failure the button stays for another try.
void ChoiceRunnerPage::RzShapeButton1Click()
{
    if (!hasUnsavedResult()) {
        Dialogs::instance().information(QStringLiteral("记录已保存！"));
        return;
    }
    const SaveOutcome outcome = saveScoredResult(m_info, resultToSave(), SessionContext::current(), m_journal.get());
    if (outcome.saved) {
        m_lastSavedId = outcome.id;
        m_statusRight->setText(QStringLiteral("记录已保存..."));
        Dialogs::instance().information(outcome.message);
        m_save->hide();
    } else {
        Dialogs::instance().information(outcome.message);
    }
}
