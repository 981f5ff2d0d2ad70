// The personal reports of one subject: the total report of every result and the single-test
// report comparing the occasions of one test, over the joined result and factor rows.
#pragma once

#include "ReportDocument.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

class Database;
class Dialect;

struct ReportSubject {
    bool found = false;
    QString id;
    QString name;
    QString sex;    // xb
    QVariant birth; // csdate
    QString birthText() const; // yyyy-MM-dd
};

// One joined row, read by the names the database kind gives the columns (Dialect::joinColumnNames).
using JoinedRow = QHash<QString, QVariant>;

// The database kind a layout is made for.
enum class JoinForm { Local, Network };

class PersonalReports {
public:
    // The select list of the joined rows, "table.column" in order.
    static QStringList joinColumns();
    // The joined rows statement followed by a page's condition.
    static QString joinSql(const QString& condition);
    static QString totalCondition() { return QStringLiteral("where jg.userid=:p order by jg.hmna "); }
    static QString trendCondition() { return QStringLiteral("where jg.userid=:p and jg.hmna=:k order by jgmx.id "); }
    static JoinForm formOf(const Dialect& dialect);

    // "select * from username where id=:p order by id". Throws DbError.
    static ReportSubject readSubject(Database& info, const QString& subjectId);
    // The joined rows of a condition, each keyed by this connection's column names. Throws DbError.
    static QList<JoinedRow> readJoined(Database& info, const QString& condition, const QVariantList& params);
    // The tests a subject has results for (the test chooser of the single-test page).
    static QStringList testsOf(Database& info, const QString& subjectId);

    // "个人测评总项式报表S": the subject band, then per result (grouped on the result id) its
    // header, conclusion and factor lines: two columns side by side for the local kind, one
    // line with the explanation for the network kind.
    static report::Document totalReport(const ReportSubject& subject, const QList<JoinedRow>& rows, JoinForm form,
                                        const QString& unitName);
    // The single-test report: title band (test, name, sex, birth date, unit), a cross table with
    // one row per test time and one column per factor with a total column, and a line per factor
    // over the occasions.
    static report::Document trendReport(const ReportSubject& subject, const QString& testName,
                                        const QList<JoinedRow>& rows, JoinForm form, const QString& unitName);

    // "请择要对比的项目名称!"
    static QString noTestMessage() { return QStringLiteral("请择要对比的项目名称!"); }
};
