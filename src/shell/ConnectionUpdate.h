// "更新连接" of the network connection page: reconnect the information database to another
// server without a restart, going back to the previous connection when the new one fails.
#pragma once

#include <QString>

class AppConfig;
class Connections;

struct ConnectionUpdate {
    enum class Result {
        Updated,         // connected; name, pass and server written
        Refused,         // the new settings did not open; the previous connection is back
        RefusedNoneLeft, // did not open, and there was no connection to go back to
        RestoreFailed,   // did not open, and reopening the previous one failed as well
        NotStored,       // connected, but Set.SYS could not be written
    };
    Result result = Result::Refused;
    QString detail; // the database's or the file's own words

    // The server is trimmed for the attempt and stored as typed.
    static ConnectionUpdate run(Connections& connections, AppConfig& config, const QString& server,
                                const QString& user, const QString& password);
};
