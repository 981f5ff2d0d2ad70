// The pieces of the page frame that the runner pages share: the navigation buttons, the three-pane status
// bar, the "保存测试" button and its save.
#pragma once

#include "data/ResultStore.h"
#include "testing/ChoiceScorer.h"

#include <functional>
#include <optional>

class AnswerJournal;

class Database;
class QLabel;
class QPushButton;
class QWidget;

struct RunnerStatusBar {
    QWidget* bar = nullptr;
    QLabel* left = nullptr;   // subject name
    QLabel* middle = nullptr; // test name
    QLabel* right = nullptr;  // progress ("statusRight")
};
RunnerStatusBar makeRunnerStatusBar(QWidget* parent);

// "上一题目" (RzBitBtn1), "下一题目" (RzBitBtn2) and "统计" (RzBitBtn3) centred in one panel
// ("navigationPanel"); a page may add a button of its own with addButton.
struct RunnerNavigation {
    QWidget* panel = nullptr;
    QPushButton* previous = nullptr;
    QPushButton* next = nullptr;
    QPushButton* score = nullptr;
    // Adds a button after "统计", still centred.
    QPushButton* addButton(const QString& text, const QString& objectName) const;
};
RunnerNavigation makeRunnerNavigation(QWidget* parent);

// The "保存测试" button (RzShapeButton1), hidden.
QPushButton* makeSaveButton(QWidget* parent);

// "保存测试": "记录已保存！" alone when there is nothing unsaved; else the save of the result,
// "记录已保存..." in the status pane and the message; the new id, or 0 when nothing was saved.
// With a journal, the run's journal is cleared in the save's transaction.
int saveRunnerResult(Database& info, const StoredResult& result, bool scored, QLabel* statusRight,
                     AnswerJournal* journal = nullptr);

// "统计": the run's score when it is complete. A database error is shown as an error and gives
// nothing; so does an incomplete run, whose message is shown (as information unless the page
// tells it otherwise) before showAgain puts the item back in front of the subject.
std::optional<ScoreOutcome> scoreRunnerPage(const std::function<ScoreOutcome()>& score,
                                            const std::function<void()>& showAgain,
                                            const std::function<void(const QString&)>& showIncomplete = {});
