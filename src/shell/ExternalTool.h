// Running the PostgreSQL command-line tools: finding them, their arguments for a connection,
// and one run that waits without freezing the window.
#pragma once

#include "data/Database.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ToolRun {
    bool started = false; // false: the program could not be started
    int exitCode = -1;
    bool crashed = false;
    QString output; // standard output and standard error, UTF-8
    bool ok() const { return started && !crashed && exitCode == 0; }
};

class ExternalTool {
public:
    // The installed program of that name (psql, pg_dump, pg_restore): on the search path, else
    // in the newest /usr/lib/postgresql/N/bin. Empty when there is none.
    static QString find(const QString& name);

    // -h, -p, -U and -d of a connection; never prompts for a password.
    static QStringList connectionArguments(const ConnectionSettings& settings);
    // The environment of a run: the password in PGPASSWORD (never on the command line) and a
    // short connect timeout.
    static QProcessEnvironment environment(const ConnectionSettings& settings);

    // Runs a program with an argument list (no shell, so blanks and apostrophes in paths are
    // plain characters) and waits for it, serving repaints but not user input meanwhile.
    static ToolRun run(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment);
    // The tool's own words for a failed run, for "出现错误" … "!".
    static QString failureText(const QString& program, const ToolRun& run);
};
