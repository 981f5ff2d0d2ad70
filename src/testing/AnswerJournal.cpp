// The answer journal's statements and the choice between journal and saved set.
#include "AnswerJournal.h"

#include "data/Clock.h"

// Only stores the database handle and the run's key (hmid, userId); no query runs until an answer
// is recorded or read.
AnswerJournal::AnswerJournal(Database& info, int hmid, const QString& userId)
    : m_info(info), m_hmid(hmid), m_userId(userId)
{
}

QString AnswerJournal::writeFailedMessage(const QString& error)
{
    return QStringLiteral("答案未能及时写入数据库,程序意外中断时本次测试的答案可能丢失。测试可以继续进行。\n") + error;
}

// Every journal write goes through here. A DbError becomes false, and the failure handler hears
// only the first failure of this object, since m_failureTold stays true afterwards. With no
// handler set, m_failureTold stays false, so a handler set later still hears of the next failure.
bool AnswerJournal::write(const QString& sql, const QVariantList& params)
{
    try {
        m_info.run(sql, params);
        return true;
    } catch (const DbError& e) {
        if (!m_failureTold && m_onFailure) {
            m_failureTold = true;
            m_onFailure(writeFailedMessage(e.message()));
        }
        return false;
    }
}

bool AnswerJournal::record(int position, const QString& answer)
{
    // An answer after "保存测试,下次继续" makes the journal newer than the saved set.
    if (position >= 0 && m_markMayExist) {
        m_markMayExist = false;
        forget(kProgressSavedNote);
    }
    // One statement in autocommit: the answer is on disk (or acknowledged by the server) when
    // it returns. Both engines know this form of upsert.
    return write(QStringLiteral("insert into testjournal (hmid,userid,topid,ch,answered) values (:h,:u,:t,:c,:a) "
                                "on conflict (hmid,userid,topid) do update set ch=excluded.ch, answered=excluded.answered"),
                 {m_hmid, m_userId, position, answer, Clock::now()});
}

bool AnswerJournal::markProgressSaved()
{
    const bool ok = record(kProgressSavedNote, QString());
    // The flag is raised even when the write failed, so the next answer still tries to delete a
    // mark that may be there.
    m_markMayExist = true;
    return ok;
}

bool AnswerJournal::forget(int position)
{
    // Deleting a position that has no row is not an error and returns true.
    return write(QStringLiteral("delete from testjournal where hmid=:h and userid=:u and topid=:t"),
                 {m_hmid, m_userId, position});
}

std::vector<SavedAnswer> AnswerJournal::answers()
{
    std::vector<SavedAnswer> out;
    // topid>=0 leaves out the saved-progress mark and the engine notes; the rows come back ordered
    // by position.
    QSqlQuery q = m_info.run(QStringLiteral("select topid,ch from testjournal where hmid=:h and userid=:u and topid>=0 "
                                            "order by topid"),
                             {m_hmid, m_userId});
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

std::optional<QString> AnswerJournal::note(int note)
{
    QSqlQuery q = m_info.run(QStringLiteral("select ch from testjournal where hmid=:h and userid=:u and topid=:t"),
                             {m_hmid, m_userId, kEngineNotes - note});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

JournalSummary AnswerJournal::summary()
{
    JournalSummary s;
    // The aggregate query returns its single row even for an empty journal, with count 0.
    QSqlQuery q = m_info.run(QStringLiteral("select count(*), max(answered) from testjournal where hmid=:h and userid=:u "
                                            "and topid>=0"),
                             {m_hmid, m_userId});
    if (q.next()) {
        s.answers = q.value(0).toInt();
        s.lastAnswered = variantToDateTime(q.value(1));
    }
    // The set is current exactly when the mark row at kProgressSavedNote exists.
    s.savedSetCurrent = m_info.scalar(QStringLiteral("select count(*) from testjournal where hmid=:h and userid=:u "
                                                     "and topid=:t"),
                                      {m_hmid, m_userId, kProgressSavedNote})
                            .toInt()
                        > 0;
    return s;
}

void AnswerJournal::replaceBySavedSet(const std::vector<SavedAnswer>& answers)
{
    const QDateTime now = Clock::now();
    m_info.transaction([&] {
        // Deletes everything of the run, notes included, before the saved set's rows go in with
        // one shared timestamp; the transaction makes the delete and the inserts one unit.
        m_info.run(QStringLiteral("delete from testjournal where hmid=:h and userid=:u"), {m_hmid, m_userId});
        size_t next = 0;
        m_info.runBatch(QStringLiteral("insert into testjournal (hmid,userid,topid,ch,answered) values (:h,:u,:t,:c,:a)"),
                        [&](QVariantList& params) {
                            // The batch callback yields answers.size()+1 rows: with 3 answers,
                            // next 0..2 give the answers, next 3 gives the mark row, and next 4
                            // returns false to stop.
                            if (next > answers.size())
                                return false;
                            // The answers, then the mark that they are the saved set's.
                            const SavedAnswer a = next < answers.size() ? answers[next]
                                                                        : SavedAnswer{kProgressSavedNote, QString()};
                            ++next;
                            params = {m_hmid, m_userId, a.position, a.answer, now};
                            return true;
                        });
    });
    // The mark row was just written, so the next answer has to delete it.
    m_markMayExist = true;
}

void AnswerJournal::clear()
{
    // Deletes all rows of the run, mark and notes included; it opens no transaction of its own, so
    // it joins the caller's.
    m_info.run(QStringLiteral("delete from testjournal where hmid=:h and userid=:u"), {m_hmid, m_userId});
}

QString continueRunQuestion(const QString& testName, const JournalSummary& summary)
{
    return QStringLiteral("该测试者上次的“") + testName + QStringLiteral("”测试没有完成就中断了,已保留")
           + QString::number(summary.answers) + QStringLiteral("个答案,最后一次作答时间:")
           + summary.lastAnswered.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral("。") + QLatin1Char('\n')
           + QStringLiteral("选择OK将继续上次的测试,从第一道未做的题目开始!") + QLatin1Char('\n')
           + QStringLiteral("选择CANCEL将删除上次的答案,重新开始测试!");
}

// Worked cases: a saved set with an empty journal, or with a journal holding the mark, gives
// SavedSet. A saved set with marked-less answers gives Journal. Neither set nor journal gives None
// with an empty question and no answers.
ResumeOffer pendingResume(Database& info, int hmid, const QString& userId, const QString& testName,
                          bool withSavedProgress)
{
    ResumeOffer offer;
    AnswerJournal journal(info, hmid, userId);
    const JournalSummary summary = journal.summary();
    std::vector<SavedAnswer> saved;
    if (withSavedProgress)
        saved = SavedProgress(info).load(hmid, userId);
    offer.savedSetExists = !saved.empty();
    // The saved set is written from the answers on screen, so the journal holds it too; the set
    // is the newer of the two only while nothing was answered after it was stored. A journal
    // without that mark has answers the set lacks.
    const bool savedIsNewer = offer.savedSetExists && (summary.isEmpty() || summary.savedSetCurrent);
    if (savedIsNewer) {
        offer.source = ResumeOffer::Source::SavedSet;
        offer.question = resumeQuestion();
        offer.answers = std::move(saved);
    } else if (!summary.isEmpty()) {
        offer.source = ResumeOffer::Source::Journal;
        offer.question = continueRunQuestion(testName, summary);
        offer.answers = journal.answers();
    }
    return offer;
}

void discardRun(Database& info, int hmid, const QString& userId)
{
    // Both deletes share one transaction, so a failure in either leaves the journal and the saved
    // set as they were.
    info.transaction([&] {
        AnswerJournal(info, hmid, userId).clear();
        SavedProgress(info).remove(hmid, userId);
    });
}
