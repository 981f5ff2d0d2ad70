// Times the statistics pages and the raw data export on a large information database.
//   bench_analysis [--results N] [--factors K] [--pg-port PORT] [--pg-host HOST] [--pg-user USER]
//   bench_analysis --measure FILE | --measure-pg DATABASE --pg-port PORT
//   bench_analysis --export FILE|DATABASE OUT [--pg-port PORT]
// Generates the rows of bench_list_pages (100,000 results with 15 factor rows each unless told
// otherwise; the local file through "bench_list_pages --generate", the network database as a
// copy of that file, so that both engines give the same rows), then prints for each page statement its time through
// the program and in the engine's own shell (sqlite3, psql, each timing the statement itself)
// and their ratio, the time each page needs on top of its
// statement, and the export of every result to .xlsx, CSV and .sav with the exporting
// process's peak memory. Prints figures only.
#include "analysis/GroupedSummary.h"
#include "analysis/ResultExport.h"
#include "analysis/TestStatistics.h"
#include "analysis/pages/GroupedSummaryPage.h"
#include "analysis/pages/StatTableModel.h"
#include "analysis/pages/TestStatisticsPage.h"
#include "data/Database.h"
#include "data/SqlScript.h"
#include "shell/Dialogs.h"
#include "support/BenchPostgres.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineSeries>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

const QString pgDatabaseName = QStringLiteral("bench_analysis");
const QString benchTest = QStringLiteral("症状自评量表");

QString statusValue(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return QString::fromLatin1(line.mid(qstrlen(key)).trimmed());
    return QStringLiteral("?");
}

double ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

// The statement as the engine's shell receives it: the one parameter as a literal.
QString shellText(const Dialect& dialect, const QString& sql, const QVariantList& params)
{
    QString text = dialect.prepare(sql);
    for (const QVariant& p : params)
        text.replace(text.indexOf(QLatin1Char('?')), 1,
                     QLatin1Char('\'') + p.toString().replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''));
    return text;
}

// Best of three runs of the statement in the engine's own shell, in milliseconds, as the shell
// times it itself (psql's \timing, sqlite3's .timer): the shell's start-up is not in it.
double shellTime(const ConnectionSettings& s, const QString& text)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    const bool pg = s.engine == Dialect::Engine::Postgres;
    if (pg) {
        QStringList args{QStringLiteral("-h"), s.host, QStringLiteral("-p"), QString::number(s.port),
                         QStringLiteral("-U"), s.user, QStringLiteral("-d"), s.database, QStringLiteral("-X"),
                         QStringLiteral("-q"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                         QStringLiteral("-c"), QStringLiteral("\\timing on")};
        for (int i = 0; i < 3; ++i)
            args << QStringLiteral("-c") << text;
        p.start(QStringLiteral("psql"), args);
    } else {
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), s.file});
        QByteArray script = ".timer on\n.output /dev/null\n";
        for (int i = 0; i < 3; ++i)
            script += text.toUtf8() + ";\n";
        p.write(script);
        p.closeWriteChannel();
    }
    p.waitForFinished(-1);
    // "Time: 12.345 ms" or "Run Time: real 0.012 user ... sys ...".
    double best = -1;
    for (const QByteArray& line : p.readAll().split('\n')) {
        double ms = -1;
        if (pg && line.startsWith("Time: "))
            ms = line.mid(6).split(' ').value(0).toDouble();
        else if (!pg && line.startsWith("Run Time: real "))
            ms = line.mid(15).split(' ').value(0).toDouble() * 1000.0;
        if (ms >= 0 && (best < 0 || ms < best))
            best = ms;
    }
    return best;
}

// Best of three runs through the program: the statement run and every row shaped.
double programTime(Database& db, const QString& sql, const QVariantList& params, const QList<StatColumn>& columns,
                   StatTable* table)
{
    double best = 1e18;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        *table = StatTable::read(db, sql, params, columns);
        best = std::min(best, ms(t));
    }
    return best;
}

int measure(const ConnectionSettings& settings)
{
    ScriptedDialogs dialogs;
    Dialogs::setInstance(&dialogs);
    Database db;
    if (!db.open(settings)) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(db.lastError()));
        return 1;
    }
    const bool pg = settings.engine == Dialect::Engine::Postgres;
    std::printf("%s\n", pg ? "postgres" : "sqlite");
    std::printf("  the shell's times are its own (psql \\timing, sqlite3 .timer); best of three each\n");

    struct Case {
        const char* name;
        QString sql;
        QVariantList params;
        QList<StatColumn> columns;
    };
    const Dialect& d = db.dialect();
    SummaryCategories all;
    all.byGroup = all.byAge = all.bySex = all.byFactor = true;
    const QList<Case> cases{
        {"test table (TFrame10)", TestStatistics::testTableSql(d), {}, TestStatistics::testColumns()},
        {"factor table of one test", TestStatistics::factorTableSql(d), {benchTest}, TestStatistics::factorColumns()},
        {"chart totals of one test", TestStatistics::totalsSql(), {benchTest}, {{QStringLiteral("sumcount"), {}}}},
        {"summary, no box (TFrame18)", GroupedSummary::statement(d, {}), {}, GroupedSummary::columns({})},
        {"summary, all four boxes", GroupedSummary::statement(d, all), {}, GroupedSummary::columns(all)},
    };
    double statementOpen10 = 0;   // the test table, read when the page opens
    double statementChoose10 = 0; // the factor table and the chart's totals, read on a choice
    double statementAll18 = 0;
    StatTable summaryRows;
    for (const Case& c : cases) {
        StatTable table;
        const double program = programTime(db, c.sql, c.params, c.columns, &table);
        const int rows = table.rowCount();
        const double shell = std::max(0.1, shellTime(settings, shellText(d, c.sql, c.params)));
        std::printf("  %-30s %6d rows  program %8.1f ms  shell %8.1f ms  ratio %.2f\n", c.name, rows, program, shell,
                    program / shell);
        if (QByteArray(c.name).startsWith("test table"))
            statementOpen10 = program;
        if (QByteArray(c.name).startsWith("factor") || QByteArray(c.name).startsWith("chart"))
            statementChoose10 += program;
        if (QByteArray(c.name).startsWith("summary, all")) {
            statementAll18 = program;
            summaryRows = table;
        }
    }

    // Each page best of three too, so that the difference to the statements is not the
    // statements' own spread: the page opened (and shown), then the user's action on it.
    const PageContext ctx{&db, nullptr, nullptr};
    const auto timePage = [&](auto makePage, auto action, auto describe) {
        double open = 1e18, act = 1e18;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            auto page = makePage();
            page->resize(1200, 760);
            page->fill();
            page->show();
            page->grab();
            open = std::min(open, ms(t));
            t.restart();
            action(*page);
            page->grab();
            act = std::min(act, ms(t));
            if (i == 2)
                describe(*page, open, act);
        }
    };
    timePage([&] { return std::make_unique<TFrame10>(ctx); },
             [](TFrame10& page) {
                 int row = 0;
                 while (row < page.testModel()->rowCount()
                        && page.testModel()->index(row, 0).data().toString() != benchTest)
                     ++row;
                 page.dxDBGrid1Click(page.testModel()->index(row, 0));
             },
             [&](TFrame10& page, double open, double choose) {
                 std::printf("  TFrame10: open %.1f ms (%.1f on top of its statement), choose a test (%lld points) "
                             "%.1f ms (%.1f on top of its two)\n",
                             open, open - statementOpen10, qlonglong(page.line()->count()), choose,
                             choose - statementChoose10);
             });
    timePage([&] { return std::make_unique<TFrame18>(ctx); },
             [](TFrame18& page) {
                 for (int box = 0; box < 4; ++box)
                     page.findChild<QCheckBox*>(QStringLiteral("category%1").arg(box))->setChecked(true);
                 page.RzBitBtn2Click();
             },
             [&](TFrame18& page, double open, double run) {
                 std::printf("  TFrame18: open %.1f ms, all four boxes %.1f ms (%d rows); on top of the statement "
                             "%.1f ms\n",
                             open, run, page.model()->rowCount(), open + run - statementAll18);
             });
    // A long statement's own spread hides the page's share: the grid filled from its rows and
    // drawn, alone.
    {
        double fill = 1e18;
        for (int i = 0; i < 3; ++i) {
            TFrame18 page(ctx);
            page.resize(1200, 760);
            page.show();
            page.grab();
            QElapsedTimer t;
            t.start();
            page.model()->setTable(summaryRows);
            page.grab();
            fill = std::min(fill, ms(t));
        }
        std::printf("  TFrame18: its grid filled with the %d rows and drawn: %.1f ms\n", summaryRows.rowCount(), fill);
    }
    if (!dialogs.texts().isEmpty())
        std::printf("  messages shown: %s\n", qPrintable(dialogs.texts().join(QStringLiteral(" | "))));
    Dialogs::setInstance(nullptr);
    return 0;
}

// One export in this process, which the parent started fresh: its peak memory is the export's.
int exportOnce(const ConnectionSettings& settings, const QString& out, bool items)
{
    Database db;
    if (!db.open(settings))
        return 1;
    const QString before = statusValue("VmHWM:");
    QElapsedTimer t;
    t.start();
    ExportRequest request;
    request.items = items;
    const ResultExport::Outcome outcome = ResultExport(db).write(out, request);
    if (!outcome.written) {
        std::printf("  export failed: %s\n", qPrintable(outcome.error));
        return 1;
    }
    std::printf("  export %6d results to %-5s %8.1f ms  %6.1f MB  peak RSS %s (%s before)\n", outcome.results,
                qPrintable(QFileInfo(out).suffix()), ms(t), QFileInfo(out).size() / 1048576.0,
                qPrintable(statusValue("VmHWM:")), qPrintable(before));
    return 0;
}

int runChild(const QStringList& arguments)
{
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

int measureAll(const QStringList& target, const QString& dir)
{
    int status = runChild(QStringList{QStringLiteral("--measure")} + target);
    for (const char* suffix : {"xlsx", "csv", "sav"})
        status |= runChild(QStringList{QStringLiteral("--export")} + target
                           + QStringList{QDir(dir).filePath(QStringLiteral("export.") + QLatin1String(suffix))});
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    PgServer server;
    server.port = qEnvironmentVariableIntValue("PSYDESK_BENCH_PG_PORT");
    int results = 100000;
    int factors = 15;
    QString measureFile, measurePg, exportFrom, exportTo;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const QString v = args.value(i + 1);
        if (a == QLatin1String("--results"))
            results = v.toInt();
        else if (a == QLatin1String("--factors"))
            factors = v.toInt();
        else if (a == QLatin1String("--pg-port"))
            server.port = v.toInt();
        else if (a == QLatin1String("--pg-host"))
            server.host = v;
        else if (a == QLatin1String("--pg-user"))
            server.user = v;
        else if (a == QLatin1String("--measure"))
            measureFile = v;
        else if (a == QLatin1String("--measure-pg"))
            measurePg = v;
        else if (a == QLatin1String("--export")) {
            exportFrom = v;
            exportTo = args.value(i + 2);
            ++i;
        } else
            continue;
        ++i;
    }
    const auto settingsOf = [&](const QString& target) {
        if (target.endsWith(QLatin1String(".db"))) {
            ConnectionSettings s;
            s.file = target;
            s.readOnly = true;
            return s;
        }
        return pgSettings(server, target);
    };
    if (!measureFile.isEmpty())
        return measure(settingsOf(measureFile));
    if (!measurePg.isEmpty())
        return measure(pgSettings(server, measurePg));
    if (!exportFrom.isEmpty())
        return exportOnce(settingsOf(exportFrom), exportTo, false);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vuvurIDIROV.db"));
    QProcess generator;
    generator.setProcessChannelMode(QProcess::ForwardedChannels);
    generator.start(QFileInfo(QCoreApplication::applicationFilePath()).dir().filePath(QStringLiteral("bench_list_pages")),
                    {QStringLiteral("--generate"), file, QStringLiteral("--results"), QString::number(results),
                     QStringLiteral("--factors"), QString::number(factors)});
    generator.waitForFinished(-1);
    if (generator.exitCode() != 0 || !QFile::exists(file)) {
        std::fprintf(stderr, "bench_list_pages --generate failed\n");
        return 1;
    }
    int status = measureAll({file}, dir.path());
    if (server.port <= 0) {
        std::printf("postgres (skipped: give --pg-port or PSYDESK_BENCH_PG_PORT)\n");
        return status;
    }
    if (!copyToPostgres(server, pgDatabaseName, file))
        return 1;
    const QStringList pgArgs{QStringLiteral("--pg-port"), QString::number(server.port), QStringLiteral("--pg-host"),
                             server.host, QStringLiteral("--pg-user"), server.user};
    status |= runChild(QStringList{QStringLiteral("--measure-pg"), pgDatabaseName} + pgArgs);
    for (const char* suffix : {"xlsx", "csv", "sav"})
        status |= runChild(QStringList{QStringLiteral("--export"), pgDatabaseName,
                                       dir.filePath(QStringLiteral("export-pg.") + QLatin1String(suffix))}
                           + pgArgs);
    dropPgDatabase(server, pgDatabaseName);
    return status;
}
