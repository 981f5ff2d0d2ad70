// The network connection page: server, login and password of the information database, and
// "更新连接" to reconnect without a restart.
#pragma once

#include "shell/PageContext.h"

#include <QWidget>

class QLineEdit;

class TFrame8 : public QWidget {
    Q_OBJECT
public:
    TFrame8(const PageContext& context, QWidget* parent = nullptr);
    void fill();
    // "更新连接".
    void RzBitBtn1Click();

private:
    PageContext m_context;
    QLineEdit* m_server;
    QLineEdit* m_user;
    QLineEdit* m_password;
};
