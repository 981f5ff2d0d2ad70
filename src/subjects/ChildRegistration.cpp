// Registration saves: statements of the first-visit and follow-up forms, one transaction each.
#include "ChildRegistration.h"

#include "data/Clock.h"
#include "data/Database.h"

bool ChildRegistration::clinicNumberExists(const QString& mzh)
{
    // True when the query returns at least one row.
    return m_db.run(QStringLiteral("select *  from [usebb] where mzh=:e"), {mzh}).next();
}

void ChildRegistration::insertVisit(const RegistrationBaseData& d, int visit,
                                    const std::vector<RegistrationAnswer>& answers)
{
    // The values bind to the placeholders by position. The visit date is always Clock::today().
    m_db.run(QStringLiteral("insert into [usekb] (mzh,hwno,hwdate,hcm,wkg,cx,addr,tel) "
                            "values (:q,:w,:o,:k,:s,:m,:n,:b)"),
             {d.mzh, visit, Clock::today(), d.hcm, d.wkg, d.cx, d.addr, d.tel});
    // Two usexg rows are written for every visit, the filler first and then the second contact,
    // even when their fields are empty.
    for (const RegistrationContact* c : {&d.filler, &d.second})
        m_db.run(QStringLiteral("insert into [usexg] (mzh,hwno,name,ral,tel) values (:q,:w,:e,:r,:t)"),
                 {d.mzh, visit, c->name, c->relation, c->tel});
    // One statement prepared once for the questionnaire rows.
    size_t next = 0;
    // runBatch calls the lambda again and again. Each call fills params for one answer and returns
    // true, and the call after the last answer returns false; with no answers the first call
    // already returns false.
    m_db.runBatch(QStringLiteral("insert into [usexx] (mzh,hwno,hmlr,hmjg) values (:q,:w,:e,:r)"),
                  [&](QVariantList& params) {
                      if (next == answers.size())
                          return false;
                      const RegistrationAnswer& a = answers[next++];
                      params = {d.mzh, visit, a.caption, a.answer};
                      return true;
                  });
}

ChildRegistration::Outcome ChildRegistration::saveFirstVisit(const RegistrationBaseData& data,
                                                             const std::vector<RegistrationAnswer>& answers)
{
    // Checked before the transaction starts, so nothing is written for an incomplete form.
    if (data.name.isEmpty() || data.mzh.isEmpty())
        return Outcome::Incomplete;
    Outcome outcome = Outcome::Saved;
    // On a duplicate the lambda returns before any insert, so this transaction writes nothing.
    m_db.transaction([&] {
        // Checked again here: the form may be saved twice, or another workstation may have
        // registered the number since it was typed.
        if (clinicNumberExists(data.mzh)) {
            outcome = Outcome::Duplicate;
            return;
        }
        // A missing birth date is stored as today.
        const QDate birth = data.birth.isValid() ? data.birth : Clock::today();
        m_db.run(QStringLiteral("insert into [usebb] (mzh,name,xb,csdate,hwno) values (:q,:w,:e,:r,:t)"),
                 {data.mzh, data.name, data.sex, birth, 1});
        insertVisit(data, 1, answers);
    });
    return outcome;
}

ChildRegistration::Outcome ChildRegistration::saveFollowUp(const QString& pastVisits, const RegistrationBaseData& data,
                                                           const std::vector<RegistrationAnswer>& answers, int* visit)
{
    bool ok = false;
    // " 2 " gives 2, so the new visit is 3. Empty or non-numeric text gives NoChild before the
    // form fields are checked.
    const int past = pastVisits.trimmed().toInt(&ok);
    if (!ok)
        return Outcome::NoChild;
    if (data.name.isEmpty() || data.mzh.isEmpty())
        return Outcome::Incomplete;
    const int next = past + 1;
    m_db.transaction([&] {
        // The raised count and the visit rows are written together or not at all.
        m_db.run(QStringLiteral("update [usebb] set hwno=:l where mzh=:s"), {next, data.mzh});
        insertVisit(data, next, answers);
    });
    // *visit is written only when the save succeeds; a null pointer is allowed.
    if (visit)
        *visit = next;
    return Outcome::Saved;
}

std::vector<QString> ChildRegistration::chooserEntries()
{
    std::vector<QString> entries;
    // In the order of registration; without an order an engine may list updated rows last.
    QSqlQuery query = m_db.run(QStringLiteral("select * from [usebb] order by id"));
    while (query.next())
        entries.push_back(query.value(QStringLiteral("mzh")).toString() + QLatin1Char('#') +
                          query.value(QStringLiteral("name")).toString());
    return entries;
}

QString ChildRegistration::clinicNumberOfEntry(const QString& entry)
{
    // "A001#张三" gives "A001", and an entry without "#" is returned whole. Only the first "#"
    // counts, so a name containing "#" stays after it.
    const int hash = entry.indexOf(QLatin1Char('#'));
    return hash < 0 ? entry : entry.left(hash);
}

bool ChildRegistration::findChild(const QString& mzh, RegisteredChild* child)
{
    QSqlQuery query = m_db.run(QStringLiteral("select * from [usebb] where mzh=:d"), {mzh});
    // When no row matches, *child is left unchanged.
    if (!query.next())
        return false;
    child->mzh = query.value(QStringLiteral("mzh")).toString();
    child->name = query.value(QStringLiteral("name")).toString();
    child->sex = query.value(QStringLiteral("xb")).toString();
    child->birth = variantToDate(query.value(QStringLiteral("csdate")));
    const QVariant visits = query.value(QStringLiteral("hwno"));
    // A null hwno gives an empty string rather than "0".
    child->visits = visits.isNull() ? QString() : visits.toString();
    return true;
}
