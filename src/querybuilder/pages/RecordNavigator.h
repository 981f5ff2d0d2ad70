// A row of ten record buttons (first … refresh) for a list page that edits one row at a time.
#pragma once

#include <QWidget>

class QToolButton;

class RecordNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, ButtonCount };

    explicit RecordNavigator(QWidget* parent = nullptr);

    QToolButton* button(Button which) const { return m_buttons[which]; }
    void setEnabled(Button which, bool enabled);
    // Enables the buttons for where the list stands: row is the current row (-1: none),
    // more whether rows follow it (held or still to be read), editing whether a row is
    // being edited or inserted.
    void follow(int row, bool more, bool editing);

signals:
    void clicked(RecordNavigator::Button which);

private:
    QToolButton* m_buttons[ButtonCount] = {};
};
