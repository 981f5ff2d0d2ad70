// The birth date field of the subject form: typed as yyyy-mm-dd or picked from a Chinese calendar.
#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;

// Empty means "no date yet". Unlike a date spin box it has no lowest date standing in for
// the empty value, and typing works from an empty field.
class BirthDateEdit : public QWidget {
    Q_OBJECT
public:
    explicit BirthDateEdit(QWidget* parent = nullptr);

    // The date shown; invalid while the field is empty or its text is no date.
    QDate date() const;
    // An invalid date empties the field.
    void setDate(const QDate& date);
    bool isEmpty() const;
    // Empty, or a whole valid date.
    bool hasValidText() const;
    QString text() const;

    QLineEdit* lineEdit() const { return m_edit; }
    // The calendar of the drop-down, created on first use.
    QCalendarWidget* calendar();
    void showCalendar();

    // yyyy-mm-dd (also yyyy-m-d, yyyymmdd, "/" or "." between the parts) to a date.
    static QDate parse(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The operator typed or picked a date (not emitted by setDate).
    void dateEdited();

private:
    void calendarPicked(const QDate& date);

    QLineEdit* m_edit = nullptr;
    QToolButton* m_button = nullptr;
    QFrame* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};
