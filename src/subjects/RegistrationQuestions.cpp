// The registration questionnaire: every question of both forms with its kind, items and rows.
#include "RegistrationQuestions.h"

#include <algorithm>

namespace {

// One list serves both the father's and the mother's occupation. The chosen item text, number
// prefix included, is what gets stored as the answer.
QStringList occupation()
{
    return {QStringLiteral("1.科技人员"), QStringLiteral("2.行政干部"), QStringLiteral("3.公务员"), QStringLiteral("4.公司职员"), QStringLiteral("5.私营业主"), QStringLiteral("6.工人"), QStringLiteral("7.农民"), QStringLiteral("8.待业或无业"), QStringLiteral("9.自由职业"), QStringLiteral("10.其它")};
}

// One list serves the education question of both parents.
QStringList education()
{
    return {QStringLiteral("1.文盲"), QStringLiteral("2.小学"), QStringLiteral("3.初中"), QStringLiteral("4.高中"), QStringLiteral("5.中专或大专"), QStringLiteral("6.本科"), QStringLiteral("7.研究生")};
}

// One list serves both the income level and the housing level.
QStringList level()
{
    return {QStringLiteral("1.很好"), QStringLiteral("2.较好"), QStringLiteral("3.一般"), QStringLiteral("4.差"), QStringLiteral("5.很差")};
}

// One list serves both the mother's and the father's manner of upbringing.
QStringList upbringing()
{
    return {QStringLiteral("1.帮助开导"), QStringLiteral("2.过分照顾"), QStringLiteral("3.严厉管教"), QStringLiteral("4.放作自流"), QStringLiteral("5.偶尔打骂"), QStringLiteral("6.经常打骂")};
}


// For a Text question, the single item is the unit word shown after its edit. Rows run 1 to 42 in
// table order for the first visit. Fifteen questions have an empty follow-up tab and row 0, and
// the other 27 have follow-up rows 1 to 27. Some tabs change letter between the forms, such as
// "K教育方式" against "G教育方式" and "J既往健康状况" against "F既往健康状况". Those letters decide where each tab
// sorts.
std::vector<RegistrationQuestion> makeQuestions()
{
    using K = RegistrationQuestion::Kind;
    // Kind, caption, items or unit word, first-visit tab and row, follow-up tab and row.
    return {
        {K::Text, QStringLiteral("家庭总人数(至少三个月在一起吃.住且有血缘关系):"), {QStringLiteral("人")}, QStringLiteral("C家庭类型"), 1, QStringLiteral("C家庭类型"), 1},
        {K::Text, QStringLiteral("每月家庭总收入:"), {QStringLiteral("元")}, QStringLiteral("D家庭收入"), 2, QStringLiteral("D家庭收入"), 2},
        {K::Text, QStringLiteral("家庭中有几个人依靠该收入生活:"), {QStringLiteral("个人")}, QStringLiteral("D家庭收入"), 3, QStringLiteral("D家庭收入"), 3},
        {K::Text, QStringLiteral("近一年用于该孩子的教育费用(包括幼儿园.购书.学英语.上美术等兴趣班)是:"), {QStringLiteral("元")}, QStringLiteral("D家庭收入"), 4, QStringLiteral("D家庭收入"), 4},
        {K::Text, QStringLiteral("近一年用于该孩子的医疗保健费用(包括住院.门诊.接种疫苗.体验买保健品等)是:"), {QStringLiteral("元")}, QStringLiteral("D家庭收入"), 5, QStringLiteral("D家庭收入"), 5},
        {K::Text, QStringLiteral("近一年用于孩子的衣着费用(包括衣服.鞋帽.被服等)是:"), {QStringLiteral("元")}, QStringLiteral("D家庭收入"), 6, QStringLiteral("D家庭收入"), 6},
        {K::Text, QStringLiteral("近一年用于该孩子的食物费用(包括餐费.零食.饮料)是:"), {QStringLiteral("元")}, QStringLiteral("D家庭收入"), 7, QStringLiteral("D家庭收入"), 7},
        {K::Text, QStringLiteral("家庭居住面积约:"), {QStringLiteral("平方米")}, QStringLiteral("D家庭收入"), 8, QStringLiteral("D家庭收入"), 8},
        {K::Text, QStringLiteral("您有几个孩子:"), {QStringLiteral("个")}, QStringLiteral("E母孕期健康"), 9, QStringLiteral("E母孕期健康"), 9},
        {K::Text, QStringLiteral("该孩子为第几胎:"), {QStringLiteral("胎")}, QStringLiteral("E母孕期健康"), 10, QStringLiteral("E母孕期健康"), 10},
        {K::Text, QStringLiteral("妊娠几周:"), {QStringLiteral("周")}, QStringLiteral("H出生时情况"), 11, {}, 0},
        {K::Text, QStringLiteral("出生时体重多少斤:"), {QStringLiteral("斤")}, QStringLiteral("H出生时情况"), 12, {}, 0},
        {K::Text, QStringLiteral("该儿童第几个月出第一颗牙:"), {QStringLiteral("个月")}, QStringLiteral("I生长发育情况"), 13, {}, 0},
        {K::Text, QStringLiteral("Apgar评分:"), {QStringLiteral("分")}, QStringLiteral("H出生时情况"), 14, {}, 0},
        {K::Text, QStringLiteral("该儿童第几个月能坐:"), {QStringLiteral("个月")}, QStringLiteral("I生长发育情况"), 15, {}, 0},
        {K::Text, QStringLiteral("该儿童第几个月能独立行走:"), {QStringLiteral("个月")}, QStringLiteral("I生长发育情况"), 16, {}, 0},
        {K::Text, QStringLiteral("该儿童第几个月能讲简单的句子:"), {QStringLiteral("个月")}, QStringLiteral("I生长发育情况"), 17, {}, 0},
        {K::Text, QStringLiteral("该儿童目前身高多少厘米:"), {QStringLiteral("CM")}, QStringLiteral("I生长发育情况"), 18, {}, 0},
        {K::Text, QStringLiteral("该儿童目前体重多少公斤:"), {QStringLiteral("KG")}, QStringLiteral("I生长发育情况"), 19, {}, 0},
        {K::Single, QStringLiteral("父亲职业:"), occupation(), QStringLiteral("A父亲情况"), 20, QStringLiteral("A父亲情况"), 11},
        {K::Single, QStringLiteral("父亲文化水平:"), education(), QStringLiteral("A父亲情况"), 21, QStringLiteral("A父亲情况"), 12},
        {K::Single, QStringLiteral("母亲职业:"), occupation(), QStringLiteral("B母亲情况"), 22, QStringLiteral("B母亲情况"), 13},
        {K::Single, QStringLiteral("母亲文化水平:"), education(), QStringLiteral("B母亲情况"), 23, QStringLiteral("B母亲情况"), 14},
        {K::Single, QStringLiteral("家庭类型:"), {QStringLiteral("1.核心家庭(父母子女)"), QStringLiteral("2.大家庭(三代同堂)"), QStringLiteral("3.重组家庭(生父.继母与子女)"), QStringLiteral("4.重组家庭(生母.继父与子女)"), QStringLiteral("5.单亲家庭(父亲与子女)"), QStringLiteral("6.单亲家庭(母亲与子女)"), QStringLiteral("7.祖孙家庭(外祖父母与孙子女)"), QStringLiteral("8.寄养"), QStringLiteral("9.领养"), QStringLiteral("10.其它")}, QStringLiteral("C家庭类型"), 24, QStringLiteral("C家庭类型"), 15},
        {K::Single, QStringLiteral("该收入在当地水平:"), level(), QStringLiteral("D家庭收入"), 25, QStringLiteral("D家庭收入"), 16},
        {K::Single, QStringLiteral("居住条件在当地水平:"), level(), QStringLiteral("D家庭收入"), 26, QStringLiteral("D家庭收入"), 17},
        {K::Single, QStringLiteral("母亲:"), upbringing(), QStringLiteral("K教育方式"), 27, QStringLiteral("G教育方式"), 18},
        {K::Single, QStringLiteral("父亲:"), upbringing(), QStringLiteral("K教育方式"), 28, QStringLiteral("G教育方式"), 19},
        {K::Multiple, QStringLiteral("与孩子住在一起的家庭情况"), {QStringLiteral("生父"), QStringLiteral("生母"), QStringLiteral("继父"), QStringLiteral("继母"), QStringLiteral("养父母"), QStringLiteral("兄弟姐妹"), QStringLiteral("外祖父母"), QStringLiteral("其它亲属"), QStringLiteral("其它非亲属(保姆)")}, QStringLiteral("C家庭类型"), 29, QStringLiteral("C家庭类型"), 20},
        {K::Multiple, QStringLiteral("3岁以前主要扶养人"), {QStringLiteral("父母"), QStringLiteral("外祖父母"), QStringLiteral("保姆"), QStringLiteral("其它")}, QStringLiteral("C家庭类型"), 30, QStringLiteral("C家庭类型"), 21},
        {K::Multiple, QStringLiteral("现在主要扶养人"), {QStringLiteral("父母"), QStringLiteral("外祖父母"), QStringLiteral("保姆"), QStringLiteral("其它")}, QStringLiteral("C家庭类型"), 31, QStringLiteral("C家庭类型"), 22},
        {K::Multiple, QStringLiteral("父母离家在外至少半年情况"), {QStringLiteral("父亲"), QStringLiteral("母亲")}, QStringLiteral("C家庭类型"), 32, QStringLiteral("C家庭类型"), 23},
        {K::Multiple, QStringLiteral("孕娠期身体健康情况"), {QStringLiteral("1.妊娠反应重(水肿.高血压.子痫)"), QStringLiteral("2.先兆流产"), QStringLiteral("3.孕娠头三个月感染(感冒.风疹.水痘)"), QStringLiteral("4.孕娠头三个有服药史"), QStringLiteral("5.孕娠头三个月中毒史和接触方射线史"), QStringLiteral("6.孕娠期有营养不良,中度以上贫血"), QStringLiteral("7.孕娠期患慢性病或重大躯体疾病"), QStringLiteral("8.孕娠期吸烟史"), QStringLiteral("9.孕娠期饮酒史")}, QStringLiteral("E母孕期健康"), 33, {}, 0},
        {K::Multiple, QStringLiteral("母孕期心情"), {QStringLiteral("1.心情舒畅.平静"), QStringLiteral("2.恐惧.焦虑不安"), QStringLiteral("3.抑郁.心情不好"), QStringLiteral("4.受重大精神创作")}, QStringLiteral("F母孕期心情"), 34, {}, 0},
        {K::Multiple, QStringLiteral("分娩情况"), {QStringLiteral("1.无异常"), QStringLiteral("2.宫内窒息.胎心音不好"), QStringLiteral("3.急产(发作3小时娩出)"), QStringLiteral("4.滞产(发作24小时后娩出)"), QStringLiteral("5.胎位异常(臀位.横位)"), QStringLiteral("6.吸引器助产"), QStringLiteral("7.产钳助产"), QStringLiteral("8.双胎.多胎"), QStringLiteral("9.剖腹产"), QStringLiteral("10.其它")}, QStringLiteral("G分娩情况"), 35, {}, 0},
        {K::Multiple, QStringLiteral("出生时情况"), {QStringLiteral("1.正常平产"), QStringLiteral("2.生下不哭"), QStringLiteral("3.轻度发绀"), QStringLiteral("4.严重缺氧"), QStringLiteral("5.有产伤"), QStringLiteral("6.需保温箱保温"), QStringLiteral("7.其它")}, QStringLiteral("H出生时情况"), 36, {}, 0},
        {K::Multiple, QStringLiteral("喂养情况"), {QStringLiteral("1.母郛喂养"), QStringLiteral("2.人工喂养"), QStringLiteral("3.混合喂养")}, QStringLiteral("H出生时情况"), 37, {}, 0},
        {K::Multiple, QStringLiteral("过去健康状况"), {QStringLiteral("1.脑炎或脑膜炎"), QStringLiteral("2.头部外伤有昏迷"), QStringLiteral("3.中毒史"), QStringLiteral("4.慢性躯体疾病"), QStringLiteral("5.生理缺陷或畸形"), QStringLiteral("6.高烧时抽搐"), QStringLiteral("7.癫痫"), QStringLiteral("8.其他疾病")}, QStringLiteral("J既往健康状况"), 38, QStringLiteral("F既往健康状况"), 24},
        {K::Multiple, QStringLiteral("家族史"), {QStringLiteral("1.智力低下,生活劳动能力差"), QStringLiteral("2.幼时多动,特别顽皮"), QStringLiteral("3.从小学习困难,考试成绩不好"), QStringLiteral("4.脾气暴躁,古怪,行为易冲动"), QStringLiteral("5.酗酒者,或吸毒者"), QStringLiteral("6.违法犯罪,劳教服刑者"), QStringLiteral("7.精神病史"), QStringLiteral("8.自杀史"), QStringLiteral("9.癫痫"), QStringLiteral("10.严重的慢性疾病或病残者"), QStringLiteral("11.父母为近亲婚配"), QStringLiteral("12.其它")}, QStringLiteral("L家族史"), 39, {}, 0},
        {K::YesNo, QStringLiteral("目前你家的住房是自己的吗?"), {}, QStringLiteral("D家庭收入"), 40, QStringLiteral("D家庭收入"), 25},
        {K::YesNo, QStringLiteral("是否独生子女?"), {}, QStringLiteral("E母孕期健康"), 41, QStringLiteral("E母孕期健康"), 26},
        {K::YesNo, QStringLiteral("父母对儿童的教养态度是否一致"), {}, QStringLiteral("K教育方式"), 42, QStringLiteral("G教育方式"), 27},
    };
}

} // namespace

// The question is picked out by its caption, so the caption here must match the table text
// exactly. Only one Multiple question in the table has it; its items are then extended with an age
// through ageAwayCaption, ageAwayPrompt and withAgeAway.
bool RegistrationQuestion::asksAgeAway() const
{
    return kind == Kind::Multiple && caption == QStringLiteral("父母离家在外至少半年情况");
}

namespace RegistrationQuestions {

const std::vector<RegistrationQuestion>& all()
{
    // The table is built once, on the first call. Pointers into it, as returned by ofVisit and
    // ofTab, stay valid for the rest of the program.
    static const std::vector<RegistrationQuestion> questions = makeQuestions();
    return questions;
}

std::vector<const RegistrationQuestion*> ofVisit(RegistrationVisit visit)
{
    std::vector<const RegistrationQuestion*> asked;
    for (const RegistrationQuestion& q : all()) {
        // Which questions a visit asks is decided by RegistrationQuestion::askedAt.
        if (q.askedAt(visit))
            asked.push_back(&q);
    }
    // Sorted by the row for this visit. The sort is stable, so equal rows keep their table order.
    // In the table above both visits' rows already rise in table order, and the sort keeps that
    // true if entries are moved.
    std::stable_sort(asked.begin(), asked.end(), [visit](const RegistrationQuestion* a, const RegistrationQuestion* b) {
        return a->row(visit) < b->row(visit);
    });
    return asked;
}

QStringList tabs(RegistrationVisit visit)
{
    // The tabs are lettered; their letters give their order.
    QStringList names;
    for (const RegistrationQuestion& q : all()) {
        // Each tab name is kept once, at its first question; contains() is a linear search, which
        // is enough for a dozen names.
        if (q.askedAt(visit) && !names.contains(q.tab(visit)))
            names << q.tab(visit);
    }
    // QString sorting compares code units, so the letter prefixes decide the order. The first
    // visit gives A, B, C, …, L, and the follow-up gives A to G with "F既往健康状况" before "G教育方式".
    names.sort();
    return names;
}

std::vector<const RegistrationQuestion*> ofTab(RegistrationVisit visit, const QString& tab)
{
    std::vector<const RegistrationQuestion*> inTab;
    // Built on ofVisit, so the questions of a tab come out in row order.
    for (const RegistrationQuestion* q : ofVisit(visit)) {
        if (q->tab(visit) == tab)
            inTab.push_back(q);
    }
    return inTab;
}

QString tabNote(const QString& tab)
{
    // Only the family-history tab has a note; every other tab gets an empty string.
    if (tab == QStringLiteral("L家族史"))
        return QStringLiteral("注:父母双方及三代家属中,任何人有以下情况,以儿童称谓注明");
    return {};
}

QStringList sexItems()
{
    return {QStringLiteral("男"), QStringLiteral("女")};
}

QStringList relationItems()
{
    // The same three texts listed for RegistrationContact::relation.
    return {QStringLiteral("父"), QStringLiteral("母"), QStringLiteral("外祖父母")};
}

QStringList urbanRuralItems()
{
    // The same two texts listed for RegistrationBaseData::cx.
    return {QStringLiteral("城市"), QStringLiteral("农村")};
}

QString ageAwayCaption()
{
    return QStringLiteral("在孩子几岁时离家?");
}

QString ageAwayPrompt()
{
    return QStringLiteral("请在后面输入岁数");
}

QString withAgeAway(const QString& itemText, const QString& age)
{
    // Item "父亲" with age "5" gives "父亲:在5岁". The age is inserted as typed, without checks.
    return itemText + QStringLiteral(":在") + age + QStringLiteral("岁");
}

QString textAnswer(const QString& editText)
{
    // The typed text is stored as it is, with no trimming.
    return editText;
}

QString singleAnswer(const QStringList& items, int chosen)
{
    // A chosen index of -1 (nothing picked), or any index outside the list, gives an empty string.
    return chosen >= 0 && chosen < items.size() ? items.at(chosen) : QString();
}

QString multipleAnswer(const QStringList& itemTexts, const std::vector<bool>& checked)
{
    QString joined;
    // The loop runs to the shorter of the two lists, so extra flags or items are ignored. The
    // checked item texts are joined with no separator: checking "生父" and "生母" gives "生父生母".
    for (int i = 0; i < itemTexts.size() && i < int(checked.size()); ++i) {
        if (checked[i])
            joined += itemTexts.at(i);
    }
    // Nothing checked gives an empty string.
    return joined;
}

QString yesNoAnswer(bool checked)
{
    // Unchecked is stored as "否", so a YesNo question always has an answer.
    return checked ? QStringLiteral("是") : QStringLiteral("否");
}

} // namespace RegistrationQuestions
