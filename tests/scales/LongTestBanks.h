// Small banks of the two long tests (the multiphasic inventory 81, the scenario rating 104) for
// the scale, page and command-line tests.
#pragma once

#include "data/TestBankWriter.h"

#include <QString>

namespace {

constexpr int kInventoryHmid = 81;
const QString kInventoryName = QStringLiteral("多相人格");
// Entry counts of the 24 scales of the key.
const int kInventoryEntries[24] = {15, 63, 30, 32, 57, 59, 49, 59, 59, 40, 47, 79,
                                   46, 71, 39, 40, 50, 67, 57, 28, 32, 32, 35, 50};

// The catalogue root both tests hang under.
void writeLongTestRoot(TestBankWriter& bank)
{
    bank.addNode({1, 0, QStringLiteral("目录"), 0, 0, 0, 0, QStringLiteral("男女"), {}});
}

// An inventory of `items` items (是 1, 否 2, 无法回答 0) and `factors` factor rows.
void writeInventory(TestBankWriter& bank, int items = 566, int factors = 24, bool withRoot = true)
{
    if (withRoot)
        writeLongTestRoot(bank);
    bank.addNode({kInventoryHmid, 1, kInventoryName, 3, 2, 1199, 192, QStringLiteral("男女"), {}});
    for (int k = 1; k <= items; ++k) {
        BankItem item;
        item.hmid = kInventoryHmid;
        item.number = k;
        item.text = QStringLiteral("第%1句").arg(k);
        item.options = {{QStringLiteral("是"), 1}, {QStringLiteral("否"), 2}, {QStringLiteral("无法回答"), 0}};
        bank.addItem(item);
    }
    for (int k = 1; k <= factors; ++k)
        bank.addFactor({0, kInventoryHmid, QStringLiteral("量表%1").arg(k), QStringLiteral(","), 0, 9999, QStringLiteral("男女")});
    // Scale 1: men get raw + 40.5 (a fraction), women raw × 2 + 30, for every raw score.
    for (int raw = 0; raw <= 15; ++raw) {
        bank.addMmpiConversion(QStringLiteral("男"), 1, raw, raw + 40.5);
        bank.addMmpiConversion(QStringLiteral("女"), 1, raw, raw * 2 + 30);
    }
    bank.addNorm({kInventoryHmid, QStringLiteral("量表2"), 0, 10, 0, 9999, QStringLiteral("男女"), QStringLiteral("二低")});
    bank.addNorm({kInventoryHmid, kInventoryName, 0, 2000, 0, 9999, QStringLiteral("男女"), QStringLiteral("作答完成")});
}

constexpr int kScenarioHmid = 104;
const QString kScenarioName = QStringLiteral("情景评定");

struct ScenarioFixtureItem {
    int number;
    QString scene;
    double ac;
    double bc;
};

// Items 1..8: 1 and 2 are for the youngest only; 7 ("喂养") sorts before 3 ("游戏").
const ScenarioFixtureItem kScenarioItems[] = {
    {1, QStringLiteral("游戏"), 2, 3},   {2, QStringLiteral("游戏"), 1, 4},   {3, QStringLiteral("游戏"), 10, 30},
    {4, QStringLiteral("游戏"), 3, 12},  {5, QStringLiteral("洗澡"), 20, 8},  {6, QStringLiteral("洗澡"), 5, 6},
    {7, QStringLiteral("喂养"), 30, 30}, {8, QStringLiteral("喂养"), 4, 12},
};

void writeScenarioTest(TestBankWriter& bank, bool withRoot = true)
{
    if (withRoot)
        writeLongTestRoot(bank);
    bank.addNode({kScenarioHmid, 1, kScenarioName, 2, 1, 30, 0, QStringLiteral("男女"), {}});
    for (const ScenarioFixtureItem& it : kScenarioItems) {
        BankItem item;
        item.hmid = kScenarioHmid;
        item.number = it.number;
        item.text = QStringLiteral("表现%1").arg(it.number);
        item.extraTexts = {{QStringLiteral("b"), it.scene}, {QStringLiteral("a"), QStringLiteral("提示%1").arg(it.number)}};
        item.extraScores = {{QStringLiteral("ac"), it.ac}, {QStringLiteral("bc"), it.bc}};
        bank.addItem(item);
    }
    bank.addFactor({0, kScenarioHmid, QStringLiteral("动作"), QStringLiteral(",1,2,3,4,5,"), 0, 9999, QStringLiteral("男女")});
    bank.addFactor({0, kScenarioHmid, QStringLiteral("交流"), QStringLiteral(",6,7,8,"), 0, 9999, QStringLiteral("男女")});
    bank.addFactor({0, kScenarioHmid, QStringLiteral("情绪"), QStringLiteral(",1,3,5,7,"), 0, 9999, QStringLiteral("男女")});
    bank.addNorm({kScenarioHmid, QStringLiteral("动作"), 50, 60, 0, 9999, QStringLiteral("男女"), QStringLiteral("动作偏慢")});
    bank.addNorm({kScenarioHmid, kScenarioName, 100, 120, 0, 9999, QStringLiteral("男女"), QStringLiteral("总体偏慢")});
}

} // namespace
