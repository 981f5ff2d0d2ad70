// Times the main-thread work from a digit key to the next item shown on the choice-runner page
// over a 566-item inventory, with every answer committed to the answer journal, on the local
// SQLite database and, when a server is given, on PostgreSQL; prints the journal's share.
//   bench_answer_journal [--runs N] [--pg-port PORT] [--pg-host HOST] [--pg-user USER]
// The port may also come from PSYDESK_BENCH_PG_PORT.
#include "TestHome.h"

#include "data/Clock.h"
#include "testing/pages/ChoiceRunnerPage.h"
#include "testing/pages/RunnerPage.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// The test's id ties the bank's node, items, factor and session together; the probe journal below
// writes under kHmid + 1, an id no page run uses here.
constexpr int kHmid = 900;
// Each run presses one key per item, so a run yields exactly 566 samples per list.
constexpr int kItems = 566;

// Fills the bank with a root node, this test under it, 566 items of three scored options each and
// one factor; the items are numbered from 1, while the key loop counts from 0.
void writeBenchTest(TestBankWriter& bank)
{
    bank.addNode({1, 0, QStringLiteral("目录"), 0, 0, 0, 0, QStringLiteral("男女"), {}});
    bank.addNode({kHmid, 1, QStringLiteral("基准量表"), 3, 2, 1200, 0, QStringLiteral("男女"), {}});
    for (int k = 1; k <= kItems; ++k) {
        BankItem item;
        item.hmid = kHmid;
        item.number = k;
        item.text = QStringLiteral("第%1题：我经常觉得事情会变好，做事情时很少犹豫不决。").arg(k);
        item.options = {{QStringLiteral("是"), 2.0}, {QStringLiteral("不确定"), 1.0}, {QStringLiteral("否"), 0.0}};
        bank.addItem(item);
    }
    bank.addFactor({0, kHmid, QStringLiteral("因子1"), QStringLiteral(",1,2,3,"), 0, 9999, QStringLiteral("男女")});
}

// The main thread's own work: CPU time, blind to the other processes of a busy machine that
// stretch the wall clock.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds folded into milliseconds: 2 s and 500000 ns give 2000.5 ms.
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Figures {
    double p50 = 0;
    double p99 = 0;
    double max = 0;
};

// Takes the samples by value so that sorting leaves the caller's lists in their recorded order.
Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    // Nearest rank, rounded: with 566 samples p50 picks index 282.5 + 0.5 = 283 and p99 picks
    // 559.35 + 0.5, truncated to 559; the min keeps q = 1 on the last element.
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * (ms.size() - 1) + 0.5))]; };
    return {at(0.5), at(0.99), ms.back()};
}

// One run over every item: key -> answer recorded (journal write included) -> next item shown.
// Returns the per-key times and, separately, the journal writes' own times.
struct Samples {
    std::vector<double> keyWall, keyCpu, journalWall, journalCpu;
};

// Appends to `out` rather than replacing it, so repeated runs pool their samples.
void measureRun(Database& bank, Database& info, bool withJournal, Samples& out)
{
    SessionContext& s = SessionContext::current();
    s.reset();
    s.hmid = kHmid;
    s.testName = QStringLiteral("基准量表");
    s.subjectId = QStringLiteral("BENCH");
    s.subjectName = QStringLiteral("基准");
    s.subjectSex = QStringLiteral("男");
    s.age = 300;
    // Clears the journal first so each run starts from an empty answer history, whatever the run
    // before wrote.
    info.run(QStringLiteral("delete from testjournal"));
    std::unique_ptr<RunnerPage> runner(createRunnerPage(testProfile(kHmid), bank, info));
    // The cast assumes the profile of kHmid yields a choice-runner page.
    auto* page = static_cast<ChoiceRunnerPage*>(runner.get());
    page->resize(1000, 700);
    page->show();
    page->LoadTest();
    // The journal is detached only after LoadTest, giving the run without journal writes for
    // comparison.
    if (!withJournal)
        page->run()->setJournal(nullptr);
    AnswerJournal probe(info, kHmid + 1, QStringLiteral("BENCH"));
    QElapsedTimer timer;
    for (int k = 0; k < kItems; ++k) {
        // Keys cycle through '1', '2', '3': k = 0 gives '1', k = 4 gives '2'.
        const QChar key = QChar(u'1' + k % 3);
        // CPU is read before the timer starts and after it is read, so the wall figure lies within
        // the CPU bracket.
        double cpu = threadCpuMs();
        timer.start();
        page->RzRichEdit1KeyPress(key);
        out.keyWall.push_back(timer.nsecsElapsed() / 1e6);
        out.keyCpu.push_back(threadCpuMs() - cpu);
        if (withJournal) {
            // The same write on its own, for the journal's share.
            cpu = threadCpuMs();
            timer.start();
            // The same write as a key's, timed alone to isolate the journal's cost from the
            // page's.
            probe.record(k, QStringLiteral("ac"));
            out.journalWall.push_back(timer.nsecsElapsed() / 1e6);
            out.journalCpu.push_back(threadCpuMs() - cpu);
        }
        // Queued events are drained between keys, outside both timings, so they do not pile into
        // the next key's sample.
        QCoreApplication::processEvents();
    }
}

void report(const char* engine, Database& bank, Database& info, int runs)
{
    Samples with, without;
    // With and without alternate within each run, so machine drift over time touches both sets
    // alike.
    for (int r = 0; r < runs; ++r) {
        measureRun(bank, info, true, with);
        measureRun(bank, info, false, without);
    }
    auto line = [](const char* what, const std::vector<double>& ms) {
        const Figures f = figures(ms);
        std::printf("  %-34s p50 %7.3f ms  p99 %7.3f ms  max %7.3f ms\n", what, f.p50, f.p99, f.max);
        return f;
    };
    std::printf("%s, %d keys over %d runs of %d items\n", engine, int(with.keyCpu.size()), runs, kItems);
    std::printf(" main-thread work (thread CPU time):\n");
    const Figures keyCpu = line("key to next item, with journal:", with.keyCpu);
    const Figures bareCpu = line("key to next item, without journal:", without.keyCpu);
    const Figures journalCpu = line("journal write alone:", with.journalCpu);
    std::printf(" wall clock (includes waits and other processes):\n");
    const Figures keyWall = line("key to next item, with journal:", with.keyWall);
    line("key to next item, without journal:", without.keyWall);
    const Figures journalWall = line("journal write alone:", with.journalWall);
    // Share = (with − without) / with at p50, e.g. 1.2 and 0.9 ms give 25%; the 1e-9 floor keeps a
    // zero median from dividing by zero.
    std::printf(" journal's share of a key's main-thread work: %.0f%% at p50 (with minus without), the write alone "
                "%.3f ms; of the wall clock: %.0f%%\n",
                100.0 * (keyCpu.p50 - bareCpu.p50) / std::max(keyCpu.p50, 1e-9), journalCpu.p50,
                100.0 * journalWall.p50 / std::max(keyWall.p50, 1e-9));
    std::printf(" main-thread work per key with journal vs without: %.2fx at p50, %.2fx at p99\n",
                keyCpu.p50 / std::max(bareCpu.p50, 1e-9), keyCpu.p99 / std::max(bareCpu.p99, 1e-9));
    // The goal is judged on the p99 of thread CPU time, not wall clock.
    std::printf(" goal: p99 of the main-thread work within 2 ms: %s (%.3f ms)\n\n", keyCpu.p99 <= 2.0 ? "met" : "MISSED",
                keyCpu.p99);
}

} // namespace

int main(int argc, char** argv)
{
    // An existing platform choice is kept; otherwise the page renders offscreen.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    int runs = 3;
    int pgPort = qEnvironmentVariableIntValue("PSYDESK_BENCH_PG_PORT");
    QString pgHost = QStringLiteral("127.0.0.1");
    QString pgUser = QStringLiteral("postgres");
    const QStringList args = app.arguments();
    // The bound i + 1 < size means a flag given last, without its value, is ignored; ++i consumes
    // the value, and runs is held at 1 or more.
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
    writeBenchTest(home.bank());
    // The bank is finished before it is opened for reading.
    home.finishBank();
    auto bank = home.openBank();
    auto info = home.openInfo();
    report("SQLite (local file)", *bank, *info, runs);

    // PostgreSQL is measured only when a positive port came from the flag or the environment.
    if (pgPort > 0) {
        ConnectionSettings admin;
        admin.engine = Dialect::Engine::Postgres;
        admin.host = pgHost;
        admin.port = pgPort;
        admin.database = QStringLiteral("postgres");
        admin.user = pgUser;
        try {
            Database db;
            if (!db.open(admin))
                throw DbError(db.lastError());
            // Dropping first lets a leftover database from an earlier run not block the create
            // from the template.
            db.run(QStringLiteral("drop database if exists bench_answer_journal"));
            db.run(QStringLiteral("create database bench_answer_journal template \"vuvurIDIROV\""));
        } catch (const DbError& e) {
            std::fprintf(stderr, "PostgreSQL on %s:%d: %s\n", qPrintable(pgHost), pgPort, qPrintable(e.message()));
            // A server failure still exits 0, since the SQLite figures are already printed.
            return 0;
        }
        admin.database = QStringLiteral("bench_answer_journal");
        Database network;
        // Only the information database moves to the server; the bank stays the local SQLite file.
        if (network.open(admin))
            report("PostgreSQL", *bank, network, runs);
        else
            std::fprintf(stderr, "PostgreSQL: %s\n", qPrintable(network.lastError()));
    }
    return 0;
}
