// TFrame104: the life-events page (test 102): the event, the frequency group, the panel of
// nature, strength and duration for events that happened, navigation, scoring and the save.
#pragma once

#include "testing/LifeEventsRun.h"
#include "testing/pages/RunnerFrame.h"
#include "testing/pages/RunnerPage.h"

#include <memory>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QTextEdit;

class LifeEventsPage : public RunnerPage {
    Q_OBJECT
public:
    LifeEventsPage(Database& bank, Database& info, QWidget* parent = nullptr);

    void load() override { LoadTest(); }
    bool scored() const override { return m_run->scored(); }
    void LoadTest();
    void ShowItem();

    // Handlers: a choice in one of the four groups (0-based), navigation, scoring, save.
    void RzRadioGroupClick(LifeEventsRun::Rating rating, int choice);
    void RzBitBtn1Click(); // 上一题目
    void RzBitBtn2Click(); // 下一题目
    void RzBitBtn3Click(); // 统计
    void RzShapeButton1Click();

    LifeEventsRun* run() { return m_run.get(); }
    int lastSavedId() const { return m_lastSavedId; }

private:
    Database& m_bank;
    Database& m_info;
    std::unique_ptr<LifeEventsRun> m_run;
    std::unique_ptr<AnswerJournal> m_journal;
    bool m_loaded = false;
    int m_lastSavedId = 0;

    QGroupBox* m_itemGroup = nullptr;
    QTextEdit* m_itemText = nullptr;
    QGroupBox* m_groups[4] = {};
    QButtonGroup* m_buttons[4] = {};
    QWidget* m_detailPanel = nullptr;
    QWidget* m_navigation = nullptr;
    QPushButton* m_save = nullptr;
    RunnerStatusBar m_status;
};
