// The registration questionnaire as data: rows, tabs and kinds of both forms, and the answer texts.
#include "subjects/RegistrationQuestions.h"

#include <QTest>

using K = RegistrationQuestion::Kind;
// Registering RegistrationVisit as a metatype lets it serve as a column type in the QTest data
// tables below.
Q_DECLARE_METATYPE(RegistrationVisit)

class TestRegistrationQuestions : public QObject {
    Q_OBJECT

private slots:
    void rowsOfEachForm_data()
    {
        QTest::addColumn<RegistrationVisit>("visit");
        QTest::addColumn<int>("count");
        // The counts are indexed by the integer value of the kind, so the four kinds must have the
        // values 0 to 3 in the order text, single, multiple, yes/no.
        QTest::addColumn<QList<int>>("kindCounts"); // text, single, multiple, yes/no
        QTest::addColumn<QStringList>("tabs");
        // The kind counts add up to the question count: 19 + 9 + 11 + 3 = 42 for the first visit,
        // and 10 + 9 + 5 + 3 = 27 for the follow-up.
        QTest::newRow("first visit") << RegistrationVisit::First << 42 << QList<int>{19, 9, 11, 3}
                                     << QStringList{"A父亲情况", "B母亲情况", "C家庭类型", "D家庭收入",
                                                    "E母孕期健康", "F母孕期心情", "G分娩情况", "H出生时情况",
                                                    "I生长发育情况", "J既往健康状况", "K教育方式", "L家族史"};
        QTest::newRow("follow-up") << RegistrationVisit::FollowUp << 27 << QList<int>{10, 9, 5, 3}
                                   << QStringList{"A父亲情况", "B母亲情况", "C家庭类型", "D家庭收入",
                                                  "E母孕期健康", "F既往健康状况", "G教育方式"};
    }
    // Rows are numbered 1..n without gaps, grouped by kind in the order text, single, multiple,
    // yes/no; every question stands in one of the form's tabs.
    void rowsOfEachForm()
    {
        QFETCH(RegistrationVisit, visit);
        QFETCH(int, count);
        QFETCH(QList<int>, kindCounts);
        QFETCH(QStringList, tabs);
        const auto questions = RegistrationQuestions::ofVisit(visit);
        QCOMPARE(int(questions.size()), count);
        // There is one counter per kind. A kind value outside 0..3 would index past this list.
        QList<int> kinds(4, 0);
        // Starting at 0 and requiring each kind to be no lower than the one before enforces the
        // grouping by kind. When it fails, the message names the caption of the first question out
        // of order.
        int lastKind = 0;
        for (int i = 0; i < count; ++i) {
            // row(visit) is the question's number in the given form and must equal its position
            // plus one.
            QCOMPARE(questions[i]->row(visit), i + 1);
            const int kind = int(questions[i]->kind);
            QVERIFY2(kind >= lastKind, qPrintable(questions[i]->caption));
            lastKind = kind;
            ++kinds[kind];
            QVERIFY(tabs.contains(questions[i]->tab(visit)));
        }
        QCOMPARE(kinds, kindCounts);
        // The tabs must also come back from tabs(visit) in exactly the listed order.
        QCOMPARE(RegistrationQuestions::tabs(visit), tabs);
        // Adding up ofTab over every tab must give the form's question count, so the tabs together
        // hold as many questions as the form.
        int inTabs = 0;
        for (const QString& tab : tabs)
            inTabs += int(RegistrationQuestions::ofTab(visit, tab).size());
        QCOMPARE(inTabs, count);
    }

    void questionsWhereTheyBelong_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("kind");
        // The choice items are joined with "|" so that a whole list fits in one string column. An
        // empty string means the question has no items.
        QTest::addColumn<QString>("items"); // joined with "|"
        QTest::addColumn<QString>("firstTab");
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<QString>("followTab");
        QTest::addColumn<int>("followRow");
        // firstRow and followRow are the question's numbers in the first-visit and follow-up
        // forms. This first text question is row 1 in both.
        QTest::newRow("first text") << "家庭总人数(至少三个月在一起吃.住且有血缘关系):" << int(K::Text) << "人"
                                    << "C家庭类型" << 1 << "C家庭类型" << 1;
        // An empty follow-up tab with row 0 marks a question that only the first-visit form asks.
        QTest::newRow("first visit only") << "Apgar评分:" << int(K::Text) << "分" << "H出生时情况" << 14 << "" << 0;
        QTest::newRow("occupation list") << "母亲职业:" << int(K::Single)
                                         << "1.科技人员|2.行政干部|3.公务员|4.公司职员|5.私营业主|6.工人|7.农民|"
                                            "8.待业或无业|9.自由职业|10.其它"
                                         << "B母亲情况" << 22 << "B母亲情况" << 13;
        QTest::newRow("education list") << "父亲文化水平:" << int(K::Single)
                                        << "1.文盲|2.小学|3.初中|4.高中|5.中专或大专|6.本科|7.研究生"
                                        << "A父亲情况" << 21 << "A父亲情况" << 12;
        QTest::newRow("level list") << "居住条件在当地水平:" << int(K::Single) << "1.很好|2.较好|3.一般|4.差|5.很差"
                                    << "D家庭收入" << 26 << "D家庭收入" << 17;
        // The same question sits under K教育方式 on the first visit and under G教育方式 on the follow-up,
        // because the tab's letter follows its place in each form.
        QTest::newRow("upbringing, tab renamed") << "父亲:" << int(K::Single)
                                                 << "1.帮助开导|2.过分照顾|3.严厉管教|4.放作自流|5.偶尔打骂|6.经常打骂"
                                                 << "K教育方式" << 28 << "G教育方式" << 19;
        QTest::newRow("parents away") << "父母离家在外至少半年情况" << int(K::Multiple) << "父亲|母亲" << "C家庭类型"
                                      << 32 << "C家庭类型" << 23;
        QTest::newRow("health, tab renamed") << "过去健康状况" << int(K::Multiple)
                                             << "1.脑炎或脑膜炎|2.头部外伤有昏迷|3.中毒史|4.慢性躯体疾病|"
                                                "5.生理缺陷或畸形|6.高烧时抽搐|7.癫痫|8.其他疾病"
                                             << "J既往健康状况" << 38 << "F既往健康状况" << 24;
        QTest::newRow("last yes/no") << "父母对儿童的教养态度是否一致" << int(K::YesNo) << "" << "K教育方式" << 42
                                     << "G教育方式" << 27;
    }
    void questionsWhereTheyBelong()
    {
        QFETCH(QString, caption);
        const RegistrationQuestion* found = nullptr;
        // The search matches on the caption alone. If two questions share a caption, the last one
        // wins, and a caption that is not found fails at the QVERIFY below.
        for (const RegistrationQuestion& q : RegistrationQuestions::all()) {
            if (q.caption == caption)
                found = &q;
        }
        QVERIFY(found);
        // QTEST compares each value with the named column of the current data row.
        QTEST(int(found->kind), "kind");
        QTEST(found->items.join(QLatin1Char('|')), "items");
        QTEST(found->firstTab, "firstTab");
        QTEST(found->firstRow, "firstRow");
        QTEST(found->followTab, "followTab");
        QTEST(found->followRow, "followRow");
    }

    void answerTexts()
    {
        using namespace RegistrationQuestions;
        const QStringList items{QStringLiteral("父亲:在3岁"), QStringLiteral("母亲")};
        // multipleAnswer concatenates the checked items with no separator. Both items checked give
        // "父亲:在3岁母亲", and none checked gives an empty string.
        QCOMPARE(multipleAnswer(items, {true, true}), QStringLiteral("父亲:在3岁母亲"));
        QCOMPARE(multipleAnswer(items, {false, true}), QStringLiteral("母亲"));
        QCOMPARE(multipleAnswer(items, {false, false}), QString());
        // An index of -1 means that nothing is selected and yields an empty string.
        QCOMPARE(singleAnswer(items, -1), QString());
        QCOMPARE(singleAnswer(items, 1), QStringLiteral("母亲"));
        QCOMPARE(yesNoAnswer(true), QStringLiteral("是"));
        QCOMPARE(yesNoAnswer(false), QStringLiteral("否"));
        // withAgeAway appends ":在<age>岁" to the item text, even when the text already carries one.
        QCOMPARE(withAgeAway(QStringLiteral("父亲"), QStringLiteral("3")), QStringLiteral("父亲:在3岁"));
        QCOMPARE(withAgeAway(QStringLiteral("父亲:在3岁"), QStringLiteral("5")), QStringLiteral("父亲:在3岁:在5岁"));
        // tabNote gives the note text kept for a tab, checked here for the family history tab.
        QCOMPARE(tabNote(QStringLiteral("L家族史")), QStringLiteral("注:父母双方及三代家属中,任何人有以下情况,以儿童称谓注明"));
    }
};

QTEST_MAIN(TestRegistrationQuestions)
#include "tst_registrationquestions.moc"
