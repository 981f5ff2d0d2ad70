// The digit-cancellation page.
#include "CancellationPage.h"
#include "SavedProgressPrompts.h"

#include "data/Clock.h"
#include "shell/Dialogs.h"
#include "testing/ChoiceRun.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>

DigitGrid::DigitGrid(const CancellationRun& run, QWidget* parent) : QWidget(parent), m_run(run)
{
    setObjectName(QStringLiteral("DrawGrid1"));
    // The fixed size comes from sizeHint, so the layout never stretches the cells.
    setFixedSize(sizeHint());
    // Strong focus lets the grid take focus, which the focus frame in paintEvent depends on.
    setFocusPolicy(Qt::StrongFocus);
}

QSize DigitGrid::sizeHint() const
{
    // One extra pixel on each axis keeps the last right and bottom border lines inside the widget.
    return {CancellationRun::kColumns * kCell + 1, CancellationRun::kRows * kCell + 1};
}

QRect DigitGrid::cellRect(int cell) const
{
    // Cells are numbered row by row. With 7 columns, cell 9 is row 1, column 2.
    const int row = cell / CancellationRun::kColumns;
    const int column = cell % CancellationRun::kColumns;
    return {column * kCell, row * kCell, kCell, kCell};
}

void DigitGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(56);
    font.setBold(true);
    p.setFont(font);
    for (int cell = 0; cell < CancellationRun::kCells; ++cell) {
        const QRect r = cellRect(cell);
        // Every cell is repainted in full each time; nothing is cached between paints.
        p.fillRect(r, palette().base());
        p.setPen(QPen(palette().mid().color(), 1));
        p.drawRect(r);
        p.setPen(palette().text().color());
        // The digit 20 pixels from the left edge and 2 from the top.
        p.drawText(QRect(r.left() + 20, r.top() + 2, kCell - 20, kCell - 2), Qt::AlignLeft | Qt::AlignTop,
                   QString(m_run.digit(cell / CancellationRun::kColumns, cell % CancellationRun::kColumns)));
        if (m_run.crossed(cell)) {
            p.setPen(QPen(Qt::red, 1));
            // Shrunk by one pixel on the right and bottom, the red frame stays on the cell's own
            // pixels instead of the neighbour's shared line.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        // The frame marks the last clicked cell, drawn only while the grid has keyboard focus.
        if (cell == focusedCell && hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = r.adjusted(3, 3, -3, -3);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
        }
    }
}

void DigitGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Integer division maps a pixel to its cell. The extra border pixel gives column kColumns or
    // row kRows, which the bounds test rejects.
    const int column = at.x() / kCell;
    const int row = at.y() / kCell;
    if (!acceptsClicks || column < 0 || column >= CancellationRun::kColumns || row < 0 || row >= CancellationRun::kRows)
        return;
    // The focused cell moves on every accepted click, even if the page then refuses the toggle.
    focusedCell = row * CancellationRun::kColumns + column;
    emit cellClicked(focusedCell);
}

CancellationPage::CancellationPage(Database& bank, Database& info, QWidget* parent)
    : RunnerPage(RunnerKind::Cancellation, parent), m_bank(bank), m_info(info)
{
    // The run writes into the process-wide session, which finish() and the save also use.
    m_run = std::make_unique<CancellationRun>(bank, SessionContext::current());
    auto* layout = new QVBoxLayout(this);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("topPanel"));
    auto* topLayout = new QHBoxLayout(top);
    m_instruction = new QLabel(
        QStringLiteral("         划掉以下粗体字中为3的数，限时为3分钟！点击'开始测试'，系统自动开始计时，用鼠标点击数字即可。"
                       "选完后，点击下一题，进行第二轮测试,直到时间为0。"),
        top);
    m_instruction->setWordWrap(true);
    QFont big = m_instruction->font();
    big.setPointSize(12);
    m_instruction->setFont(big);
    topLayout->addWidget(m_instruction, 1);
    m_button = new QPushButton(QStringLiteral("开始测试"), top);
    m_button->setObjectName(QStringLiteral("RzBitBtn1"));
    m_button->setMinimumSize(120, 36);
    topLayout->addWidget(m_button);
    m_time = new QLabel(top);
    m_time->setObjectName(QStringLiteral("timeLabel"));
    m_time->setMinimumWidth(180);
    QFont timeFont = m_time->font();
    timeFont.setPointSize(14);
    timeFont.setBold(true);
    m_time->setFont(timeFont);
    topLayout->addWidget(m_time);
    layout->addWidget(top);

    m_grid = new DigitGrid(*m_run, this);
    layout->addWidget(m_grid, 0, Qt::AlignHCenter);
    m_result = new QTextEdit(this);
    m_result->setObjectName(QStringLiteral("RzRichEdit1"));
    m_result->setReadOnly(true);
    QFont resultFont = m_result->font();
    resultFont.setPointSize(16);
    m_result->setFont(resultFont);
    m_result->hide();
    layout->addWidget(m_result, 1);
    layout->addStretch();

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    connect(m_timer, &QTimer::timeout, this, &CancellationPage::Timer1Timer);
    connect(m_grid, &DigitGrid::cellClicked, this, &CancellationPage::DrawGrid1MouseDown);
    connect(m_button, &QPushButton::clicked, this, &CancellationPage::RzBitBtn1Click);
    // The grid stays hidden until LoadTest succeeds.
    m_grid->hide();
}

void CancellationPage::LoadTest()
{
    QString warning;
    // On failure the button is disabled and m_loaded keeps its last value, so a page that never
    // loaded ignores clicks.
    if (!m_run->load(&warning)) {
        Dialogs::instance().warning(warning);
        m_button->setEnabled(false);
        return;
    }
    m_loaded = true;
    m_time->setText(m_run->timeText());
    m_button->setEnabled(true);
    m_button->setText(QStringLiteral("开始测试"));
    m_result->hide();
    m_grid->show();
    // The grid is visible but ignores clicks until "开始测试" starts the run.
    m_grid->acceptsClicks = false;
    m_grid->update();
    // A run the program did not live to save: finished, it is this page's unsaved result;
    // unfinished, the operator learns that it has no result.
    m_journal = openRunJournal(m_info, SessionContext::current());
    // The journal is attached before any answer, so every toggle of this run is recorded.
    m_run->setJournal(m_journal.get());
    if (const auto before = CancellationRun::interrupted(*m_journal)) {
        if (before->finished) {
            // A finished interrupted run is restored and shown as this page's unsaved result,
            // ready for "保存测试".
            m_run->restoreFinished(*before);
            m_button->setText(QStringLiteral("保存测试"));
            m_grid->hide();
            finish();
        } else {
            try {
                // An unfinished run has no result and is discarded. A failed clear is ignored so
                // the page still loads.
                m_journal->clear();
            } catch (const DbError&) {
            }
        }
        // Told in both cases, with the score as the run now holds it.
        Dialogs::instance().information(CancellationRun::interruptedMessage(*before, m_run->score()));
    }
}

void CancellationPage::DrawGrid1MouseDown(int cell)
{
    // Redraws only when the run accepted the toggle, for example while the clock runs.
    if (m_run->toggle(cell))
        m_grid->update();
}

void CancellationPage::RzBitBtn1Click()
{
    if (!m_loaded)
        return;
    // The button text decides the action, so each text change below also changes what the next
    // click does.
    const QString role = m_button->text();
    if (role == QStringLiteral("开始测试")) {
        // If the run refuses to start, the button, grid and timer stay as they were.
        if (!m_run->start())
            return;
        m_grid->acceptsClicks = true;
        m_button->setText(QStringLiteral("下一题"));
        // The countdown advances once per Clock::secondMs, one tick of the run each time.
        m_timer->start(Clock::secondMs());
    } else if (role == QStringLiteral("下一题")) {
        m_run->nextGrid();
        // nextGrid may end the run after the last grid. This path alone tells the subject they
        // finished within the time.
        if (m_run->state() == CancellationRun::State::Finished) {
            m_timer->stop();
            m_button->setText(QStringLiteral("保存测试"));
            m_grid->hide();
            Dialogs::instance().information(QStringLiteral("您已在限定时间内完成测试！"));
            finish();
        } else {
            m_grid->update();
        }
    } else if (role == QStringLiteral("保存测试")) {
        const SaveOutcome outcome = saveScoredResult(m_info, m_run->storedResult(), SessionContext::current(),
                                                     m_journal.get());
        Dialogs::instance().information(outcome.message);
        // The button is disabled only after a save or an existing save, so a failed save can be
        // retried.
        if (outcome.saved || outcome.alreadySaved) {
            m_lastSavedId = outcome.id;
            m_button->setEnabled(false);
        }
    }
}

void CancellationPage::Timer1Timer()
{
    // A refused tick stops the timer without touching the display.
    if (!m_run->tick()) {
        m_timer->stop();
        return;
    }
    m_time->setText(m_run->timeText());
    // Running out of time ends the run like the last grid does, but shows no dialog.
    if (m_run->state() == CancellationRun::State::Finished) {
        m_timer->stop();
        m_button->setText(QStringLiteral("保存测试"));
        m_grid->hide();
        finish();
    }
}

void CancellationPage::finish()
{
    SessionContext& s = SessionContext::current();
    // The session total is set from the run's score before the lines are shown, so the save reads
    // the same score.
    s.total = m_run->score();
    m_result->clear();
    for (const QString& line : m_run->resultLines())
        m_result->append(line);
    m_result->show();
}
