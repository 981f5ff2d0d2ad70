// Navigation buttons, status bar, save button and save of the runner pages.
#include "RunnerFrame.h"

#include "shell/Dialogs.h"
#include "testing/ChoiceRun.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

RunnerStatusBar makeRunnerStatusBar(QWidget* parent)
{
    RunnerStatusBar s;
    auto* status = new QFrame(parent);
    status->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(status);
    layout->setContentsMargins(4, 2, 4, 2);
    s.bar = status;
    s.left = new QLabel(status);
    s.middle = new QLabel(status);
    s.right = new QLabel(status);
    s.right->setObjectName(QStringLiteral("statusRight"));
    // The three labels get equal stretch, so each takes a third of the bar.
    layout->addWidget(s.left, 1);
    layout->addWidget(s.middle, 1);
    layout->addWidget(s.right, 1);
    return s;
}

RunnerNavigation makeRunnerNavigation(QWidget* parent)
{
    RunnerNavigation n;
    n.panel = new QWidget(parent);
    n.panel->setObjectName(QStringLiteral("navigationPanel"));
    auto* row = new QHBoxLayout(n.panel);
    // Two stretches are added. addButton inserts each button before the last stretch, so the
    // buttons stay between the two stretches and remain centred.
    row->addStretch();
    row->addStretch();
    n.previous = n.addButton(QStringLiteral("上一题目"), QStringLiteral("RzBitBtn1"));
    n.next = n.addButton(QStringLiteral("下一题目"), QStringLiteral("RzBitBtn2"));
    n.score = n.addButton(QStringLiteral("统计"), QStringLiteral("RzBitBtn3"));
    n.score->setToolTip(QStringLiteral("只有当测试题目全部做完后,才能实现统计!"));
    return n;
}

QPushButton* RunnerNavigation::addButton(const QString& text, const QString& objectName) const
{
    // This relies on the panel's layout being the QHBoxLayout that makeRunnerNavigation made.
    auto* row = static_cast<QHBoxLayout*>(panel->layout());
    auto* button = new QPushButton(text, panel);
    button->setObjectName(objectName);
    // At first the count is 2, so the first button goes in at index 1. After three buttons the
    // count is 5, so a fourth button goes in at index 4.
    row->insertWidget(row->count() - 1, button); // before the trailing stretch
    return button;
}

QPushButton* makeSaveButton(QWidget* parent)
{
    auto* save = new QPushButton(QStringLiteral("保存测试"), parent);
    save->setObjectName(QStringLiteral("RzShapeButton1"));
    save->setMinimumSize(140, 36);
    save->hide();
    return save;
}

int saveRunnerResult(Database& info, const StoredResult& result, bool scored, QLabel* statusRight,
                     AnswerJournal* journal)
{
    SessionContext& session = SessionContext::current();
    // Both cases give the same message and return 0: the run is not scored, or the session's
    // unsaved-result flag is already down.
    if (!scored || !session.unsavedResult()) {
        Dialogs::instance().information(QStringLiteral("记录已保存！"));
        return 0;
    }
    const SaveOutcome outcome = saveScoredResult(info, result, session, journal);
    // statusRight may be null, in which case only the message is shown.
    if (outcome.saved && statusRight)
        statusRight->setText(QStringLiteral("记录已保存..."));
    Dialogs::instance().information(outcome.message);
    return outcome.saved ? outcome.id : 0;
}

std::optional<ScoreOutcome> scoreRunnerPage(const std::function<ScoreOutcome()>& score,
                                            const std::function<void()>& showAgain,
                                            const std::function<void(const QString&)>& showIncomplete)
{
    ScoreOutcome outcome;
    // Only DbError is caught here. Any other exception from score() passes on to the caller.
    try {
        outcome = score();
    } catch (const DbError& e) {
        Dialogs::instance().message(Dialogs::Icon::Error, Dialogs::Buttons::Ok, e.message());
        return std::nullopt;
    }
    if (!outcome.complete) {
        // The page's own handler, when one is given, replaces the default information box.
        if (showIncomplete)
            showIncomplete(outcome.message);
        else
            Dialogs::instance().information(outcome.message);
        showAgain();
        return std::nullopt;
    }
    return outcome;
}
