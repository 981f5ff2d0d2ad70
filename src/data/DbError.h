// The error every statement of the data layer raises when the database refuses it.
#pragma once

#include <QString>
#include <stdexcept>

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, bool connectionLost = false)
        : std::runtime_error(message.toStdString()), m_message(message), m_connectionLost(connectionLost) {}
    // The database's own message, as the pages show it.
    QString message() const { return m_message; }
    // The connection to the server was gone: the statement did not run, or its outcome is
    // unknown (Database reconnects before the next statement).
    bool connectionLost() const { return m_connectionLost; }

private:
    QString m_message;
    bool m_connectionLost = false;
};
