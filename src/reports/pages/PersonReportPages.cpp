// The personal report pages.
#include "PersonReportPages.h"

#include "ReportPageParts.h"
#include "data/Database.h"
#include "shell/Dialogs.h"
#include "testing/Launcher.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The chosen subjects live at file scope, so the choice survives the page being rebuilt;
// selection() and resetSelection() read and clear them.
static ChosenReportSubject s_totalSubject;
static ChosenReportSubject s_trendSubject;

namespace {

// "请选择用户：" with name#id entries; the returned layout takes the page's further controls.
QHBoxLayout* buildChooser(QWidget* page, const QString& caption, QComboBox** subjects, QPushButton** print)
{
    auto* group = new QGroupBox(caption, page);
    auto* groupLayout = new QVBoxLayout(group);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("请选择用户："), group));
    *subjects = new QComboBox(group);
    (*subjects)->setObjectName(QStringLiteral("RzComboBox1"));
    (*subjects)->setMinimumWidth(220);
    row->addWidget(*subjects);
    *print = new QPushButton(QStringLiteral("打印"), group);
    (*print)->setObjectName(QStringLiteral("RzBitBtn1"));
    groupLayout->addLayout(row);
    groupLayout->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    // The print button is not added to the row; callers place it after any controls of their own,
    // which is how TFrame14 puts its test chooser before it.
    return row;
}

// Fills the chooser in the order the database returns the subjects and shows the page's
// earlier choice, if it is still there.
void fillSubjects(const PageContext& ctx, QComboBox* box, const ChosenReportSubject& chosen)
{
    // Signals stay blocked while refilling, so clearing and adding entries never runs the page's
    // change handler and overwrites the saved choice.
    const QSignalBlocker block(box);
    box->clear();
    try {
        for (const SubjectEntry& entry : loadSubjectEntries(*ctx.info))
            box->addItem(entry.text());
    } catch (const DbError& e) {
        Dialogs::instance().warning(QStringLiteral("读取用户列表失败: ") + e.message());
    }
    // The earlier choice is looked up by its full name#id text; with no saved id, or when that
    // entry is gone, nothing is selected.
    box->setCurrentIndex(chosen.id.isEmpty() ? -1 : box->findText(chosen.name + QLatin1Char('#') + chosen.id));
}

// Name before the first "#", id after it.
ChosenReportSubject split(const QString& text)
{
    const int hash = text.indexOf(QLatin1Char('#'));
    // For abc#42 the id is 42 and the name abc; text without # gives an empty id and the whole
    // text as the name.
    if (hash < 0)
        return {QString(), text};
    return {text.mid(hash + 1), text.left(hash)};
}

} // namespace

// ---- TFrame6 ----

ChosenReportSubject TFrame6::selection()
{
    return s_totalSubject;
}

void TFrame6::resetSelection()
{
    s_totalSubject = {};
}

TFrame6::TFrame6(const PageContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFrame6"));
    resize(640, 200);
    QPushButton* print = nullptr;
    QHBoxLayout* row = buildChooser(this, QStringLiteral("个人测评项目总项式报表打印"), &m_subjects, &print);
    row->addWidget(print);
    row->addStretch();
    connect(m_subjects, &QComboBox::currentIndexChanged, this, &TFrame6::RzComboBox1Change);
    connect(print, &QPushButton::clicked, this, &TFrame6::RzBitBtn1Click);
}

TFrame6::~TFrame6() = default;

void TFrame6::fill()
{
    fillSubjects(m_ctx, m_subjects, s_totalSubject);
}

void TFrame6::RzComboBox1Change()
{
    // A cleared box (index −1) leaves the saved subject unchanged.
    if (m_subjects->currentIndex() >= 0)
        s_totalSubject = split(m_subjects->currentText());
}

void TFrame6::RzBitBtn1Click()
{
    try {
        Database& info = *m_ctx.info;
        // The print reads the saved subject id, not the box's text, so it prints the subject last
        // chosen on any TFrame6.
        const ReportSubject subject = PersonalReports::readSubject(info, s_totalSubject.id);
        // The subject id is the one value bound to the total condition.
        const auto rows = PersonalReports::readJoined(info, PersonalReports::totalCondition(), {s_totalSubject.id});
        m_lastReport = PersonalReports::totalReport(subject, rows, PersonalReports::formOf(info.dialect()),
                                                    reportpages::unitName(m_ctx));
    } catch (const DbError& e) {
        Dialogs::instance().warning(QStringLiteral("读取测试结果失败: ") + e.message());
        return;
    }
    reportpages::preview(*m_lastReport);
}

// ---- TFrame14 ----

ChosenReportSubject TFrame14::selection()
{
    return s_trendSubject;
}

void TFrame14::resetSelection()
{
    s_trendSubject = {};
}

TFrame14::TFrame14(const PageContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TFrame14"));
    resize(900, 200);
    QPushButton* print = nullptr;
    QHBoxLayout* row = buildChooser(this, QStringLiteral("个人测评项目单项式报表打印"), &m_subjects, &print);
    row->addWidget(new QLabel(QStringLiteral("请选择项目:"), this));
    m_tests = new QComboBox(this);
    m_tests->setObjectName(QStringLiteral("RzComboBox2"));
    m_tests->setMinimumWidth(220);
    row->addWidget(m_tests);
    row->addWidget(print);
    row->addStretch();
    connect(m_subjects, &QComboBox::currentIndexChanged, this, &TFrame14::RzComboBox1Change);
    connect(print, &QPushButton::clicked, this, &TFrame14::RzBitBtn1Click);
}

TFrame14::~TFrame14() = default;

void TFrame14::fill()
{
    fillSubjects(m_ctx, m_subjects, s_trendSubject);
    // Because fillSubjects blocks signals, the restored choice does not reach RzComboBox1Change,
    // so its tests are read here.
    if (m_subjects->currentIndex() >= 0)
        readSubject();
}

void TFrame14::RzComboBox1Change()
{
    if (m_subjects->currentIndex() < 0)
        return;
    s_trendSubject = split(m_subjects->currentText());
    readSubject();
}

void TFrame14::readSubject()
{
    // The test list is rebuilt for each subject; after an error it may stay empty while m_subject
    // keeps its earlier value.
    m_tests->clear();
    try {
        m_subject = PersonalReports::readSubject(*m_ctx.info, s_trendSubject.id);
        m_tests->addItems(PersonalReports::testsOf(*m_ctx.info, s_trendSubject.id));
    } catch (const DbError& e) {
        Dialogs::instance().warning(QStringLiteral("读取测试结果失败: ") + e.message());
    }
    // No test is preselected, so the user has to pick one before printing.
    m_tests->setCurrentIndex(-1);
}

void TFrame14::RzBitBtn1Click()
{
    const QString test = m_tests->currentIndex() >= 0 ? m_tests->currentText() : QString();
    // An empty selection shows the no-test message as an error and builds nothing.
    if (test.isEmpty()) {
        Dialogs::instance().message(Dialogs::Icon::Error, Dialogs::Buttons::Ok, PersonalReports::noTestMessage());
        return;
    }
    try {
        Database& info = *m_ctx.info;
        ReportSubject subject = m_subject;
        // The name comes from the chosen entry, the rest of the subject from the last readSubject.
        subject.name = s_trendSubject.name;
        // The subject id and the test name are bound in that order to the trend condition.
        const auto rows =
            PersonalReports::readJoined(info, PersonalReports::trendCondition(), {s_trendSubject.id, test});
        m_lastReport = PersonalReports::trendReport(subject, test, rows, PersonalReports::formOf(info.dialect()),
                                                    reportpages::unitName(m_ctx));
    } catch (const DbError& e) {
        Dialogs::instance().warning(QStringLiteral("读取测试结果失败: ") + e.message());
        return;
    }
    // As on TFrame6, a read error leaves the previous report in place and opens no preview.
    reportpages::preview(*m_lastReport);
}
