// A temporary program directory for a test: an empty information database made from the
// schema, a test bank written by the test, and a Set.SYS when the test wants one.
#pragma once

#include "data/Database.h"
#include "shell/Dialogs.h"
#include "data/TestBankWriter.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

// Where the tests find the programs they start and the sources they read. The paths are held by
// the support library alone, so that a test's own object code is the same in every checkout
// and the compiler cache serves it across checkouts.
QString testBinDir();    // the built programs (psydesk-cli, the workers)
QString testSourceDir(); // the checkout
QString testStateDir();  // where the test servers keep their state

class TestHome {
public:
    TestHome();

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QString infoFile() const { return file(QStringLiteral("vuvurIDIROV.db")); }
    QString bankFile() const { return file(QStringLiteral("sysinfodb.db")); }

    // Writes Set.SYS with the given [db] lines ("key=value").
    void writeSetSys(const QStringList& lines, const QString& fileName = QStringLiteral("Set.SYS"));

    // Starts a new test bank in this home; finish() it before opening.
    TestBankWriter& bank();
    void finishBank();

    // Connections opened on the files of this home.
    std::unique_ptr<Database> openInfo();
    std::unique_ptr<Database> openBank();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestBankWriter> m_bank;
};

// A small choice test used by many tests: id 200 "测试量表", four items with options scored
// 1..chc, two factors and norm bands for them and for the total.
void writeSmallChoiceTest(TestBankWriter& bank, int hmid = 200, const QString& name = QStringLiteral("测试量表"));

// Compiles the demo test bank of the source tree into file with psydesk-cli; the tool's
// messages on failure.
bool buildDemoBank(const QString& file, QString* error);

// One run of psydesk-cli from the build: its exit status (-1 when it did not end normally) and
// what it printed.
struct CliRun {
    int status = -1;
    QString out;
    QString err;
};
CliRun runCli(const QStringList& args);

// Adds one subject row.
void addSubject(Database& info, const QString& id, const QString& name, const QString& sex, const QDate& birth,
                const QString& group = QStringLiteral("正常组"));

// Stores one result through ResultStore (factor rows "因子1"…, item rows 1…) and returns its id.
int addStoredResult(Database& info, const QString& userId, const QString& userName,
                    const QString& testName = QStringLiteral("测试量表"), int factors = 2, int items = 4);

// The private PostgreSQL server started by the test command. Creating a database copies the
// loaded vuvurIDIROV catalog, so every test starts from empty tables.
class PgTestServer {
public:
    // The server's port, or 0 with a reason when it is not running.
    static int port(QString* why = nullptr);
    // A fresh database with the information schema; QFAIL-worthy reason on failure.
    static bool createDatabase(const QString& name, ConnectionSettings* settings, QString* why);
    // Stops the server as an outage would (its connections are ended) and starts it again on
    // the same port, keeping its databases.
    static bool halt(QString* why);
    static bool resume(QString* why);
};

// Halts the test server for its lifetime, so that a failing test leaves it running again.
class PgOutage {
public:
    PgOutage();
    ~PgOutage();
    bool halted() const { return m_halted; }
    QString why() const { return m_why; }
    // Ends the outage now; true when the server is back.
    bool end();

private:
    bool m_halted = false;
    QString m_why;
};

// Installs a scripted dialog seam for the lifetime of the object. A question or dialog that
// the test did not script fails the test with its text (and is answered No/Cancel).
class ScopedScriptedDialogs : public ScriptedDialogs {
public:
    ScopedScriptedDialogs()
    {
        setUnscriptedHandler([](const QString& text) { QTest::qFail(qPrintable(text), __FILE__, __LINE__); });
        Dialogs::setInstance(this);
    }
    ~ScopedScriptedDialogs() override { Dialogs::setInstance(nullptr); }
};

// The scripted seam in use: the one a ScopedScriptedDialogs installed, else the process's
// fallback (which stops the process on an unscripted question).
inline ScriptedDialogs& scriptedDialogs()
{
    return dynamic_cast<ScriptedDialogs&>(Dialogs::instance());
}

// Scripts the next dialog of the program's own, which must be a D: the driver gets it shown
// and clicks what the operator would; a dialog still open afterwards is cancelled.
template <class D>
void scriptDialog(std::function<void(D&)> driver)
{
    scriptedDialogs().pushDialog([driver = std::move(driver)](QDialog& dialog) {
        D* shown = qobject_cast<D*>(&dialog);
        if (!shown) {
            QTest::qFail(qPrintable(QStringLiteral("unexpected dialog ") + dialog.objectName()), __FILE__, __LINE__);
            return false;
        }
        dialog.show();
        driver(*shown);
        if (dialog.isVisible())
            dialog.reject();
        return dialog.result() == QDialog::Accepted;
    });
}
