// The testsave store and its texts.
#include "SavedProgress.h"

std::vector<SavedAnswer> SavedProgress::load(int hmid, const QString& userId)
{
    std::vector<SavedAnswer> answers;
    QSqlQuery q = m_info.run(QStringLiteral("select * from testsave where hmid=:l and userid=:k"), {hmid, userId});
    while (q.next())
        answers.push_back({q.value(QStringLiteral("topid")).toInt(), q.value(QStringLiteral("ch")).toString()});
    return answers;
}

void SavedProgress::replace(int hmid, const QString& userId, const std::vector<SavedAnswer>& answers)
{
    // The delete and the inserts share one transaction. If an insert fails, the delete is undone
    // as well.
    m_info.transaction([&] {
        m_info.run(QStringLiteral("delete from testsave where hmid=:p and userid=:k"), {hmid, userId});
        size_t next = 0;
        // Each call of the callback fills one row's parameters and returns false once every answer
        // has been given. An empty list leaves only the delete.
        m_info.runBatch(QStringLiteral("insert into testsave (hmid,userid,topid,ch) values (:o,:p,:l,:j)"),
                        [&](QVariantList& params) {
                            if (next == answers.size())
                                return false;
                            const SavedAnswer& a = answers[next++];
                            params = {hmid, userId, a.position, a.answer};
                            return true;
                        });
    });
}

void SavedProgress::remove(int hmid, const QString& userId)
{
    // Drops every saved answer of this test and subject, outside any transaction.
    m_info.run(QStringLiteral("delete from testsave where hmid=:p and userid=:k"), {hmid, userId});
}

QString saveProgressQuestion(bool inventory)
{
    // Both wordings share the second line that promises continuing next time.
    return (inventory ? QStringLiteral("中途退出测试!是否要保存此次测试记录?") : QStringLiteral("中途退出测试!是否要保存测试记录?"))
           + QLatin1Char('\n') + QStringLiteral("选OK将下次可以继续接着测试!");
}

QString progressSavedMessage()
{
    return QStringLiteral("测试记录已保存!您下次测试此项目时,") + QLatin1Char('\n')
           + QStringLiteral("系统将自动加载您这次的测试记录!");
}

QString resumeQuestion()
{
    return QStringLiteral("是否继续您上次的测试?选择OK将继续上次的测试!") + QLatin1Char('\n')
           + QStringLiteral("选择CANCEL将删除上次的测试,重新开始测试!");
}

QString unrestoredAnswersMessage(int count)
{
    // The count replaces %1 in the text.
    return QStringLiteral("上次保存的测试记录中有%1个答案无法恢复:试题库中已没有这些题目或答案已不适用,"
                          "请重新回答这些题目。")
        .arg(count);
}
