// The registration query page's data: the four lists (children, visits, contacts, answers),
// their columns, the search fields, and the edit of one row.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class Database;
class DbError;
class TZTQueryEx;

class RegistrationRecords {
public:
    enum class Grid { Children, Visits, Contacts, Answers };
    enum class Kind { Text, Integer, Date };

    struct Column {
        QString name;
        QString caption;
        Kind kind = Kind::Text;
        bool readOnly = false;
    };

    explicit RegistrationRecords(Database& db) : m_db(db) {}

    static QString table(Grid grid);
    static QString panelCaption(Grid grid);
    // The visible columns of a grid, in order; the others (id, mzh …) stay hidden.
    static QList<Column> columns(Grid grid);
    static QStringList editableColumns(Grid grid);

    // The children's statement: all of them, or those matching a condition of the builder.
    static QString childrenSql(const QString& condition = {});
    static QString visitsSql();   // parameter: clinic number
    static QString contactsSql(); // parameters: clinic number, visit
    static QString answersSql();  // parameters: clinic number, visit
    static void configureQuery(TZTQueryEx& query);

    // The clinic number whose visits a click on a child lists: the child's, or a placeholder
    // that selects nothing when it has none.
    static QVariantList visitsParams(const QVariant& mzh);
    // The clinic number and visit whose contacts and answers a click on a visit lists.
    static QVariantList visitDetailParams(const QVariant& mzh, const QVariant& hwno);

    // Converts the texts typed into the editable columns of a row to their values, in the
    // order of editableColumns(). Returns the reason in the operator's words when a text does
    // not fit its column; empty when all convert.
    static QString convert(Grid grid, const QStringList& texts, QVariantList* values);

    // Writes the editable columns of the row with that id. Throws DbError.
    void update(Grid grid, const QVariant& id, const QVariantList& values);

    // A refusal of the database as the operator should read it.
    QString refusalText(const DbError& error, Grid grid = Grid::Children) const;

private:
    Database& m_db;
};
