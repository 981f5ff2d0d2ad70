// Finding and running the PostgreSQL command-line tools.
#include "ExternalTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

QString ExternalTool::find(const QString& name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    // Only directory names are listed. Sorting by numeric value, largest first, puts "16" before
    // "9". A non-numeric name converts to 0 and is tried last.
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versions) {
        const QFileInfo candidate(lib.filePath(v + QStringLiteral("/bin/") + name));
        if (candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    return {};
}

QStringList ExternalTool::connectionArguments(const ConnectionSettings& settings)
{
    // The port is always passed, as whatever number settings.port holds. -w makes the tool fail
    // rather than wait for a password typed at a prompt.
    return {QStringLiteral("-h"), settings.host,          QStringLiteral("-p"), QString::number(settings.port),
            QStringLiteral("-U"), settings.user,          QStringLiteral("-d"), settings.database,
            QStringLiteral("-w")};
}

QProcessEnvironment ExternalTool::environment(const ConnectionSettings& settings)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), settings.password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("5"));
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    // The tools' messages in the language of the program's own texts where translated.
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C.UTF-8"));
    return env;
}

ToolRun ExternalTool::run(const QString& program, const QStringList& arguments,
                          const QProcessEnvironment& environment)
{
    ToolRun result;
    QProcess process;
    process.setProcessEnvironment(environment);
    // Merging the channels lets output hold both streams, so failureText can show a tool's error
    // messages.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A tool that reads standard input gets end of file at once instead of waiting for it.
    process.setStandardInputFile(QProcess::nullDevice());
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // Only FailedToStart ends the loop here. Other errors, such as a crash, are followed by
    // finished, which quits it.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    process.start(program, arguments);
    // If start failed before returning, the process is already NotRunning and the quit has already
    // fired, so entering the loop would never return.
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // A failed start leaves started false and puts Qt's error string in output, which failureText
    // shows after the program name.
    if (process.error() == QProcess::FailedToStart) {
        result.output = process.errorString();
        return result;
    }
    result.started = true;
    // For a crash, exitCode is whatever Qt reports; ok() is false through crashed either way.
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAll()).trimmed();
    return result;
}

QString ExternalTool::failureText(const QString& program, const ToolRun& run)
{
    // The choice runs in order: not started, crashed, finished without output, then the tool's own
    // output. For example, pg_dump exiting with 1 and printing nothing gives "pg_dump 以状态 1 结束".
    const QString name = QFileInfo(program).fileName();
    if (!run.started)
        return QStringLiteral("无法运行 %1：%2").arg(name, run.output);
    if (run.crashed)
        return QStringLiteral("%1 意外终止").arg(name);
    if (run.output.isEmpty())
        return QStringLiteral("%1 以状态 %2 结束").arg(name).arg(run.exitCode);
    return run.output;
}
