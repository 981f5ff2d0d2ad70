// The error every statement of the data layer raises when the database refuses it.
#pragma once

#include <QString>
#include <stdexcept>

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    // A text longer than its column allows, refused before the database sees it.
    static DbError tooLong(const QString& column, int limit)
    {
        DbError e(QStringLiteral("%1 的内容超过了允许的长度 (最长 %2 个字符)").arg(column).arg(limit));
        e.m_column = column;
        e.m_limit = limit;
        return e;
    }
    // The database's own message, as the pages show it.
    QString message() const { return m_message; }
    // For a refusal by tooLong: the column (as the statement names it) and its limit.
    QString column() const { return m_column; }
    int limit() const { return m_limit; }

private:
    QString m_message;
    QString m_column;
    int m_limit = 0;
};
