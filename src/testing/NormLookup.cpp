// Norm and factor queries on the test bank.
#include "NormLookup.h"
#include "SessionContext.h"

// The sex is wrapped in % for the LIKE on xb, so "男" becomes "%男%" and matches rows for "男" and
// for "男女".
void NormLookup::prepare(int hmid, double age, const QString& sex)
{
    m_hmid = hmid;
    m_age = age;
    m_sexPattern = QLatin1Char('%') + sex + QLatin1Char('%');
}

std::optional<QString> NormLookup::lookup(const QString& name, double value)
{
    // Prepared at the first lookup and reused by every later one. The values below follow the
    // order of the placeholders: min <= value < max and agemin <= age <= agemax.
    if (!m_statement)
        m_statement = m_bank.prepare(QStringLiteral("select * from [account] where name=:i and min<=:o and max>:p "
                                                    "and hmid=:j and agemin<=:s and agemax>=:d and xb like :w"));
    QSqlQuery& q = m_statement->run({name, value, value, m_hmid, m_age, m_age, m_sexPattern});
    std::optional<QString> text;
    // Only the first row returned is read. A matching row gives a value even when its explain text
    // is empty.
    if (q.next())
        text = q.value(QStringLiteral("explain")).toString();
    // Let the engine go of the statement's rows until the next lookup.
    q.finish();
    return text;
}

static tmx factorFromRecord(const QSqlRecord& r)
{
    // Only the trimmed name and the item list come from the row; count, sum, average and
    // explanation keep the tmx defaults.
    tmx f;
    f.name = r.value(QStringLiteral("ez")).toString().trimmed();
    f.itemList = r.value(QStringLiteral("topid")).toString();
    return f;
}

QVector<tmx> loadFactors(Database& bank, int hmid, double age, const QString& sex)
{
    QVector<tmx> factors;
    QSqlQuery q = bank.run(QStringLiteral("select * from hmez where hmid=:o and agemin<=:l and agemax>=:k and xb like :o "
                                          "order by id "),
                           {hmid, age, age, QLatin1Char('%') + sex + QLatin1Char('%')});
    while (q.next())
        factors.push_back(factorFromRecord(q.record()));
    return factors;
}

QVector<tmx> loadAllFactors(Database& bank, int hmid)
{
    // No age or sex condition, so every set of the test is loaded.
    QVector<tmx> factors;
    QSqlQuery q = bank.run(QStringLiteral("select * from hmez where hmid=:o order by id"), {hmid});
    while (q.next())
        factors.push_back(factorFromRecord(q.record()));
    return factors;
}
