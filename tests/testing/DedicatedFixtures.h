// Small test banks for the dedicated runners: picture matrices (18), life events (102), forced
// choice (103) and digit cancellation (133), written into a TestHome's bank.
#pragma once

#include "TestHome.h"

#include "testing/ChoiceRun.h"
#include "testing/Launcher.h"

namespace fixtures {

// A grid whose every row reads "3245678": five 3s in column 0 and an 8 in column 6.
inline QString gridOfFiveThrees()
{
    return QStringLiteral("3245678").repeated(5);
}

// Test 18 "图形测验": items 1-12 in "A组" with six candidates, 13-24 in "B组" with eight; the
// correct candidate of item k is k % chc + 1. AverageSD: 12 years 男 20/4, 女 18/0 (no spread),
// no row for other ages. With emptySet a third set "空组" names no item of the test.
inline void writePictureTest(TestBankWriter& bank, const QByteArray& picture, bool emptySet = false)
{
    bank.addNode({18, 1, QStringLiteral("图形测验"), 8, 1, 1199, 60, QStringLiteral("男女"), {}});
    for (int k = 1; k <= 24; ++k) {
        BankItem item;
        item.hmid = 18;
        item.number = k;
        const int chc = k <= 12 ? 6 : 8;
        for (int o = 1; o <= chc; ++o)
            item.options.push_back({QStringLiteral("图%1").arg(o), o == 1 ? std::optional<double>(k % chc + 1)
                                                                     : std::nullopt});
        item.picture = picture;
        bank.addItem(item);
    }
    // Sets are read without age and sex conditions: these rows' bounds must not matter.
    bank.addFactor({0, 18, QStringLiteral("A组"), QStringLiteral(",1,2,3,4,5,6,7,8,9,10,11,12,"), 0, 0, QStringLiteral("女")});
    bank.addFactor({0, 18, QStringLiteral("B组"), QStringLiteral(",13,14,15,16,17,18,19,20,21,22,23,24,"), 0, 0,
                    QStringLiteral("女")});
    if (emptySet)
        bank.addFactor({0, 18, QStringLiteral("空组"), QStringLiteral(",99,"), 0, 0, QStringLiteral("女")});
    bank.addAverageSd(12, QStringLiteral("男"), 20, 4);
    bank.addAverageSd(12, QStringLiteral("女"), 18, 0);
}

// The correct candidate of item k of the picture fixture.
inline int pictureAnswer(int k)
{
    return k % (k <= 12 ? 6 : 8) + 1;
}

// Test 102 "生活事件": six events; factors 家庭 (1-3), 工作 (4-6), 其他 (none), 正性事件, 负性事件
// (filled by the runner). Norms for 家庭, 正性事件 and the total; none for 工作 and 负性事件.
inline void writeLifeEventsTest(TestBankWriter& bank, int factors = 5)
{
    bank.addNode({102, 1, QStringLiteral("生活事件"), 0, 48, 1199, 0, QStringLiteral("男女"), {}});
    const QStringList events{QStringLiteral("搬家"), QStringLiteral("结婚"), QStringLiteral("家人生病"),
                             QStringLiteral("换工作"), QStringLiteral("失业"), QStringLiteral("升职")};
    for (int k = 1; k <= events.size(); ++k) {
        BankItem item;
        item.hmid = 102;
        item.number = k;
        item.text = events[k - 1];
        bank.addItem(item);
    }
    const QStringList names{QStringLiteral("家庭"), QStringLiteral("工作"), QStringLiteral("其他"),
                            QStringLiteral("正性事件"), QStringLiteral("负性事件")};
    const QStringList lists{QStringLiteral(",1,2,3,"), QStringLiteral(",4,5,6,"), QStringLiteral(","),
                            QStringLiteral(","), QStringLiteral(",")};
    for (int f = 0; f < factors; ++f)
        bank.addFactor({0, 102, names[f], lists[f], 0, 9999, QStringLiteral("男女")});
    bank.addNorm({102, QStringLiteral("家庭"), 0, 10, 0, 9999, QStringLiteral("男女"), QStringLiteral("家庭影响小")});
    bank.addNorm({102, QStringLiteral("家庭"), 10, 300, 0, 9999, QStringLiteral("男女"), QStringLiteral("家庭影响大")});
    bank.addNorm({102, QStringLiteral("正性事件"), 0, 300, 0, 9999, QStringLiteral("男女"), QStringLiteral("好事不多")});
    bank.addNorm({102, QStringLiteral("生活事件"), 0, 20, 0, 9999, QStringLiteral("男女"), QStringLiteral("总影响小")});
    bank.addNorm({102, QStringLiteral("生活事件"), 20, 300, 0, 9999, QStringLiteral("男女"), QStringLiteral("总影响大")});
}

// Test 103 "迫选问卷": `items` items of three statements; factors F1..F4 over items 1-20 by
// k % 4; norms for F1 and the total.
inline void writeForcedChoiceTest(TestBankWriter& bank, int items = 20)
{
    bank.addNode({103, 1, QStringLiteral("迫选问卷"), 3, 7, 1199, 0, QStringLiteral("男女"), {}});
    for (int k = 1; k <= items; ++k) {
        BankItem item;
        item.hmid = 103;
        item.number = k;
        item.text = QStringLiteral("第%1题").arg(k);
        item.extraTexts = {{QStringLiteral("a"), QStringLiteral("甲句%1").arg(k)},
                           {QStringLiteral("b"), QStringLiteral("乙句%1").arg(k)},
                           {QStringLiteral("c"), QStringLiteral("丙句%1").arg(k)}};
        bank.addItem(item);
    }
    for (int f = 1; f <= 4; ++f) {
        QString list = QStringLiteral(",");
        for (int k = f; k <= 20; k += 4)
            list += QString::number(k) + QLatin1Char(',');
        bank.addFactor({0, 103, QStringLiteral("F%1").arg(f), list, 0, 9999, QStringLiteral("男女")});
    }
    bank.addNorm({103, QStringLiteral("F1"), 0, 100, 0, 9999, QStringLiteral("男女"), QStringLiteral("F1一般")});
    bank.addNorm({103, QStringLiteral("迫选问卷"), 0, 200, 0, 9999, QStringLiteral("男女"), QStringLiteral("均衡")});
}

// Test 133 "划消测验": the given grids.
inline void writeCancellationTest(TestBankWriter& bank, const QStringList& grids)
{
    bank.addNode({133, 1, QStringLiteral("划消测验"), 0, 0, 1199, 72, QStringLiteral("男女"), {}});
    for (int k = 1; k <= grids.size(); ++k) {
        BankItem item;
        item.hmid = 133;
        item.number = k;
        item.text = grids[k - 1];
        bank.addItem(item);
    }
    for (const char* name : {"正确划掉", "错误划掉", "落下漏划"})
        bank.addFactor({0, 133, QString::fromUtf8(name), QStringLiteral(","), 0, 9999, QStringLiteral("男女")});
}

// The session as the launcher leaves it for a test of this bank.
inline void chooseBankTest(Database& bank, SessionContext& s, int hmid, const QString& sex, double age,
                           const QString& name = QStringLiteral("张三"), const QString& id = QStringLiteral("A001"))
{
    s.reset();
    QSqlQuery node = bank.run(QStringLiteral("select * from treename where id=:p"), {hmid});
    node.next();
    chooseTest(s, catalogNodeFromRecord(node.record()));
    s.subjectSex = sex;
    s.subjectName = name;
    s.subjectId = id;
    s.age = age;
}

} // namespace fixtures
