// The network database initialisation page: creates the information database on a server by
// running psql on the program directory's qovinfodb.sql, then shows ini.log.
#pragma once

#include "shell/NetworkInit.h"
#include "shell/PageContext.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class TFrame16 : public QWidget {
    Q_OBJECT
public:
    TFrame16(const PageContext& context, QWidget* parent = nullptr);
    void fill() {}
    // "初始化网络数据库".
    void RzBitBtn1Click();
    bool isRunning() const { return m_init.isRunning(); }

signals:
    // The tool ended and its log was shown.
    void initialisationFinished();

private:
    void toolFinished();

    PageContext m_context;
    NetworkInit m_init;
    QLineEdit* m_server;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QPushButton* m_run;
    QLabel* m_status;
};
