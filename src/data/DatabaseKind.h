// Telling whether an opened database is the test bank or the information database at all.
#pragma once

#include <QString>
#include <QStringList>

class Database;
struct ConnectionSettings;

enum class DatabaseKind { TestBank, Information };

// The tables every database of that kind holds, as its schema creates them.
QStringList databaseKindTables(DatabaseKind kind);
// "试题数据库" or "用户信息数据库".
QString databaseKindName(DatabaseKind kind);

// Why the open database is not one of that kind, in Chinese ("不是数据库文件", "数据库文件已损坏",
// a missing table), or empty when it holds every table of the kind. Any SQLite file opens,
// a 0-byte one or another program's included: this reads the catalogue to find out.
QString databaseKindProblem(Database& db, DatabaseKind kind);

// Opens the database and checks its kind; on failure closes it and sets why to the reason
// in Chinese, naming the file or the server's database.
bool openDatabaseOfKind(Database& db, const ConnectionSettings& settings, DatabaseKind kind, QString* why);
