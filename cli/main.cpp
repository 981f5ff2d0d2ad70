// psydesk-cli: the headless tool (scoring, test-bank building, database upkeep). Each command
// is a file of its own in this folder that registers itself (CliCommand.h).
#include "CliCommand.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    return cli::dispatch(args);
}
