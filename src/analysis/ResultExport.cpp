// The raw data export, read page by page so that 100,000 results need little memory.
#include "ResultExport.h"

#include "SavFile.h"
#include "data/Database.h"
#include "data/SpreadsheetFile.h"
#include "querybuilder/TZTQueryEx.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <map>
#include <vector>

namespace {

struct FactorKey {
    QString test;
    QString factor;
    bool operator==(const FactorKey& o) const { return test == o.test && factor == o.factor; }
};

size_t qHash(const FactorKey& k, size_t seed = 0)
{
    return ::qHash(k.test, seed) ^ ::qHash(k.factor, seed + 1);
}

// One result of a page with its factor scores and item scores.
struct Row {
    QVariantList fixed;
    QHash<int, double> factors; // column index → score
    std::map<int, double> items;
};

const QString filterSql = QStringLiteral(" from jg left join username on jg.userid=username.id");

QString whereClause(const ExportRequest& r)
{
    QStringList parts;
    if (!r.testName.isEmpty())
        parts << QStringLiteral("jg.hmna=:t");
    if (!r.condition.trimmed().isEmpty())
        parts << QStringLiteral("(") + r.condition.trimmed() + QStringLiteral(")");
    return parts.isEmpty() ? QString() : QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
}

QVariantList params(const ExportRequest& r)
{
    return r.testName.isEmpty() ? QVariantList{} : QVariantList{r.testName};
}

// "题号：12" → 12; 0 when the text holds no item number.
int itemNumber(const QString& topid)
{
    QString digits;
    for (const QChar c : topid)
        if (c.isDigit())
            digits += c;
    return digits.toInt();
}

QVariant numberOrNull(const QVariant& v)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

} // namespace

bool ResultExport::formatForPath(const QString& path, Format* format)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        *format = Format::Xlsx;
    else if (suffix == QLatin1String("csv"))
        *format = Format::Csv;
    else if (suffix == QLatin1String("sav"))
        *format = Format::Sav;
    else
        return false;
    return true;
}

QString ResultExport::fileDialogFilter()
{
    return SpreadsheetFile::fileDialogFilter() + QStringLiteral(";;SPSS数据文件（*.sav）");
}

void ResultExport::configureQuery(TZTQueryEx& query)
{
    query.clearFields();
    query.setCaption(QStringLiteral("导出条件"));
    query.setTabNameHasbracket(false);
    const QString jg = QStringLiteral("jg");
    const QString user = QStringLiteral("username");
    query.addField(jg, QStringLiteral("id"), TFieldType::Integer, QStringLiteral("测试ID"));
    query.addField(jg, QStringLiteral("userid"), TFieldType::String, QStringLiteral("用户ID"));
    query.addField(jg, QStringLiteral("username"), TFieldType::String, QStringLiteral("用户姓名"));
    query.addField(user, QStringLiteral("xb"), TFieldType::String, QStringLiteral("性别"));
    query.addField(user, QStringLiteral("csdate"), TFieldType::Date, QStringLiteral("出生日期"));
    query.addField(user, QStringLiteral("TESTGROU"), TFieldType::String, QStringLiteral("测试分组"));
    query.addField(jg, QStringLiteral("timeing"), TFieldType::Date, QStringLiteral("测试时间")).setHoldsDateTimes(true);
    query.addField(jg, QStringLiteral("hmna"), TFieldType::String, QStringLiteral("测试项目"));
    query.addField(jg, QStringLiteral("sumcount"), TFieldType::Float, QStringLiteral("总分"));
}

QStringList ResultExport::fixedCaptions()
{
    return {QStringLiteral("测试ID"),   QStringLiteral("用户ID"),   QStringLiteral("姓名"),
            QStringLiteral("性别"),     QStringLiteral("出生日期"), QStringLiteral("测试分组"),
            QStringLiteral("测试项目"), QStringLiteral("测试时间"), QStringLiteral("总分"),
            QStringLiteral("平均分"),   QStringLiteral("结论")};
}

QStringList ResultExport::fixedVariableNames()
{
    return {QStringLiteral("result_id"), QStringLiteral("subject_id"), QStringLiteral("name"),
            QStringLiteral("sex"),       QStringLiteral("birth_date"), QStringLiteral("test_group"),
            QStringLiteral("test"),      QStringLiteral("test_time"),  QStringLiteral("total"),
            QStringLiteral("average"),   QStringLiteral("conclusion")};
}

QString ResultExport::resultSql(const ExportRequest& request)
{
    // The subject's current data where the subject still exists; the name stored with the
    // result otherwise.
    return QStringLiteral("select jg.id as id, jg.userid as userid, coalesce(username.name, jg.username) as name,"
                          " username.xb as xb, username.csdate as csdate, username.testgrou as testgroup,"
                          " jg.hmna as hmna, jg.timeing as timeing, jg.sumcount as sumcount,"
                          " jg.avgcount as avgcount, jg.type as conclusion")
           + filterSql + whereClause(request);
}

namespace {

// Writes the rows to one of the three formats.
class Sink {
public:
    virtual ~Sink() = default;
    virtual bool begin(const QStringList& factorCaptions, const QList<int>& itemNumbers, long rows) = 0;
    virtual bool row(const Row& row) = 0;
    // Called once all result rows are written, for the item scores of a workbook or CSV.
    virtual bool beginItems() { return true; }
    virtual bool itemRow(const Row&) { return true; }
    virtual bool wantsItemPass() const { return false; }
    virtual bool finish() = 0;
    virtual QString error() const = 0;
    virtual QStringList files() const = 0;
};

class SpreadsheetSink : public Sink {
public:
    SpreadsheetSink(const QString& path, SpreadsheetFile::Format format, bool items)
        : m_path(path), m_format(format), m_items(items)
    {
    }
    bool begin(const QStringList& factorCaptions, const QList<int>& itemNumbers, long) override
    {
        m_factorCount = int(factorCaptions.size());
        m_itemNumbers = itemNumbers;
        return m_file.open(m_path, m_format)
               && m_file.addSheet(ResultExport::resultSheetName(), ResultExport::fixedCaptions() + factorCaptions);
    }
    bool row(const Row& row) override
    {
        QVariantList cells = row.fixed;
        for (int i = 0; i < m_factorCount; ++i) {
            const auto it = row.factors.constFind(i);
            cells << (it == row.factors.constEnd() ? QVariant() : QVariant(*it));
        }
        return m_file.addRow(cells);
    }
    bool wantsItemPass() const override { return m_items; }
    bool beginItems() override
    {
        QStringList headings{QStringLiteral("测试ID"), QStringLiteral("用户ID"), QStringLiteral("姓名"),
                             QStringLiteral("测试项目")};
        for (const int n : std::as_const(m_itemNumbers))
            headings << QStringLiteral("题%1").arg(n);
        return m_file.addSheet(ResultExport::itemSheetName(), headings);
    }
    bool itemRow(const Row& row) override
    {
        QVariantList cells{row.fixed.at(0), row.fixed.at(1), row.fixed.at(2), row.fixed.at(6)};
        for (const int n : std::as_const(m_itemNumbers)) {
            const auto it = row.items.find(n);
            cells << (it == row.items.end() ? QVariant() : QVariant(it->second));
        }
        return m_file.addRow(cells);
    }
    bool finish() override { return m_file.finish(); }
    QString error() const override { return m_file.errorString(); }
    QStringList files() const override
    {
        QStringList out{m_path};
        if (m_items && m_format == SpreadsheetFile::Format::Csv)
            out << SpreadsheetFile::sheetPath(m_path, m_format, 1, ResultExport::itemSheetName());
        return out;
    }

private:
    QString m_path;
    SpreadsheetFile::Format m_format;
    bool m_items;
    SpreadsheetFile m_file;
    int m_factorCount = 0;
    QList<int> m_itemNumbers;
};

// SPSS has one data set per file: the item scores follow the factor scores in the same row.
class SavSink : public Sink {
public:
    SavSink(const QString& path, const QList<int>& textWidths) : m_path(path), m_widths(textWidths) {}
    bool begin(const QStringList& factorCaptions, const QList<int>& itemNumbers, long rows) override
    {
        const QStringList names = ResultExport::fixedVariableNames();
        const QStringList labels = ResultExport::fixedCaptions();
        const QList<SavFile::Kind> kinds{SavFile::Kind::Integer, SavFile::Kind::Text,     SavFile::Kind::Text,
                                         SavFile::Kind::Text,   SavFile::Kind::Date,     SavFile::Kind::Text,
                                         SavFile::Kind::Text,   SavFile::Kind::DateTime, SavFile::Kind::Number,
                                         SavFile::Kind::Number, SavFile::Kind::Text};
        for (int i = 0; i < names.size(); ++i)
            m_file.addVariable(names.at(i), labels.at(i), kinds.at(i), m_widths.value(i));
        m_factorCount = int(factorCaptions.size());
        for (int i = 0; i < m_factorCount; ++i)
            m_file.addVariable(QStringLiteral("F%1").arg(i + 1), factorCaptions.at(i), SavFile::Kind::Number);
        m_itemNumbers = itemNumbers;
        for (const int n : itemNumbers)
            m_file.addVariable(QStringLiteral("I%1").arg(n), QStringLiteral("题%1").arg(n), SavFile::Kind::Number);
        return m_file.open(m_path, rows);
    }
    bool row(const Row& row) override
    {
        QVariantList values = row.fixed;
        for (int i = 0; i < m_factorCount; ++i) {
            const auto it = row.factors.constFind(i);
            values << (it == row.factors.constEnd() ? QVariant() : QVariant(*it));
        }
        for (const int n : std::as_const(m_itemNumbers)) {
            const auto it = row.items.find(n);
            values << (it == row.items.end() ? QVariant() : QVariant(it->second));
        }
        return m_file.addRow(values);
    }
    bool finish() override { return m_file.finish(); }
    QString error() const override { return m_file.errorString(); }
    QStringList files() const override { return {m_path}; }

private:
    QString m_path;
    QList<int> m_widths;
    SavFile m_file;
    int m_factorCount = 0;
    QList<int> m_itemNumbers;
};

} // namespace

ResultExport::Outcome ResultExport::write(const QString& path, const ExportRequest& request, const Progress& progress)
{
    Outcome out;
    Format format;
    if (!formatForPath(path, &format)) {
        out.error = QStringLiteral("不支持的文件类型：%1（应为 .xlsx、.csv 或 .sav）").arg(path);
        return out;
    }
    const Dialect& dialect = m_db.dialect();
    const QString where = whereClause(request);
    const QVariantList args = params(request);
    std::unique_ptr<Sink> sink;
    try {
        // How many, and the longest texts (a .sav declares its text widths up front).
        QSqlQuery sizes = m_db.run(
            QStringLiteral("select count(*), max(length(jg.userid)), max(length(coalesce(username.name, jg.username))),"
                           " max(length(username.xb)), max(length(username.testgrou)), max(length(jg.hmna)),"
                           " max(length(jg.type))")
                + filterSql + where,
            args);
        sizes.next();
        const int total = sizes.value(0).toInt();
        if (total == 0)
            return out;
        // Widths by fixed column position; numbers and dates need none.
        QList<int> widths(fixedCaptions().size(), 0);
        widths[1] = sizes.value(1).toInt();
        widths[2] = sizes.value(2).toInt();
        widths[3] = sizes.value(3).toInt();
        widths[5] = sizes.value(4).toInt();
        widths[6] = sizes.value(5).toInt();
        widths[10] = sizes.value(6).toInt();

        // The factor columns: per test, in the order the factors were stored.
        struct FactorColumn {
            FactorKey key;
            qlonglong first;
        };
        std::vector<FactorColumn> factorColumns;
        {
            QSqlQuery q = m_db.run(QStringLiteral("select jg.hmna, jgmx.hmna, min(jgmx.id)")
                                       + QStringLiteral(" from jg inner join jgmx on jg.id=jgmx.jgid left join username"
                                                        " on jg.userid=username.id")
                                       + where + QStringLiteral(" group by jg.hmna, jgmx.hmna"),
                                   args);
            while (q.next())
                factorColumns.push_back({{q.value(0).toString(), q.value(1).toString()}, q.value(2).toLongLong()});
        }
        std::sort(factorColumns.begin(), factorColumns.end(), [](const FactorColumn& a, const FactorColumn& b) {
            return a.key.test != b.key.test ? a.key.test < b.key.test : a.first < b.first;
        });
        QHash<FactorKey, int> factorIndex;
        QStringList factorCaptions;
        const bool oneTest = !request.testName.isEmpty();
        for (const FactorColumn& c : factorColumns) {
            factorIndex.insert(c.key, int(factorCaptions.size()));
            factorCaptions << (oneTest ? c.key.factor : c.key.test + QLatin1Char('/') + c.key.factor);
        }
        QList<int> itemNumbers;
        if (request.items) {
            QSqlQuery q = m_db.run(QStringLiteral("select distinct jgmxx.topid")
                                       + QStringLiteral(" from jg inner join jgmxx on jg.id=jgmxx.jgid left join username"
                                                        " on jg.userid=username.id")
                                       + where,
                                   args);
            QSet<int> numbers;
            while (q.next())
                if (const int n = itemNumber(q.value(0).toString()); n > 0)
                    numbers.insert(n);
            itemNumbers = QList<int>(numbers.begin(), numbers.end());
            std::sort(itemNumbers.begin(), itemNumbers.end());
        }

        if (format == Format::Sav)
            sink = std::make_unique<SavSink>(path, widths);
        else
            sink = std::make_unique<SpreadsheetSink>(
                path, format == Format::Csv ? SpreadsheetFile::Format::Csv : SpreadsheetFile::Format::Xlsx,
                request.items);
        if (!sink->begin(factorCaptions, itemNumbers, total)) {
            out.error = sink->error();
            return out;
        }

        const QString pageSql = dialect.pageStatement(resultSql(request), QStringLiteral("id"), Qt::AscendingOrder,
                                                      true, pageSize);
        const QString firstPageSql = dialect.pageStatement(resultSql(request), QStringLiteral("id"),
                                                           Qt::AscendingOrder, false, pageSize);
        // One pass over the results; a second one for the item sheet of a workbook or CSV.
        const auto pass = [&](bool itemSheet) -> bool {
            const bool withFactors = !itemSheet;
            const bool withItems = request.items && (itemSheet || format == Format::Sav);
            QVariant after;
            int done = 0;
            for (;;) {
                QVariantList pageArgs = args;
                if (after.isValid())
                    pageArgs << after;
                std::vector<Row> rows;
                QHash<int, size_t> byId;
                {
                    QSqlQuery q = m_db.run(after.isValid() ? pageSql : firstPageSql, pageArgs);
                    while (q.next()) {
                        Row row;
                        row.fixed = {q.value(0).toInt(),
                                     q.value(1),
                                     q.value(2),
                                     q.value(3),
                                     q.value(4).isNull() ? QVariant() : QVariant(variantToDate(q.value(4))),
                                     q.value(5),
                                     q.value(6),
                                     q.value(7).isNull() ? QVariant() : QVariant(variantToDateTime(q.value(7))),
                                     numberOrNull(q.value(8)),
                                     numberOrNull(q.value(9)),
                                     q.value(10)};
                        byId.insert(q.value(0).toInt(), rows.size());
                        rows.push_back(std::move(row));
                    }
                }
                if (rows.empty())
                    return true;
                const int first = rows.front().fixed.at(0).toInt();
                const int last = rows.back().fixed.at(0).toInt();
                if (withFactors) {
                    QSqlQuery q = m_db.run(QStringLiteral("select jgid, hmna, sumcount from jgmx where jgid>=:a and"
                                                          " jgid<=:b order by jgid, id"),
                                           {first, last});
                    while (q.next()) {
                        const auto it = byId.constFind(q.value(0).toInt());
                        if (it == byId.constEnd() || q.value(2).isNull())
                            continue;
                        Row& row = rows[*it];
                        const int column =
                            factorIndex.value({row.fixed.at(6).toString(), q.value(1).toString()}, -1);
                        if (column >= 0)
                            row.factors.insert(column, q.value(2).toDouble());
                    }
                }
                if (withItems) {
                    QSqlQuery q = m_db.run(QStringLiteral("select jgid, topid, sorc from jgmxx where jgid>=:a and"
                                                          " jgid<=:b order by jgid, id"),
                                           {first, last});
                    while (q.next()) {
                        const auto it = byId.constFind(q.value(0).toInt());
                        if (it == byId.constEnd() || q.value(2).isNull())
                            continue;
                        if (const int n = itemNumber(q.value(1).toString()); n > 0)
                            rows[*it].items[n] = q.value(2).toDouble();
                    }
                }
                for (const Row& row : rows)
                    if (!(itemSheet ? sink->itemRow(row) : sink->row(row)))
                        return false;
                done += int(rows.size());
                if (progress && !progress(itemSheet ? total : done, total)) {
                    out.error = QStringLiteral("导出已取消。");
                    return false;
                }
                after = last;
                if (int(rows.size()) < pageSize)
                    return true;
            }
        };
        if (!pass(false) || (sink->wantsItemPass() && (!sink->beginItems() || !pass(true)))) {
            if (out.error.isEmpty())
                out.error = sink->error();
            return out;
        }
        if (!sink->finish()) {
            out.error = sink->error();
            return out;
        }
        out.written = true;
        out.results = total;
        out.files = sink->files();
    } catch (const DbError& e) {
        out.error = QStringLiteral("读取测试结果失败：%1").arg(e.message());
    }
    return out;
}
