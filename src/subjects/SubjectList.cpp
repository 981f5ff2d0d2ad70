// Subject rows: statements of the subject list and the cascade delete.
#include "SubjectList.h"

#include "data/Database.h"
#include "data/ResultStore.h"
#include "querybuilder/TZTQueryEx.h"

// A blank or all-space condition lists every row; any other condition is appended after where.
QString SubjectList::listSql(const QString& condition) {
    if (condition.trimmed().isEmpty())
        return QStringLiteral("select  *  from username");
    return QStringLiteral("select * from username where ") + condition;
}

void SubjectList::configureQuery(TZTQueryEx& query) {
    // The fields are cleared first, then the five username search fields are added.
    query.clearFields();
    query.setCaption(QStringLiteral("编写查询条件"));
    query.setTabNameHasbracket(false);
    const QString table = QStringLiteral("username");
    query.addField(table, QStringLiteral("id"), TFieldType::String, QStringLiteral("用户ID"));
    query.addField(table, QStringLiteral("name"), TFieldType::String, QStringLiteral("姓名"));
    query.addField(table, QStringLiteral("xb"), TFieldType::String, QStringLiteral("性别"));
    query.addField(table, QStringLiteral("csdate"), TFieldType::Date, QStringLiteral("出生日期"));
    query.addField(table, QStringLiteral("TESTGROU"), TFieldType::String, QStringLiteral("测试分组"));
}

// A cleared edit field is a missing value, as in the bound fields it stands for.
static QVariant textOrNull(const QString& text) {
    // The null is typed as a string rather than as an invalid QVariant.
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

static QVariantList values(const SubjectRecord& s) {
    // The id is trimmed and upper-cased before it is written, so " ab12 " is stored as "AB12". An
    // invalid birth date becomes the same string-typed null as an empty text.
    return {textOrNull(s.id.trimmed().toUpper()),
            textOrNull(s.name),
            textOrNull(s.sex),
            s.birth.isValid() ? QVariant(s.birth) : textOrNull(QString()),
            textOrNull(s.tel),
            textOrNull(s.group),
            textOrNull(s.address)};
}

// The order matches values() and the placeholders :i,:n,:x,:c,:t,:g,:a, so checkLengths pairs each
// value with its column.
static const QStringList kWrittenColumns = {QStringLiteral("id"),  QStringLiteral("name"),
                                            QStringLiteral("xb"),  QStringLiteral("csdate"),
                                            QStringLiteral("tel"), QStringLiteral("TESTGROU"),
                                            QStringLiteral("address")};

QString SubjectList::fieldCaption(const QString& column) {
    // The keys are lower case because the lookup lowers the column, so "TESTGROU" finds
    // "testgrou". An unknown column returns its own name.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("id"), QStringLiteral("用户ID")},        {QStringLiteral("name"), QStringLiteral("姓名")},
        {QStringLiteral("xb"), QStringLiteral("性别")},          {QStringLiteral("csdate"), QStringLiteral("出生日期")},
        {QStringLiteral("tel"), QStringLiteral("联系电话")},     {QStringLiteral("testgrou"), QStringLiteral("测试分组")},
        {QStringLiteral("address"), QStringLiteral("家庭住址")}};
    return captions.value(column.toLower(), column);
}

void SubjectList::insert(const SubjectRecord& subject) {
    m_db.checkLengths(QStringLiteral("username"), kWrittenColumns, values(subject));
    m_db.run(QStringLiteral("insert into username (id,name,xb,csdate,tel,TESTGROU,address) "
                            "values (:i,:n,:x,:c,:t,:g,:a)"),
             values(subject));
}

void SubjectList::update(const QString& oldId, const SubjectRecord& subject) {
    // oldId is appended after the length check, so only the seven written values are checked; it
    // binds to :o.
    QVariantList params = values(subject);
    m_db.checkLengths(QStringLiteral("username"), kWrittenColumns, params);
    params << oldId;
    m_db.run(QStringLiteral("update username set id=:i,name=:n,xb=:x,csdate=:c,tel=:t,TESTGROU=:g,address=:a "
                            "where id=:o"),
             params);
}

void SubjectList::remove(const QString& id) {
    // The username row goes first, then its results, saved progress and journals, all keyed by the
    // id as given.
    m_db.transaction([&] {
        m_db.run(QStringLiteral("delete from username where id=:i"), {id});
        ResultStore(m_db).deleteResultsOfSubject(id);
        m_db.run(QStringLiteral("delete from testsave where userid=:k"), {id});
        m_db.run(QStringLiteral("delete from testjournal where userid=:k"), {id});
    });
}

QString SubjectList::refusalText(const DbError& error) const {
    // Not a refusal: the server was away. The next try reconnects.
    if (error.connectionLost())
        return QStringLiteral("保存失败，请稍后再保存: ") + error.message();
    // A named column always counts as too long. Otherwise the dialect classifies the message.
    switch (error.column().isEmpty() ? m_db.dialect().refusalKind(error.message()) : Dialect::Refusal::TooLong) {
    case Dialect::Refusal::Duplicate:
        return QStringLiteral("用户ID不能重复,该用户ID已经存在!");
    case Dialect::Refusal::MissingValue:
        return QStringLiteral("用户ID不能为空,请填写后再保存!");
    case Dialect::Refusal::TooLong:
        if (!error.column().isEmpty())
            return QStringLiteral("输入的内容超过了允许的长度(%1最长为%2位),请修改后再保存!")
                .arg(fieldCaption(error.column()))
                .arg(error.limit());
        // With no column named, the over-length message names the id and its limit of 10.
        return QStringLiteral("输入的内容超过了允许的长度(用户ID最长为10位),请修改后再保存!");
    case Dialect::Refusal::Other:
        break;
    }
    return QStringLiteral("数据库拒绝了这次保存: ") + error.message();
}
