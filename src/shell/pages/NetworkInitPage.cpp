// The network database initialisation page.
#include "NetworkInitPage.h"
#include "shell/AppConfig.h"
#include "shell/Dialogs.h"
#include "shell/ExternalTool.h"

#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// m_init is set up with the program directory, and its scriptPath() is checked on each click.
TFrame16::TFrame16(const PageContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_init(context.config->programDir())
{
    setObjectName(QStringLiteral("TFrame16"));
    resize(480, 230);

    auto* group = new QGroupBox(QStringLiteral("网络数据库初始化"), this);
    group->setObjectName(QStringLiteral("RzGroupBox1"));
    auto* form = new QFormLayout(group);
    // Input methods are turned off on these fields, so keystrokes go straight into the text.
    auto plainEdit = [group](const char* name) {
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        edit->setMinimumWidth(240);
        return edit;
    };
    m_server = plainEdit("serverEdit");
    m_user = plainEdit("userEdit");
    // The login is fixed to the administrator name and cannot be edited.
    m_user->setText(NetworkInit::administrator());
    m_user->setReadOnly(true);
    // Tooltip-coloured, as a field that only shows a value.
    QPalette shown = m_user->palette();
    // The read-only field takes the tooltip colours from its own palette.
    shown.setColor(QPalette::Base, shown.color(QPalette::ToolTipBase));
    shown.setColor(QPalette::Text, shown.color(QPalette::ToolTipText));
    m_user->setPalette(shown);
    m_password = plainEdit("passwordEdit");
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*'
    form->addRow(QStringLiteral("服务器名称或IP:"), m_server);
    form->addRow(QStringLiteral("登陆用户名:"), m_user);
    // The password label includes the administrator's name.
    form->addRow(NetworkInit::administrator() + QStringLiteral("用户密码:"), m_password);
    m_run = new QPushButton(QStringLiteral("初始化网络数据库"), group);
    m_run->setObjectName(QStringLiteral("RzBitBtn1"));
    form->addRow(QString(), m_run);
    m_status = new QLabel(group);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    form->addRow(QString(), m_status);
    connect(m_run, &QPushButton::clicked, this, &TFrame16::RzBitBtn1Click);
    // NetworkInit reports the end of its run through this signal, and toolFinished restores the
    // page.
    connect(&m_init, &NetworkInit::finished, this, &TFrame16::toolFinished);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch(1);
}

void TFrame16::RzBitBtn1Click()
{
    // A click while the tool is still running is ignored.
    if (m_init.isRunning())
        return;
    Dialogs& dialogs = Dialogs::instance();
    // The script must exist before the user is asked for psql at all.
    if (!QFile::exists(m_init.scriptPath())) {
        dialogs.information(QStringLiteral("操作失败!找不到程序目录下的QOVINFODB.SQL文件!"));
        return;
    }
    // When psql is not found, the dialog proposes /usr/bin/psql.
    QString proposed = ExternalTool::find(QStringLiteral("psql"));
    if (proposed.isEmpty())
        proposed = QStringLiteral("/usr/bin/psql");
    const QString program =
        dialogs.openFileName(QStringLiteral("打开psql程序"), QStringLiteral("psql程序 (psql*);;所有文件 (*)"), proposed);
    if (program.isEmpty())
        return;
    // If the tool cannot start, the button stays enabled and the status line stays empty.
    if (!m_init.start(program, m_server->text(), m_password->text())) {
        dialogs.information(QStringLiteral("操作失败!未能安装网络数据库存!"));
        return;
    }
    // The window stays live while the tool works; the button waits for it.
    m_run->setEnabled(false);
    m_status->setText(QStringLiteral("正在初始化网络数据库，请稍候……"));
}

void TFrame16::toolFinished()
{
    // The run's log is shown in a dialog whatever its outcome, and the signal is emitted after the
    // dialog closes.
    m_run->setEnabled(true);
    m_status->clear();
    Dialogs::instance().information(m_init.log());
    emit initialisationFinished();
}
