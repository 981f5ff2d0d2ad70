// The runner and rule needs of every test id.
#include "TestProfile.h"

#include <QHash>
#include <algorithm>

namespace {

// One row per runner page: its kind, its page class, the item-shape name used in the bank
// compiler's messages, its option-button count, and whether factors are loaded with the age and
// sex conditions.
struct RunnerRow {
    RunnerKind kind;
    const char* pageClass;
    const char* name;
    int buttons;
    bool filtersFactors;
};

// Each RunnerKind needs a row here, because runnerProfile and testProfile take the kind's entry in
// the table's byKind map as present without checking. Only PictureMatrix loads factors unfiltered.
constexpr RunnerRow kRunners[] = {
    {RunnerKind::PictureMatrix, "TFrame101", "图形推理", 8, false},
    {RunnerKind::Temperament, "TFrame102", "气质问卷", 8, true},
    {RunnerKind::DefaultChoice, "TFrame103", "选择题", 9, true},
    {RunnerKind::LifeEvents, "TFrame104", "生活事件", 0, true},
    {RunnerKind::ForcedChoice, "TFrame105", "最符合/最不符合迫选", 0, true},
    {RunnerKind::ScenarioRating, "TFrame106", "情景评定", 0, true},
    {RunnerKind::Inventory, "TFrame107", "多相人格问卷", 9, true},
    {RunnerKind::Cancellation, "TFrame108", "数字划消", 0, true},
    {RunnerKind::PlainChoice, "TFrame109", "带阅读材料的选择题", 9, true},
};

// The count fields are copied into RuleNeeds unchanged, so 0 keeps the RuleNeeds meaning of no
// constraint. why stays empty when it is nullptr.
struct TestRow {
    int hmid;
    RunnerKind kind;
    int minFactors;
    const char* why; // nullptr: the test's rules read nothing by position
    int minItems = 0;
    int exactItems = 0;
    int maxItems = 0;
    bool checkedBeforeRules = false;
};

// Short names for the rows below: kDef for the default runner, kChecked for the checkedBeforeRules
// column.
constexpr RunnerKind kDef = RunnerKind::DefaultChoice;
constexpr bool kChecked = true;

// Tests whose runner or rules differ from the default choice runner without rules.
constexpr TestRow kTests[] = {
    // Special runners.
    {18, RunnerKind::PictureMatrix, 0, nullptr},
    {48, RunnerKind::PictureMatrix, 0, nullptr},
    {40, RunnerKind::Temperament, 6, "气质类型读取第2至6个因子的平均分", 0, 0, 0, kChecked},
    {41, RunnerKind::Temperament, 6, "气质类型读取第2至6个因子的平均分", 0, 0, 0, kChecked},
    {42, RunnerKind::Temperament, 6, "气质类型读取第2至6个因子的平均分", 0, 0, 0, kChecked},
    {43, RunnerKind::Temperament, 6, "气质类型读取第2至6个因子的平均分", 0, 0, 0, kChecked},
    {125, RunnerKind::Temperament, 6, "气质类型读取第2至6个因子的平均分", 0, 0, 0, kChecked},
    {81, RunnerKind::Inventory, 24, "答案键的24个量表依次写入24个因子", 0, 566},
    {102, RunnerKind::LifeEvents, 5, "好事与坏事合计写入第4、5个因子"},
    {103, RunnerKind::ForcedChoice, 0, nullptr},
    {104, RunnerKind::ScenarioRating, 2, "月龄换算改写第1、2个因子", 0, 0, 244},
    {133, RunnerKind::Cancellation, 0, nullptr},
    {147, RunnerKind::PlainChoice, 4, "类别计数写入第1至4个因子"},
    // Default-runner rules that read factors or items by position.
    {16, kDef, 0, "饮酒诊断规则读取名为 A、B、C 的因子"},
    {28, kDef, 24, "参照总分换算改写第1至24个因子", 0, 0, 0, kChecked},
    {36, kDef, 8, "内外向结论读取第7、8个因子", 0, 0, 0, kChecked},
    {46, kDef, 16, "次级人格因素读取16个主因素"},
    {55, kDef, 6, "应付方式读取第1至6个因子", 0, 0, 0, kChecked},
    {66, kDef, 7, "换算读取第1至7个因子", 0, 0, 0, kChecked},
    {70, kDef, 1, "等级分写入第1个因子并读取第11题", 11, 0, 0, kChecked},
    {76, kDef, 2, "行为类型读取第1、2个因子", 0, 0, 0, kChecked},
    {77, kDef, 3, "职业兴趣代码取得分最高的三个因子"},
    {78, kDef, 2, "学生分类读取第1、2个因子和第8、16、25、26题", 26, 0, 0, kChecked},
    {86, kDef, 2, "结论规则读取第1、2个因子", 0, 0, 0, kChecked},
    {89, kDef, 2, "结论规则读取第1、2个因子", 0, 0, 0, kChecked},
    {90, kDef, 2, "结论规则读取第1、2个因子", 0, 0, 0, kChecked},
    {114, kDef, 8, "0-100 换算改写第1至8个因子", 0, 0, 0, kChecked},
    {116, kDef, 1, "结论取第1个因子的解释", 0, 0, 0, kChecked},
    {121, kDef, 4, "总分公式读取第1至4个因子", 0, 0, 0, kChecked},
    {122, kDef, 3, "疲劳说明写入第3个因子并读取第2、3、4题", 4, 0, 0, kChecked},
    {132, kDef, 2, "结论规则读取第1、2个因子", 0, 0, 0, kChecked},
    {148, kDef, 8, "疾病信念与疑病指数读取第2、8个因子", 0, 0, 0, kChecked},
};

// Fills the profile from the matching runner row. The loop does not stop at a match, so with two
// rows of one kind the last would win. With no match, the default-constructed fields
// (DefaultChoice, 9 buttons, filtering on) stay.
TestProfile profileOfRunner(RunnerKind kind)
{
    TestProfile p;
    for (const RunnerRow& r : kRunners) {
        if (r.kind != kind)
            continue;
        p.runner = kind;
        p.pageClass = QLatin1String(r.pageClass);
        p.runnerName = QString::fromUtf8(r.name);
        p.optionButtons = r.buttons;
        p.filtersFactors = r.filtersFactors;
    }
    return p;
}

// byKind holds the bare runner profiles keyed by int(kind). byId holds each listed test's runner
// profile with its needs laid over it. ids lists the same ids for profiledTestIds.
struct Table {
    QHash<int, TestProfile> byId;
    QHash<int, TestProfile> byKind;
    QVector<int> ids;

    Table()
    {
        for (const RunnerRow& r : kRunners)
            byKind.insert(int(r.kind), profileOfRunner(r.kind));
        for (const TestRow& t : kTests) {
            TestProfile p = profileOfRunner(t.kind);
            p.hmid = t.hmid;
            p.needs.minFactors = t.minFactors;
            p.needs.minItems = t.minItems;
            p.needs.exactItems = t.exactItems;
            p.needs.maxItems = t.maxItems;
            p.needs.checkedBeforeRules = t.checkedBeforeRules;
            if (t.why)
                p.needs.why = QString::fromUtf8(t.why);
            // The named factors and everyFactorHasItems are not columns of TestRow, so they are
            // set here by id for the two tests that need them.
            if (t.hmid == 16)
                p.needs.factorNames = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
            if (t.hmid == 46)
                p.needs.everyFactorHasItems = true;
            byId.insert(t.hmid, p);
            ids << t.hmid;
        }
        // Sorted because kTests is grouped by runner, not by id; profiledTestIds promises
        // ascending order.
        std::sort(ids.begin(), ids.end());
    }
};

const Table& table()
{
    // Built on the first call, with thread-safe initialisation. Later calls share the same
    // instance, so returned references stay valid for the program's lifetime.
    static const Table t;
    return t;
}

} // namespace

TestProfile testProfile(int hmid)
{
    const Table& t = table();
    const auto it = t.byId.constFind(hmid);
    if (it != t.byId.constEnd())
        return *it;
    // An unlisted id copies the default runner's profile, so all of its needs stay zero or empty.
    // For example, testProfile(5) gives page "TFrame103", 9 buttons and hmid 5.
    TestProfile p = *t.byKind.constFind(int(RunnerKind::DefaultChoice));
    p.hmid = hmid;
    return p;
}

const TestProfile& runnerProfile(RunnerKind kind)
{
    // Returns a reference into the static table instead of a copy.
    return *table().byKind.constFind(int(kind));
}

QVector<int> profiledTestIds()
{
    return table().ids;
}
