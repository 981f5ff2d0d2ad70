// Rendering of the conditions and the checks before the dialog opens.
#include "TZTQueryEx.h"

#include "data/Database.h"
#include "shell/Dialogs.h"

TField& TZTQueryEx::addField(const QString& table, const QString& column, TFieldType type,
                             const QString& displayName) {
    // Each field is kept behind its own pointer. The returned reference and the terms' field
    // pointers stay valid when the vector grows.
    auto item = std::make_unique<TField>(this);
    // The table is set before the column, because setting the table clears the field name.
    item->setTableName(table);
    item->setFieldName(column);
    item->setFieldType(type);
    // Without a display name the field keeps the one that setFieldName gave it.
    if (!displayName.isEmpty())
        item->setDisplayName(displayName);
    m_fields.push_back(std::move(item));
    return *m_fields.back();
}

void TZTQueryEx::clearFields() {
    // The terms point at the fields, so they are cleared together with them.
    m_terms.clear();
    m_fields.clear();
}

QStringList TZTQueryEx::UseredTables() const {
    QStringList tables;
    for (const auto& f : m_fields) {
        const QString name =
            m_tabNameHasbracket ? QLatin1Char('[') + f->TableName() + QLatin1Char(']') : f->TableName();
        // Duplicates are compared case-insensitively and before any comma is appended. Example:
        // tables A, a and B give "A," and "B".
        if (!tables.contains(name, Qt::CaseInsensitive))
            tables << name;
    }
    for (int i = 0; i + 1 < tables.size(); ++i)
        tables[i] += QLatin1Char(',');
    return tables;
}

// A value between apostrophes has its apostrophes doubled, so that a name like O'Brien is
// searched for as it stands instead of ending the literal early.
static QString quoted(const QString& value, const QString& delimiter) {
    QString text = value;
    // Only an apostrophe delimiter gets doubling. An empty delimiter leaves numbers and TRUE/FALSE
    // bare.
    if (delimiter == QLatin1String("'"))
        text.replace(QLatin1Char('\''), QLatin1String("''"));
    return delimiter + text + delimiter;
}

QString TZTQueryEx::renderTerm(const TTerm& term, bool first, const QString& dateDelimiter,
                               bool bracketTables, const Dialect& dialect) {
    QString text;
    if (!first)
        text += QLatin1Char(' ') + term.logic + QLatin1Char(' ');
    const QString table = bracketTables ? QLatin1Char('[') + term.field->TableName() + QLatin1Char(']')
                                        : term.field->TableName();
    // The table is bracketed on request; the column never is. Example of a whole first condition:
    // " T.Name  =  'x' " followed by a carriage return. Later conditions start with " AND " or "
    // OR ".
    text += QLatin1Char(' ') + table + QLatin1Char('.') + term.field->FieldName() + QLatin1Char(' ');
    const bool like = term.op == QLatin1String("LIKE") || term.op == QLatin1String("NOT LIKE");
    // LIKE and NOT LIKE are written in the dialect's own form. Other operators are written as
    // stored.
    text += QLatin1Char(' ') + (like ? dialect.likeOperator(term.op == QLatin1String("NOT LIKE")) : term.op)
            + QLatin1Char(' ');
    const TFieldType type = term.field->FieldType();
    QString delimiter;
    if (isTextType(type))
        delimiter = QStringLiteral("'");
    else if (isDateTimeType(type))
        delimiter = dateDelimiter;
    text += QLatin1Char(' ') + quoted(term.value, delimiter) + QLatin1Char(' ');
    // A typed "%", "_" or "\" was written after a "\" (likeLiteral); SQLite knows no escape
    // character unless told.
    if (like && term.value.contains(QLatin1Char('\\')))
        text += QStringLiteral("ESCAPE '\\' ");
    // A carriage return ends each condition.
    text += QChar(13);
    return text;
}

QString TZTQueryEx::QueryTerm() const {
    QString text;
    bool first = true;
    for (const TTerm& term : m_terms) {
        // Conditions without a field are skipped. first only turns false after a condition is
        // written, so the first written condition never gets a logic word.
        if (!term.field)
            continue;
        text += renderTerm(term, first, m_dateTimeCompart, m_tabNameHasbracket,
                           m_connection ? m_connection->dialect() : Dialect());
        first = false;
    }
    return text;
}

bool TZTQueryEx::Execute(bool keep) {
    if (!m_connection) {
        Dialogs::instance().message(Dialogs::Icon::Information, Dialogs::Buttons::Ok,
                                    QStringLiteral("没有指定Connection或者ConnectionString"));
        return false;
    }
    if (!m_connection->isOpen()) {
        const ConnectionSettings settings = m_connection->settings();
        // One attempt is made with the connection's stored settings. Both failure paths keep the
        // conditions, because they return before the conditions are cleared.
        if (!m_connection->open(settings) || !m_connection->isOpen()) {
            Dialogs::instance().message(Dialogs::Icon::Information, Dialogs::Buttons::Ok,
                                        QStringLiteral("ADOConnection连接错误"));
            return false;
        }
    }
    // Without fields the call returns false and shows no message.
    if (m_fields.empty())
        return false;
    if (!keep)
        m_terms.clear();
    // Without an installed runner, Execute returns false.
    return m_dialogRunner ? m_dialogRunner(*this) : false;
}
