// TFrame106: the scenario-rating page: items by scene, the rating group "评分:", moving and
// revisiting, scoring with the age conversion, and saved progress.
#pragma once

#include "RunnerPage.h"
#include "scales/ScenarioRatingRun.h"

#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTextEdit;

class ScenarioRatingPage : public RunnerPage {
    Q_OBJECT
public:
    ScenarioRatingPage(Database& bank, Database& info, QWidget* parent = nullptr);

    void LoadTest();
    void ShowItem();
    // RunnerPage.
    void load() override { LoadTest(); }
    bool scored() const override { return m_run->scored(); }

    // Handlers.
    void RzRadioGroup2Click(int index); // 评分: 0 不记分, 1 记分
    void RzBitBtn1Click();              // 上一题目
    void RzBitBtn2Click();              // 下一题目
    void RzBitBtn3Click();              // 统计
    void RzBitBtn4Click();              // 保存测试,下次继续
    void RzShapeButton1Click();         // 保存测试

    ScenarioRatingRun* run() { return m_run.get(); }
    int lastSavedId() const { return m_lastSavedId; }

private:
    void showScoredLines(const QStringList& lines);

    Database& m_bank;
    Database& m_info;
    std::unique_ptr<ScenarioRatingRun> m_run;
    std::unique_ptr<AnswerJournal> m_journal;
    bool m_loaded = false;
    int m_lastSavedId = 0;

    QLabel* m_scene = nullptr;
    QGroupBox* m_itemGroup = nullptr;
    QTextEdit* m_itemText = nullptr;
    QLabel* m_note = nullptr;
    QGroupBox* m_ratingGroup = nullptr;
    QButtonGroup* m_ratings = nullptr;
    QWidget* m_navigation = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_statusLeft = nullptr;
    QLabel* m_statusMiddle = nullptr;
    QLabel* m_statusRight = nullptr;
};
