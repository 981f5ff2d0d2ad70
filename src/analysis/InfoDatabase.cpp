// The information database of a program directory, opened read-only.
#include "InfoDatabase.h"

#include "data/Database.h"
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
    if (!db.open(settings)) {
        *error = QStringLiteral("无法打开用户信息数据库: %1").arg(db.lastError());
        return false;
    }
    try {
        // Also proves that a local file is a database at all.
        db.run(db.dialect().readOnlySession());
        db.scalar(QStringLiteral("select count(*) from jg"));
    } catch (const DbError& e) {
        *error = QStringLiteral("无法读取用户信息数据库: %1").arg(e.message());
        db.close();
        return false;
    }
    return true;
}
