// psydesk-cli: the headless tool (scoring, test-bank building, database upkeep, reports). Each
// command is a file of its own in this folder that registers itself (CliCommand.h).
#include "CliCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

int main(int argc, char** argv)
{
    // The reports lay text out with the system's fonts, which needs the GUI application object;
    // with no display it draws offscreen. The other commands stay on the plain core object.
    const bool reports = argc > 1 && qstrcmp(argv[1], "report") == 0;
    if (reports && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (reports)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = app->arguments();
    args.removeFirst();
    return cli::dispatch(args);
}
