// The network connection page.
#include "ConnectionSettingsPage.h"
#include "shell/AppConfig.h"
#include "shell/ConnectionUpdate.h"
#include "shell/Connections.h"
#include "shell/Dialogs.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Server names, logins and passwords are typed without an input method.
QLineEdit* plainEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The input method is switched off on the widget itself, and the hints ask for Latin text
    // without prediction.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhPreferLatin);
    edit->setMinimumWidth(240);
    return edit;
}

} // namespace

TFrame8::TFrame8(const PageContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("TFrame8"));
    resize(460, 200);

    auto* group = new QGroupBox(QStringLiteral("网络数据连接设置"), this);
    group->setObjectName(QStringLiteral("RzGroupBox1"));
    auto* form = new QFormLayout(group);
    m_server = plainEdit("serverEdit", group);
    m_user = plainEdit("userEdit", group);
    m_password = plainEdit("passwordEdit", group);
    m_password->setEchoMode(QLineEdit::Password);
    // The mask character is code 42, shown instead of the platform's default mask.
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*'
    form->addRow(QStringLiteral("服务器IP:"), m_server);
    form->addRow(QStringLiteral("登陆用户名:"), m_user);
    form->addRow(QStringLiteral("用户名密码:"), m_password);
    auto* update = new QPushButton(QStringLiteral("更新连接"), group);
    update->setObjectName(QStringLiteral("RzBitBtn1"));
    form->addRow(QString(), update);
    connect(update, &QPushButton::clicked, this, &TFrame8::RzBitBtn1Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch(1);
}

void TFrame8::fill()
{
    // The edits show the configuration's server, name and pass values. The constructor leaves them
    // empty, so this has to be called to show the stored settings.
    m_server->setText(m_context.config->value(QStringLiteral("server")));
    m_user->setText(m_context.config->value(QStringLiteral("name")));
    m_password->setText(m_context.config->value(QStringLiteral("pass")));
}

void TFrame8::RzBitBtn1Click()
{
    // ConnectionUpdate::run returns only when it is done, so the wait cursor covers the whole
    // update. It is restored before any message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ConnectionUpdate update = ConnectionUpdate::run(*m_context.connections, *m_context.config,
                                                          m_server->text(), m_user->text(), m_password->text());
    QApplication::restoreOverrideCursor();
    Dialogs& dialogs = Dialogs::instance();
    // Each result gives its own message, except Refused and RefusedNoneLeft, which share one.
    switch (update.result) {
    case ConnectionUpdate::Result::Updated:
        // Despite the warning() call, this is the success message that the settings were applied.
        dialogs.warning(QStringLiteral("数据库连接设置成功!"));
        break;
    case ConnectionUpdate::Result::Refused:
    case ConnectionUpdate::Result::RefusedNoneLeft:
        dialogs.warning(QStringLiteral("数据库连接错误,不能进行更新!"));
        break;
    case ConnectionUpdate::Result::RestoreFailed:
        dialogs.warning(QStringLiteral("数据库连接错误,不能进行更新!"));
        // The previous server is gone as well: its own error, and the connection stays closed.
        dialogs.warning(QStringLiteral("无法恢复原来的数据库连接：\n") + update.detail);
        break;
    case ConnectionUpdate::Result::NotStored:
        // The connection works but the settings could not be stored; detail tells why.
        dialogs.warning(QStringLiteral("数据库已连接，但设置未能保存：\n") + update.detail);
        break;
    }
}
