// Helper process for the crash tests of the answer journal: runs a real runner page offscreen
// and answers items until it is killed.
//   journal_run_worker --sqlite FILE | --pg HOST PORT DATABASE USER   --bank FILE --subject ID
//                      --test HMID --seed N
// Continues an interrupted run when it is offered, prints "restored POS=ANSWER ..." (every
// answer on the page after loading), then answers the first unanswered item again and again and
// prints "answered POS ANSWER" after each answer has been recorded, the way the page records it
// before it shows the next item. Prints "done" when no item is left.
#include "data/Clock.h"
#include "shell/Dialogs.h"
#include "testing/Launcher.h"
#include "testing/pages/ChoiceRunnerPage.h"
#include "testing/pages/RunnerPage.h"
#include "testing/pages/ScenarioRatingPage.h"

#include <QApplication>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// Continues every interrupted run; the inventory goes on past item 399.
class WorkerDialogs : public Dialogs {
public:
    Answer message(Icon, Buttons buttons, const QString& text, const QString&) override
    {
        if (buttons == Buttons::Ok)
            std::fprintf(stderr, "message: %s\n", qPrintable(text));
        if (text.contains(QStringLiteral("399项")))
            return Answer::Cancel;
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override { return std::nullopt; }
    bool exec(QDialog&) override { return false; }
    void printPreview(PrintDocument&) override {}
};

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

int fail(const QString& why)
{
    std::fprintf(stderr, "worker: %s\n", qPrintable(why));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    ConnectionSettings info;
    ConnectionSettings bankSettings;
    bankSettings.readOnly = true;
    QString subject;
    int hmid = 0;
    quint32 seed = 1;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--sqlite") && i + 1 < args.size()) {
            info.file = args[++i];
            info.writeAheadLog = true; // as the program opens it
        } else if (args[i] == QLatin1String("--pg") && i + 4 < args.size()) {
            info.engine = Dialect::Engine::Postgres;
            info.host = args[++i];
            info.port = args[++i].toInt();
            info.database = args[++i];
            info.user = args[++i];
        } else if (args[i] == QLatin1String("--bank") && i + 1 < args.size()) {
            bankSettings.file = args[++i];
        } else if (args[i] == QLatin1String("--subject") && i + 1 < args.size()) {
            subject = args[++i];
        } else if (args[i] == QLatin1String("--test") && i + 1 < args.size()) {
            hmid = args[++i].toInt();
        } else if (args[i] == QLatin1String("--seed") && i + 1 < args.size()) {
            seed = args[++i].toUInt();
        }
    }
    Database infoDb;
    Database bank;
    if (!infoDb.open(info))
        return fail(infoDb.lastError());
    if (!bank.open(bankSettings))
        return fail(bank.lastError());
    WorkerDialogs dialogs;
    Dialogs::setInstance(&dialogs);

    // What the launcher writes into the session: the subject, the test and the age.
    SessionContext& s = SessionContext::current();
    const auto node = bank.rows(QStringLiteral("select * from treename where id=:p"), {hmid});
    if (node.empty())
        return fail(QStringLiteral("no test %1").arg(hmid));
    chooseTest(s, catalogNodeFromRecord(node.front()));
    const auto chosen = chooseSubject(infoDb, s, QStringLiteral("x#") + subject);
    if (!chosen)
        return fail(QStringLiteral("no subject %1").arg(subject));
    s.age = monthsBetween(QDateTime(chosen->birth, QTime(0, 0)), Clock::now());
    QRandomGenerator random(seed);
    // The page the launcher would open for the test.
    std::unique_ptr<RunnerPage> runner(createRunnerPage(testProfile(hmid), bank, infoDb));
    if (!runner)
        return fail(QStringLiteral("no runner page for test %1").arg(hmid));

    if (auto* scenario = qobject_cast<ScenarioRatingPage*>(runner.get())) {
        ScenarioRatingPage& page = *scenario;
        page.load();
        ScenarioRatingRun* run = page.run();
        QStringList restored;
        for (int slot = 0; slot < run->ratings().size(); ++slot)
            if (run->ratings()[slot] != ScenarioRatingRun::kUnrated)
                restored << QStringLiteral("%1=%2").arg(slot).arg(run->ratings()[slot]);
        say(QStringLiteral("restored ") + restored.join(QLatin1Char(' ')));
        for (;;) {
            if (run->currentRating() == ScenarioRatingRun::kUnrated) {
                const int rating = int(random.bounded(2));
                page.RzRadioGroup2Click(rating);
                say(QStringLiteral("answered %1 %2").arg(run->currentItem().number - 1).arg(rating));
            }
            if (!run->next())
                break;
            page.ShowItem();
        }
        say(QStringLiteral("done"));
        return 0;
    }

    auto* page = qobject_cast<ChoiceRunnerPage*>(runner.get());
    if (!page)
        return fail(QStringLiteral("test %1 has no choice runner page").arg(hmid));
    page->load();
    ChoiceRun* run = page->run();
    QStringList restored;
    for (int k = 0; k < run->answers().size(); ++k)
        if (!run->answers()[k].isEmpty())
            restored << QStringLiteral("%1=%2").arg(k).arg(run->answers()[k]);
    say(QStringLiteral("restored ") + restored.join(QLatin1Char(' ')));
    while (!run->atEnd()) {
        const int position = run->cursor();
        const int options = std::min(run->currentItem().optionCount, run->variant().optionButtons);
        const QChar key = QChar(u'1' + int(random.bounded(options)));
        page->RzRichEdit1KeyPress(key);
        if (run->answers()[position].isEmpty())
            return fail(QStringLiteral("key %1 gave no answer to item %2").arg(key).arg(position + 1));
        say(QStringLiteral("answered %1 %2").arg(position).arg(run->answers()[position]));
    }
    say(QStringLiteral("done"));
    return 0;
}
