// TFrame101: the picture-matrix page (tests 18 and 48): the item picture, the candidate
// buttons in two columns, forward-only answering, the result with the IQ, and the save.
#pragma once

#include "testing/PictureMatrixRun.h"
#include "testing/pages/RunnerFrame.h"
#include "testing/pages/RunnerPage.h"

#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTextEdit;

class PictureMatrixPage : public RunnerPage {
    Q_OBJECT
public:
    static constexpr int kButtons = 8;
    PictureMatrixPage(Database& bank, Database& info, QWidget* parent = nullptr);

    void load() override { LoadTest(); }
    bool scored() const override { return m_run->finished(); }
    void LoadTest();
    void ShowItem();
    void RecordAnswer(const QString& number);

    // Handlers.
    void RzRadioButtonClick(int option); // 0-based
    void RzShapeButton1Click();          // 保存测试

    PictureMatrixRun* run() { return m_run.get(); }
    int lastSavedId() const { return m_lastSavedId; }

private:
    void showResult();

    Database& m_bank;
    Database& m_info;
    std::unique_ptr<PictureMatrixRun> m_run;
    std::unique_ptr<AnswerJournal> m_journal;
    bool m_loaded = false;
    int m_lastSavedId = 0;

    QGroupBox* m_hintGroup = nullptr;
    QTextEdit* m_hintText = nullptr; // RzRichEdit1
    QGroupBox* m_optionGroup = nullptr;
    QVector<QRadioButton*> m_options;
    QLabel* m_picture = nullptr;
    QPushButton* m_save = nullptr;
    RunnerStatusBar m_status;
};
