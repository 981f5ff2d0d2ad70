// TFrame108: the timed digit-cancellation page (test 133): the 7 x 5 grid, crossing by click,
// the one-second countdown from 180, "下一题", the result text and its own short save.
#pragma once

#include "testing/AnswerJournal.h"

#include "testing/CancellationRun.h"
#include "testing/pages/RunnerPage.h"

#include <memory>

class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;

// DrawGrid1: 7 columns x 5 rows of 80-pixel cells with large digits; crossed cells get a red
// border; a click reports the cell.
class DigitGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCell = 80;
    explicit DigitGrid(const CancellationRun& run, QWidget* parent = nullptr);
    QRect cellRect(int cell) const;
    QSize sizeHint() const override;
    bool acceptsClicks = false;
    int focusedCell = -1;

signals:
    void cellClicked(int cell);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const CancellationRun& m_run;
};

class CancellationPage : public RunnerPage {
    Q_OBJECT
public:
    CancellationPage(Database& bank, Database& info, QWidget* parent = nullptr);

    void load() override { LoadTest(); }
    // The result text is on screen (by the last grid or the time limit).
    bool scored() const override { return m_run->state() == CancellationRun::State::Finished; }
    void LoadTest();

    // Handlers.
    void DrawGrid1MouseDown(int cell);
    void RzBitBtn1Click(); // "开始测试", "下一题" or "保存测试"
    void Timer1Timer();

    CancellationRun* run() { return m_run.get(); }
    QTimer* timer() { return m_timer; }
    int lastSavedId() const { return m_lastSavedId; }

private:
    void finish();

    Database& m_bank;
    Database& m_info;
    std::unique_ptr<CancellationRun> m_run;
    std::unique_ptr<AnswerJournal> m_journal;
    bool m_loaded = false;
    int m_lastSavedId = 0;

    QLabel* m_instruction = nullptr;
    QPushButton* m_button = nullptr;
    QLabel* m_time = nullptr;
    DigitGrid* m_grid = nullptr;
    QTextEdit* m_result = nullptr;
    QTimer* m_timer = nullptr;
};
