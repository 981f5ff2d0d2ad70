// Asking IBus or Fcitx for the input methods it offers.
#include "InputMethods.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

std::function<InputMethodList()>& source()
{
    static std::function<InputMethodList()> s;
    return s;
}

QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

InputMethods::Probe InputMethods::systemProbe()
{
    Probe probe;
    // Each /proc entry whose name is a number is a process; its comm file holds the process's
    // short name. A process that ends during the scan gives an empty name, because readText
    // returns empty text when the file cannot be opened.
    probe.runningPrograms = [] {
        QStringList names;
        const QDir proc(QStringLiteral("/proc"));
        for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool numeric = false;
            entry.toInt(&numeric);
            if (numeric)
                names << readText(proc.filePath(entry + QStringLiteral("/comm"))).trimmed();
        }
        return names;
    };
    probe.output = [](const QString& program, const QStringList& args) {
        // A program that is not on the search path gives empty output without anything being
        // started.
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            return QString();
        QProcess p;
        p.start(path, args);
        // The wait lasts at most 3 s. A timeout, a crash or a non-zero exit code all give empty
        // output. The process is killed and waited on for another second before the QProcess goes
        // out of scope.
        if (!p.waitForFinished(3000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            p.kill();
            p.waitForFinished(1000);
            return QString();
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // The user's generic configuration directory; the fcitx5/profile and fcitx/profile paths in
    // detect are relative to it.
    probe.configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return probe;
}

InputMethodList InputMethods::detect(const Probe& probe)
{
    InputMethodList list;
    // A probe without runningPrograms counts as nothing running. The result then has an empty
    // framework and no names.
    const QStringList running = probe.runningPrograms ? probe.runningPrograms() : QStringList();
    const QDir config(probe.configHome);
    // Names match whole process names, so "fcitx5" does not satisfy the "fcitx" test. When several
    // frameworks run, the first in this order wins: Fcitx 5, then IBus, then Fcitx.
    if (running.contains(QStringLiteral("fcitx5"))) {
        list.framework = QStringLiteral("Fcitx 5");
        list.names = parseFcitx5Profile(readText(config.filePath(QStringLiteral("fcitx5/profile"))));
    } else if (running.contains(QStringLiteral("ibus-daemon"))) {
        list.framework = QStringLiteral("IBus");
        list.names = parseIbusEngines(probe.output(QStringLiteral("gsettings"),
                                                   {QStringLiteral("get"), QStringLiteral("org.freedesktop.ibus.general"),
                                                    QStringLiteral("preload-engines")}));
        // When gsettings gives no engines, for example because it is not installed or the list is
        // empty, the engine that `ibus engine` reports becomes the only name.
        if (list.names.isEmpty()) {
            const QString engine = probe.output(QStringLiteral("ibus"), {QStringLiteral("engine")}).trimmed();
            if (!engine.isEmpty())
                list.names << engine;
        }
    } else if (running.contains(QStringLiteral("fcitx"))) {
        list.framework = QStringLiteral("Fcitx");
        list.names = parseFcitx4Profile(readText(config.filePath(QStringLiteral("fcitx/profile"))));
    }
    return list;
}

InputMethodList InputMethods::current()
{
    // A source set by setSource takes precedence. Otherwise the system is probed again on every
    // call, since nothing is cached.
    if (source())
        return source()();
    return detect(systemProbe());
}

void InputMethods::setSource(std::function<InputMethodList()> s)
{
    source() = std::move(s);
}

QStringList InputMethods::parseIbusEngines(const QString& gsettingsValue)
{
    // ['xkb:us::eng', 'libpinyin']
    QStringList names;
    // Each single-quoted item is captured in order. A reply without quotes, such as empty output
    // from a failed gsettings, gives an empty list.
    static const QRegularExpression item(QStringLiteral("'([^']*)'"));
    for (auto it = item.globalMatch(gsettingsValue); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

QStringList InputMethods::parseFcitx5Profile(const QString& text)
{
    // [Groups/0/Items/1]
    // Name=pinyin
    QStringList names;
    bool inItem = false;
    static const QRegularExpression itemSection(QStringLiteral("^\\[Groups/\\d+/Items/\\d+\\]$"));
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Every section header resets inItem. Only [Groups/N/Items/M] sections count, so Name=
            // lines in other sections are skipped. A name already listed from an earlier group is
            // not added again.
            inItem = itemSection.match(line).hasMatch();
        } else if (inItem && line.startsWith(QLatin1String("Name="))) {
            const QString name = line.mid(5).trimmed();
            if (!name.isEmpty() && !names.contains(name))
                names << name;
        }
    }
    return names;
}

QStringList InputMethods::parseFcitx4Profile(const QString& text)
{
    // EnabledIMList=fcitx-keyboard-us:True,pinyin:True,shuangpin:False
    QStringList names;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (!line.startsWith(QLatin1String("EnabledIMList=")))
            continue;
        // mid(14) skips "EnabledIMList=". The last colon of each entry separates the name from its
        // flag: "pinyin:True" adds pinyin, while "shuangpin:False" and entries without a name
        // before a colon are dropped. Every EnabledIMList line contributes, and duplicates are
        // kept.
        for (const QString& entry : line.mid(14).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int colon = entry.lastIndexOf(QLatin1Char(':'));
            if (colon > 0 && entry.mid(colon + 1).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                names << entry.left(colon);
        }
    }
    return names;
}
