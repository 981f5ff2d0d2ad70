// Reader of the test bank source files: sections of "key: value" lines and "|" tables.
#include "TestBankSource.h"
#include "TestBankLimits.h"
#include "TestBankPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <map>

namespace {

// Column names for options 0 to 9. itemColumn matches the text names without regard to case, and
// matches the score names as written here in lowercase.
const char* const kTextColumns[] = {"A", "B", "C", "D", "E", "f", "g", "h", "i", "j"};
const char* const kScoreColumns[] = {"ac", "bc", "cc", "dc", "ec", "fc", "gc", "hc", "ic", "jc"};

// A source line together with the file and line number that messages name.
struct Line {
    SourcePlace at;
    QString text;
};

struct Section {
    SourcePlace at;
    QString kind;     // the word in brackets
    QString argument; // the rest, for [options NAME]
    std::vector<Line> lines;
};

// The kind of a unit: the catalogue, one test (a file or a folder of files read as one), or a
// tables file.
enum class UnitKind { Catalogue, Test, Tables };

struct Unit {
    UnitKind kind;
    SourcePlace at;
    std::vector<Section> sections;
};

// "\n" becomes a newline, and "\|" and "\\" become the character after the backslash. Any other
// backslash, including one at the very end, is kept as written. "a\|b" gives "a|b".
QString unescape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (next == QLatin1Char('|') || next == QLatin1Char('\\')) {
                out += next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Reads one file into lines; a UTF-8 byte-order mark is skipped, "\r" dropped.
bool readLines(const QString& root, const QString& path, std::vector<Line>* lines, BankSource* source)
{
    // Messages name the file relative to the source folder.
    const QString relative = QDir(root).relativeFilePath(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        source->error({relative, 0}, QStringLiteral("无法读取文件"));
        return false;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);
    // Invalid UTF-8 decodes to replacement characters, so a file is refused if it holds one. This
    // also refuses a replacement character written on purpose.
    if (text.contains(QChar::ReplacementCharacter)) {
        source->error({relative, 0}, QStringLiteral("文件不是 UTF-8 编码"));
        return false;
    }
    // Splitting on "\n" and then dropping "\r" accepts both line endings. Line numbers are
    // 1-based.
    const QStringList all = text.split(QLatin1Char('\n'));
    for (int i = 0; i < all.size(); ++i) {
        QString line = all.at(i);
        line.remove(QLatin1Char('\r'));
        // A byte-order mark may also sit at the start of a line in the middle of a file (files
        // pasted together): it is not text, and a section header behind it is still a header.
        while (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        lines->push_back({{relative, i + 1}, line});
    }
    return true;
}

// Nothing when a file cannot be read: its content would only add errors that follow from that.
std::optional<Unit> readUnit(UnitKind kind, const QString& root, const QStringList& files, BankSource* source)
{
    Unit unit{kind, {QDir(root).relativeFilePath(files.value(0)), 0}, {}};
    std::vector<Line> lines;
    bool read = true;
    for (const QString& path : files)
        read = readLines(root, path, &lines, source) && read;
    if (!read)
        return std::nullopt;
    // A header is a bracketed word of letters and hyphens with an optional argument, such as
    // [options NAME]. The word is lowercased below, so [Items] and [items] are the same kind.
    static const QRegularExpression header(QStringLiteral("^\\[\\s*([A-Za-z-]+)\\s*(.*?)\\s*\\]$"));
    static const QRegularExpression headerStart(QStringLiteral("^\\[\\s*[A-Za-z-]+(\\s|$)"));
    for (const Line& line : lines) {
        const QString trimmed = line.text.trimmed();
        // Lines are trimmed before use. Blank lines and lines starting with "#" are skipped
        // everywhere, including inside tables.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const auto match = header.match(trimmed);
        if (match.hasMatch()) {
            unit.sections.push_back({line.at, match.captured(1).toLower(), match.captured(2), {}});
            continue;
        }
        if (headerStart.match(trimmed).hasMatch()) {
            // Read as rows of the section before, its lines would be refused one by one for
            // reasons that are not theirs, and what refers to them after: the mistake is here.
            source->error(line.at, QStringLiteral("节标题“%1”缺少结尾的“]”").arg(trimmed));
            // The whole unit is dropped, so none of its sections are read.
            return std::nullopt;
        }
        if (unit.sections.empty()) {
            source->error(line.at, QStringLiteral("内容前缺少节标题（例如 [test]）"));
            // Reading goes on, so the headers that follow are still found.
            continue;
        }
        unit.sections.back().lines.push_back({line.at, trimmed});
    }
    return unit;
}

std::optional<double> number(const QString& text)
{
    return BankLimits::finiteNumber(text);
}

std::optional<int> integer(const QString& text)
{
    return BankLimits::wholeNumber(text);
}

// An option score read from a field: a number within the range a score may have.
std::optional<double> optionScore(const QString& text, const QString& what, QString* why)
{
    const auto value = number(text);
    if (!value) {
        *why = QStringLiteral("%1“%2”不是数字").arg(what, text);
        return std::nullopt;
    }
    *why = BankLimits::outOfRange(what, *value, -BankLimits::maxOptionScore, BankLimits::maxOptionScore);
    if (!why->isEmpty())
        return std::nullopt;
    return value;
}

// "key: value" lines; description may repeat and its lines are joined.
std::map<QString, Line> keyValues(const Section& section, const QStringList& keys, BankSource* source)
{
    std::map<QString, Line> values;
    // The key is letters only. The separator may be an ASCII colon or a full-width one.
    static const QRegularExpression pair(QStringLiteral("^([A-Za-z]+)\\s*[:：]\\s*(.*)$"));
    for (const Line& line : section.lines) {
        const auto match = pair.match(line.text);
        if (!match.hasMatch()) {
            source->error(line.at, QStringLiteral("应为“名称: 值”形式"));
            continue;
        }
        const QString key = match.captured(1).toLower();
        // Only the value is unescaped, so "\n" in a description becomes a line break.
        const QString value = unescape(match.captured(2).trimmed());
        if (!keys.contains(key)) {
            source->error(
                line.at,
                QStringLiteral("未知的项目“%1”（可用: %2）").arg(key, keys.join(QStringLiteral(", "))));
            continue;
        }
        auto found = values.find(key);
        if (found != values.end()) {
            // Repeated description lines are joined with newlines at the first line's place. Any
            // other repeated key keeps its first value.
            if (key == QLatin1String("description")) {
                found->second.text += QLatin1Char('\n') + value;
                continue;
            }
            source->error(line.at, QStringLiteral("“%1”重复出现").arg(key));
            continue;
        }
        values[key] = {line.at, value};
    }
    return values;
}

// The header fields shared by tests and categories.
struct Header {
    // Used when a key is absent: ages 0 to 1200 months and both sexes.
    int id = 0;
    int parent = 0;
    QString name;
    int ageMin = 0;
    int ageMax = 1200;
    QString sex = QStringLiteral("男女");
    QString description;
    std::optional<int> optionCount;
    int maxAverage = 0;
    HeaderPlaces fields;
};

bool readHeader(const Section& section, bool isTest, Header* header, BankSource* source)
{
    QStringList keys{QStringLiteral("id"),  QStringLiteral("parent"), QStringLiteral("name"),
                     QStringLiteral("age"), QStringLiteral("sex"),    QStringLiteral("description")};
    if (isTest)
        keys << QStringLiteral("maxavg") << QStringLiteral("chc");
    // Success means no new errors, so unknown or repeated keys reported by keyValues also count as
    // failures.
    const int before = source->errors.size();
    const auto values = keyValues(section, keys, source);
    // Fields that are absent point at the section header line.
    header->fields = {section.at, section.at, section.at, section.at};
    auto placeOf = [&](const char* key, SourcePlace* at) {
        auto found = values.find(QString::fromLatin1(key));
        if (found != values.end())
            *at = found->second.at;
    };
    placeOf("id", &header->fields.id);
    placeOf("parent", &header->fields.parent);
    placeOf("age", &header->fields.age);
    placeOf("sex", &header->fields.sex);
    auto required = [&](const char* key) -> const Line* {
        auto found = values.find(QString::fromLatin1(key));
        if (found == values.end()) {
            source->error(section.at, QStringLiteral("缺少“%1”").arg(QString::fromLatin1(key)));
            return nullptr;
        }
        return &found->second;
    };
    auto integerField = [&](const Line* line, const char* key, int* out) {
        if (!line)
            return;
        const auto value = integer(line->text);
        if (!value)
            source->error(
                line->at,
                QStringLiteral("“%1”应为整数，而不是“%2”").arg(QString::fromLatin1(key), line->text));
        else
            *out = *value;
    };
    integerField(required("id"), "id", &header->id);
    // parent may be left out of a category but is required for a test.
    if (values.count(QStringLiteral("parent")))
        integerField(&values.at(QStringLiteral("parent")), "parent", &header->parent);
    else if (isTest)
        required("parent");
    if (const Line* name = required("name")) {
        header->name = name->text;
        if (name->text.isEmpty())
            source->error(name->at, QStringLiteral("名称不能为空"));
    }
    // Only a test must give an age. A category without one keeps 0 to 1200.
    const Line* age =
        isTest ? required("age")
               : (values.count(QStringLiteral("age")) ? &values.at(QStringLiteral("age")) : nullptr);
    if (age) {
        const QString why = BankLimits::ageRange(age->text, &header->ageMin, &header->ageMax);
        if (!why.isEmpty())
            source->error(age->at, why);
    }
    if (values.count(QStringLiteral("sex")))
        header->sex = values.at(QStringLiteral("sex")).text;
    if (values.count(QStringLiteral("description")))
        header->description = values.at(QStringLiteral("description")).text;
    if (isTest) {
        if (const Line* maxavg = required("maxavg")) {
            // A maxavg that is not an integer is reported once: maxAverage stays 0, which lies
            // inside the range check that follows.
            integerField(maxavg, "maxavg", &header->maxAverage);
            const QString why = BankLimits::outOfRange(QStringLiteral("maxavg"), header->maxAverage, 0, BankLimits::maxScale);
            if (!why.isEmpty())
                source->error(maxavg->at, why);
        }
        if (values.count(QStringLiteral("chc"))) {
            const Line& line = values.at(QStringLiteral("chc"));
            int chc = 0;
            integerField(&line, "chc", &chc);
            const QString why = BankLimits::outOfRange(QStringLiteral("chc"), chc, 0, BankLimits::maxOptions);
            if (!why.isEmpty())
                source->error(line.at, why);
            // Stored even when the value was refused, but the error is already recorded.
            header->optionCount = chc;
        }
    }
    return source->errors.size() == before;
}

struct OptionSet {
    SourcePlace at;
    std::vector<std::pair<QString, std::optional<double>>> options;
};

OptionSet readOptions(const Section& section, BankSource* source)
{
    OptionSet set{section.at, {}};
    std::vector<SourcePlace> lines;
    // A row is "text" or "text | score". Because splitSourceRow always yields at least one field,
    // fields.at(0) exists.
    for (const Line& line : section.lines) {
        const QStringList fields = splitSourceRow(line.text);
        if (fields.size() > 2 || fields.at(0).isEmpty()) {
            source->error(line.at, QStringLiteral("选项应写成“选项文字 | 分数”"));
            continue;
        }
        std::optional<double> score;
        if (fields.size() == 2 && !fields.at(1).isEmpty()) {
            QString why;
            score = optionScore(fields.at(1), QStringLiteral("选项分数"), &why);
            if (!score) {
                source->error(line.at, why);
                continue;
            }
        }
        set.options.push_back({fields.at(0), score});
        // Kept parallel to set.options, so option k's line is lines[k].
        lines.push_back(line.at);
    }
    // Labels without scores (picture tests), or a score on every option: one missing among
    // scored options is a slip on its own line, not on every item that uses the set.
    const auto scored = std::count_if(set.options.begin(), set.options.end(),
                                      [](const auto& option) { return option.second.has_value(); });
    // In a mixed set only the first option without a score is reported.
    if (scored > 0 && scored < qsizetype(set.options.size()))
        for (size_t k = 0; k < set.options.size(); ++k)
            if (!set.options[k].second) {
                source->error(lines[k], QStringLiteral("这个选项没有分数，而选项组的其他选项有（应写成“选项文字 | 分数”）"));
                break;
            }
    // An oversized or empty set is still returned and stored, and these errors are added to the
    // source errors.
    if (set.options.size() > 10)
        source->error(section.at, QStringLiteral("选项组最多10个选项，这里有 %1 个").arg(set.options.size()));
    if (set.options.empty())
        source->error(section.at, QStringLiteral("选项组是空的"));
    return set;
}

// An item column: -1 unknown, otherwise an index into the names below.
enum ItemColumn { TopId = 100, TopText, OptionCount, OptionSetName, Picture };

// Returns 0 to 9 for option texts, 10 to 19 for option scores, the enum values from 100 for the
// named columns, or -1 for an unknown name.
int itemColumn(const QString& name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("topid"))
        return TopId;
    if (lower == QLatin1String("toplr"))
        return TopText;
    if (lower == QLatin1String("chc"))
        return OptionCount;
    if (lower == QLatin1String("options"))
        return OptionSetName;
    if (lower == QLatin1String("picture"))
        return Picture;
    for (int k = 0; k < 10; ++k) {
        if (lower == QString::fromLatin1(kTextColumns[k]).toLower())
            return k;
        if (lower == QString::fromLatin1(kScoreColumns[k]))
            return 10 + k;
    }
    return -1;
}

// Item numbers are checked against the test's items before a range is expanded, so that a
// typo such as 1-2000000000 is refused at once instead of being written out.
bool itemList(const QString& text, int itemCount, QString* canonical, std::vector<int>* items, QString* error)
{
    // ",1,3-5," yields items 1, 3, 4 and 5 with canonical text ",1,3,4,5,". A single "," yields an
    // empty list with canonical text ",".
    if (!text.startsWith(QLatin1Char(',')) || !text.endsWith(QLatin1Char(','))) {
        *error = QStringLiteral("题目列表应以逗号开头并以逗号结尾，例如 ,1,2,5-8,（没有题目时写一个逗号）");
        return false;
    }
    items->clear();
    if (text != QLatin1String(",")) {
        const QStringList parts = text.mid(1, text.size() - 2).split(QLatin1Char(','));
        static const QRegularExpression entry(QStringLiteral("^(\\d+)(?:-(\\d+))?$"));
        // Indexed by item number 1 to itemCount; slot 0 is never used.
        std::vector<bool> seen(size_t(itemCount) + 1, false);
        for (const QString& part : parts) {
            const auto match = entry.match(part);
            if (!match.hasMatch()) {
                *error = QStringLiteral("题目列表中的“%1”不是题号或题号范围").arg(part);
                return false;
            }
            const QString lastText = match.captured(2).isEmpty() ? match.captured(1) : match.captured(2);
            const auto first = BankLimits::wholeNumber(match.captured(1));
            const auto last = BankLimits::wholeNumber(lastText);
            // Both ends are checked before the loop below runs. A number too large for an int
            // fails wholeNumber and gets the same "only N items" message.
            for (const auto& [number, written] : {std::pair{first, match.captured(1)}, std::pair{last, lastText}})
                if (!number || *number > itemCount) {
                    *error = QStringLiteral("题目列表含有题号 %1，而本测试只有 %2 道题").arg(written).arg(itemCount);
                    return false;
                }
            // Refuses 0 and reversed ranges such as 5-3.
            if (*first < 1 || *last < *first) {
                *error = QStringLiteral("题目列表中的“%1”无效").arg(part);
                return false;
            }
            for (int k = *first; k <= *last; ++k) {
                // Duplicates are caught across parts too: ",1-3,2," fails on 2.
                if (seen[size_t(k)]) {
                    *error = QStringLiteral("题号 %1 在题目列表中重复").arg(k);
                    return false;
                }
                seen[size_t(k)] = true;
                items->push_back(k);
            }
        }
    }
    QString stored = QStringLiteral(",");
    for (int k : *items)
        stored += QString::number(k) + QLatin1Char(',');
    *canonical = stored;
    return true;
}

// Applies "@age a-b" / "@sex X" to the rows that follow; returns true when the line was one.
bool directive(const Line& line, int* ageMin, int* ageMax, QString* sex, BankSource* source)
{
    if (!line.text.startsWith(QLatin1Char('@')))
        return false;
    // The word is the text up to the first space; the value is everything after it, trimmed.
    const QString word = line.text.section(QLatin1Char(' '), 0, 0);
    const QString value = line.text.section(QLatin1Char(' '), 1).trimmed();
    if (word == QLatin1String("@age")) {
        // ageRange writes only on success, so a bad @age leaves the previous ages in force for the
        // rows that follow.
        const QString why = BankLimits::ageRange(value, ageMin, ageMax);
        if (!why.isEmpty())
            source->error(line.at, QStringLiteral("@age: ") + why);
    } else if (word == QLatin1String("@sex")) {
        *sex = value;
    } else {
        source->error(line.at, QStringLiteral("未知的指令“%1”（可用 @age、@sex）").arg(word));
    }
    // Returns true for an unknown directive too, so its line is never read as a data row.
    return true;
}

void readTableSection(const Section& section, BankSource* source)
{
    using namespace BankLimits;
    for (const Line& line : section.lines) {
        const QStringList f = splitSourceRow(line.text);
        auto bad = [&](const QString& layout) {
            source->error(line.at, QStringLiteral("[%1] 的每行应为“%2”").arg(section.kind, layout));
        };
        // The first number out of its range, for the message at this line.
        auto firstOutOfRange = [](std::initializer_list<QString> problems) {
            for (const QString& problem : problems)
                if (!problem.isEmpty())
                    return problem;
            return QString();
        };
        if (section.kind == QLatin1String("average-sd")) {
            // The fields are parsed only when the row has exactly 4, so a wrong count gets the
            // layout message. The sex field is stored as written.
            const auto age = f.size() == 4 ? integer(f.at(0)) : std::nullopt;
            const auto average = f.size() == 4 ? integer(f.at(2)) : std::nullopt;
            const auto sd = f.size() == 4 ? number(f.at(3)) : std::nullopt;
            if (!age || !average || !sd) {
                bad(QStringLiteral("年龄(岁) | 性别 | 平均分(整数) | 标准差"));
                continue;
            }
            const QString why = firstOutOfRange({outOfRange(QStringLiteral("年龄"), *age, 0, maxAgeYears),
                                                 outOfRange(QStringLiteral("平均分"), *average, 0, maxOptionScore),
                                                 outOfRange(QStringLiteral("标准差"), *sd, minSd, maxSd)});
            if (!why.isEmpty()) {
                source->error(line.at, why);
                continue;
            }
            source->averageSd.push_back({line.at, *age, f.at(1), *average, *sd});
        } else if (section.kind == QLatin1String("mmpi-conversion")) {
            const auto factor = f.size() == 4 ? integer(f.at(1)) : std::nullopt;
            const auto raw = f.size() == 4 ? number(f.at(2)) : std::nullopt;
            const auto converted = f.size() == 4 ? number(f.at(3)) : std::nullopt;
            if (!factor || !raw || !converted) {
                bad(QStringLiteral("性别 | 量表序号 | 原始分 | 转换分"));
                continue;
            }
            // The scale number is checked before inventoryEntries uses it to bound the raw score.
            // An out-of-range scale would otherwise give a bound of 0.
            QString why = firstOutOfRange({outOfRange(QStringLiteral("量表序号"), *factor, 1, inventoryScales),
                                           outOfRange(QStringLiteral("转换分"), *converted, minTScore, maxTScore)});
            if (why.isEmpty())
                why = outOfRange(QStringLiteral("原始分"), *raw, 0, inventoryEntries(*factor));
            // The raw score must be a whole number, for example 12 and not 12.5.
            if (why.isEmpty() && *raw != std::trunc(*raw))
                why = QStringLiteral("原始分 %1 应为整数").arg(*raw);
            if (!why.isEmpty()) {
                source->error(line.at, why);
                continue;
            }
            source->conversions.push_back({line.at, f.at(0), *factor, *raw, *converted});
        } else { // mmpi-conversion-linear
            const auto factor = f.size() == 5 ? integer(f.at(1)) : std::nullopt;
            const auto top = f.size() == 5 ? integer(f.at(2)) : std::nullopt;
            const auto mean = f.size() == 5 ? number(f.at(3)) : std::nullopt;
            const auto sd = f.size() == 5 ? number(f.at(4)) : std::nullopt;
            // A negative top or a non-positive sd is refused together with the layout errors. This
            // also keeps the division in tScore away from zero.
            if (!factor || !top || !mean || !sd || *top < 0 || *sd <= 0) {
                bad(QStringLiteral("性别 | 量表序号 | 最高原始分 | 平均数 | 标准差(大于0)"));
                continue;
            }
            // Checked before the rows are generated: the highest raw score bounds their number.
            QString why = outOfRange(QStringLiteral("量表序号"), *factor, 1, inventoryScales);
            if (why.isEmpty())
                why = firstOutOfRange(
                    {outOfRange(QStringLiteral("最高原始分"), *top, 0, inventoryEntries(*factor)),
                     outOfRange(QStringLiteral("平均数"), *mean, 0, inventoryEntries(*factor)),
                     outOfRange(QStringLiteral("标准差"), *sd, minSd, maxSd)});
            // T = 50 + 10 (raw - mean) / sd, rounded to a whole number, for raw 0 .. top.
            auto tScore = [&](int raw) { return 50 + 10 * (raw - *mean) / *sd; };
            // T is linear in raw, so checking raw 0 and top bounds every generated row. With mean
            // 10, sd 5 and top 20, T runs from 30 to 70 over 21 rows.
            if (why.isEmpty())
                why = firstOutOfRange({outOfRange(QStringLiteral("原始分 0 的 T 分"), tScore(0), minTScore, maxTScore),
                                       outOfRange(QStringLiteral("原始分 %1 的 T 分").arg(*top), tScore(*top),
                                                  minTScore, maxTScore)});
            if (!why.isEmpty()) {
                source->error(line.at, why);
                continue;
            }
            for (int raw = 0; raw <= *top; ++raw)
                source->conversions.push_back(
                    {line.at, f.at(0), *factor, double(raw), double(qRound(tScore(raw)))});
        }
    }
}

bool isTableSection(const QString& kind)
{
    return kind == QLatin1String("average-sd") || kind == QLatin1String("mmpi-conversion") ||
           kind == QLatin1String("mmpi-conversion-linear");
}

// Sections are sorted by kind first. The header is then read, followed by items, pictures, factors
// and norms in that order: factor lists are checked against the number of item rows, and "*" norms
// need the test name.
void readTestUnit(const Unit& unit, const QString& root, BankSource* source)
{
    const Section* headerSection = nullptr;
    std::map<QString, OptionSet> optionSets;
    std::vector<const Section*> itemSections, factorSections, normSections;
    for (const Section& section : unit.sections) {
        if (section.kind == QLatin1String("test")) {
            // A second [test] is reported and the first one is kept.
            if (headerSection)
                source->error(section.at, QStringLiteral("一个测试只能有一个 [test] 节（另一个在 %1）")
                                              .arg(headerSection->at.where()));
            else
                headerSection = &section;
        } else if (section.kind == QLatin1String("options")) {
            if (optionSets.count(section.argument))
                source->error(section.at, QStringLiteral("选项组“%1”重复定义").arg(section.argument));
            // A repeated set name is reported, and the later definition replaces the earlier one.
            optionSets[section.argument] = readOptions(section, source);
        } else if (section.kind == QLatin1String("items")) {
            itemSections.push_back(&section);
        } else if (section.kind == QLatin1String("factors")) {
            factorSections.push_back(&section);
        } else if (section.kind == QLatin1String("norms")) {
            normSections.push_back(&section);
        } else if (isTableSection(section.kind)) {
            // Table sections in a test file are added to the shared tables, not to this test.
            readTableSection(section, source);
        } else {
            source->error(section.at, QStringLiteral("未知的节 [%1]").arg(section.kind));
        }
    }
    if (!headerSection) {
        source->error(unit.at, QStringLiteral("缺少 [test] 节"));
        // Without a header nothing else in the unit is read, so no test is added.
        return;
    }
    Header header;
    // The test is built even if the header had errors; those errors are already recorded.
    readHeader(*headerSection, true, &header, source);
    SourceTest test;
    test.at = headerSection->at;
    test.fields = header.fields;
    test.id = header.id;
    test.parent = header.parent;
    test.name = header.name;
    test.optionCount = header.optionCount;
    test.maxAverage = header.maxAverage;
    test.ageMin = header.ageMin;
    test.ageMax = header.ageMax;
    test.sex = header.sex;
    test.description = header.description;
    // Factor and norm rows default to the test's age and sex; a wrong header is reported once,
    // not again on every row that inherits it.
    const bool headerSex = test.sex == QStringLiteral("男") || test.sex == QStringLiteral("女") ||
                           test.sex == QStringLiteral("男女");
    const QString rowSex = headerSex ? test.sex : QStringLiteral("男女");
    // When the header's ages are reversed, rows fall back to 0 to 1200.
    const int rowAgeMin = test.ageMin <= test.ageMax ? test.ageMin : 0;
    const int rowAgeMax = test.ageMin <= test.ageMax ? test.ageMax : 1200;

    // Item rows written, refused ones included: a factor's list is checked against these here,
    // so that one bad item row is not reported again on every factor that names it.
    int itemRows = 0;
    for (const Section* section : itemSections) {
        // The default layout is "topid | toplr". Each [items] section starts again from it.
        QList<int> columns{TopId, TopText};
        bool started = false;
        for (const Line& line : section->lines) {
            // The prefix is matched case-sensitively, and mid(8) removes exactly "columns:".
            if (line.text.startsWith(QLatin1String("columns:"))) {
                if (started) {
                    source->error(line.at, QStringLiteral("columns: 必须写在题目行之前"));
                    continue;
                }
                columns.clear();
                for (const QString& name : splitSourceRow(line.text.mid(8))) {
                    const int column = itemColumn(name);
                    if (column < 0)
                        source->error(line.at, QStringLiteral("未知的题目列“%1”").arg(name));
                    else if (columns.contains(column))
                        source->error(line.at, QStringLiteral("题目列“%1”重复").arg(name));
                    else
                        columns << column;
                }
                if (!columns.contains(TopId))
                    source->error(line.at, QStringLiteral("columns: 必须含有 topid 列"));
                continue;
            }
            started = true;
            // Counted before the field checks, so a refused row still takes up a number.
            ++itemRows;
            const QStringList fields = splitSourceRow(line.text);
            // The count must equal columns: exactly. An unescaped "|" in the text adds a field and
            // is caught here.
            if (fields.size() != columns.size()) {
                source->error(
                    line.at,
                    QStringLiteral("这一行有 %1 个字段，columns: 规定了 %2 个（文字中的“|”请写成“\\|”）")
                        .arg(fields.size())
                        .arg(columns.size()));
                continue;
            }
            SourceItem item;
            item.at = line.at;
            QString setName;
            bool setGiven = false;
            std::array<std::optional<QString>, 10> texts;
            std::array<std::optional<double>, 10> scores;
            bool ok = true;
            for (int c = 0; c < columns.size(); ++c) {
                const QString& value = fields.at(c);
                const int column = columns.at(c);
                if (column == TopId) {
                    const auto topid = integer(value);
                    if (!topid) {
                        source->error(line.at, QStringLiteral("题号“%1”不是整数").arg(value));
                        ok = false;
                    } else {
                        item.number = *topid;
                    }
                } else if (column == TopText) {
                    item.text = value;
                } else if (column == OptionCount) {
                    // An empty cell leaves the item's option count unset, not zero.
                    if (value.isEmpty())
                        continue;
                    item.optionCount = integer(value);
                    if (!item.optionCount) {
                        source->error(line.at, QStringLiteral("选项数“%1”不是整数").arg(value));
                        ok = false;
                    } else if (const QString why = BankLimits::outOfRange(QStringLiteral("选项数"), *item.optionCount, 0,
                                                                          BankLimits::maxOptions);
                               !why.isEmpty()) {
                        source->error(line.at, why);
                        ok = false;
                    }
                } else if (column == OptionSetName) {
                    setName = value;
                    setGiven = true;
                } else if (column == Picture) {
                    item.pictureSource = value;
                } else if (column < 10) {
                    // An empty text or score cell does not override what the option set gives.
                    if (!value.isEmpty())
                        texts[column] = value;
                } else if (!value.isEmpty()) {
                    QString why;
                    scores[column - 10] = optionScore(
                        value, QStringLiteral("%1 列的分数").arg(QString::fromLatin1(kScoreColumns[column - 10])), &why);
                    if (!scores[column - 10]) {
                        source->error(line.at, why);
                        ok = false;
                    }
                }
            }
            // One bad cell drops the whole row.
            if (!ok)
                continue;
            // The option set gives the defaults; the item's own columns override them.
            const OptionSet* set = nullptr;
            // An empty options cell, like a missing column, falls back to the set defined as
            // [options] with no name, if there is one.
            if (setGiven && !setName.isEmpty()) {
                auto found = optionSets.find(setName);
                if (found == optionSets.end()) {
                    source->error(line.at, QStringLiteral("选项组“%1”没有定义").arg(setName));
                    continue;
                }
                set = &found->second;
            } else if (optionSets.count(QString())) {
                set = &optionSets.at(QString());
            }
            // Option k comes from the set and is then overridden by the item's own cell. With a
            // four-option set and only ec filled on the item, the first four options come from the
            // set and the fifth has a score but no text.
            for (int k = 0; k < 10; ++k) {
                if (set && k < int(set->options.size())) {
                    item.texts[k] = set->options[k].first;
                    item.scores[k] = set->options[k].second;
                }
                if (texts[k])
                    item.texts[k] = texts[k];
                if (scores[k])
                    item.scores[k] = scores[k];
            }
            test.items.push_back(item);
        }
    }

    // Pictures: an image file next to the source, or a figure the compiler draws.
    for (SourceItem& item : test.items) {
        if (item.pictureSource.isEmpty())
            continue;
        // A source starting with "matrix" is drawn. Any other source is a file path relative to
        // the folder of the item's own source file.
        if (item.pictureSource.startsWith(QLatin1String("matrix"))) {
            MatrixFigure figure;
            QString why;
            if (!parseMatrixFigure(item.pictureSource, &figure, &why)) {
                source->error(item.at, QStringLiteral("第%1题的图形描述有误: %2").arg(item.number).arg(why));
                continue;
            }
            // Without an option count, the leading options that have a text are counted. At most 8
            // candidates are drawn.
            int candidates = item.optionCount.value_or(0);
            if (candidates == 0)
                while (candidates < 10 && item.texts[candidates])
                    ++candidates;
            // The answer is checked with the items; an impossible one draws candidate 1 meanwhile.
            const double written = item.scores[0].value_or(1);
            const int answer = written >= 1 && written <= 10 ? int(written) : 1;
            // The last argument combines the test id and the item number: test 12, item 5 gives
            // 12005.
            item.picture =
                drawMatrixFigure(figure, answer, std::clamp(candidates, 1, 8), test.id * 1000 + item.number);
        } else {
            const QString path =
                QFileInfo(QDir(root).filePath(item.at.file)).dir().filePath(item.pictureSource);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                source->error(
                    item.at,
                    QStringLiteral("第%1题的图片文件“%2”无法读取").arg(item.number).arg(item.pictureSource));
                continue;
            }
            // The bytes are kept even when the check below reports them.
            item.picture = file.readAll();
            if (!looksLikePicture(item.picture))
                source->error(item.at, QStringLiteral("第%1题的图片文件“%2”不是 PNG、BMP 或 JPEG 图片")
                                           .arg(item.number)
                                           .arg(item.pictureSource));
        }
    }

    for (const Section* section : factorSections) {
        // Each section starts again from the test's ages and sex. Directives last until the end of
        // their own section.
        int ageMin = rowAgeMin, ageMax = rowAgeMax;
        QString sex = rowSex;
        for (const Line& line : section->lines) {
            if (directive(line, &ageMin, &ageMax, &sex, source))
                continue;
            const QStringList fields = splitSourceRow(line.text);
            if (fields.size() != 2) {
                source->error(line.at, QStringLiteral("因子行应为“因子名 | ,题号,题号,”"));
                continue;
            }
            SourceFactor factor{line.at, fields.at(0), {}, {}, ageMin, ageMax, sex};
            QString why;
            // Numbers are checked against every item row written, including refused ones, so a
            // factor is not blamed for a row that was already reported.
            if (!itemList(fields.at(1), itemRows, &factor.itemList, &factor.items, &why)) {
                // Picks the word that joins the factor name to the reason, based on the kind of
                // message.
                const bool aboutTheList = why.startsWith(QStringLiteral("题目列表含有"));
                source->error(line.at, QStringLiteral("因子“%1”%2%3")
                                           .arg(factor.name, aboutTheList ? QStringLiteral("的") : QStringLiteral(": "), why));
                continue;
            }
            test.factors.push_back(factor);
        }
    }

    for (const Section* section : normSections) {
        int ageMin = rowAgeMin, ageMax = rowAgeMax;
        QString sex = rowSex;
        for (const Line& line : section->lines) {
            if (directive(line, &ageMin, &ageMax, &sex, source))
                continue;
            const QStringList fields = splitSourceRow(line.text);
            if (fields.size() != 4) {
                source->error(line.at, QStringLiteral("常模行应为“名称 | 下限 | 上限 | 解释”"));
                continue;
            }
            const auto min = number(fields.at(1));
            const auto max = number(fields.at(2));
            if (!min || !max) {
                source->error(line.at, QStringLiteral("常模“%1”的分数界限“%2”“%3”不是数字")
                                           .arg(fields.at(0), fields.at(1), fields.at(2)));
                continue;
            }
            // Only the bound with the larger magnitude is tested; if it fits, so does the other.
            // Min -5 and max 99999 test 99999.
            const QString why = BankLimits::outOfRange(QStringLiteral("分数界限"), std::abs(*min) > std::abs(*max) ? *min : *max,
                                                       -BankLimits::maxNormBound, BankLimits::maxNormBound);
            if (!why.isEmpty()) {
                source->error(line.at, QStringLiteral("常模“%1”的").arg(fields.at(0)) + why);
                continue;
            }
            // "*" stands for the test's own name: the band of the total score.
            const QString name = fields.at(0) == QLatin1String("*") ? test.name : fields.at(0);
            test.norms.push_back({line.at, name, *min, *max, ageMin, ageMax, sex, fields.at(3)});
        }
    }
    source->tests.push_back(std::move(test));
}

void readCatalogueUnit(const Unit& unit, BankSource* source)
{
    for (const Section& section : unit.sections) {
        // Table sections are also allowed in the catalogue.
        if (isTableSection(section.kind)) {
            readTableSection(section, source);
            continue;
        }
        if (section.kind != QLatin1String("category")) {
            source->error(
                section.at,
                QStringLiteral("catalogue.txt 中只能有 [category] 节，而不是 [%1]").arg(section.kind));
            continue;
        }
        Header header;
        readHeader(section, false, &header, source);
        // A category is stored even if its header had errors, which are already recorded.
        source->categories.push_back({section.at, header.fields, header.id, header.parent, header.name,
                                      header.ageMin, header.ageMax, header.sex, header.description});
    }
}

QStringList textFiles(const QString& folder)
{
    QStringList files;
    // Only plain files ending in .txt, sorted by name. This fixes the order in which a test's
    // files are joined and the tables are read.
    for (const QFileInfo& info :
         QDir(folder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
        files << info.filePath();
    return files;
}

} // namespace

QString SourcePlace::text() const
{
    return where() + QStringLiteral(": ");
}

QString SourcePlace::where() const
{
    return line > 0 ? QStringLiteral("%1 第%2行").arg(file).arg(line) : file;
}

QStringList splitSourceRow(const QString& line)
{
    QStringList fields;
    QString current;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // The backslash pair is kept intact until unescape, so "\|" is not taken as a separator.
        // "a\|b | 3" gives "a|b" and "3".
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            current += c;
            current += line.at(++i);
            continue;
        }
        if (c == QLatin1Char('|')) {
            fields << unescape(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    // The text after the last separator always forms a field, so an empty line gives one empty
    // field.
    fields << unescape(current.trimmed());
    return fields;
}

BankSource readBankSource(const QString& input)
{
    BankSource source;
    // Absolute, so that messages name files relative to the source folder however it was given.
    const QString folder = QDir(input).absolutePath();
    const QDir root(folder);
    if (!root.exists()) {
        source.errors << QStringLiteral("源文件夹不存在: %1").arg(input);
        return source;
    }
    // The catalogue is read first, then tests/ and tables/. Table rows from all three are
    // collected in the same lists.
    const QString catalogue = root.filePath(QStringLiteral("catalogue.txt"));
    if (!QFile::exists(catalogue)) {
        // Every test names its category there; without it nothing else can be checked.
        source.errors << QStringLiteral("%1: 缺少目录文件 catalogue.txt").arg(input);
        return source;
    }
    if (const auto unit = readUnit(UnitKind::Catalogue, folder, {catalogue}, &source))
        readCatalogueUnit(*unit, &source);

    const QDir tests(root.filePath(QStringLiteral("tests")));
    for (const QFileInfo& info :
         tests.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QStringList files;
        // Each folder under tests/ is one test made from its .txt files. Each .txt file directly
        // under tests/ is a test of its own. Other files and folders without text files are
        // skipped.
        if (info.isDir())
            files = textFiles(info.filePath());
        else if (info.suffix() == QLatin1String("txt"))
            files << info.filePath();
        if (files.isEmpty())
            continue;
        if (const auto unit = readUnit(UnitKind::Test, folder, files, &source))
            readTestUnit(*unit, folder, &source);
    }

    for (const QString& file : textFiles(root.filePath(QStringLiteral("tables")))) {
        const auto unit = readUnit(UnitKind::Tables, folder, {file}, &source);
        if (!unit)
            continue;
        for (const Section& section : unit->sections) {
            if (isTableSection(section.kind))
                readTableSection(section, &source);
            else
                source.error(
                    section.at,
                    QStringLiteral(
                        "tables/ 中只能有 [average-sd]、[mmpi-conversion]、[mmpi-conversion-linear] 节"));
        }
    }
    return source;
}
