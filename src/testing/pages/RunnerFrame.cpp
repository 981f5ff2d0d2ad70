// Status bar, save button and save of the dedicated runner pages.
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
    layout->addWidget(s.left, 1);
    layout->addWidget(s.middle, 1);
    layout->addWidget(s.right, 1);
    return s;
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
    if (!scored || !session.unsavedResult()) {
        Dialogs::instance().information(QStringLiteral("记录已保存！"));
        return 0;
    }
    const SaveOutcome outcome = saveScoredResult(info, result, session, journal);
    if (outcome.saved && statusRight)
        statusRight->setText(QStringLiteral("记录已保存..."));
    Dialogs::instance().information(outcome.message);
    return outcome.saved ? outcome.id : 0;
}
