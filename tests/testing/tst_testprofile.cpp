// The per-test profile: which runner page every test id gets, read by the launcher, the rule
// dispatch, the bank compiler and headless scoring from the one table.
#include "TestHome.h"

#include "data/TestProfile.h"
#include "scales/SheetScoring.h"
#include "testing/ChoiceRun.h"
#include "testing/pages/ChoiceRunnerPage.h"
#include "testing/pages/RunnerPage.h"

#include <QRadioButton>
#include <QtTest>

class TestTestProfile : public QObject {
    Q_OBJECT
private slots:
    void pageClassOfEveryDispatchedId_data();
    void pageClassOfEveryDispatchedId();
    void choiceRunnersShowTheProfilesButtons_data();
    void choiceRunnersShowTheProfilesButtons();
    void ruleNeedsAreCheckedOnlyWhereTheCommonStepsRunRules();
};

void TestTestProfile::pageClassOfEveryDispatchedId_data()
{
    QTest::addColumn<int>("hmid");
    QTest::addColumn<QString>("pageClass");
    QTest::addColumn<int>("kind");
    const struct {
        int hmid;
        const char* pageClass;
        RunnerKind kind;
    } rows[] = {
        {18, "TFrame101", RunnerKind::PictureMatrix},  {48, "TFrame101", RunnerKind::PictureMatrix},
        {40, "TFrame102", RunnerKind::Temperament},    {41, "TFrame102", RunnerKind::Temperament},
        {42, "TFrame102", RunnerKind::Temperament},    {43, "TFrame102", RunnerKind::Temperament},
        {125, "TFrame102", RunnerKind::Temperament},   {81, "TFrame107", RunnerKind::Inventory},
        {102, "TFrame104", RunnerKind::LifeEvents},    {103, "TFrame105", RunnerKind::ForcedChoice},
        {104, "TFrame106", RunnerKind::ScenarioRating}, {133, "TFrame108", RunnerKind::Cancellation},
        {147, "TFrame109", RunnerKind::PlainChoice},
        // Any other id, categories and rule-bearing default tests included.
        {0, "TFrame103", RunnerKind::DefaultChoice},   {1, "TFrame103", RunnerKind::DefaultChoice},
        {16, "TFrame103", RunnerKind::DefaultChoice},  {28, "TFrame103", RunnerKind::DefaultChoice},
        {46, "TFrame103", RunnerKind::DefaultChoice},  {49, "TFrame103", RunnerKind::DefaultChoice},
        {101, "TFrame103", RunnerKind::DefaultChoice}, {126, "TFrame103", RunnerKind::DefaultChoice},
        {148, "TFrame103", RunnerKind::DefaultChoice}, {-5, "TFrame103", RunnerKind::DefaultChoice},
        {99999, "TFrame103", RunnerKind::DefaultChoice},
    };
    for (const auto& r : rows)
        QTest::addRow("%d", r.hmid) << r.hmid << QString::fromLatin1(r.pageClass) << int(r.kind);
}

void TestTestProfile::pageClassOfEveryDispatchedId()
{
    QFETCH(int, hmid);
    QFETCH(QString, pageClass);
    QFETCH(int, kind);
    const TestProfile profile = testProfile(hmid);
    QCOMPARE(profile.hmid, hmid);
    QCOMPARE(int(profile.runner), kind);
    QCOMPARE(profile.pageClass, pageClass);
    QCOMPARE(runnerProfile(profile.runner).pageClass, pageClass);

    // The page the launcher creates from the profile carries that class; every runner has one.
    TestHome home;
    writeSmallChoiceTest(home.bank());
    home.finishBank();
    auto bank = home.openBank();
    auto info = home.openInfo();
    std::unique_ptr<RunnerPage> page(createRunnerPage(profile, *bank, *info));
    QVERIFY(page);
    QCOMPARE(page->objectName(), pageClass);
    QCOMPARE(int(page->kind()), kind);
    QVERIFY(!page->scored());
    QVERIFY(!page->hasUnsavedResult());
    // Headless scoring takes a JSON sheet exactly for the dedicated runners; choice tests take
    // option numbers.
    const bool choice = profile.runner == RunnerKind::DefaultChoice || profile.runner == RunnerKind::PlainChoice
                        || profile.runner == RunnerKind::Temperament;
    QCOMPARE(hasSheetScorer(hmid), !choice);
}

void TestTestProfile::choiceRunnersShowTheProfilesButtons_data()
{
    QTest::addColumn<int>("hmid");
    QTest::addColumn<int>("buttons");
    QTest::newRow("default") << 200 << 9;
    QTest::newRow("plain") << 147 << 9;
    QTest::newRow("temperament") << 40 << 8;
    QTest::newRow("inventory") << 81 << 9;
}

void TestTestProfile::choiceRunnersShowTheProfilesButtons()
{
    QFETCH(int, hmid);
    QFETCH(int, buttons);
    const TestProfile profile = testProfile(hmid);
    QCOMPARE(profile.optionButtons, buttons);
    QCOMPARE(ChoiceRunnerVariant::forKind(profile.runner, hmid).optionButtons, buttons);
    TestHome home;
    writeSmallChoiceTest(home.bank());
    home.finishBank();
    auto bank = home.openBank();
    auto info = home.openInfo();
    std::unique_ptr<RunnerPage> page(createRunnerPage(profile, *bank, *info));
    QVERIFY(qobject_cast<ChoiceRunnerPage*>(page.get()));
    QCOMPARE(int(page->findChildren<QRadioButton*>(QRegularExpression(QStringLiteral("^RzRadioButton\\d+$"))).size()),
             buttons);
}

void TestTestProfile::ruleNeedsAreCheckedOnlyWhereTheCommonStepsRunRules()
{
    // The common scoring steps of the default and temperament runners skip a rule whose bank
    // falls short; every other runner checks at load or in its own rule. Every need has a reason
    // for the bank compiler's message.
    for (int hmid : profiledTestIds()) {
        const TestProfile p = testProfile(hmid);
        const RuleNeeds& n = p.needs;
        if (n.checkedBeforeRules)
            QVERIFY2(p.runner == RunnerKind::DefaultChoice || p.runner == RunnerKind::Temperament,
                     qPrintable(QString::number(hmid)));
        const bool needsSomething = n.minFactors || n.minItems || n.exactItems || n.maxItems
                                    || !n.factorNames.isEmpty() || n.everyFactorHasItems;
        QCOMPARE(needsSomething, !n.why.isEmpty());
    }
    QCOMPARE(testProfile(81).needs.exactItems, 566);
    QCOMPARE(testProfile(81).needs.minFactors, 24);
    QCOMPARE(testProfile(104).needs.maxItems, 244);
    QCOMPARE(testProfile(200).needs.minFactors, 0);
}

QTEST_MAIN(TestTestProfile)
#include "tst_testprofile.moc"
