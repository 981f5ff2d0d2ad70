// Opening the information database of a program directory for reading only, as the headless
// statistics and exports do.
#pragma once

#include <QString>

class Database;

// Reads Set.SYS of the program directory and opens the information database it names (local
// file or network database) so that no statement of the session can change it. False with a
// message in Chinese when it cannot be opened.
bool openInfoForReading(Database& db, const QString& programDir, QString* error);
