// Backup and restore from the toolbar, with the dialogs and messages of the two modes.
#include "MaintenanceCommands.h"
#include "shell/AppConfig.h"
#include "shell/Dialogs.h"
#include "shell/InfoBackup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// In local mode the dialogs offer only .db files; in network mode they offer any file.
const QString kLocalFilter = QStringLiteral("数据库文件(*.db)");
const QString kNetworkFilter = QStringLiteral("*.*");

// Where the network dialogs start: the folder "back" of the program directory.
QString backFolder(const PageContext& context)
{
    // The folder is only named here and is not created.
    return QDir(context.config->programDir()).filePath(QStringLiteral("back"));
}

InfoBackup::Outcome busy(const std::function<InfoBackup::Outcome()>& work)
{
    // The work runs synchronously on this thread. The wait cursor covers it and is restored once
    // work returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const InfoBackup::Outcome out = work();
    QApplication::restoreOverrideCursor();
    return out;
}

} // namespace

void MaintenanceCommands::backup(const PageContext& context)
{
    Dialogs& dialogs = Dialogs::instance();
    // One InfoBackup object serves both the local and the network branch.
    InfoBackup backup(*context.connections, *context.config);
    if (!context.config->isNetworkMode()) {
        QString file = dialogs.saveFileName(QStringLiteral("另存为"), kLocalFilter);
        if (file.isEmpty())
            return;
        // An extension is added only when there is none, so "data" becomes "data.db" while
        // "data.bak" is kept as typed.
        if (QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".db");
        // In local mode even success is reported through a warning box.
        const InfoBackup::Outcome out = busy([&] { return backup.backup(file); });
        if (out.ok)
            dialogs.warning(QStringLiteral("成功备份数据库！"));
        else
            dialogs.warning(QStringLiteral("数据库备份失败！\r请重新备份!\r") + out.reason);
        return;
    }
    // The network dialog starts in the "back" folder and adds no extension to the chosen name.
    const QString file = dialogs.saveFileName(QStringLiteral("另存为"), kNetworkFilter, backFolder(context));
    if (file.isEmpty())
        return;
    const InfoBackup::Outcome out = busy([&] { return backup.backup(file); });
    if (out.ok)
        dialogs.information(QStringLiteral("数据库备份成功！......"));
    else
        dialogs.warning(QStringLiteral("出现错误") + out.reason + QStringLiteral("!"));
}

void MaintenanceCommands::restore(const PageContext& context)
{
    Dialogs& dialogs = Dialogs::instance();
    const bool network = context.config->isNetworkMode();
    // Only local mode asks for confirmation before overwriting; anything but Ok stops here.
    if (!network &&
        dialogs.message(Dialogs::Icon::Warning, Dialogs::Buttons::OkCancel,
                        QStringLiteral("是否要进行数据还原？\r还原后将覆盖现有数据库！")) != Dialogs::Answer::Ok)
        return;
    const QString file = network ? dialogs.openFileName(QStringLiteral("打开备份文件"), kNetworkFilter, backFolder(context))
                                 : dialogs.openFileName(QStringLiteral("打开备份文件"), kLocalFilter);
    if (file.isEmpty())
        return;
    // The page on screen is freed before the connection closes and opened again afterwards,
    // so that none of its lists is left on a closed connection.
    QString page;
    InfoBackup restore(*context.connections, *context.config);
    const InfoBackup::Outcome out = busy([&] {
        // restore calls this callback at the point where the page must go. It records the page's
        // class in page, and only when the context provides releasePage.
        return restore.restore(file, [&] {
            if (context.releasePage)
                page = context.releasePage();
        });
    });
    // Each mode has its own wording; a failure message carries the reason from InfoBackup.
    if (network) {
        if (out.ok)
            dialogs.information(QStringLiteral("数据库还原成功！........"));
        else
            dialogs.warning(QStringLiteral("出现错误") + out.reason + QStringLiteral("!"));
    } else {
        if (out.ok)
            dialogs.warning(QStringLiteral("成功还原数据库！"));
        else
            dialogs.warning(QStringLiteral("数据库还原失败！\r请重新还原!\r") + out.reason);
    }
    // Reopening happens whether or not the restore succeeded, but only when a page was actually
    // released.
    if (!page.isEmpty() && context.reopenPage)
        context.reopenPage(page);
}
