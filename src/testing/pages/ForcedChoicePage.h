// TFrame105: the most/least-like page (test 103): three statements, the groups "最符合的:" and
// "最不符合的:", the checks of "下一题目", scoring by the fixed key, and the save.
#pragma once

#include "testing/ForcedChoiceRun.h"
#include "testing/pages/RunnerFrame.h"
#include "testing/pages/RunnerPage.h"

#include <memory>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QTextEdit;

class ForcedChoicePage : public RunnerPage {
    Q_OBJECT
public:
    ForcedChoicePage(Database& bank, Database& info, QWidget* parent = nullptr);

    void load() override { LoadTest(); }
    bool scored() const override { return m_run->scored(); }
    void LoadTest();
    void ShowItem();

    // Handlers.
    void RzRadioGroup2Click(int choice); // 最符合的: 0 A, 1 B, 2 C
    void RzRadioGroup3Click(int choice); // 最不符合的:
    void RzBitBtn1Click();               // 上一题目
    void RzBitBtn2Click();               // 下一题目
    void RzBitBtn3Click();               // 统计
    void RzShapeButton1Click();

    ForcedChoiceRun* run() { return m_run.get(); }
    int lastSavedId() const { return m_lastSavedId; }

private:
    Database& m_bank;
    Database& m_info;
    std::unique_ptr<ForcedChoiceRun> m_run;
    std::unique_ptr<AnswerJournal> m_journal;
    bool m_loaded = false;
    int m_lastSavedId = 0;

    QGroupBox* m_itemGroup = nullptr;
    QTextEdit* m_itemText = nullptr;
    QWidget* m_choicePanel = nullptr;
    QButtonGroup* m_most = nullptr;
    QButtonGroup* m_least = nullptr;
    QWidget* m_navigation = nullptr;
    QPushButton* m_save = nullptr;
    RunnerStatusBar m_status;
};
