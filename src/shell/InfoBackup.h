// Backup and restore of the information database: a consistent copy of the local SQLite file,
// or pg_dump / pg_restore of the network catalog. Used by the "数据维护" menu and psydesk-cli.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class AppConfig;
class Connections;

class InfoBackup {
public:
    struct Outcome {
        bool ok = false;
        QString reason;   // why it failed or was refused, in Chinese
        QString keptFile; // local restore: where the replaced database now is
    };

    // The tables every information database holds.
    static const QStringList& informationTables();

    InfoBackup(Connections& connections, const AppConfig& config);

    // The local database file of the configuration's program directory.
    QString localFile() const;

    // Local mode: a consistent copy of the database as it is now, taken under SQLite's shared
    // lock while other processes may be saving, written beside the target and renamed into
    // place. Network mode: pg_dump in
    // its custom format to the target. The open connection is not touched.
    Outcome backup(const QString& target);

    // Local mode: the chosen file must be an SQLite database that passes integrity_check and
    // holds the information tables; it is copied in, the replaced database is kept beside it
    // under a dated name, and the connection is reopened on the new file. Network mode: the
    // file must be a pg_dump archive (checked with pg_restore --list) and is restored in one
    // transaction. A refused file leaves the database and the connection as they were.
    // releasePages runs just before the connection closes, so that nothing keeps a dataset on
    // it; the connection is open again (when it can be) when this returns.
    Outcome restore(const QString& source, const std::function<void()>& releasePages = {});

    // Checks a local backup file without changing anything: empty when it may be restored.
    static QString checkLocalFile(const QString& file);
    // The name the replaced database is kept under: vuvurIDIROV-yyyyMMdd-hhmmss.db beside it
    // (with -2, -3 … when that exists already).
    static QString keptName(const QString& databaseFile);

private:
    Outcome backupLocal(const QString& target);
    Outcome backupNetwork(const QString& target);
    Outcome restoreLocal(const QString& source, const std::function<void()>& releasePages);
    Outcome restoreNetwork(const QString& source, const std::function<void()>& releasePages);

    Connections& m_connections;
    const AppConfig& m_config;
};
