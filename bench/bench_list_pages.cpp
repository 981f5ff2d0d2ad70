// Times the subject list and result maintenance pages on a large information database and
// reports their peak memory.
//   bench_list_pages [--subjects N] [--results N] [--factors K] [--keep FILE]
//                    [--pg-port PORT] [--pg-host HOST] [--pg-user USER]
//   bench_list_pages --generate FILE [--subjects N] [--results N] [--factors K]
//   bench_list_pages --measure FILE
//   bench_list_pages --measure-pg DATABASE --pg-port PORT [--pg-host HOST] [--pg-user USER]
// Without --generate or --measure it generates a database (100,000 subjects, 100,000 results
// with 15 factor rows each unless told otherwise; in a temporary folder unless --keep names a
// file), then measures in a fresh process so that the generation does not count towards the
// peak memory. With a PostgreSQL port (--pg-port or PSYDESK_BENCH_PG_PORT, as scripts/bench.sh
// passes it) the same rows are copied into a database bench_list_pages on that server and
// measured the same way. Prints figures only.
#include "data/Database.h"
#include "data/LazyQueryModel.h"
#include "data/SqlScript.h"
#include "TestHome.h"
#include "querybuilder/pages/TFormQueryDlg.h"
#include "reports/pages/ResultMaintenancePage.h"
#include "shell/Dialogs.h"
#include "subjects/pages/SubjectListPage.h"
#include "support/BenchPostgres.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

// Default table sizes; main overrides each from --subjects, --results and --factors, and factors
// is the number of jgmx rows written per result.
struct Sizes {
    int subjects = 100000;
    int results = 100000;
    int factors = 15;
};

// Returns the trimmed text after the key on its line, e.g. "VmHWM:    412345 kB" gives "412345
// kB"; the whole file is read on each call, and "?" comes back when the file cannot be opened or
// no line starts with the key.
QString statusValue(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return QString::fromLatin1(line.mid(qstrlen(key)).trimmed());
    }
    return QStringLiteral("?");
}

// VmRSS is the memory resident now and VmHWM the highest resident size since the process started,
// so the peak covers everything this process has done.
void printMemory(const char* when) {
    std::printf("  %-44s VmRSS %s, VmHWM %s\n", when, qPrintable(statusValue("VmRSS:")),
                qPrintable(statusValue("VmHWM:")));
}

// Zero-pads to seven digits, e.g. 42 gives "S0000042", so the ids sort as text in numeric order up
// to 9,999,999.
QString subjectId(int i) {
    return QStringLiteral("S%1").arg(i, 7, 10, QLatin1Char('0'));
}

// One transaction and one prepared statement per table keep this to seconds.
bool generate(const QString& file, const Sizes& sizes) {
    // Removing the old file first means the schema script below always runs on an empty database.
    QFile::remove(file);
    {
        // Creating the file here turns an unwritable path into a plain message before any database
        // work starts.
        QFile create(file);
        if (!create.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(file));
            return false;
        }
    }
    Database db;
    ConnectionSettings settings;
    settings.file = file;
    if (!db.open(settings)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(file), qPrintable(db.lastError()));
        return false;
    }
    // Each name is a surname followed by the subject number, so the number shows in the name and
    // the search in measure has something to match.
    const QStringList surnames = {QStringLiteral("张"), QStringLiteral("王"), QStringLiteral("李"),
                                  QStringLiteral("赵"), QStringLiteral("刘"), QStringLiteral("陈"),
                                  QStringLiteral("杨"), QStringLiteral("黄")};
    const QStringList groups = {QStringLiteral("正常组"), QStringLiteral("对照组"), QStringLiteral("病人组")};
    const QStringList tests = {QStringLiteral("症状自评量表"), QStringLiteral("焦虑自评量表"),
                               QStringLiteral("抑郁自评量表"), QStringLiteral("气质量表")};
    // A fixed seed gives the same birth dates and the same result owners on every run, so figures
    // from different runs compare.
    QRandomGenerator random(20240301);
    QElapsedTimer timer;
    timer.start();
    try {
        runSqlScript(db, infoSchemaSqlite());
        db.transaction([&] {
            int i = 0;
            // The callback appends one value per placeholder in column order and returns false
            // once enough rows exist; the statement is prepared once and executed once per row.
            db.runBatch(QStringLiteral("insert into username (id,name,xb,csdate,tel,TESTGROU,address) "
                                       "values (:i,:n,:x,:c,:t,:g,:a)"),
                        [&](QVariantList& p) {
                            if (i >= sizes.subjects)
                                return false;
                            ++i;
                            // Sex alternates with i, the group cycles through three names, the
                            // phone ends in i % 10000 as four digits, and birth dates fall at
                            // random within 25,000 days from 1950-01-01.
                            p << subjectId(i) << surnames.at(i % surnames.size()) + QString::number(i)
                              << (i % 2 ? QStringLiteral("男") : QStringLiteral("女"))
                              << QDate(1950, 1, 1).addDays(random.bounded(25000))
                              << QStringLiteral("1380000%1").arg(i % 10000, 4, 10, QLatin1Char('0'))
                              << groups.at(i % groups.size())
                              << QStringLiteral("某市某区某路%1号").arg(i % 500);
                            return true;
                        });
            int r = 0;
            db.runBatch(
                QStringLiteral("insert into [jg] (id,userid,username,hmna,timeing,sumcount,type,avgcount,"
                               "maxavgcount,tmc) values (:p,:o,:i,:u,:y,:t,:l,:k,:j,:g)"),
                [&](QVariantList& p) {
                    if (r >= sizes.results)
                        return false;
                    ++r;
                    // Each result goes to a random subject in 1..subjects; qMax keeps the bound at
                    // least 1 when --subjects 0 is given.
                    const int subject = 1 + random.bounded(qMax(1, sizes.subjects));
                    p << r << subjectId(subject)
                      << surnames.at(subject % surnames.size()) + QString::number(subject)
                      << tests.at(r % tests.size())
                      << QDateTime(QDate(2015, 1, 1).addDays(r / 40), QTime(8 + r % 10, r % 60))
                      << double(90 + r % 60) << QStringLiteral("总分在正常范围内。") << 1.5 << 5.0 << 90;
                    return true;
                });
            int f = 0;
            // The row count is multiplied in 64 bits: 100,000 results with 15 factors give
            // 1,500,000 rows.
            const qint64 factorRows = qint64(sizes.results) * sizes.factors;
            db.runBatch(
                QStringLiteral("insert into jgmx (jgid,hmna,sumcount,avgcount,type) values (:l,:j,:h,:g,:p)"),
                [&](QVariantList& p) {
                    if (f >= factorRows)
                        return false;
                    // Row f belongs to result 1 + f / factors and is its factor 1 + f % factors;
                    // with 15 factors, f = 0..14 fill result 1 and f = 15 starts result 2 at
                    // factor 1, so jgid points at the jg ids 1..results.
                    const int result = 1 + f / sizes.factors;
                    const int factor = 1 + f % sizes.factors;
                    ++f;
                    // The sum is three times the factor number and the average 1.0 plus half of
                    // factor % 4, e.g. factor 7 gives 21 and 2.5.
                    p << result << QStringLiteral("因子%1").arg(factor) << double(factor * 3)
                      << 1.0 + factor % 4 * 0.5 << QStringLiteral("该因子得分在正常范围。");
                    return true;
                });
        });
    } catch (const DbError& e) {
        std::fprintf(stderr, "generation failed: %s\n", qPrintable(e.message()));
        return false;
    }
    std::printf("generated %d subjects, %d results, %lld factor rows in %.1f s (%.0f MB)\n", sizes.subjects,
                sizes.results, qint64(sizes.results) * sizes.factors, timer.elapsed() / 1000.0,
                QFileInfo(file).size() / 1048576.0);
    return true;
}

// A server for the network-mode figures.
const QString pgDatabaseName = QStringLiteral("bench_list_pages");

double ms(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

// Opens the database, then times the subject list page and the result maintenance page one after
// the other on one connection, printing times and memory; returns 1 only when the database cannot
// be opened.
int measure(const ConnectionSettings& settings) {
    ScriptedDialogs dialogs; // the delete's question is answered OK below
    // Dialogs go to the scripted instance while the pages run, so no message box waits for input;
    // the instance is a local, so it is unset before returning.
    Dialogs::setInstance(&dialogs);
    Database db;
    // The first word of this label, sqlite or postgres, names the engine in the peak-memory line.
    const QString where = settings.engine == Dialect::Engine::Postgres
                              ? QStringLiteral("postgres %1:%2/%3").arg(settings.host).arg(settings.port).arg(settings.database)
                              : QStringLiteral("sqlite %1").arg(settings.file);
    if (!db.open(settings)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(where), qPrintable(db.lastError()));
        return 1;
    }
    const PageContext ctx{&db, nullptr, nullptr};
    std::printf("%s\n", qPrintable(where));
    printMemory("before opening a page");

    {
        std::printf("subject list (TFrame1)\n");
        QElapsedTimer timer;
        timer.start();
        // The time covers construction, filling, showing and one paint, since grab renders the
        // page into a pixmap.
        TFrame1 page(ctx);
        page.resize(1000, 700);
        page.fill();
        page.show();
        page.grab(); // painted once
        std::printf("  first rows shown: %.1f ms (%d rows held)\n", ms(timer), page.model()->rowCount());
        printMemory("after opening");

        timer.restart();
        for (int i = 0; i < 200; ++i)
            page.next();
        std::printf("  200 x next record: %.1f ms\n", ms(timer));

        timer.restart();
        // Registered before findRecords, so the query dialog that call opens sets one term and
        // accepts itself instead of waiting for input.
        scriptDialog<TFormQueryDlg>([](TFormQueryDlg& d) {
            d.findChild<QComboBox*>(QStringLiteral("fieldBox"))->setCurrentIndex(1);
            d.findChild<QComboBox*>(QStringLiteral("compareBox"))->setCurrentIndex(6);
            // Subject 992 is named 张992 (992 % 8 is 0) and matches, while subject 99 is named 赵99
            // and does not.
            qobject_cast<QLineEdit*>(d.valueEditor())->setText(QStringLiteral("张99"));
            d.addTerm();
            d.accept();
        });
        page.findRecords();
        page.grab();
        std::printf("  search name contains 张99: %.1f ms (%d rows held)\n", ms(timer),
                    page.model()->rowCount());

        timer.restart();
        page.last();
        // The count printed after last() shows how many rows the model holds once the end of the
        // search is reached.
        std::printf("  last record of the search: %.1f ms (%d rows)\n", ms(timer), page.model()->rowCount());
        printMemory("after searching");
        // Clears the script so it cannot act on a dialog of the next page.
        scriptedDialogs().clear();
    }
    {
        std::printf("result maintenance (TFrame2)\n");
        QElapsedTimer timer;
        timer.start();
        TFrame2 page(ctx);
        page.resize(1100, 700);
        page.fill();
        page.show();
        page.grab();
        // Also prints how many factor rows the current result has and which result is current.
        std::printf("  first rows shown: %.1f ms (%d rows held, %d factor rows of result %d)\n", ms(timer),
                    page.resultModel()->rowCount(), page.factorModel()->rowCount(), page.selectedId());
        printMemory("after opening");

        timer.restart();
        // Rows 1..200 in turn; as the label says, each move reads the factor rows of the new
        // current result.
        for (int row = 1; row <= 200; ++row)
            page.moveTo(row);
        std::printf("  200 x move to the next result (factor rows read each time): %.1f ms\n", ms(timer));

        // The delete asks for confirmation first; the queued Ok answers it so the time covers the
        // delete itself.
        dialogs.pushAnswer(Dialogs::Answer::Ok);
        timer.restart();
        page.RzBitBtn2Click(); // delete the current result
        std::printf("  delete one result with its rows: %.1f ms\n", ms(timer));

        timer.restart();
        // The grab after it puts the repaint into the time.
        page.RzBitBtn3Click();
        page.grab();
        std::printf("  refresh: %.1f ms\n", ms(timer));
        printMemory("at the end");
    }
    // VmHWM here is the peak of the whole child process: the opened database plus both pages.
    std::printf("peak memory (%s): %s\n", qPrintable(where.section(QLatin1Char(' '), 0, 0)),
                qPrintable(statusValue("VmHWM:")));
    // The delete asks first; anything else is a failure the figures above hide.
    QStringList others = dialogs.texts();
    // The delete's confirmation text is removed; any other text collected during the run is
    // printed.
    others.removeAll(QStringLiteral("确定要删除选定记录？"));
    if (!others.isEmpty())
        std::printf("messages shown: %s\n", qPrintable(others.join(QStringLiteral(" | "))));
    // The ScriptedDialogs object dies at return, so the global instance must not keep pointing at
    // it.
    Dialogs::setInstance(nullptr);
    return 0;
}

// Measures in a fresh process, so that the peak memory is that of the pages alone.
int measureInChild(const QStringList& arguments) {
    // The child writes straight to the same channels, so buffered parent lines are flushed first
    // to keep the order.
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    // waitForFinished(-1) waits without limit; a crashed child counts as status 1.
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

} // namespace

int main(int argc, char** argv) {
    // The pages need a platform plugin; offscreen lets them be built and painted without a
    // display, while a platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    Sizes sizes;
    PgServer server;
    // The environment port is the default, overridden by --pg-port.
    server.port = qEnvironmentVariableIntValue("PSYDESK_BENCH_PG_PORT");
    QString generateFile, measureFile, measurePg, keepFile;
    // Flags take one value each: a known flag consumes the next argument, and any other word is
    // skipped alone, so "x --results 5" still reads 5 results. The loop ends before the last
    // argument, so a trailing flag without a value is ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        const QString& a = args.at(i);
        const QString& v = args.at(i + 1);
        if (a == QLatin1String("--subjects"))
            sizes.subjects = v.toInt();
        else if (a == QLatin1String("--results"))
            sizes.results = v.toInt();
        else if (a == QLatin1String("--factors"))
            sizes.factors = v.toInt();
        else if (a == QLatin1String("--generate"))
            generateFile = v;
        else if (a == QLatin1String("--measure"))
            measureFile = v;
        else if (a == QLatin1String("--measure-pg"))
            measurePg = v;
        else if (a == QLatin1String("--keep"))
            keepFile = v;
        else if (a == QLatin1String("--pg-port"))
            server.port = v.toInt();
        else if (a == QLatin1String("--pg-host"))
            server.host = v;
        else if (a == QLatin1String("--pg-user"))
            server.user = v;
        else
            continue;
        ++i;
    }
    // Modes in order of precedence: --measure, then --measure-pg, then --generate; with none of
    // them the whole run below happens.
    if (!measureFile.isEmpty()) {
        ConnectionSettings settings;
        settings.file = measureFile;
        return measure(settings);
    }
    if (!measurePg.isEmpty())
        return measure(pgSettings(server, measurePg));
    if (!generateFile.isEmpty())
        return generate(generateFile, sizes) ? 0 : 1;

    // The temporary folder and its database are removed when main returns; a --keep file is left
    // in place.
    QTemporaryDir dir;
    const QString file = keepFile.isEmpty() ? dir.filePath(QStringLiteral("vuvurIDIROV.db")) : keepFile;
    if (!generate(file, sizes))
        return 1;
    // SQLite is measured first, in a child, so the generation above does not raise the measured
    // peak.
    const int status = measureInChild({QStringLiteral("--measure"), file});
    // A port of zero or less means no server, and the SQLite status is the result.
    if (server.port <= 0) {
        std::printf("postgres (skipped: give --pg-port or PSYDESK_BENCH_PG_PORT)\n");
        return status;
    }
    if (!copyToPostgres(server, pgDatabaseName, file))
        return 1;
    const int pgStatus =
        measureInChild({QStringLiteral("--measure-pg"), pgDatabaseName, QStringLiteral("--pg-port"),
                        QString::number(server.port), QStringLiteral("--pg-host"), server.host,
                        QStringLiteral("--pg-user"), server.user});
    // The server database is dropped even when the PostgreSQL measurement failed.
    dropPgDatabase(server, pgDatabaseName);
    // A SQLite failure takes precedence over the PostgreSQL status.
    return status != 0 ? status : pgStatus;
}
