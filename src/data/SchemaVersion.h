// The information database's schema version: reading it, upgrading an older database in one
// transaction, and refusing a database made by a newer program.
#pragma once

#include "Database.h"

#include <QString>

class SchemaVersion {
public:
    // Version 1 is the database without the version table (the first release); version 2 added
    // the answer journal. A new schema change adds one upgrade script per engine and raises this.
    static constexpr int kCurrent = 2;
    static constexpr int kFirst = 1;

    // The version the database records; kFirst when it has no version table. Throws DbError.
    static int read(Database& db);

    enum class Status {
        Current,  // nothing to do
        Upgraded, // brought from an older version to kCurrent
        TooNew,   // made by a newer program: left untouched
        Failed,   // the upgrade was refused and rolled back: the database is as it was
    };
    struct Outcome {
        Status status = Status::Current;
        int found = 0;   // the version found before any change
        QString message; // Chinese text for the operator (TooNew, Failed)
        bool usable() const { return status == Status::Current || status == Status::Upgraded; }
    };
    // Brings an older database to kCurrent, every step in one transaction, so that a failure
    // leaves it exactly as it was; a newer database is neither upgraded nor written.
    static Outcome upgrade(Database& db);

    // The upgrade script of one engine from version - 1 to version.
    static QString upgradeScript(const Dialect& dialect, int version);

    static QString tooNewMessage(int found);
    static QString failedMessage(int found, const QString& error);
};
