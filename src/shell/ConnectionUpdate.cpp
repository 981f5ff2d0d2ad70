// Reconnecting the information database to the server the operator typed.
#include "ConnectionUpdate.h"
#include "AppConfig.h"
#include "Connections.h"

ConnectionUpdate ConnectionUpdate::run(Connections& connections, AppConfig& config, const QString& server,
                                       const QString& user, const QString& password)
{
    ConnectionUpdate out;
    // Read before the attempt, because a successful reopenInfo clears this flag. It decides
    // whether a failed attempt has an earlier connection to go back to.
    const bool hadConnection = !connections.infoOpenFailed();
    if (!connections.reopenInfo(
            Connections::networkSettings(server.trimmed(), Connections::infoBaseName(), user, password))) {
        // The new settings' error is kept for Refused and RefusedNoneLeft. Only RestoreFailed
        // replaces it with the error of the second reopen.
        out.detail = connections.info().lastError();
        if (!hadConnection) {
            out.result = Result::RefusedNoneLeft;
            return out;
        }
        // The configuration still holds the old server, user and password, since nothing has been
        // written yet, so this reopens the earlier connection.
        if (!connections.reopenInfo()) {
            out.result = Result::RestoreFailed;
            out.detail = connections.info().lastError();
            return out;
        }
        out.result = Result::Refused;
        return out;
    }
    // Written in this order, each to memory and file together.
    const std::pair<const char*, QString> values[] = {{"name", user}, {"pass", password}, {"server", server}};
    // If one write fails, the values before it stay stored, those after it are not written, and
    // the new connection stays open.
    for (const auto& [key, value] : values) {
        QString why;
        if (!config.setValue(QString::fromLatin1(key), value, &why)) {
            out.result = Result::NotStored;
            out.detail = why;
            return out;
        }
    }
    out.result = Result::Updated;
    return out;
}
