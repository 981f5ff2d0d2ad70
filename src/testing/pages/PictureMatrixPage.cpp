// The picture-matrix page.
#include "PictureMatrixPage.h"
#include "SavedProgressPrompts.h"

#include "shell/Dialogs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

// This is the vertical step between rows of option buttons. It is used both for the button
// positions and for the height of the option box.
static constexpr int kRowStep = 24;
static const QString kInstruction = QStringLiteral(
    "        本测验共由72组图片组成，每组图片中均有一小块图片空缺，请从已编号的6个或8个备选图片中选出最适合空缺的一张，使图片完好起来。");

PictureMatrixPage::PictureMatrixPage(Database& bank, Database& info, QWidget* parent)
    : RunnerPage(RunnerKind::PictureMatrix, parent), m_bank(bank), m_info(info)
{
    m_run = std::make_unique<PictureMatrixRun>(bank, SessionContext::current());

    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;

    m_hintGroup = new QGroupBox(QStringLiteral("测试提示:"), this);
    m_hintGroup->setObjectName(QStringLiteral("hintGroup"));
    m_hintGroup->setFixedWidth(340);
    auto* hintLayout = new QVBoxLayout(m_hintGroup);
    m_hintText = new QTextEdit(m_hintGroup);
    m_hintText->setObjectName(QStringLiteral("RzRichEdit1"));
    m_hintText->setReadOnly(true);
    QFont hintFont = m_hintText->font();
    hintFont.setPointSize(12);
    m_hintText->setFont(hintFont);
    hintLayout->addWidget(m_hintText);
    left->addWidget(m_hintGroup, 1);

    m_optionGroup = new QGroupBox(QStringLiteral("答案选择项:"), this);
    m_optionGroup->setObjectName(QStringLiteral("optionGroup"));
    m_optionGroup->setFixedWidth(340);
    for (int k = 0; k < kButtons; ++k) {
        auto* button = new QRadioButton(m_optionGroup);
        button->setObjectName(QStringLiteral("RzRadioButton%1").arg(k + 1));
        // Without this, a checked radio button could not be cleared with setChecked(false).
        button->setAutoExclusive(false); // ShowItem leaves every button unchecked
        QFont font = button->font();
        font.setPointSize(12);
        button->setFont(font);
        button->resize(150, 22);
        button->hide();
        // k is the 0-based index of the button. RzRadioButtonClick adds one to it to get the
        // answer number.
        connect(button, &QRadioButton::clicked, this, [this, k] { RzRadioButtonClick(k); });
        m_options << button;
    }
    left->addWidget(m_optionGroup);
    body->addLayout(left);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(400, 400);
    m_picture->setStyleSheet(QStringLiteral("background: white;"));
    body->addWidget(m_picture, 1);
    layout->addLayout(body, 1);

    m_save = makeSaveButton(this);
    connect(m_save, &QPushButton::clicked, this, &PictureMatrixPage::RzShapeButton1Click);
    layout->addWidget(m_save, 0, Qt::AlignHCenter);
    m_status = makeRunnerStatusBar(this);
    layout->addWidget(m_status.bar);
}

void PictureMatrixPage::LoadTest()
{
    QString warning;
    if (!m_run->load(&warning)) {
        Dialogs::instance().warning(warning);
        return;
    }
    m_loaded = true;
    const SessionContext& s = SessionContext::current();
    m_status.left->setText(s.subjectName);
    m_status.middle->setText(s.testName);
    m_hintGroup->setTitle(QStringLiteral("测试提示:"));
    m_hintText->setPlainText(kInstruction);
    m_save->hide();
    m_journal = openRunJournal(m_info, s);
    m_run->setJournal(m_journal.get());
    if (const auto offer = offerContinue(m_info, s, false))
        tellUnrestored(m_run->continueFromJournal(offer->answers).unrestored);
    ShowItem();
    // A resumed run may already hold every answer. In that case the result is shown at once and no
    // item is offered.
    if (m_run->finished())
        showResult();
}

void PictureMatrixPage::ShowItem()
{
    // All buttons are first hidden and unchecked. The early return below therefore leaves no
    // options on screen once the run is finished.
    for (QRadioButton* button : m_options) {
        button->hide();
        button->setChecked(false);
    }
    if (!m_loaded || m_run->finished())
        return;
    const ChoiceItem& item = m_run->currentItem();
    QPixmap picture;
    picture.loadFromData(m_run->currentPicture());
    m_picture->setPixmap(picture);
    // The current item's option count is written into the shared session.
    SessionContext::current().optionCount = item.optionCount;
    // At most kButtons (8) buttons exist, so a larger option count is cut to 8.
    const int shown = std::min(item.optionCount, kButtons);
    for (int k = 0; k < shown; ++k) {
        m_options[k]->setText(OptionTable()[k].label + item.optionTexts[k]);
        m_options[k]->show();
    }
    // Two per row: odd-numbered options on the left, even-numbered on the right.
    for (int c = 1; c <= shown / 2; ++c) {
        m_options[2 * c - 2]->move(12, kRowStep * c);
        m_options[2 * c - 1]->move(170, kRowStep * c);
    }
    m_status.right->setText(m_run->progressText());
    // The height uses optionCount: for 8 options it is 4 * 24 + 34 = 130 pixels.
    m_optionGroup->setFixedHeight((item.optionCount / 2) * kRowStep + 34);
    // This re-enables the box that RzRadioButtonClick disabled for the previous answer.
    m_optionGroup->setEnabled(true);
}

void PictureMatrixPage::RzRadioButtonClick(int option)
{
    // A disabled box means an answer is already being recorded, so a second click cannot record
    // twice.
    if (!m_loaded || !m_optionGroup->isEnabled() || m_run->finished())
        return;
    m_optionGroup->setEnabled(false);
    RecordAnswer(QString::number(option + 1));
}

void PictureMatrixPage::RecordAnswer(const QString& number)
{
    // When answer() refuses, the screen is left as it is.
    if (!m_run->answer(number.toInt()))
        return;
    ShowItem();
    if (m_run->finished())
        showResult();
}

void PictureMatrixPage::showResult()
{
    // The status pane says the test is finished and not yet saved until RzShapeButton1Click saves
    // it.
    m_status.right->setText(QStringLiteral("测试已完成,未保存..."));
    m_hintGroup->setTitle(QStringLiteral("测试结果:"));
    m_hintText->clear();
    for (const QString& line : m_run->resultLines())
        m_hintText->append(line);
    m_hintText->moveCursor(QTextCursor::Start);
    m_save->show();
}

void PictureMatrixPage::RzShapeButton1Click()
{
    // For this page, finished() stands for scored.
    const int id = saveRunnerResult(m_info, m_run->storedResult(), m_run->finished(), m_status.right, m_journal.get());
    if (id > 0) {
        m_lastSavedId = id;
        m_save->hide();
    }
}
