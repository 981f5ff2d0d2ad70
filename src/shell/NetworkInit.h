// Creating the network information database: psql runs the program directory's qovinfodb.sql
// against a server as its administrator, writing everything it reports to ini.log.
#pragma once

#include "data/Database.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class NetworkInit : public QObject {
    Q_OBJECT
public:
    static QString scriptName() { return QStringLiteral("qovinfodb.sql"); }
    static QString logName() { return QStringLiteral("ini.log"); }
    // The server's administrator account, which creates databases.
    static QString administrator() { return QStringLiteral("postgres"); }

    // The administrator's connection to the server's maintenance database; the server is
    // trimmed and may carry a port ("host:port").
    static ConnectionSettings settings(const QString& server, const QString& password);
    // psql's arguments: the connection, stop at the first error, the script.
    static QStringList arguments(const QString& server, const QString& password, const QString& programDir);

    explicit NetworkInit(const QString& programDir, QObject* parent = nullptr);
    ~NetworkInit() override;

    QString scriptPath() const;
    QString logPath() const;

    // Starts the tool; false (and nothing running) when it could not be started. finished()
    // follows a successful start.
    bool start(const QString& program, const QString& server, const QString& password);
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // The log as the tool wrote it (UTF-8); empty when there is none.
    QString log() const;

signals:
    void finished(bool succeeded);

private:
    QString m_programDir;
    QProcess m_process;
};
