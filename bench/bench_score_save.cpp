// Times scoring and saving one run of a long choice test (566 items, 24 factors) on the local
// SQLite database and, when a server is given, on PostgreSQL, where it also counts the round
// trips of one save (through a counting relay) and compares with a statement per row.
//   bench_score_save [--runs N] [--pg-port PORT] [--pg-host HOST] [--pg-user USER]
// The port may also come from PSYDESK_BENCH_PG_PORT. Prints medians in milliseconds and ratios.
#include "RoundTripCounter.h"
#include "TestHome.h"

#include "data/ResultStore.h"
#include "data/SqlScript.h"
#include "testing/ChoiceScorer.h"
#include "testing/NormLookup.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

namespace {

// Node id of the generated test; kItems and kFactors also give the rows of one save, 566 item rows
// + 24 factor rows + 1 result row = 591, the divisor of the us/row column.
constexpr int kHmid = 900;
constexpr int kItems = 566;
constexpr int kFactors = 24;
const QString kTestName = QStringLiteral("基准量表");

// Three options scored 0..2 per item; factor f holds every item k with (k + f) % 6 == 0 and
// every 24th item from f, so factors overlap as real inventories do; five norm bands each.
void writeBenchTest(TestBankWriter& bank)
{
    // Node 1 is the catalog root with parent 0, and the test node hangs under it.
    bank.addNode({1, 0, QStringLiteral("目录"), 0, 0, 0, 0, QStringLiteral("男女"), {}});
    bank.addNode({kHmid, 1, kTestName, 3, 2, 1200, 0, QStringLiteral("男女"), {}});
    for (int k = 1; k <= kItems; ++k) {
        BankItem item;
        item.hmid = kHmid;
        item.number = k;
        item.text = QStringLiteral("第%1题：我经常觉得事情会变好。").arg(k);
        // Option scores are 2, 1 and 0, so an item scores at most 2, matching maxAverage in the
        // session.
        item.options = {{QStringLiteral("是"), 2.0}, {QStringLiteral("不确定"), 1.0}, {QStringLiteral("否"), 0.0}};
        bank.addItem(item);
    }
    for (int f = 1; f <= kFactors; ++f) {
        // Item numbers are written between commas; factor 1 takes every k with (k + 1) % 6 == 0 or
        // k % 24 == 1, giving ",1,5,11,17,23,25,29,...,".
        QString list = QStringLiteral(",");
        for (int k = 1; k <= kItems; ++k)
            if ((k + f) % 6 == 0 || k % kFactors == f % kFactors)
                list += QString::number(k) + QLatin1Char(',');
        const QString name = QStringLiteral("因子%1").arg(f);
        bank.addFactor({0, kHmid, name, list, 0, 9999, QStringLiteral("男女")});
        // Five norm bands per factor, 0-50 up to 200-250, for ages 0..9999 and both sexes; the
        // total score gets five bands of 250 up to 1250 below.
        for (int band = 0; band < 5; ++band)
            bank.addNorm({kHmid, name, band * 50.0, (band + 1) * 50.0, 0, 9999, QStringLiteral("男女"),
                          QStringLiteral("%1第%2档的解释").arg(name).arg(band + 1)});
    }
    for (int band = 0; band < 5; ++band)
        bank.addNorm({kHmid, kTestName, band * 250.0, (band + 1) * 250.0, 0, 9999, QStringLiteral("男女"),
                      QStringLiteral("总分第%1档").arg(band + 1)});
}

// Median times of one run; the trip counts stay -1 unless countRoundTrips succeeds, and printRow
// shows -1 as "-".
struct Timing {
    double scoreMs = 0;
    double saveMs = 0;
    double rowSaveMs = 0; // the same rows, one statement per row
    long roundTrips = -1; // of one save; -1 where there is no server
    long rowRoundTrips = -1;
};

// The rows of a result written the way saves were written before multi-row inserts: one
// statement per row, in one transaction.
void saveRowByRow(Database& db, const StoredResult& r)
{
    db.transaction([&] {
        // When the dialect supplies a lock statement, it runs inside the transaction before the
        // next id is read, so the id read and the inserts share that transaction.
        const QString lock = db.dialect().resultIdLock();
        if (!lock.isEmpty())
            db.run(lock);
        // The id is read once and reused for the jg row and every child row.
        const int id = ResultStore(db).NextResultId();
        db.run(QStringLiteral("insert into [jg] (id,userid,username,hmna,timeing,sumcount,type,avgcount,maxavgcount,tmc) "
                              "values (:p,:o,:i,:u,:y,:t,:l,:k,:j,:g)"),
               {id, r.userId, r.userName, r.testName, r.savedAt, r.total, r.conclusion, r.average, r.maxAverage,
                r.itemCount});
        // Factor rows go one statement each; the item rows go through runBatch, one prepared
        // statement executed once per item.
        for (const StoredFactor& f : r.factors)
            db.run(QStringLiteral("insert into jgmx (jgid,hmna,sumcount,avgcount,type) values (:l,:j,:h,:g,:p)"),
                   {id, f.name, f.sum, f.average, f.explanation});
        size_t next = 0;
        db.runBatch(QStringLiteral("insert into jgmxx (jgid,topid,sorc) values (:l,:k,:j)"), [&](QVariantList& params) {
            // Returns false after the last item, which ends the batch; an empty item list writes
            // no jgmxx rows.
            if (next == r.items.size())
                return false;
            const StoredItem& item = r.items[next++];
            params = {id, QStringLiteral("题号：%1").arg(item.number), item.score};
            return true;
        });
    });
}

// Takes the values by copy and sorts them; an even count averages the middle pair, e.g. 3,1,4,2
// gives (2 + 3) / 2 = 2.5. main keeps runs at least 1, so the vectors are never empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Median score and save times over `runs` runs (after two warm-up runs).
Timing measure(Database& bank, Database& info, int runs, StoredResult* sample = nullptr)
{
    // Items and answers are built once, outside the timed loop; the three answer strings repeat
    // with the item number.
    const ChoiceItems items = loadChoiceItems(bank, kHmid);
    QStringList answers;
    for (int k = 0; k < kItems; ++k)
        answers << QString::fromLatin1(k % 3 == 0 ? "ac" : (k % 3 == 1 ? "bc" : "cc"));
    ResultStore store(info);
    std::vector<double> scoreMs;
    std::vector<double> saveMs;
    std::vector<double> rowSaveMs;
    // Runs -2 and -1 are warm-up runs and are not recorded.
    for (int run = -2; run < runs; ++run) {
        // The session is rebuilt each run, with its factors loaded for the given age and sex,
        // before the timer starts.
        SessionContext session;
        session.subjectId = QStringLiteral("B0001");
        session.subjectName = QStringLiteral("基准");
        session.subjectSex = QStringLiteral("男");
        session.age = 360;
        session.hmid = kHmid;
        session.testName = kTestName;
        session.maxAverage = 2;
        session.factors = loadFactors(bank, kHmid, session.age, session.subjectSex);

        QElapsedTimer timer;
        timer.start();
        // The scorer is constructed inside the timed span, so its setup counts as scoring.
        ChoiceScorer scorer(bank);
        const ScoreOutcome outcome = scorer.ScoreTest(items, answers, session);
        const double scored = timer.nsecsElapsed() / 1e6;
        // An incomplete scoring ends the program through qFatal, printing the scorer's message.
        if (!outcome.complete)
            qFatal("scoring stopped: %s", qPrintable(outcome.message));
        const StoredResult result = storedResultFromSession(session, outcome.itemScores);
        timer.restart();
        // Each run saves twice, once through ResultStore and once row by row, so every run adds
        // two results to the information database.
        store.save(result);
        const double saved = timer.nsecsElapsed() / 1e6;
        timer.restart();
        saveRowByRow(info, result);
        const double savedByRow = timer.nsecsElapsed() / 1e6;
        if (run >= 0) {
            scoreMs.push_back(scored);
            saveMs.push_back(saved);
            rowSaveMs.push_back(savedByRow);
        }
        // The last run's result is kept for countRoundTrips.
        if (sample)
            *sample = result;
    }
    Timing t;
    t.scoreMs = median(scoreMs);
    t.saveMs = median(saveMs);
    t.rowSaveMs = median(rowSaveMs);
    return t;
}

// Round trips of one save and of one statement-per-row save, counted by a relay to the server.
void countRoundTrips(const ConnectionSettings& settings, const StoredResult& result, Timing* t)
{
    RoundTripCounter relay(settings.host, settings.port);
    ConnectionSettings through = settings;
    through.host = QStringLiteral("127.0.0.1");
    through.port = relay.port();
    Database db;
    // A relay port of 0 is taken as a relay that did not start.
    if (relay.port() == 0 || !db.open(through)) {
        std::fprintf(stderr, "cannot count round trips: %s\n", qPrintable(db.lastError()));
        return;
    }
    // Counters are read around each save, so the trips of opening the connection and of the other
    // save are left out.
    long before = relay.roundTrips();
    ResultStore(db).save(result);
    t->roundTrips = relay.roundTrips() - before;
    before = relay.roundTrips();
    saveRowByRow(db, result);
    t->rowRoundTrips = relay.roundTrips() - before;
}

// A fresh information database on the server: a copy of the loaded catalog where there is one,
// else an empty database given the schema.
std::optional<ConnectionSettings> createPgDatabase(const QString& host, int port, const QString& user)
{
    // Administrative statements go to the postgres database, since a database cannot be dropped
    // while something is connected to it.
    ConnectionSettings admin;
    admin.engine = Dialect::Engine::Postgres;
    admin.host = host;
    admin.port = port;
    admin.database = QStringLiteral("postgres");
    admin.user = user;
    const QString name = QStringLiteral("bench_score_save");
    bool copied = false;
    {
        Database db;
        if (!db.open(admin)) {
            std::fprintf(stderr, "PostgreSQL on %s:%d: %s\n", qPrintable(host), port, qPrintable(db.lastError()));
            return std::nullopt;
        }
        try {
            db.run(QStringLiteral("drop database if exists %1").arg(name));
            try {
                // Creating from the template copies it; when that fails, an empty UTF8 database
                // from template0 is created instead and copied stays false.
                db.run(QStringLiteral("create database %1 template \"vuvurIDIROV\"").arg(name));
                copied = true;
            } catch (const DbError&) {
                db.run(QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(name));
            }
        } catch (const DbError& e) {
            std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(name), qPrintable(e.message()));
            return std::nullopt;
        }
    }
    ConnectionSettings settings = admin;
    settings.database = name;
    // Only the empty database gets the schema; CREATE DATABASE statements are skipped because the
    // database exists and this connection is already in it.
    if (!copied) {
        Database db;
        if (!db.open(settings))
            return std::nullopt;
        for (const QString& statement : splitSqlScript(infoSchemaPostgres()))
            if (!statement.startsWith(QLatin1String("CREATE DATABASE"), Qt::CaseInsensitive))
                db.run(statement);
    }
    return settings;
}

void printRow(const char* engine, const Timing& t)
{
    const auto trips = [](long n) { return n < 0 ? std::string("-") : std::to_string(n); };
    // The us/row column divides the save time by 591 rows: 5.91 ms gives 10.0 us per row.
    std::printf("%-10s %8.2f %8.2f %8.2f %10.1f %8s %12.2f %10s\n", engine, t.scoreMs, t.saveMs, t.scoreMs + t.saveMs,
                1000.0 * t.saveMs / (kItems + kFactors + 1), trips(t.roundTrips).c_str(), t.rowSaveMs,
                trips(t.rowRoundTrips).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // 15 recorded runs by default; --runs is clamped to at least 1.
    int runs = 15;
    int pgPort = qEnvironmentVariableIntValue("PSYDESK_BENCH_PG_PORT");
    QString pgHost = QStringLiteral("127.0.0.1");
    QString pgUser = QStringLiteral("postgres");
    const QStringList args = app.arguments();
    // A known flag consumes the next argument through ++i, and other words are skipped alone; the
    // loop stops before the last argument, so a flag with no value is ignored.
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
    // The bank must be finished before it is opened for reading.
    writeBenchTest(home.bank());
    home.finishBank();
    auto bank = home.openBank();
    auto local = home.openInfo();

    std::printf("score + save of one run: %d items, %d factors, %d rows saved (median of %d runs, ms)\n", kItems,
                kFactors, kItems + kFactors + 1, runs);
    std::printf("%-10s %8s %8s %8s %10s %8s %12s %10s\n", "engine", "score", "save", "total", "us/row", "trips",
                "row-by-row", "its trips");
    const Timing sqlite = measure(*bank, *local, runs);
    printRow("sqlite", sqlite);

    // Stays empty when no server is given or it cannot be used, so the PostgreSQL ratios are
    // printed only after a measurement.
    std::optional<Timing> pg;
    if (pgPort > 0) {
        if (const auto settings = createPgDatabase(pgHost, pgPort, pgUser)) {
            Database network;
            if (network.open(*settings)) {
                StoredResult sample;
                // The same local bank does the scoring while results are saved to the server;
                // sample receives the last run's result for counting trips.
                pg = measure(*bank, network, runs, &sample);
                countRoundTrips(*settings, sample, &*pg);
                printRow("postgres", *pg);
            } else {
                std::fprintf(stderr, "cannot open the benchmark database: %s\n", qPrintable(network.lastError()));
            }
        }
    } else {
        std::printf("postgres   (skipped: give --pg-port or PSYDESK_BENCH_PG_PORT)\n");
    }

    std::printf("(trips: round trips to the server of one save, counted by a relay; row-by-row: the same rows\n"
                " written one statement per row, as saves were written before)\n");
    // Ratios of medians: a value above 1 means the first-named time is longer.
    std::printf("ratio save/score, sqlite:      %.2f\n", sqlite.saveMs / sqlite.scoreMs);
    std::printf("ratio row-by-row/save, sqlite: %.2f\n", sqlite.rowSaveMs / sqlite.saveMs);
    if (pg) {
        std::printf("ratio save/score, postgres:    %.2f\n", pg->saveMs / pg->scoreMs);
        std::printf("ratio row-by-row/save, postgres: %.2f (round trips %ld / %ld)\n", pg->rowSaveMs / pg->saveMs,
                    pg->rowRoundTrips, pg->roundTrips);
        std::printf("ratio postgres/sqlite, save:   %.2f\n", pg->saveMs / sqlite.saveMs);
        std::printf("ratio postgres/sqlite, total:  %.2f\n",
                    (pg->scoreMs + pg->saveMs) / (sqlite.scoreMs + sqlite.saveMs));
    }
    return 0;
}
