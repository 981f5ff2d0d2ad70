// TFrame107: the multiphasic inventory page, the choice-runner page with the 399-item stop,
// "保存测试,下次继续" and resuming from saved progress.
#pragma once

#include "ChoiceRunnerPage.h"
#include "scales/InventoryRun.h"

class InventoryRunnerPage : public ChoiceRunnerPage {
    Q_OBJECT
public:
    InventoryRunnerPage(Database& bank, Database& info, QWidget* parent = nullptr);

    void LoadTest() override;
    void RecordAnswer(const QString& code) override;
    void RzBitBtn3Click() override; // 统计
    void RzBitBtn4Click();          // 保存测试,下次继续

    InventoryRun* inventory() { return m_inventory.get(); }

protected:
    bool runScored() const override { return m_inventory->scored(); }
    StoredResult resultToSave() const override { return m_inventory->storedResult(); }

private:
    void endOfItems();
    // The 399-item question and what its answer does.
    void askStop399();

    std::unique_ptr<InventoryRun> m_inventory;
    QPushButton* m_saveProgress = nullptr;
};
