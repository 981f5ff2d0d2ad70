// Checks of the registration forms and the registration query page, shared by the local and
// the network database tests: the rows a save writes, the refusals, the query and its edits.
#pragma once

#include "TestHome.h"

#include "data/Clock.h"
#include "querybuilder/pages/TFormQueryDlg.h"
#include "subjects/ChildRegistration.h"
#include "subjects/RegistrationQuestions.h"
#include "subjects/RowEditModel.h"
#include "subjects/pages/FirstVisitPage.h"
#include "subjects/pages/FollowUpPage.h"
#include "subjects/pages/QuestionnaireView.h"
#include "subjects/pages/RegistrationQueryPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace RegistrationChecks {

// The scripted dialogs, also keeping what each input box asked.
class RecordingDialogs : public ScopedScriptedDialogs {
public:
    std::optional<QString> inputText(const QString& caption, const QString& label, const QString& initial) override
    {
        asked << caption + QLatin1Char('|') + label + QLatin1Char('|') + initial;
        return ScriptedDialogs::inputText(caption, label, initial);
    }
    QStringList asked;
};

inline const QDate kToday(2024, 3, 5);

inline int count(Database& db, const QString& sql, const QVariantList& params = {})
{
    return db.scalar(sql, params).toInt();
}

// Rows of the four registration tables, optionally of one visit.
struct Rows {
    int children, visits, contacts, answers;
    bool operator==(const Rows&) const = default;
};

inline Rows rows(Database& db)
{
    return {count(db, QStringLiteral("select count(*) from usebb")), count(db, QStringLiteral("select count(*) from usekb")),
            count(db, QStringLiteral("select count(*) from usexg")), count(db, QStringLiteral("select count(*) from usexx"))};
}

inline Rows rowsOfVisit(Database& db, const QString& mzh, int visit)
{
    const QVariantList p{mzh, visit};
    return {count(db, QStringLiteral("select count(*) from usebb where mzh=:m and hwno=:h"), p),
            count(db, QStringLiteral("select count(*) from usekb where mzh=:m and hwno=:h"), p),
            count(db, QStringLiteral("select count(*) from usexg where mzh=:m and hwno=:h"), p),
            count(db, QStringLiteral("select count(*) from usexx where mzh=:m and hwno=:h"), p)};
}

inline QStringList column(Database& db, const QString& sql, const QVariantList& params = {})
{
    QStringList values;
    for (const QSqlRecord& r : db.rows(sql, params))
        values << r.value(0).toString();
    return values;
}

template <typename T> T* child(QWidget* page, const QString& name)
{
    T* w = page->findChild<T*>(name);
    if (!w)
        qFatal("no widget %s", qPrintable(name));
    return w;
}

inline void click(QWidget* page, const char* name)
{
    QTest::mouseClick(child<QPushButton>(page, QLatin1String(name)), Qt::LeftButton);
}

inline QAbstractButton* item(QWidget* page, int row, int item)
{
    return child<QAbstractButton>(page, QStringLiteral("question%1_%2").arg(row).arg(item));
}

// Types into an edit the way an operator does and finishes with Enter, which ends the edit as
// leaving the field does.
inline void typeAndEnter(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

inline void setText(QWidget* page, const char* name, const QString& text)
{
    child<QLineEdit>(page, QLatin1String(name))->setText(text);
}

// A first visit saved through the form with the given clinic number and name only.
inline void registerChild(Database& db, const QString& mzh, const QString& name)
{
    TFrame11 page(PageContext{&db});
    page.fill();
    setText(&page, "mzhEdit", mzh);
    setText(&page, "nameEdit", name);
    page.saveRecord();
}

// A follow-up of a registered child saved through the form; its contact names carry the visit.
inline void followUp(Database& db, const QString& entry, const QString& filler)
{
    TFrame12 page(PageContext{&db});
    page.fill();
    auto* chooser = child<QComboBox>(&page, QStringLiteral("childBox"));
    chooser->setCurrentIndex(chooser->findText(entry));
    setText(&page, "name1Edit", filler);
    page.saveRecord();
}

// A first visit with nothing but clinic number and name: one row in usebb and usekb, two in
// usexg and 42 in usexx, with the unit words, empty choices and "否"; saving the same form again
// is refused as a duplicate.
inline void minimalFirstVisit(Database& db, ScriptedDialogs& dialogs)
{
    TFrame11 page(PageContext{&db});
    page.fill();
    QTest::keyClicks(child<QLineEdit>(&page, QStringLiteral("mzhEdit")), QStringLiteral("a1"));
    setText(&page, "nameEdit", QStringLiteral("张小明"));
    click(&page, "saveButton");
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("信息保存成功!")});
    QCOMPARE(rows(db), (Rows{1, 1, 2, 42}));
    QCOMPARE(rowsOfVisit(db, QStringLiteral("A1"), 1), (Rows{1, 1, 2, 42}));

    const QSqlRecord stored = db.rows(QStringLiteral("select * from usebb")).front();
    QCOMPARE(stored.value(QStringLiteral("name")).toString(), QStringLiteral("张小明"));
    QCOMPARE(stored.value(QStringLiteral("xb")).toString(), QString());
    QCOMPARE(variantToDate(stored.value(QStringLiteral("csdate"))), kToday);
    const QSqlRecord visit = db.rows(QStringLiteral("select * from usekb")).front();
    QCOMPARE(variantToDate(visit.value(QStringLiteral("hwdate"))), kToday);
    for (const char* field : {"hcm", "wkg", "cx", "addr", "tel"})
        QCOMPARE(visit.value(QLatin1String(field)).toString(), QString());

    // The questions in row order, each with its unanswered text.
    QStringList captions, expected;
    for (const RegistrationQuestion* q : RegistrationQuestions::ofVisit(RegistrationVisit::First)) {
        captions << q->caption;
        expected << (q->kind == RegistrationQuestion::Kind::YesNo ? QStringLiteral("否") : q->unitWord());
    }
    QCOMPARE(column(db, QStringLiteral("select hmlr from usexx order by id")), captions);
    const QStringList answers = column(db, QStringLiteral("select hmjg from usexx order by id"));
    QCOMPARE(answers, expected);
    // Spot rows, spelled out: first and last text question, a choice, the yes/no questions.
    QCOMPARE(answers.at(0), QStringLiteral("人"));
    QCOMPARE(answers.at(18), QStringLiteral("KG"));
    QCOMPARE(answers.at(19), QString());
    QCOMPARE(answers.at(31), QString());
    QCOMPARE(answers.mid(39), QStringList({"否", "否", "否"}));
    QCOMPARE(captions.at(13), QStringLiteral("Apgar评分:"));
    QCOMPARE(captions.at(31), QStringLiteral("父母离家在外至少半年情况"));

    // The form keeps its contents; a second save would register the number twice.
    dialogs.clear();
    click(&page, "saveButton");
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("已存在的门诊号,请另输一个!")});
    QCOMPARE(child<QLineEdit>(&page, QStringLiteral("mzhEdit"))->text(), QString());
    QCOMPARE(rows(db), (Rows{1, 1, 2, 42}));

    // Without a clinic number or a name nothing is written and nothing is said.
    dialogs.clear();
    click(&page, "saveButton");
    setText(&page, "mzhEdit", QStringLiteral("A2"));
    setText(&page, "nameEdit", QString());
    click(&page, "saveButton");
    QCOMPARE(dialogs.texts(), QStringList());
    QCOMPARE(rows(db), (Rows{1, 1, 2, 42}));
}

// Every kind of answer as stored, the parents-away ages included.
inline void answersAsStored(Database& db, RecordingDialogs& dialogs)
{
    TFrame11 page(PageContext{&db});
    page.fill();
    setText(&page, "mzhEdit", QStringLiteral("C9"));
    setText(&page, "nameEdit", QStringLiteral("李小红"));
    child<QComboBox>(&page, QStringLiteral("sexBox"))->setCurrentIndex(1);
    child<QDateEdit>(&page, QStringLiteral("birthEdit"))->setDate(QDate(2019, 7, 1));
    setText(&page, "hcmEdit", QStringLiteral("102.5"));
    child<QComboBox>(&page, QStringLiteral("cxBox"))->setCurrentIndex(1);
    setText(&page, "name1Edit", QStringLiteral("李父"));
    child<QComboBox>(&page, QStringLiteral("ral1Box"))->setCurrentIndex(0);
    setText(&page, "name2Edit", QStringLiteral("王外婆"));
    child<QComboBox>(&page, QStringLiteral("ral2Box"))->setCurrentIndex(2);

    setText(&page, "question1", QStringLiteral("4人"));
    item(&page, 24, 2)->click();
    item(&page, 24, 7)->click(); // a single choice keeps the last one
    item(&page, 29, 1)->click();
    item(&page, 29, 6)->click();
    // Parents away: father left at 3; the age box for the mother is cancelled; the father's
    // item checked again later gets a second age.
    dialogs.pushInput(QStringLiteral("3"));
    item(&page, 32, 1)->click();
    dialogs.pushInput(std::nullopt);
    item(&page, 32, 2)->click();
    QCOMPARE(item(&page, 32, 1)->text(), QStringLiteral("父亲:在3岁"));
    QCOMPARE(item(&page, 32, 2)->text(), QStringLiteral("母亲"));
    child<QAbstractButton>(&page, QStringLiteral("question41"))->click();
    child<QAbstractButton>(&page, QStringLiteral("question42"))->click();
    child<QAbstractButton>(&page, QStringLiteral("question42"))->click(); // taken back

    page.saveRecord();
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("信息保存成功!")});
    QCOMPARE(dialogs.asked, QStringList(2, QStringLiteral("在孩子几岁时离家?|请在后面输入岁数|")));
    auto answer = [&db](const QString& caption) {
        return db.scalar(QStringLiteral("select hmjg from usexx where mzh='C9' and hmlr=:c"), {caption}).toString();
    };
    QCOMPARE(answer(QStringLiteral("家庭总人数(至少三个月在一起吃.住且有血缘关系):")), QStringLiteral("4人"));
    QCOMPARE(answer(QStringLiteral("家庭类型:")), QStringLiteral("7.祖孙家庭(外祖父母与孙子女)"));
    QCOMPARE(answer(QStringLiteral("与孩子住在一起的家庭情况")), QStringLiteral("生父兄弟姐妹"));
    QCOMPARE(answer(QStringLiteral("父母离家在外至少半年情况")), QStringLiteral("父亲:在3岁母亲"));
    QCOMPARE(answer(QStringLiteral("是否独生子女?")), QStringLiteral("是"));
    QCOMPARE(answer(QStringLiteral("父母对儿童的教养态度是否一致")), QStringLiteral("否"));
    QCOMPARE(answer(QStringLiteral("父亲职业:")), QString());

    const QSqlRecord c = db.rows(QStringLiteral("select * from usebb where mzh='C9'")).front();
    QCOMPARE(c.value(QStringLiteral("xb")).toString(), QStringLiteral("女"));
    QCOMPARE(variantToDate(c.value(QStringLiteral("csdate"))), QDate(2019, 7, 1));
    const QSqlRecord v = db.rows(QStringLiteral("select * from usekb where mzh='C9'")).front();
    QCOMPARE(v.value(QStringLiteral("hcm")).toString(), QStringLiteral("102.5"));
    QCOMPARE(v.value(QStringLiteral("cx")).toString(), QStringLiteral("农村"));
    QCOMPARE(column(db, QStringLiteral("select name || '/' || ral from usexg where mzh='C9' order by id")),
             QStringList({"李父/父", "王外婆/外祖父母"}));

    // Unchecked and checked again: a further age is appended.
    item(&page, 32, 1)->click();
    dialogs.pushInput(QStringLiteral("5"));
    item(&page, 32, 1)->click();
    QCOMPARE(item(&page, 32, 1)->text(), QStringLiteral("父亲:在3岁:在5岁"));
}

// A clinic number is checked when the field is left, so a new number may begin with an
// existing one; an existing number is emptied with its message.
inline void clinicNumberCheck(Database& db, ScriptedDialogs& dialogs)
{
    registerChild(db, QStringLiteral("A1"), QStringLiteral("甲"));
    dialogs.clear();
    TFrame11 page(PageContext{&db});
    page.fill();
    auto* mzh = child<QLineEdit>(&page, QStringLiteral("mzhEdit"));
    QTest::keyClicks(mzh, QStringLiteral("a12"));
    QCOMPARE(mzh->text(), QStringLiteral("A12"));
    QCOMPARE(dialogs.texts(), QStringList());
    QTest::keyClick(mzh, Qt::Key_Return);
    QCOMPARE(mzh->text(), QStringLiteral("A12"));
    QCOMPARE(dialogs.texts(), QStringList());

    typeAndEnter(mzh, QStringLiteral("A1"));
    QCOMPARE(mzh->text(), QString());
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("已存在的门诊号,请另输一个!")});

    // A12 saves as a child of its own.
    dialogs.clear();
    typeAndEnter(mzh, QStringLiteral("A12"));
    setText(&page, "nameEdit", QStringLiteral("乙"));
    page.saveRecord();
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("信息保存成功!")});
    QCOMPARE(column(db, QStringLiteral("select mzh from usebb order by id")), QStringList({"A1", "A12"}));
}

// The follow-up of a child with two past visits writes visit 3 everywhere; before a child is
// chosen the save asks for one.
inline void followUpWritesTheNextVisit(Database& db, ScriptedDialogs& dialogs)
{
    registerChild(db, QStringLiteral("B7"), QStringLiteral("王小二"));
    registerChild(db, QStringLiteral("B8"), QStringLiteral("赵小三"));
    followUp(db, QStringLiteral("B7#王小二"), QStringLiteral("第二次"));
    QCOMPARE(count(db, QStringLiteral("select hwno from usebb where mzh='B7'")), 2);
    const Rows before = rows(db);
    dialogs.clear();

    TFrame12 page(PageContext{&db});
    page.fill();
    auto* chooser = child<QComboBox>(&page, QStringLiteral("childBox"));
    QCOMPARE(chooser->currentIndex(), -1);
    QStringList entries;
    for (int i = 0; i < chooser->count(); ++i)
        entries << chooser->itemText(i);
    QCOMPARE(entries, QStringList({"B7#王小二", "B8#赵小三"}));
    QVERIFY(!chooser->isEditable());
    QVERIFY(child<QLineEdit>(&page, QStringLiteral("mzhEdit"))->isReadOnly());
    QVERIFY(child<QLineEdit>(&page, QStringLiteral("hwnoEdit"))->isReadOnly());
    QVERIFY(!child<QComboBox>(&page, QStringLiteral("sexBox"))->isEnabled());
    QVERIFY(!child<QDateEdit>(&page, QStringLiteral("birthEdit"))->isEnabled());

    click(&page, "saveButton");
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("请在此选择儿童姓名")});
    QCOMPARE(rows(db), before);

    dialogs.clear();
    chooser->setCurrentIndex(0);
    QCOMPARE(child<QLineEdit>(&page, QStringLiteral("mzhEdit"))->text(), QStringLiteral("B7"));
    QCOMPARE(child<QLineEdit>(&page, QStringLiteral("nameEdit"))->text(), QStringLiteral("王小二"));
    QCOMPARE(child<QLineEdit>(&page, QStringLiteral("hwnoEdit"))->text(), QStringLiteral("2"));
    QCOMPARE(child<QDateEdit>(&page, QStringLiteral("birthEdit"))->date(), kToday);
    setText(&page, "wkgEdit", QStringLiteral("18"));
    child<QAbstractButton>(&page, QStringLiteral("question26"))->click();
    click(&page, "saveButton");
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("信息保存成功!")});
    QCOMPARE(child<QLineEdit>(&page, QStringLiteral("hwnoEdit"))->text(), QStringLiteral("3"));
    QCOMPARE(count(db, QStringLiteral("select hwno from usebb where mzh='B7'")), 3);
    QCOMPARE(count(db, QStringLiteral("select hwno from usebb where mzh='B8'")), 1);
    QCOMPARE(rowsOfVisit(db, QStringLiteral("B7"), 3), (Rows{1, 1, 2, 27}));
    QCOMPARE(rows(db), (Rows{before.children, before.visits + 1, before.contacts + 2, before.answers + 27}));
    QCOMPARE(db.scalar(QStringLiteral("select wkg from usekb where mzh='B7' and hwno=3")).toString(),
             QStringLiteral("18"));

    QStringList captions;
    for (const RegistrationQuestion* q : RegistrationQuestions::ofVisit(RegistrationVisit::FollowUp))
        captions << q->caption;
    QCOMPARE(column(db, QStringLiteral("select hmlr from usexx where mzh='B7' and hwno=3 order by id")), captions);
    const QStringList answers =
        column(db, QStringLiteral("select hmjg from usexx where mzh='B7' and hwno=3 order by id"));
    QCOMPARE(answers.at(10), QString());               // 父亲职业
    QCOMPARE(answers.at(25), QStringLiteral("是"));    // 是否独生子女
    QCOMPARE(answers.at(0), QStringLiteral("人"));

    // The page shows the visit just written, so saving again records visit 4.
    dialogs.clear();
    page.saveRecord();
    QCOMPARE(count(db, QStringLiteral("select hwno from usebb where mzh='B7'")), 4);
    QCOMPARE(rowsOfVisit(db, QStringLiteral("B7"), 4), (Rows{1, 1, 2, 27}));
}

// A save that fails part-way leaves nothing of it and says so; a failed follow-up leaves the
// visit count as it was. refuseSql makes the database refuse the answer
// rows of "过去健康状况", asked at both visits.
inline void failedSaveLeavesNothing(Database& db, ScriptedDialogs& dialogs, const QStringList& refuseSql)
{
    registerChild(db, QStringLiteral("D1"), QStringLiteral("钱一"));
    const Rows before = rows(db);
    for (const QString& sql : refuseSql)
        db.run(sql);
    dialogs.clear();

    TFrame11 first(PageContext{&db});
    first.fill();
    setText(&first, "mzhEdit", QStringLiteral("D2"));
    setText(&first, "nameEdit", QStringLiteral("孙二"));
    first.saveRecord();
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("保存数据失败,请重新保存!")});
    QCOMPARE(rows(db), before);
    QVERIFY(!db.inTransaction());

    dialogs.clear();
    TFrame12 follow(PageContext{&db});
    follow.fill();
    child<QComboBox>(&follow, QStringLiteral("childBox"))->setCurrentIndex(0);
    follow.saveRecord();
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("保存数据失败,请重新保存!")});
    QCOMPARE(rows(db), before);
    QCOMPARE(count(db, QStringLiteral("select hwno from usebb where mzh='D1'")), 1);
    QCOMPARE(child<QLineEdit>(&follow, QStringLiteral("hwnoEdit"))->text(), QStringLiteral("1"));
}

// --- the query page ---

inline QStringList headers(QTableView* view)
{
    QStringList captions;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        captions << view->model()->headerData(c, Qt::Horizontal).toString();
    return captions;
}

inline void clickCell(QTableView* view, int row, int column)
{
    const QRect rect = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

inline QStringList values(RowEditModel* model, const char* field)
{
    QStringList list;
    for (int row = 0; row < model->rowCount(); ++row)
        list << model->value(row, QLatin1String(field)).toString();
    return list;
}

// Two children, the first with two visits.
inline void twoChildren(Database& db)
{
    registerChild(db, QStringLiteral("E1"), QStringLiteral("周一"));
    registerChild(db, QStringLiteral("E2"), QStringLiteral("吴二"));
    followUp(db, QStringLiteral("E1#周一"), QStringLiteral("回访人"));
}

inline void queryPageBrowses(Database& db, ScriptedDialogs& dialogs)
{
    using Grid = TFrame13::Grid;
    twoChildren(db);
    dialogs.clear();
    TFrame13 page(PageContext{&db});
    page.resize(1200, 800);
    page.fill();
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    QCOMPARE(headers(page.view(Grid::Children)), QStringList({"门诊号", "姓名", "性别", "出生日期", "访问次数"}));
    QCOMPARE(headers(page.view(Grid::Visits)),
             QStringList({"访问", "访问日期", "身高CM", "体重KG", "家庭电话", "城乡", "家庭地址"}));
    QCOMPARE(headers(page.view(Grid::Contacts)), QStringList({"访问次数", "姓名", "关系", "联系电话"}));
    QCOMPARE(headers(page.view(Grid::Answers)), QStringList({"结果", "项目"}));
    for (Grid g : {Grid::Children, Grid::Visits, Grid::Contacts, Grid::Answers})
        QCOMPARE(page.toggleButton(g)->text(), QStringLiteral("修改记录"));
    QCOMPARE(values(page.model(Grid::Children), "mzh"), QStringList({"E1", "E2"}));
    QCOMPARE(page.model(Grid::Children)->index(0, 4).data().toString(), QStringLiteral("2"));
    QCOMPARE(page.model(Grid::Visits)->rowCount(), 0);
    QCOMPARE(page.model(Grid::Answers)->rowCount(), 0);

    // A click on the child lists both visits; a click on the second its contacts and answers.
    clickCell(page.view(Grid::Children), 0, 1);
    QCOMPARE(values(page.model(Grid::Visits), "hwno"), QStringList({"1", "2"}));
    QCOMPARE(page.model(Grid::Visits)->index(1, 1).data().toString(), kToday.toString(Qt::ISODate));
    clickCell(page.view(Grid::Visits), 1, 2);
    QCOMPARE(values(page.model(Grid::Contacts), "hwno"), QStringList({"2", "2"}));
    QCOMPARE(values(page.model(Grid::Contacts), "name"), QStringList({"回访人", ""}));
    QCOMPARE(page.model(Grid::Answers)->rowCount(), 27);
    QCOMPARE(values(page.model(Grid::Answers), "hwno"), QStringList(27, QStringLiteral("2")));
    QCOMPARE(page.model(Grid::Answers)->index(0, 0).data().toString(), QStringLiteral("人"));
    QCOMPARE(page.model(Grid::Answers)->index(0, 1).data().toString(),
             QStringLiteral("家庭总人数(至少三个月在一起吃.住且有血缘关系):"));

    // Moving with the keyboard does not refresh the grids below.
    page.view(Grid::Children)->setFocus();
    QTest::keyClick(page.view(Grid::Children), Qt::Key_Down);
    QCOMPARE(page.view(Grid::Children)->currentIndex().row(), 1);
    QCOMPARE(page.model(Grid::Visits)->rowCount(), 2);
    clickCell(page.view(Grid::Children), 1, 0);
    QCOMPARE(values(page.model(Grid::Visits), "hwno"), QStringList({"1"}));
    QCOMPARE(page.model(Grid::Answers)->rowCount(), 27); // until a visit is clicked

    // The placeholder clinic numbers select nothing.
    QCOMPARE(RegistrationRecords::visitsParams(QVariant()), QVariantList{QStringLiteral("0000000000")});
    QCOMPARE(RegistrationRecords::visitDetailParams(QStringLiteral("E1"), QVariant()),
             (QVariantList{QStringLiteral("00000000"), 0}));

    // "查询用户" on the visit number, declared as text to the builder.
    scriptDialog<TFormQueryDlg>([](TFormQueryDlg& d) {
        d.findChild<QComboBox*>(QStringLiteral("fieldBox"))->setCurrentIndex(4); // 访问次数
        d.findChild<QComboBox*>(QStringLiteral("compareBox"))->setCurrentIndex(0);
        qobject_cast<QLineEdit*>(d.valueEditor())->setText(QStringLiteral("2"));
        d.addTerm();
        d.accept();
    });
    QCOMPARE(page.query().Caption(), QStringLiteral("查找条件"));
    click(&page, "queryButton");
    QCOMPARE(values(page.model(Grid::Children), "mzh"), QStringList({"E1"}));
    QVERIFY(page.childrenSql().startsWith(QStringLiteral("select * from [usebb] where ")));
    QCOMPARE(dialogs.texts(), QStringList());
}

// Edits: one row per grid, read-only columns stay, a refused post keeps the row in edit.
inline void queryPageEdits(Database& db, ScriptedDialogs& dialogs, const QStringList& refuseSql)
{
    using Grid = TFrame13::Grid;
    twoChildren(db);
    dialogs.clear();
    TFrame13 page(PageContext{&db});
    page.resize(1200, 800);
    page.fill();
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    clickCell(page.view(Grid::Children), 0, 0);
    clickCell(page.view(Grid::Visits), 1, 0);

    // The answer of the third question, typed into its cell.
    QTableView* answers = page.view(Grid::Answers);
    RowEditModel* model = page.model(Grid::Answers);
    clickCell(answers, 2, 1);
    QVERIFY(!(model->flags(model->index(2, 0)) & Qt::ItemIsEditable));
    click(&page, "answersGridToggle");
    QCOMPARE(page.toggleButton(Grid::Answers)->text(), QStringLiteral("保存记录"));
    QVERIFY(model->flags(model->index(2, 0)) & Qt::ItemIsEditable);
    QVERIFY(!(model->flags(model->index(3, 0)) & Qt::ItemIsEditable));
    answers->edit(model->index(2, 0));
    auto* editor = answers->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("3个人"));
    click(&page, "answersGridToggle");
    QCOMPARE(page.toggleButton(Grid::Answers)->text(), QStringLiteral("修改记录"));
    QCOMPARE(dialogs.texts(), QStringList());
    const QString caption = model->value(2, QStringLiteral("hmlr")).toString();
    QCOMPARE(caption, QStringLiteral("家庭中有几个人依靠该收入生活:"));
    QCOMPARE(db.scalar(QStringLiteral("select hmjg from usexx where mzh='E1' and hwno=2 and hmlr=:c"), {caption})
                 .toString(),
             QStringLiteral("3个人"));
    QCOMPARE(db.scalar(QStringLiteral("select hmjg from usexx where mzh='E1' and hwno=1 and hmlr=:c"), {caption})
                 .toString(),
             QStringLiteral("个人"));
    QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("3个人"));

    // The children grid: the clinic number is read-only; a visit count that is no number is
    // refused before it reaches the database and the row stays in edit.
    RowEditModel* children = page.model(Grid::Children);
    click(&page, "childrenGridToggle");
    QVERIFY(!(children->flags(children->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(children->setData(children->index(0, 1), QStringLiteral("周一一")));
    QVERIFY(children->setData(children->index(0, 4), QStringLiteral("两")));
    click(&page, "childrenGridToggle");
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("“访问次数”须为整数,请修改后再保存!")});
    QCOMPARE(page.toggleButton(Grid::Children)->text(), QStringLiteral("保存记录"));
    QVERIFY(children->isEditing());
    QVERIFY(children->setData(children->index(0, 4), QStringLiteral("2")));
    QVERIFY(children->setData(children->index(0, 3), QStringLiteral("2020-02-29")));
    click(&page, "childrenGridToggle");
    QCOMPARE(page.toggleButton(Grid::Children)->text(), QStringLiteral("修改记录"));
    const QSqlRecord c = db.rows(QStringLiteral("select * from usebb where mzh='E1'")).front();
    QCOMPARE(c.value(QStringLiteral("name")).toString(), QStringLiteral("周一一"));
    QCOMPARE(variantToDate(c.value(QStringLiteral("csdate"))), QDate(2020, 2, 29));
    QCOMPARE(c.value(QStringLiteral("hwno")).toInt(), 2);

    // A post the database refuses: its message, the row and the button stay in edit; once the
    // refusal is gone the same press saves.
    for (const QString& sql : refuseSql)
        db.run(sql);
    dialogs.clear();
    RowEditModel* contacts = page.model(Grid::Contacts);
    clickCell(page.view(Grid::Contacts), 1, 1);
    click(&page, "contactsGridToggle");
    QVERIFY(contacts->setData(contacts->index(1, 1), QStringLiteral("新联系人")));
    click(&page, "contactsGridToggle");
    QCOMPARE(dialogs.shown().size(), size_t(1));
    QVERIFY2(dialogs.lastText().startsWith(QStringLiteral("数据库拒绝了这次修改: ")), qPrintable(dialogs.lastText()));
    QVERIFY(dialogs.lastText().contains(QStringLiteral("refused")));
    QCOMPARE(page.toggleButton(Grid::Contacts)->text(), QStringLiteral("保存记录"));
    QVERIFY(contacts->isEditing());
    QCOMPARE(contacts->index(1, 1).data().toString(), QStringLiteral("新联系人"));
    // Clicking another visit would drop the typed name: it is refused while the row is.
    clickCell(page.view(Grid::Visits), 0, 0);
    QCOMPARE(values(contacts, "hwno"), QStringList({"2", "2"}));

    db.run(QStringLiteral("drop trigger refuse_contact") + (db.dialect().isPostgres() ? QStringLiteral(" on usexg") : QString()));
    dialogs.clear();
    click(&page, "contactsGridToggle");
    QCOMPARE(dialogs.texts(), QStringList());
    QCOMPARE(page.toggleButton(Grid::Contacts)->text(), QStringLiteral("修改记录"));
    QCOMPARE(column(db, QStringLiteral("select name from usexg where mzh='E1' and hwno=2 order by id")),
             QStringList({"回访人", "新联系人"}));
    // No row was added or removed by any of it.
    QCOMPARE(rows(db), (Rows{2, 3, 6, 42 + 42 + 27}));
}

} // namespace RegistrationChecks
