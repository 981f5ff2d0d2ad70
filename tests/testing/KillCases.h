// Killing runner processes at random points: every answer a runner acknowledged before it was
// killed must come back when the run is started again. Shared by both engines.
#pragma once

#include "TestHome.h"
#include "data/Database.h"

#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <signal.h>

namespace KillCases {

struct Runner {
    int hmid;
    QString subject;
};

struct Tally {
    int kills = 0;
    int answers = 0;  // acknowledged before a kill
    int restored = 0; // checked after a restart
    int finished = 0; // runs that ran out of items before the kill
};

// Parses "restored 0=ac 1=bc ..." into position -> answer.
inline QMap<int, QString> parseRestored(const QString& line)
{
    QMap<int, QString> out;
    const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 1; i < parts.size(); ++i) {
        const int eq = parts[i].indexOf(QLatin1Char('='));
        out.insert(parts[i].left(eq).toInt(), parts[i].mid(eq + 1));
    }
    return out;
}

// Runs `kills` cycles over the runners: start the runner process (it continues the journal),
// check that every answer acknowledged so far is restored, let it answer a random number of
// items, kill it with SIGKILL at a random moment, collect what it acknowledged before dying.
inline Tally killAndRestart(const QStringList& connectionArgs, const QString& bankFile, const QVector<Runner>& runners,
                            int kills, quint32 seed, Database& info)
{
    Tally tally;
    QRandomGenerator random(seed);
    QMap<int, QMap<int, QString>> expected; // runner index -> position -> answer
    for (int cycle = 0; cycle < kills; ++cycle) {
        const int r = cycle % runners.size();
        const Runner& runner = runners[r];
        QProcess worker;
        worker.setProcessChannelMode(QProcess::SeparateChannels);
        worker.start((testBinDir() + QStringLiteral("/journal_run_worker")),
                     connectionArgs + QStringList{"--bank", bankFile, "--subject", runner.subject, "--test",
                                                  QString::number(runner.hmid), "--seed",
                                                  QString::number(random.generate())});
        if (!worker.waitForStarted(10000))
            QTest::qFail("the runner process did not start", __FILE__, __LINE__);
        // The first line: what the restarted runner restored.
        while (!worker.canReadLine() && worker.state() == QProcess::Running)
            worker.waitForReadyRead(10000);
        const QString first = QString::fromUtf8(worker.readLine()).trimmed();
        if (!first.startsWith(QLatin1String("restored"))) {
            worker.kill();
            worker.waitForFinished();
            QTest::qFail(qPrintable(QStringLiteral("runner %1 did not load: %2 %3")
                                        .arg(runner.hmid)
                                        .arg(first, QString::fromUtf8(worker.readAllStandardError()))),
                         __FILE__, __LINE__);
            return tally;
        }
        const QMap<int, QString> restored = parseRestored(first);
        for (auto it = expected[r].cbegin(); it != expected[r].cend(); ++it) {
            if (restored.value(it.key()) != it.value()) {
                worker.kill();
                worker.waitForFinished();
                QTest::qFail(qPrintable(QStringLiteral("test %1, cycle %2: the answer at position %3 (%4) was lost, "
                                                       "restored %5")
                                            .arg(runner.hmid)
                                            .arg(cycle)
                                            .arg(it.key())
                                            .arg(it.value(), restored.value(it.key(), QStringLiteral("nothing")))),
                             __FILE__, __LINE__);
                return tally;
            }
            ++tally.restored;
        }
        // Let it answer a few items, then kill it somewhere inside its work.
        const int before = 1 + int(random.bounded(25));
        int seen = 0;
        bool done = false;
        auto take = [&](const QByteArray& raw) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(QLatin1String("answered "))) {
                const QStringList parts = line.split(QLatin1Char(' '));
                expected[r].insert(parts[1].toInt(), parts[2]);
                ++tally.answers;
                ++seen;
            } else if (line == QLatin1String("done")) {
                done = true;
            }
        };
        while (seen < before && !done && worker.state() == QProcess::Running) {
            if (!worker.canReadLine())
                worker.waitForReadyRead(10000);
            while (worker.canReadLine())
                take(worker.readLine());
        }
        // A moment later, at a point of its work nobody chose.
        QThread::usleep(random.bounded(3000));
        ::kill(pid_t(worker.processId()), SIGKILL);
        worker.waitForFinished(10000);
        // What it printed before it died was acknowledged: the journal must have it.
        for (const QByteArray& raw : worker.readAllStandardOutput().split('\n'))
            take(raw);
        ++tally.kills;
        if (done) {
            // The run ran out of items: start that runner afresh next time.
            ++tally.finished;
            info.run(QStringLiteral("delete from testjournal where hmid=:h and userid=:u"), {runner.hmid, runner.subject});
            expected[r].clear();
        }
    }
    return tally;
}

} // namespace KillCases
