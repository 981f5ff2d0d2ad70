// The command registry of psydesk-cli: usage and help texts, argument parsing, dispatch.
#include "CliCommand.h"

#include <QTextStream>

#include <algorithm>

namespace {

// The list is a function-local static, so it exists before any PSYDESK_CLI_COMMAND initializer in
// another translation unit calls registerCommand; a namespace-scope list could be constructed
// after them.
QList<CliCommand>& registry()
{
    static QList<CliCommand> list;
    return list;
}

const QString programName = QStringLiteral("psydesk-cli");

// Builds the help label: one-letter names get one dash and longer names get two, joined by commas
// and followed by the value name. For example, {"h","help"} gives "-h, --help", and "home" with
// DIR gives "--home DIR".
QString optionNames(const QCommandLineOption& option)
{
    QStringList names;
    for (const QString& name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString text = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        text += QLatin1Char(' ') + option.valueName();
    return text;
}

// Columns a text takes in a terminal: Chinese characters take two.
int displayWidth(const QString& text)
{
    int width = 0;
    for (const QChar c : text) {
        // Width is counted per UTF-16 unit, so a character outside the BMP adds one column for
        // each of its two surrogates.
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3)
                          || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60)
                          || (u >= 0xFFE0 && u <= 0xFFE6);
        width += wide ? 2 : 1;
    }
    return width;
}

// Two-column lines: names padded to the widest plus two blanks.
QString columns(const QList<QPair<QString, QString>>& rows)
{
    // Example: rows "SRC" and "OUT.db" give width 6, so SRC is followed by 5 blanks and OUT.db by
    // 2, and both descriptions start in the same column.
    int width = 0;
    for (const auto& row : rows)
        width = std::max(width, displayWidth(row.first));
    QString text;
    for (const auto& row : rows)
        text += QStringLiteral("  ") + row.first + QString(width + 2 - displayWidth(row.first), QLatin1Char(' '))
                + row.second + QLatin1Char('\n');
    return text;
}

QString overallUsage()
{
    QString text = QStringLiteral("用法:\n  %1 --help | --version\n").arg(programName);
    for (const CliCommand& command : cli::commands())
        text += QStringLiteral("  ") + command.usageLine() + QLatin1Char('\n');
    text += QStringLiteral("每个命令的 --help 列出它的选项，例如 %1 score --help\n").arg(programName);
    return text;
}

bool startsWith(const QStringList& args, const QStringList& words)
{
    // The size check must come first, or std::equal would read past the end of args.
    if (args.size() < words.size())
        return false;
    return std::equal(words.begin(), words.end(), args.begin());
}

// The commands whose words begin with the given ones ("db" → db init, db backup, …).
QList<const CliCommand*> group(const QStringList& leading)
{
    QList<const CliCommand*> found;
    for (const CliCommand& command : cli::commands())
        if (startsWith(command.words, leading))
            found << &command;
    return found;
}

// The argument as the user typed it that QCommandLineParser reported as unknown.
QString unknownArgument(const QStringList& args, const QStringList& unknownNames)
{
    // Strips the dashes and anything after '=' from each dashed argument, so "--hme=x" is matched
    // against the unknown name "hme" and shown exactly as typed. Otherwise the first unknown name
    // is rebuilt with dashes.
    for (const QString& arg : args) {
        if (!arg.startsWith(QLatin1Char('-')))
            continue;
        QString name = arg;
        while (name.startsWith(QLatin1Char('-')))
            name.remove(0, 1);
        if (unknownNames.contains(name.section(QLatin1Char('='), 0, 0)))
            return arg;
    }
    const QString first = unknownNames.value(0);
    return (first.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + first;
}

int runCommand(const CliCommand& command, const QStringList& args)
{
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示此帮助"));
    parser.addOptions(command.options);
    // Help is added after the command's own options, so every command answers -h/--help without
    // declaring it.
    parser.addOption(help);
    // The parser treats the first entry as argv[0], so the program name is put in front.
    const bool parsed = parser.parse(QStringList{programName} + args);
    // The invocation is built before any check so that each error path can print this command's
    // usage through it.
    const CliInvocation invocation(command, parser);
    // Help is looked at before the parse outcome.
    if (parser.isSet(help)) {
        QTextStream(stdout) << cli::helpText(command);
        return 0;
    }
    if (!parsed) {
        if (!parser.unknownOptionNames().isEmpty())
            return invocation.usage(QStringLiteral("未知参数: %1").arg(unknownArgument(args, parser.unknownOptionNames())));
        // The only other parse error: a value option that ends the line.
        return invocation.usage(QStringLiteral("缺少 %1 的值").arg(args.value(args.size() - 1)));
    }
    const QStringList positional = parser.positionalArguments();
    // The positional count must match exactly. A surplus is named by the first extra argument, and
    // a shortfall by the first declared name not given; for example, "bank build SRC" reports
    // "缺少参数 OUT.db".
    if (positional.size() > command.positionals.size())
        return invocation.usage(QStringLiteral("未知参数: %1").arg(positional.at(command.positionals.size())));
    if (positional.size() < command.positionals.size())
        return invocation.usage(QStringLiteral("缺少参数 %1").arg(command.positionals.at(positional.size()).name));
    // Run is reached only after every check, so commands may index positional() up to the declared
    // count.
    return command.run(invocation);
}

} // namespace

QString CliCommand::usageLine() const
{
    QString line = programName + QLatin1Char(' ') + words.join(QLatin1Char(' '));
    if (!synopsis.isEmpty())
        line += QLatin1Char(' ') + synopsis;
    return line;
}

int CliInvocation::usage(const QString& problem) const
{
    QTextStream err(stderr);
    if (!problem.isEmpty())
        err << problem << "\n";
    err << cli::usageText(m_command);
    // Status 2 marks bad usage, as distinct from the status 1 that commands return for failures at
    // run time.
    return 2;
}

namespace cli {

bool registerCommand(CliCommand (*factory)())
{
    QList<CliCommand>& list = registry();
    // Each registration sorts the whole list by order and then by words, so the listing does not
    // depend on the unspecified order in which files run their initializers. It returns true only
    // so the macro has a bool to initialize.
    list << factory();
    std::stable_sort(list.begin(), list.end(), [](const CliCommand& a, const CliCommand& b) {
        return a.order != b.order ? a.order < b.order : a.words < b.words;
    });
    return true;
}

const QList<CliCommand>& commands()
{
    return registry();
}

// Only positionals are listed here; options appear only in helpText.
QString usageText(const CliCommand& command)
{
    QString text = QStringLiteral("用法: ") + command.usageLine() + QLatin1Char('\n');
    QList<QPair<QString, QString>> rows;
    for (const CliPositional& p : command.positionals)
        rows << qMakePair(p.name, p.description);
    return text + columns(rows);
}

QString helpText(const CliCommand& command)
{
    QString text = QStringLiteral("用法: ") + command.usageLine() + QLatin1Char('\n');
    if (!command.summary.isEmpty())
        text += command.summary + QLatin1Char('\n');
    QList<QPair<QString, QString>> options;
    for (const QCommandLineOption& option : command.options)
        if (!(option.flags() & QCommandLineOption::HiddenFromHelp))
            options << qMakePair(optionNames(option), option.description());
    // Help is appended last because it is never in command.options.
    options << qMakePair(QStringLiteral("-h, --help"), QStringLiteral("显示此帮助"));
    text += QStringLiteral("\n选项:\n") + columns(options);
    if (!command.positionals.isEmpty()) {
        QList<QPair<QString, QString>> rows;
        for (const CliPositional& p : command.positionals)
            rows << qMakePair(p.name, p.description);
        text += QStringLiteral("\n参数:\n") + columns(rows);
    }
    return text;
}

int dispatch(const QStringList& args)
{
    // With no arguments the usage goes to stderr with status 2; an explicit --help sends it to
    // stdout with status 0.
    if (args.isEmpty()) {
        QTextStream(stderr) << overallUsage();
        return 2;
    }
    const QString& first = args.first();
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        QTextStream(stdout) << overallUsage();
        return 0;
    }
    if (first == QLatin1String("--version")) {
        QTextStream(stdout) << programName << " " << PSYDESK_VERSION << "\n";
        return 0;
    }
    const CliCommand* best = nullptr;
    // Among the commands whose words prefix args, the one with the most words wins. For example,
    // "db backup F" would pick db backup even if a one-word "db" command were registered.
    for (const CliCommand& command : commands())
        if (startsWith(args, command.words) && (!best || command.words.size() > best->words.size()))
            best = &command;
    if (best)
        return runCommand(*best, args.mid(best->words.size()));

    // A group word without (or with an unknown) sub-command: the usage of that group.
    const QList<const CliCommand*> members = group({first});
    if (members.isEmpty()) {
        QTextStream(stderr) << overallUsage();
        return 2;
    }
    // Only exactly "GROUP --help" or "GROUP -h" counts as a request for help (stdout, 0); anything
    // else is an error (stderr, 2).
    const bool asked = args.size() == 2 && (args.at(1) == QLatin1String("--help") || args.at(1) == QLatin1String("-h"));
    QString text;
    // A group with one member shows that command's full usage, including its positionals.
    if (members.size() == 1) {
        text = usageText(*members.first());
    } else {
        text = QStringLiteral("用法:\n");
        for (const CliCommand* command : members)
            text += QStringLiteral("  ") + command->usageLine() + QLatin1Char('\n');
    }
    QTextStream(asked ? stdout : stderr) << text;
    return asked ? 0 : 2;
}

} // namespace cli
