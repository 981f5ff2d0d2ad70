// Running psql on qovinfodb.sql.
#include "NetworkInit.h"
#include "Connections.h"
#include "ExternalTool.h"

#include <QDir>
#include <QFile>

ConnectionSettings NetworkInit::settings(const QString& server, const QString& password)
{
    // The connection goes to the "postgres" maintenance database as administrator(), with the
    // server name trimmed.
    return Connections::networkSettings(server.trimmed(), QStringLiteral("postgres"), administrator(), password);
}

QStringList NetworkInit::arguments(const QString& server, const QString& password, const QString& programDir)
{
    QStringList args = ExternalTool::connectionArguments(settings(server, password));
    // ON_ERROR_STOP=1 makes psql exit with a non-zero code at the first failing statement, which
    // finished() then reports as failure.
    args << QStringLiteral("-v") << QStringLiteral("ON_ERROR_STOP=1") << QStringLiteral("-f")
         << QDir(programDir).filePath(scriptName());
    return args;
}

NetworkInit::NetworkInit(const QString& programDir, QObject* parent) : QObject(parent), m_programDir(programDir)
{
    connect(&m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        // Success requires a normal exit with code 0; a crashed psql gives false.
        emit finished(status == QProcess::NormalExit && exitCode == 0);
    });
}

NetworkInit::~NetworkInit()
{
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString NetworkInit::scriptPath() const
{
    return QDir(m_programDir).filePath(scriptName());
}

QString NetworkInit::logPath() const
{
    return QDir(m_programDir).filePath(logName());
}

bool NetworkInit::start(const QString& program, const QString& server, const QString& password)
{
    if (isRunning())
        return false;
    m_process.setProcessEnvironment(ExternalTool::environment(settings(server, password)));
    // The tool's messages and errors both go to the log, which is shown when it ends.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // The log is truncated on each start, so log() shows only the latest run.
    m_process.setStandardOutputFile(logPath(), QIODevice::Truncate);
    // Standard input is the null device, so psql reads end-of-file instead of waiting for typed
    // input.
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.start(program, arguments(server, password, m_programDir));
    // The program has 10 s to start; otherwise it is killed and start returns false.
    if (!m_process.waitForStarted(10000)) {
        m_process.kill();
        return false;
    }
    return true;
}

QString NetworkInit::log() const
{
    QFile f(logPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}
