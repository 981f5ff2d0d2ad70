// Statements of result maintenance.
#include "ResultMaintenance.h"

#include "data/Database.h"
#include "data/ResultStore.h"
#include "querybuilder/TZTQueryEx.h"

QString ResultMaintenance::listSql(const QString& condition) {
    // A blank or whitespace-only condition lists every result; otherwise the condition is placed
    // after where as given, newest id first.
    if (condition.trimmed().isEmpty())
        return QStringLiteral("select * from jg order by id  desc");
    return QStringLiteral("select * from jg where ") + condition + QStringLiteral("  ORDER BY ID desc");
}

QString ResultMaintenance::factorSql() {
    // The :k placeholder takes the result id, giving that result's factor rows in id order.
    return QStringLiteral("select * from jgmx where jgid=:k order by id");
}

void ResultMaintenance::configureQuery(TZTQueryEx& query) {
    // Clearing first keeps repeated calls from adding the fields twice.
    query.clearFields();
    query.setCaption(QStringLiteral("查找记录"));
    query.setTabNameHasbracket(false);
    const QString table = QStringLiteral("jg");
    query.addField(table, QStringLiteral("id"), TFieldType::Integer, QStringLiteral("测试ID"));
    query.addField(table, QStringLiteral("userid"), TFieldType::String, QStringLiteral("用户ID"));
    query.addField(table, QStringLiteral("username"), TFieldType::String, QStringLiteral("用户姓名"));
    query.addField(table, QStringLiteral("timeing"), TFieldType::Date, QStringLiteral("测试时间"))
        .setHoldsDateTimes(true);
    query.addField(table, QStringLiteral("hmna"), TFieldType::String, QStringLiteral("测试项目"));
}

static QVariant textOrNull(const QString& text) {
    // An empty string is bound as a typed null, so a cleared reporter or conclusion is stored as
    // NULL rather than as empty text.
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

void ResultMaintenance::saveHeader(int resultId, const QString& reporter, const QString& conclusion) {
    // Values bind in placeholder order: reporter to :b, conclusion to :t, the result id to :i.
    m_db.run(QStringLiteral("update jg set bgr=:b,type=:t where id=:i"),
             {textOrNull(reporter), textOrNull(conclusion), resultId});
}

void ResultMaintenance::saveFactorConclusion(int factorRowId, const QString& conclusion) {
    m_db.run(QStringLiteral("update jgmx set type=:t where id=:i"), {textOrNull(conclusion), factorRowId});
}

void ResultMaintenance::deleteResult(int resultId) {
    // Deletion goes through ResultStore on this object's database.
    ResultStore(m_db).deleteResult(resultId);
}
