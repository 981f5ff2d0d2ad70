// The birth date field: a line edit for yyyy-mm-dd with a drop-down calendar.
#include "BirthDateEdit.h"

#include "data/Clock.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>
#include <QValidator>

namespace {

const QRegularExpression& wholeDate()
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$|^(\\d{4})(\\d{2})(\\d{2})$"));
    return re;
}

// Lets through only what can still become a date: digits with the separators in their places.
class DateTextValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        static const QRegularExpression partial(
            QStringLiteral("^\\d{0,8}$|^\\d{1,4}[-/.]\\d{0,2}([-/.]\\d{0,2})?$"));
        if (input.isEmpty() || BirthDateEdit::parse(input).isValid())
            return Acceptable;
        return partial.match(input).hasMatch() ? Intermediate : Invalid;
    }
};

const QString shownFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

BirthDateEdit::BirthDateEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("birthText"));
    m_edit->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    m_edit->setMaxLength(10);
    // Room for a whole date, the placeholder included.
    m_edit->setMinimumWidth(m_edit->fontMetrics().horizontalAdvance(QStringLiteral("2016-06-10")) + 20);
    m_edit->setValidator(new DateTextValidator(m_edit));
    // Digits and dashes only: the input method would hold them back as composition.
    m_edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_edit->setToolTip(QStringLiteral("按 年-月-日 输入,例如 2016-06-10;也可点右边的按钮从日历中选择"));
    m_edit->installEventFilter(this);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("calendarButton"));
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setToolTip(QStringLiteral("从日历中选择日期"));
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);

    connect(m_edit, &QLineEdit::textEdited, this, &BirthDateEdit::dateEdited);
    // A complete date in another accepted form is shown in the one form once typing is done.
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        const QDate d = parse(m_edit->text());
        if (d.isValid() && m_edit->text() != d.toString(shownFormat))
            m_edit->setText(d.toString(shownFormat));
    });
    connect(m_button, &QToolButton::clicked, this, &BirthDateEdit::showCalendar);
}

QDate BirthDateEdit::parse(const QString& text)
{
    const QRegularExpressionMatch m = wholeDate().match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const int base = m.capturedLength(1) > 0 ? 1 : 4;
    return QDate(m.captured(base).toInt(), m.captured(base + 1).toInt(), m.captured(base + 2).toInt());
}

QDate BirthDateEdit::date() const
{
    return parse(m_edit->text());
}

void BirthDateEdit::setDate(const QDate& date)
{
    m_edit->setText(date.isValid() ? date.toString(shownFormat) : QString());
}

bool BirthDateEdit::isEmpty() const
{
    return m_edit->text().trimmed().isEmpty();
}

bool BirthDateEdit::hasValidText() const
{
    return isEmpty() || date().isValid();
}

QString BirthDateEdit::text() const
{
    return m_edit->text();
}

QCalendarWidget* BirthDateEdit::calendar()
{
    if (m_calendar)
        return m_calendar;
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("calendarPopup"));
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    // Month and day names in Chinese whatever the system's language; weeks start on Monday.
    m_calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setGridVisible(true);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(m_calendar);
    connect(m_calendar, &QCalendarWidget::clicked, this, &BirthDateEdit::calendarPicked);
    connect(m_calendar, &QCalendarWidget::activated, this, &BirthDateEdit::calendarPicked);
    return m_calendar;
}

void BirthDateEdit::showCalendar()
{
    QCalendarWidget* cal = calendar();
    // The field's own date, or today: a new subject's date is picked by going back from now.
    const QDate shown = date().isValid() ? date() : Clock::today();
    cal->setSelectedDate(shown);
    cal->setCurrentPage(shown.year(), shown.month());
    m_popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (at.y() + m_popup->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    cal->setFocus();
}

bool BirthDateEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        // Alt+Down and F4 open the calendar, as they open a drop-down list.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
            showCalendar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BirthDateEdit::calendarPicked(const QDate& date)
{
    if (m_popup)
        m_popup->hide();
    setDate(date);
    m_edit->setFocus();
    emit dateEdited();
}
