// One sub-command of psydesk-cli and the registry main() dispatches through.
//
// A command lives in a file of its own in cli/ and registers itself with
// PSYDESK_CLI_COMMAND(factory); main() finds it by its words ("db backup"), parses the arguments
// after them with QCommandLineParser against the declared options and positional arguments,
// answers --help, and refuses bad arguments with exit status 2 before the command runs.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QStringList>

#include <functional>

class CliInvocation;

struct CliPositional {
    QString name;        // as the usage line shows it: "SRC", "FILE"
    QString description; // one line for the usage and --help
};

struct CliCommand {
    QStringList words;  // {"db", "backup"}
    QString synopsis;   // what follows the words in the usage line
    QString summary;    // one sentence for --help
    QList<QCommandLineOption> options;
    QList<CliPositional> positionals; // exactly these many positional arguments
    int order = 100;    // place in the overall usage
    std::function<int(const CliInvocation&)> run;

    QString usageLine() const; // "psydesk-cli db backup --home DIR FILE"
};

// The parsed arguments of one run of a command.
class CliInvocation {
public:
    CliInvocation(const CliCommand& command, const QCommandLineParser& parser)
        : m_command(command), m_parser(parser)
    {
    }
    // Option names without dashes: isSet("save"), value("bank").
    bool isSet(const QString& option) const { return m_parser.isSet(option); }
    QString value(const QString& option) const { return m_parser.value(option); }
    QStringList positional() const { return m_parser.positionalArguments(); }
    // Prints problem (when given) and the command's usage on stderr; returns 2.
    int usage(const QString& problem = QString()) const;

private:
    const CliCommand& m_command;
    const QCommandLineParser& m_parser;
};

namespace cli {

// Registers a command; used through PSYDESK_CLI_COMMAND at namespace scope.
bool registerCommand(CliCommand (*factory)());
// Every registered command in usage order.
const QList<CliCommand>& commands();
// Runs the command named by the leading arguments (argv without the program name).
int dispatch(const QStringList& args);
// The one-command usage text ("用法: ..." and the positional arguments).
QString usageText(const CliCommand& command);
// The --help text of a command: usage, summary, options, arguments.
QString helpText(const CliCommand& command);

} // namespace cli

#define PSYDESK_CLI_CONCAT2(a, b) a##b
#define PSYDESK_CLI_CONCAT(a, b) PSYDESK_CLI_CONCAT2(a, b)
#define PSYDESK_CLI_COMMAND(factory)                                                                                  \
    namespace {                                                                                                       \
    const bool PSYDESK_CLI_CONCAT(registered_, __LINE__) = cli::registerCommand(factory);                           \
    }
