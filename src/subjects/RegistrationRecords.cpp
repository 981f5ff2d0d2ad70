// Statements and columns of the registration query page, and the edit of one row.
#include "RegistrationRecords.h"

#include "data/Database.h"
#include "querybuilder/TZTQueryEx.h"

#include <QDate>

// Fall-through target: Answers, like any value not listed above, maps to usexx.
QString RegistrationRecords::table(Grid grid)
{
    switch (grid) {
    case Grid::Children:
        return QStringLiteral("usebb");
    case Grid::Visits:
        return QStringLiteral("usekb");
    case Grid::Contacts:
        return QStringLiteral("usexg");
    case Grid::Answers:
        break;
    }
    return QStringLiteral("usexx");
}

// Mirrors table(): Answers and any unlisted value fall through to the last caption.
QString RegistrationRecords::panelCaption(Grid grid)
{
    switch (grid) {
    case Grid::Children:
        return QStringLiteral("用户基本信息:");
    case Grid::Visits:
        return QStringLiteral("用户状态信息:");
    case Grid::Contacts:
        return QStringLiteral("用户联系人信息:");
    case Grid::Answers:
        break;
    }
    return QStringLiteral("用户详细信息:");
}

// The flag after the kind marks a column read-only, so editableColumns() and convert() skip it.
// Children and Visits hold their key columns (mzh, hwno, hwdate) fixed; Answers has none
// read-only, so both of its columns can be edited.
QList<RegistrationRecords::Column> RegistrationRecords::columns(Grid grid)
{
    switch (grid) {
    case Grid::Children:
        return {{QStringLiteral("mzh"), QStringLiteral("门诊号"), Kind::Text, true},
                {QStringLiteral("name"), QStringLiteral("姓名")},
                {QStringLiteral("xb"), QStringLiteral("性别")},
                {QStringLiteral("csdate"), QStringLiteral("出生日期"), Kind::Date},
                {QStringLiteral("hwno"), QStringLiteral("访问次数"), Kind::Integer}};
    case Grid::Visits:
        return {{QStringLiteral("hwno"), QStringLiteral("访问"), Kind::Integer, true},
                {QStringLiteral("hwdate"), QStringLiteral("访问日期"), Kind::Date, true},
                {QStringLiteral("hcm"), QStringLiteral("身高CM")},
                {QStringLiteral("wkg"), QStringLiteral("体重KG")},
                {QStringLiteral("tel"), QStringLiteral("家庭电话")},
                {QStringLiteral("cx"), QStringLiteral("城乡")},
                {QStringLiteral("addr"), QStringLiteral("家庭地址")}};
    case Grid::Contacts:
        return {{QStringLiteral("hwno"), QStringLiteral("访问次数"), Kind::Integer, true},
                {QStringLiteral("name"), QStringLiteral("姓名")},
                {QStringLiteral("ral"), QStringLiteral("关系")},
                {QStringLiteral("tel"), QStringLiteral("联系电话")}};
    case Grid::Answers:
        break;
    }
    return {{QStringLiteral("hmjg"), QStringLiteral("结果")}, {QStringLiteral("hmlr"), QStringLiteral("项目")}};
}

// Keeps the column order of columns(). For Children this gives name, xb, csdate, hwno; for Visits
// it gives hcm, wkg, tel, cx, addr. convert() and update() rely on this same order.
QStringList RegistrationRecords::editableColumns(Grid grid)
{
    QStringList names;
    for (const Column& c : columns(grid)) {
        if (!c.readOnly)
            names << c.name;
    }
    return names;
}

// A blank or all-space condition gives the unfiltered statement; any other condition is appended
// as it is.
QString RegistrationRecords::childrenSql(const QString& condition)
{
    if (condition.trimmed().isEmpty())
        return QStringLiteral("select * from [usebb]");
    return QStringLiteral("select * from [usebb] where ") + condition;
}

QString RegistrationRecords::visitsSql()
{
    return QStringLiteral("select * from [usekb] where mzh=:n");
}

QString RegistrationRecords::contactsSql()
{
    return QStringLiteral("select * from [usexg] where mzh=:n and hwno=:o");
}

QString RegistrationRecords::answersSql()
{
    return QStringLiteral("select * from [usexx] where mzh=:n and hwno=:o");
}

// The fields are cleared before the five usebb search fields are added. hwno is offered as a
// String field here, although the grid treats it as Integer.
void RegistrationRecords::configureQuery(TZTQueryEx& query)
{
    query.clearFields();
    query.setCaption(QStringLiteral("查找条件"));
    query.setTabNameHasbracket(false);
    const QString t = QStringLiteral("usebb");
    query.addField(t, QStringLiteral("mzh"), TFieldType::WideString, QStringLiteral("门诊号"));
    query.addField(t, QStringLiteral("name"), TFieldType::String, QStringLiteral("姓名"));
    query.addField(t, QStringLiteral("csdate"), TFieldType::Date, QStringLiteral("出生日期"));
    query.addField(t, QStringLiteral("xb"), TFieldType::String, QStringLiteral("性别"));
    query.addField(t, QStringLiteral("hwno"), TFieldType::String, QStringLiteral("访问次数"));
}

// A null clinic number is replaced by a fixed placeholder string; any other value is bound as
// text.
QVariantList RegistrationRecords::visitsParams(const QVariant& mzh)
{
    return {mzh.isNull() ? QVariant(QStringLiteral("0000000000")) : QVariant(mzh.toString())};
}

// Only hwno is tested: when it is null, both parameters become placeholders and mzh is ignored.
QVariantList RegistrationRecords::visitDetailParams(const QVariant& mzh, const QVariant& hwno)
{
    if (hwno.isNull())
        return {QStringLiteral("00000000"), 0};
    return {mzh.toString(), hwno.toInt()};
}

QString RegistrationRecords::convert(Grid grid, const QStringList& texts, QVariantList* values)
{
    values->clear();
    int i = 0;
    // i counts only editable columns, so texts[i] lines up with editableColumns(); a missing text
    // reads as empty.
    for (const Column& c : columns(grid)) {
        if (c.readOnly)
            continue;
        const QString text = texts.value(i++).trimmed();
        // An empty text in an Integer or Date column becomes a null value. In a Text column it
        // stays an empty string.
        if (text.isEmpty() && c.kind != Kind::Text) {
            values->append(QVariant());
            continue;
        }
        switch (c.kind) {
        case Kind::Text:
            // Text columns keep the untrimmed text; the trimmed copy is used only for the empty
            // check and for parsing.
            values->append(texts.value(i - 1));
            break;
        case Kind::Integer: {
            bool ok = false;
            const int number = text.toInt(&ok);
            // This returns at the first failure, so values keeps only the columns converted before
            // it. Example: in Children, hwno " 3 " gives 3, but "3a" returns the message with
            // name, xb and csdate already appended.
            if (!ok)
                return QStringLiteral("“%1”须为整数,请修改后再保存!").arg(c.caption);
            values->append(number);
            break;
        }
        case Kind::Date: {
            // Only the yyyy-MM-dd form is accepted, the same form RowEditModel fills the edit
            // texts with.
            const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
            if (!day.isValid())
                return QStringLiteral("“%1”须为日期(例如 2008-01-31),请修改后再保存!").arg(c.caption);
            values->append(day);
            break;
        }
        }
    }
    return {};
}

void RegistrationRecords::update(Grid grid, const QVariant& id, const QVariantList& values)
{
    // The column names come from the fixed list above; only the values are the operator's.
    const QStringList names = editableColumns(grid);
    QStringList assignments;
    // Each name gets a numbered placeholder in list order. For Children this gives
    // "name=:v0,xb=:v1,csdate=:v2,hwno=:v3", and the id appended below binds to :i.
    for (int i = 0; i < names.size(); ++i)
        assignments << QStringLiteral("%1=:v%2").arg(names.at(i)).arg(i);
    // The lengths are checked against the values alone, before the id is appended.
    m_db.checkLengths(table(grid), names, values);
    QVariantList params = values;
    params << id;
    m_db.run(QStringLiteral("update [%1] set %2 where id=:i").arg(table(grid), assignments.join(QLatin1Char(','))),
             params);
}

QString RegistrationRecords::refusalText(const DbError& error, Grid grid) const
{
    // A refusal that names a column gets a message with that column's caption and its limit.
    if (!error.column().isEmpty()) {
        QString caption = error.column();
        // Names are matched case-insensitively, and the last match wins. When no column matches,
        // the raw column name stays as the caption.
        for (const Column& c : columns(grid)) {
            if (c.name.compare(error.column(), Qt::CaseInsensitive) == 0)
                caption = c.caption;
        }
        return QStringLiteral("输入的内容超过了允许的长度(%1最长为%2位),请修改后再保存!").arg(caption).arg(error.limit());
    }
    // With no column named, the dialect sorts the message into a kind; Other falls through to the
    // database's own text.
    switch (m_db.dialect().refusalKind(error.message())) {
    case Dialect::Refusal::Duplicate:
        return QStringLiteral("该记录与已有的记录重复,请修改后再保存!");
    case Dialect::Refusal::MissingValue:
        return QStringLiteral("该项内容不能为空,请填写后再保存!");
    case Dialect::Refusal::TooLong:
        return QStringLiteral("输入的内容超过了允许的长度,请修改后再保存!");
    case Dialect::Refusal::Other:
        break;
    }
    return QStringLiteral("数据库拒绝了这次修改: ") + error.message();
}
