// The raw data export, read page by page so that 100,000 results need little memory.
#include "ResultExport.h"

#include "SavFile.h"
#include "data/Database.h"
#include "data/SpreadsheetFile.h"
#include "querybuilder/TZTQueryEx.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace {

// One result of a page with its factor scores and item scores.
struct Row {
    QVariantList fixed;
    std::vector<std::pair<int, double>> factors; // column (while reading: factor key) and score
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
        const qsizetype fixed = cells.size();
        cells.resize(fixed + m_factorCount);
        for (const auto& [column, score] : row.factors)
            cells[fixed + column] = score;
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
        const qsizetype fixed = values.size();
        values.resize(fixed + m_factorCount);
        for (const auto& [column, score] : row.factors)
            values[fixed + column] = score;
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

namespace {

// The results as read, kept in a temporary file until the factor columns are all known: the
// factor columns come from the stored factor rows themselves, so the file's headings can only
// be written once every result has been read. One read of the database instead of a scan of
// every factor row first, and memory stays small however many results there are.
class SpillFile {
public:
    bool open() { return m_file.open(); }
    QString errorString() const { return m_file.errorString(); }

    // One page of results as one block: its length, then its rows.
    bool write(const std::vector<Row>& rows)
    {
        m_block.clear();
        put(quint32(rows.size()));
        for (const Row& row : rows) {
            for (const QVariant& v : row.fixed)
                putCell(v);
            put(quint32(row.factors.size()));
            for (const auto& [key, score] : row.factors) {
                put(qint32(key));
                put(score);
            }
            put(quint32(row.items.size()));
            for (const auto& [number, score] : row.items) {
                put(qint32(number));
                put(score);
            }
        }
        const quint64 size = quint64(m_block.size());
        return m_file.write(reinterpret_cast<const char*>(&size), sizeof size) == qint64(sizeof size)
               && m_file.write(m_block) == m_block.size();
    }
    // Back to the first block once all are written.
    bool rewind() { return m_file.flush() && m_file.seek(0); }
    // The rows of the next block; false at a damaged block (an empty list at the end).
    bool read(std::vector<Row>* rows, int fixedCount)
    {
        rows->clear();
        quint64 size = 0;
        const qint64 got = m_file.read(reinterpret_cast<char*>(&size), sizeof size);
        if (got == 0)
            return true;
        if (got != qint64(sizeof size) || size > quint64(std::numeric_limits<int>::max()))
            return false;
        m_block = m_file.read(qint64(size));
        if (quint64(m_block.size()) != size)
            return false;
        m_at = m_block.constData();
        m_end = m_at + m_block.size();
        m_ok = true;
        const quint32 count = get<quint32>();
        for (quint32 r = 0; r < count && m_ok; ++r) {
            Row row;
            row.fixed.reserve(fixedCount);
            for (int i = 0; i < fixedCount; ++i)
                row.fixed << getCell();
            const quint32 factors = get<quint32>();
            for (quint32 i = 0; i < factors && m_ok; ++i) {
                const qint32 key = get<qint32>();
                row.factors.emplace_back(key, get<double>());
            }
            const quint32 items = get<quint32>();
            for (quint32 i = 0; i < items && m_ok; ++i) {
                const qint32 number = get<qint32>();
                row.items[number] = get<double>();
            }
            rows->push_back(std::move(row));
        }
        return m_ok && m_at == m_end;
    }

private:
    enum Tag : quint8 { Null, Integer, Number, Text, Date, DateTime };

    template<typename T>
    void put(T value)
    {
        m_block.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    template<typename T>
    T get()
    {
        T value{};
        if (m_end - m_at < qsizetype(sizeof value)) {
            m_ok = false;
            return value;
        }
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    void putCell(const QVariant& v)
    {
        if (v.isNull()) {
            put(quint8(Null));
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            put(quint8(Integer));
            put(qint64(v.toLongLong()));
            break;
        case QMetaType::Double:
            put(quint8(Number));
            put(v.toDouble());
            break;
        case QMetaType::QDate:
            put(quint8(Date));
            put(qint64(v.toDate().toJulianDay()));
            break;
        case QMetaType::QDateTime: {
            const QDateTime moment = v.toDateTime();
            put(quint8(DateTime));
            put(qint64(moment.date().toJulianDay()));
            put(qint32(moment.time().msecsSinceStartOfDay()));
            break;
        }
        default: {
            const QString text = v.toString();
            put(quint8(Text));
            put(quint32(text.size()));
            m_block.append(reinterpret_cast<const char*>(text.constData()), text.size() * qsizetype(sizeof(QChar)));
        }
        }
    }
    QVariant getCell()
    {
        switch (get<quint8>()) {
        case Integer:
            return int(get<qint64>());
        case Number:
            return get<double>();
        case Date:
            return QDate::fromJulianDay(get<qint64>());
        case DateTime: {
            const QDate day = QDate::fromJulianDay(get<qint64>());
            return QDateTime(day, QTime::fromMSecsSinceStartOfDay(get<qint32>()), Qt::UTC);
        }
        case Text: {
            const qsizetype length = get<quint32>();
            if (!m_ok || (m_end - m_at) / qsizetype(sizeof(QChar)) < length) {
                m_ok = false;
                return {};
            }
            QString text(reinterpret_cast<const QChar*>(m_at), length);
            m_at += length * qsizetype(sizeof(QChar));
            return text;
        }
        default:
            return {};
        }
    }

    QTemporaryFile m_file;
    QByteArray m_block;
    const char* m_at = nullptr;
    const char* m_end = nullptr;
    bool m_ok = true;
};

// The factor columns met while reading: per test, each factor name once, with the id of its
// first stored row; the columns go by test name and, within a test, in the order the factors
// were stored.
class FactorColumns {
public:
    // The factors of one test. Results of a test store their factors in the same order, so the
    // factor at a position is looked for where the result before had it first.
    struct OfTest {
        QHash<QString, int> byName;
        std::vector<int> byPosition;
    };
    OfTest& ofTest(const QString& test) { return m_byTest[test]; }

    // The key of the factor at the given position of a result, new keys numbered as they are met.
    int key(OfTest& ofTest, size_t position, const QString& test, const QString& factor, qlonglong rowId)
    {
        int key = -1;
        if (position < ofTest.byPosition.size() && m_entries[size_t(ofTest.byPosition[position])].factor == factor) {
            key = ofTest.byPosition[position];
        } else if (const auto it = ofTest.byName.constFind(factor); it != ofTest.byName.constEnd()) {
            key = *it;
        } else {
            key = int(m_entries.size());
            m_entries.push_back({test, factor, rowId});
            ofTest.byName.insert(factor, key);
        }
        if (position >= ofTest.byPosition.size())
            ofTest.byPosition.resize(position + 1);
        ofTest.byPosition[position] = key;
        Entry& e = m_entries[size_t(key)];
        e.first = std::min(e.first, rowId);
        return key;
    }

    // Orders the columns; afterwards column(key) is the column of a key.
    void settle()
    {
        std::vector<int> order(m_entries.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const Entry& x = m_entries[size_t(a)];
            const Entry& y = m_entries[size_t(b)];
            return x.test != y.test ? x.test < y.test : x.first < y.first;
        });
        m_column.assign(order.size(), 0);
        m_order = order;
        for (size_t c = 0; c < order.size(); ++c)
            m_column[size_t(order[c])] = int(c);
    }
    int column(int key) const { return m_column[size_t(key)]; }
    QStringList captions(bool oneTest) const
    {
        QStringList out;
        for (const int key : m_order) {
            const Entry& e = m_entries[size_t(key)];
            out << (oneTest ? e.factor : e.test + QLatin1Char('/') + e.factor);
        }
        return out;
    }

private:
    struct Entry {
        QString test;
        QString factor;
        qlonglong first;
    };
    std::vector<Entry> m_entries;
    QHash<QString, OfTest> m_byTest;
    std::vector<int> m_column;
    std::vector<int> m_order;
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
    const int fixedCount = int(fixedCaptions().size());
    std::unique_ptr<Sink> sink;
    try {
        const int total = m_db.scalar(QStringLiteral("select count(*)") + filterSql + where, args).toInt();
        if (total == 0)
            return out;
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

        const QString pageSql = dialect.pageStatement(resultSql(request), QStringLiteral("id"), Qt::AscendingOrder,
                                                      true, pageSize);
        const QString firstPageSql = dialect.pageStatement(resultSql(request), QStringLiteral("id"),
                                                           Qt::AscendingOrder, false, pageSize);
        FactorColumns factors;
        // Reads every matching result page by page, in id order, and hands each page over.
        const auto readResults = [&](bool withFactors, bool withItems,
                                     const std::function<bool(std::vector<Row>&)>& page) -> bool {
            QVariant after;
            for (;;) {
                QVariantList pageArgs = args;
                if (after.isValid())
                    pageArgs << after;
                std::vector<Row> rows;
                std::vector<int> ids;
                {
                    QSqlQuery q = m_db.run(after.isValid() ? pageSql : firstPageSql, pageArgs);
                    while (q.next()) {
                        Row row;
                        const int id = q.value(0).toInt();
                        row.fixed = {id,
                                     q.value(1),
                                     q.value(2),
                                     q.value(3),
                                     q.value(4).isNull() ? QVariant() : QVariant(variantToDate(q.value(4))),
                                     q.value(5),
                                     q.value(6),
                                     q.value(7).isNull() ? QVariant() : QVariant(variantToDateTime(q.value(7), Qt::UTC)),
                                     numberOrNull(q.value(8)),
                                     numberOrNull(q.value(9)),
                                     q.value(10)};
                        ids.push_back(id);
                        rows.push_back(std::move(row));
                    }
                }
                if (rows.empty())
                    return true;
                const int first = ids.front();
                const int last = ids.back();
                // Both statements go by result id: one cursor walks the page beside them.
                if (withFactors) {
                    QSqlQuery q = m_db.run(QStringLiteral("select jgid, hmna, sumcount, id from jgmx where jgid>=:a and"
                                                          " jgid<=:b order by jgid, id"),
                                           {first, last});
                    size_t at = 0;
                    FactorColumns::OfTest* ofTest = nullptr;
                    QString test;
                    while (q.next()) {
                        const int jgid = q.value(0).toInt();
                        if (at < ids.size() && ids[at] < jgid) {
                            while (at < ids.size() && ids[at] < jgid)
                                ++at;
                            ofTest = nullptr;
                        }
                        if (at == ids.size())
                            break;
                        if (ids[at] != jgid || q.value(2).isNull())
                            continue;
                        Row& row = rows[at];
                        if (!ofTest) {
                            test = row.fixed.at(6).toString();
                            ofTest = &factors.ofTest(test);
                        }
                        const int key = factors.key(*ofTest, row.factors.size(), test, q.value(1).toString(),
                                                    q.value(3).toLongLong());
                        row.factors.emplace_back(key, q.value(2).toDouble());
                    }
                }
                if (withItems) {
                    QSqlQuery q = m_db.run(QStringLiteral("select jgid, topid, sorc from jgmxx where jgid>=:a and"
                                                          " jgid<=:b order by jgid, id"),
                                           {first, last});
                    size_t at = 0;
                    while (q.next()) {
                        const int jgid = q.value(0).toInt();
                        while (at < ids.size() && ids[at] < jgid)
                            ++at;
                        if (at == ids.size())
                            break;
                        if (ids[at] != jgid || q.value(2).isNull())
                            continue;
                        if (const int n = itemNumber(q.value(1).toString()); n > 0)
                            rows[at].items[n] = q.value(2).toDouble();
                    }
                }
                if (!page(rows))
                    return false;
                after = last;
                if (int(rows.size()) < pageSize)
                    return true;
            }
        };
        // Reading and writing count as one half of the work each.
        const auto report = [&](int doneHalves) {
            if (progress && !progress(doneHalves / 2, total)) {
                out.error = QStringLiteral("导出已取消。");
                return false;
            }
            return true;
        };

        // First the results with their factor scores (and, for SPSS, their item scores) into
        // the temporary file, the text widths and the factor columns noted on the way.
        SpillFile spill;
        if (!spill.open()) {
            out.error = QStringLiteral("无法建立导出用的临时文件：%1").arg(spill.errorString());
            return out;
        }
        QList<int> widths(fixedCount, 0);
        const QList<int> textColumns{1, 2, 3, 5, 6, 10};
        int read = 0;
        const bool itemsInRow = request.items && format == Format::Sav;
        const bool readAll = readResults(true, itemsInRow, [&](std::vector<Row>& rows) {
            for (const Row& row : rows)
                for (const int c : textColumns)
                    widths[c] = std::max(widths[c], int(row.fixed.at(c).toString().size()));
            if (!spill.write(rows)) {
                out.error = QStringLiteral("写入导出用的临时文件失败：%1").arg(spill.errorString());
                return false;
            }
            read += int(rows.size());
            return report(read);
        });
        if (!readAll)
            return out;
        factors.settle();

        if (format == Format::Sav)
            sink = std::make_unique<SavSink>(path, widths);
        else
            sink = std::make_unique<SpreadsheetSink>(
                path, format == Format::Csv ? SpreadsheetFile::Format::Csv : SpreadsheetFile::Format::Xlsx,
                request.items);
        if (!spill.rewind()) {
            out.error = QStringLiteral("写入导出用的临时文件失败：%1").arg(spill.errorString());
            return out;
        }
        // The results may have changed between the count and the read: the rows read count.
        if (!sink->begin(factors.captions(!request.testName.isEmpty()), itemNumbers, read)) {
            out.error = sink->error();
            return out;
        }
        std::vector<Row> rows;
        for (int written = 0; written < read;) {
            if (!spill.read(&rows, fixedCount) || rows.empty()) {
                out.error = QStringLiteral("读取导出用的临时文件失败。");
                return out;
            }
            for (Row& row : rows) {
                for (auto& [key, score] : row.factors)
                    key = factors.column(key);
                if (!sink->row(row)) {
                    out.error = sink->error();
                    return out;
                }
            }
            written += int(rows.size());
            if (written < read && !report(read + written))
                return out;
        }
        if (!report(2 * read))
            return out;
        if (sink->wantsItemPass()) {
            if (!sink->beginItems()) {
                out.error = sink->error();
                return out;
            }
            const bool itemsDone = readResults(false, true, [&](std::vector<Row>& rows) {
                for (const Row& r : rows)
                    if (!sink->itemRow(r))
                        return false;
                return true;
            });
            if (!itemsDone) {
                out.error = sink->error();
                return out;
            }
        }
        if (!sink->finish()) {
            out.error = sink->error();
            return out;
        }
        out.written = true;
        out.results = read;
        out.files = sink->files();
    } catch (const DbError& e) {
        out.error = QStringLiteral("读取测试结果失败：%1").arg(e.message());
    }
    return out;
}
