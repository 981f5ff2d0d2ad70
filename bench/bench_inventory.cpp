// Times the multiphasic inventory (test 81 of the demo bank) on its page and headless:
// answering all 566 items by digit key (main-thread work from the key to the next item shown,
// painting included; median and p99), and score and save of a full sheet on the local SQLite
// database and, when a server is given, on PostgreSQL.
//   bench_inventory [--runs N] [--pg-port PORT] [--pg-host HOST] [--pg-user USER]
// The port may also come from PSYDESK_BENCH_PG_PORT.
#include "TestHome.h"

#include "scales/InventoryRun.h"
#include "support/BenchPostgres.h"
#include "testing/pages/InventoryRunnerPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

namespace {

// CPU time of the calling thread: main-thread work, whatever else the machine is doing.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

void prepareSession(SessionContext& s, Database& bank)
{
    s.reset();
    QSqlQuery node = bank.run(QStringLiteral("select * from treename where id=81"));
    if (!node.next())
        qFatal("the demo bank has no test 81");
    chooseTest(s, catalogNodeFromRecord(node.record()));
    s.subjectId = QStringLiteral("B0001");
    s.subjectName = QStringLiteral("基准");
    s.subjectSex = QStringLiteral("女");
    s.age = 400;
}

struct KeyTimes {
    std::vector<double> cpuMs;  // main-thread CPU time
    std::vector<double> wallMs; // elapsed time, which includes waiting for a busy machine
};

// Per-key times over one full run on the page (the 399-item question answered Cancel).
KeyTimes answerOnPage(Database& bank, Database& info)
{
    ScriptedDialogs dialogs;
    Dialogs::setInstance(&dialogs);
    prepareSession(SessionContext::current(), bank);
    // Every run starts afresh: the answers journaled by the run before are not offered.
    info.run(QStringLiteral("delete from testjournal"));
    InventoryRunnerPage page(bank, info);
    page.resize(1100, 760);
    page.show();
    page.load();
    QCoreApplication::processEvents();
    auto* itemText = page.findChild<QTextEdit*>(QStringLiteral("RzRichEdit1"));
    dialogs.pushAnswer(Dialogs::Answer::Cancel);
    KeyTimes times;
    QElapsedTimer timer;
    for (int k = 0; k < InventoryRun::kItems; ++k) {
        timer.start();
        const double cpu = threadCpuMs();
        QTest::keyClick(itemText, "12"[k % 2]);
        QCoreApplication::processEvents(); // layout and paint of the next item
        times.cpuMs.push_back(threadCpuMs() - cpu);
        times.wallMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    if (!page.inventory()->choice().atEnd())
        qFatal("the page did not reach the end of the items");
    Dialogs::setInstance(nullptr);
    return times;
}

struct Timing {
    double scoreMs = 0;
    double saveMs = 0;
};

// Median score and save times of a full 566-item sheet over `runs` runs (after one warm-up).
Timing scoreAndSave(Database& bank, Database& info, int runs)
{
    std::vector<double> scoreMs;
    std::vector<double> saveMs;
    for (int run = -1; run < runs; ++run) {
        SessionContext session;
        prepareSession(session, bank);
        InventoryRun inventory(bank, session);
        QString warning;
        if (!inventory.load(&warning))
            qFatal("%s", qPrintable(warning));
        for (int k = 0; k < InventoryRun::kItems; ++k) {
            inventory.choice().moveTo(k);
            if (inventory.recordAnswer(k % 5 == 0 ? QStringLiteral("bc") : QStringLiteral("ac")) ==
                InventoryRun::Recorded::AskStop399)
                inventory.continuePast399();
        }
        QElapsedTimer timer;
        timer.start();
        const InventoryOutcome outcome = inventory.score();
        const double scored = timer.nsecsElapsed() / 1e6;
        if (!outcome.complete)
            qFatal("scoring stopped: %s", qPrintable(outcome.message));
        timer.restart();
        const SaveOutcome saved = saveScoredResult(info, inventory.storedResult(), session);
        const double savedMs = timer.nsecsElapsed() / 1e6;
        if (!saved.saved)
            qFatal("save failed: %s", qPrintable(saved.error));
        if (run >= 0) {
            scoreMs.push_back(scored);
            saveMs.push_back(savedMs);
        }
    }
    return {percentile(scoreMs, 0.5), percentile(saveMs, 0.5)};
}

std::optional<ConnectionSettings> pgDatabase(const QString& host, int port, const QString& user)
{
    return freshPgDatabase(PgServer{host, port, user}, QStringLiteral("bench_inventory"), QStringLiteral("vuvurIDIROV"));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int runs = 15;
    int pgPort = qEnvironmentVariableIntValue("PSYDESK_BENCH_PG_PORT");
    QString pgHost = QStringLiteral("127.0.0.1");
    QString pgUser = QStringLiteral("postgres");
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--pg-port"))
            pgPort = args[++i].toInt();
        else if (args[i] == QLatin1String("--pg-host"))
            pgHost = args[++i];
        else if (args[i] == QLatin1String("--pg-user"))
            pgUser = args[++i];
    }

    TestHome home;
    QString error;
    if (!buildDemoBank(home.bankFile(), &error))
        qFatal("cannot build the demo bank: %s", qPrintable(error));
    Database bank;
    ConnectionSettings bankSettings;
    bankSettings.file = home.bankFile();
    bankSettings.readOnly = true;
    if (!bank.open(bankSettings))
        qFatal("cannot open the demo bank");
    auto local = home.openInfo();

    answerOnPage(bank, *local); // warm-up
    const KeyTimes keys = answerOnPage(bank, *local);
    std::printf("answering the inventory on its page: %d digit keys, key to next item shown (ms)\n",
                int(keys.cpuMs.size()));
    std::printf("main-thread CPU  median %8.3f   p99 %8.3f   max %8.3f   goal p99 <= 2.000\n",
                percentile(keys.cpuMs, 0.5), percentile(keys.cpuMs, 0.99), percentile(keys.cpuMs, 1.0));
    std::printf("elapsed          median %8.3f   p99 %8.3f   max %8.3f   (waits for other processes)\n",
                percentile(keys.wallMs, 0.5), percentile(keys.wallMs, 0.99), percentile(keys.wallMs, 1.0));
    std::printf("ratio p99/median (CPU): %.2f\n", percentile(keys.cpuMs, 0.99) / percentile(keys.cpuMs, 0.5));

    std::printf("\nscore + save of a full sheet: 566 items, 24 factors (median of %d runs, ms)\n", runs);
    std::printf("%-10s %10s %10s %10s\n", "engine", "score", "save", "total");
    const Timing sqlite = scoreAndSave(bank, *local, runs);
    std::printf("%-10s %10.2f %10.2f %10.2f\n", "sqlite", sqlite.scoreMs, sqlite.saveMs,
                sqlite.scoreMs + sqlite.saveMs);
    if (pgPort > 0) {
        if (const auto settings = pgDatabase(pgHost, pgPort, pgUser)) {
            Database network;
            if (network.open(*settings)) {
                const Timing pg = scoreAndSave(bank, network, runs);
                std::printf("%-10s %10.2f %10.2f %10.2f\n", "postgres", pg.scoreMs, pg.saveMs,
                            pg.scoreMs + pg.saveMs);
                std::printf("ratio postgres/sqlite, save:  %.2f\n", pg.saveMs / sqlite.saveMs);
            } else {
                std::fprintf(stderr, "cannot open the benchmark database: %s\n",
                             qPrintable(network.lastError()));
            }
        }
    } else {
        std::printf("postgres   (skipped: give --pg-port or PSYDESK_BENCH_PG_PORT)\n");
    }
    return 0;
}
