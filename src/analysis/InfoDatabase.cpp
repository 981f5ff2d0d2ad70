// The information database of a program directory, opened read-only.
#include "InfoDatabase.h"

#include "data/Database.h"
#include "data/DatabaseKind.h"
#include "shell/AppConfig.h"
#include "shell/Connections.h"

#include <QDir>

bool openInfoForReading(Database& db, const QString& programDir, QString* error)
{
    if (!QDir(programDir).exists()) {
        *error = QStringLiteral("程序目录不存在: %1").arg(programDir);
        return false;
    }
    const AppConfig config = AppConfig::load(programDir);
    ConnectionSettings settings = Connections::infoSettings(config);
    settings.readOnly = true;
    // A read-only connection stays read-only when it is reopened (the session is set per
    // connection), and the check proves that a local file is an information database at all.
    QString why;
    if (!openDatabaseOfKind(db, settings, DatabaseKind::Information, &why)) {
        *error = QStringLiteral("无法打开用户信息数据库 %1").arg(why);
        return false;
    }
    return true;
}
