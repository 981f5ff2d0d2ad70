// The raw data export, read page by page so that 100,000 results need little memory.
#include "ResultExport.h"

#include "SavFile.h"
#include "data/Database.h"
#include "data/SpreadsheetFile.h"
#include "querybuilder/TZTQueryEx.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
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

QString ResultExport::resultSql(const Dialect& dialect, const ExportRequest& request)
{
    // The subject's current data where the subject still exists; the name stored with the
    // result otherwise. The test time comes as text: it is only written out again.
    return QStringLiteral("select jg.id as id, jg.userid as userid, coalesce(username.name, jg.username) as name,"
                          " username.xb as xb, username.csdate as csdate, username.testgrou as testgroup,"
                          " jg.hmna as hmna, %1 as timeing, jg.sumcount as sumcount,"
                          " jg.avgcount as avgcount, jg.type as conclusion")
               .arg(dialect.momentText(QStringLiteral("jg.timeing")))
           + filterSql + whereClause(request);
}

namespace {

// The row's fixed cells (taken over) and a cell per factor column, empty where the result has
// no score of that factor.
QVariantList cellsWithFactors(Row& row, int factorCount)
{
    QVariantList cells = std::move(row.fixed);
    const qsizetype fixed = cells.size();
    cells.resize(fixed + factorCount);
    for (const auto& [column, score] : row.factors)
        cells[fixed + column] = score;
    return cells;
}

// Writes the rows to one of the three formats.
class Sink {
public:
    virtual ~Sink() = default;
    virtual bool begin(const QStringList& factorCaptions, const QList<int>& itemNumbers, long rows) = 0;
    // The row's cells may be taken over.
    virtual bool row(Row& row) = 0;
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
    bool row(Row& row) override { return m_file.addRow(cellsWithFactors(row, m_factorCount)); }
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
    bool row(Row& row) override
    {
        QVariantList values = cellsWithFactors(row, m_factorCount);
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

// A page of results as bytes: its row count, then per row the fixed cells (a tag and the
// value), the factor keys with their scores and the item numbers with their scores. Pages go
// to the temporary file and to the writing thread in this form: no allocation of one thread is
// freed by the other.
class RowBlock {
public:
    static QByteArray encode(const std::vector<Row>& rows)
    {
        RowBlock b;
        b.put(quint32(rows.size()));
        for (const Row& row : rows) {
            for (const QVariant& v : row.fixed)
                b.putCell(v);
            b.put(quint32(row.factors.size()));
            for (const auto& [key, score] : row.factors) {
                b.put(qint32(key));
                b.put(score);
            }
            b.put(quint32(row.items.size()));
            for (const auto& [number, score] : row.items) {
                b.put(qint32(number));
                b.put(score);
            }
        }
        return b.m_bytes;
    }
    // False for a damaged block.
    static bool decode(const QByteArray& block, int fixedCount, std::vector<Row>* rows)
    {
        RowBlock b;
        b.m_at = block.constData();
        b.m_end = b.m_at + block.size();
        rows->clear();
        const quint32 count = b.get<quint32>();
        for (quint32 r = 0; r < count && b.m_ok; ++r) {
            Row row;
            row.fixed.reserve(fixedCount);
            for (int i = 0; i < fixedCount; ++i)
                row.fixed << b.getCell();
            const quint32 factors = b.get<quint32>();
            row.factors.reserve(std::min<quint32>(factors, 4096));
            for (quint32 i = 0; i < factors && b.m_ok; ++i) {
                const qint32 key = b.get<qint32>();
                row.factors.emplace_back(key, b.get<double>());
            }
            const quint32 items = b.get<quint32>();
            for (quint32 i = 0; i < items && b.m_ok; ++i) {
                const qint32 number = b.get<qint32>();
                row.items[number] = b.get<double>();
            }
            rows->push_back(std::move(row));
        }
        return b.m_ok && b.m_at == b.m_end;
    }

private:
    enum Tag : quint8 { Null, Integer, Number, Text, Date, DateTime };

    template<typename T>
    void put(T value)
    {
        m_bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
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
            m_bytes.append(reinterpret_cast<const char*>(text.constData()), text.size() * qsizetype(sizeof(QChar)));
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

    QByteArray m_bytes;
    const char* m_at = nullptr;
    const char* m_end = nullptr;
    bool m_ok = true;
};

// The results as read, kept in a temporary file until the factor columns are all known: the
// factor columns come from the stored factor rows themselves, so the file's headings are only
// certain once every result has been read. One read of the database instead of a scan of
// every factor row first, and memory stays small however many results there are.
class SpillFile {
public:
    bool open() { return m_file.open(); }
    QString errorString() const { return m_file.errorString(); }

    // One block: its length, then its bytes.
    bool write(const QByteArray& block)
    {
        const quint64 size = quint64(block.size());
        return m_file.write(reinterpret_cast<const char*>(&size), sizeof size) == qint64(sizeof size)
               && m_file.write(block) == block.size();
    }
    // Back to the first block once all are written.
    bool rewind() { return m_file.flush() && m_file.seek(0); }
    // The next block, empty at the end; false when the file is damaged.
    bool read(QByteArray* block)
    {
        block->clear();
        quint64 size = 0;
        const qint64 got = m_file.read(reinterpret_cast<char*>(&size), sizeof size);
        if (got == 0)
            return true;
        if (got != qint64(sizeof size) || size == 0 || size > quint64(std::numeric_limits<int>::max()))
            return false;
        *block = m_file.read(qint64(size));
        return quint64(block->size()) == size;
    }

private:
    QTemporaryFile m_file;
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
    const std::vector<int>& columns() const { return m_column; } // by key
    const std::vector<int>& order() const { return m_order; }    // keys by column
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

// One stored factor score of a result.
struct FactorRow {
    int result;
    QString name;
    double score;
    qlonglong id;
};

// The factor scores of the results with ids from first to last, by result and in stored order.
std::vector<FactorRow> readFactorRows(Database& db, int first, int last)
{
    QSqlQuery q = db.run(QStringLiteral("select jgid, hmna, sumcount, id from jgmx where jgid>=:a and jgid<=:b"
                                        " order by jgid, id"),
                         {first, last});
    std::vector<FactorRow> rows;
    while (q.next()) {
        const QVariant score = q.value(2);
        if (!score.isNull())
            rows.push_back({q.value(0).toInt(), q.value(1).toString(), score.toDouble(), q.value(3).toLongLong()});
    }
    return rows;
}

// On the server the factor scores are read by a second connection on a thread of their own,
// while the results are read and written: the server works on the one while this side turns
// the other into rows. Both connections see the same data: the second takes over the
// snapshot of the first's transaction. Pages of results are known beforehand by their first
// and last result id.
class FactorPrefetch {
public:
    FactorPrefetch(const ConnectionSettings& settings, const QString& snapshot,
                   std::vector<std::pair<int, int>> pages)
        : m_settings(settings), m_snapshot(snapshot), m_pages(std::move(pages)), m_thread([this] { work(); })
    {
    }
    ~FactorPrefetch()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    // The factor scores of the page that starts with the result first and ends with last, the
    // next page in order; nothing when the second connection could not read them (the caller
    // reads them itself then).
    std::optional<std::vector<FactorRow>> take(int first, int last)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_next >= m_pages.size() || m_pages[m_next] != std::pair<int, int>(first, last))
            m_failed = true; // the pages differ from those foreseen: no use waiting
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_failed || m_done; });
        if (m_failed || m_ready.empty())
            return std::nullopt;
        std::vector<FactorRow> rows = std::move(m_ready.front());
        m_ready.pop_front();
        ++m_next;
        m_changed.notify_all();
        return rows;
    }

private:
    static constexpr size_t maxReady = 3;

    void work()
    {
        try {
            Database db;
            if (!db.open(m_settings))
                throw DbError(db.lastError());
            const Dialect& d = db.dialect();
            db.begin();
            db.run(d.repeatableReadOnly());
            db.run(d.importSnapshot(m_snapshot));
            for (const auto& [first, last] : m_pages) {
                {
                    std::unique_lock<std::mutex> lock(m_mutex);
                    m_changed.wait(lock, [this] { return m_ready.size() < maxReady || m_stopping || m_failed; });
                    if (m_stopping || m_failed)
                        break;
                }
                std::vector<FactorRow> rows = readFactorRows(db, first, last);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_ready.push_back(std::move(rows));
                m_changed.notify_all();
            }
            db.rollback();
        } catch (const DbError&) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_failed = true;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
        m_changed.notify_all();
    }

    const ConnectionSettings m_settings;
    const QString m_snapshot;
    const std::vector<std::pair<int, int>> m_pages;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<FactorRow>> m_ready;
    size_t m_next = 0;
    bool m_stopping = false;
    bool m_failed = false;
    bool m_done = false;
    std::thread m_thread; // last: starts once everything above is in place
};

// Writes the rows on a second thread while the database is still being read, with the factor
// columns met on the first page: reading and writing then take the time of the longer of the
// two instead of their sum. Results of a test store the same factors, so the columns rarely
// change after the first page; when a later row brings a factor column of its own, the writer
// stops and the file is written again from the temporary file.
class EarlyWriter {
public:
    EarlyWriter(Sink& sink, std::vector<int> columnOfKey, int fixedCount)
        : m_sink(sink), m_columnOfKey(std::move(columnOfKey)), m_fixedCount(fixedCount), m_thread([this] { work(); })
    {
    }
    ~EarlyWriter() { stop(true); }

    // Hands a page over; waits while the writer is several pages behind.
    void push(const QByteArray& block)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_space.wait(lock, [this] { return m_pages.size() < maxQueued; });
        m_pages.push_back(block);
        m_ready.notify_one();
    }
    // Waits until every page handed over is written. True when all went out with the first
    // page's columns; failed() tells a refusal of the sink apart from a change of columns.
    bool finish()
    {
        stop(false);
        return !m_stale && !m_failed;
    }
    bool failed() const { return m_failed; }

private:
    static constexpr size_t maxQueued = 4;

    void stop(bool abandon)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            if (abandon)
                m_pages.clear();
        }
        m_ready.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    void work()
    {
        std::vector<Row> rows;
        for (;;) {
            QByteArray block;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_ready.wait(lock, [this] { return !m_pages.empty() || m_stopping; });
                if (m_pages.empty())
                    return;
                block = std::move(m_pages.front());
                m_pages.pop_front();
                m_space.notify_one();
            }
            if (m_stale || m_failed)
                continue;
            if (!RowBlock::decode(block, m_fixedCount, &rows)) {
                m_stale = true; // written again from the temporary file, which says what is wrong
                continue;
            }
            for (Row& row : rows) {
                if (m_stale || m_failed)
                    break;
                for (auto& [key, score] : row.factors) {
                    if (size_t(key) >= m_columnOfKey.size()) {
                        m_stale = true;
                        break;
                    }
                    key = m_columnOfKey[size_t(key)];
                }
                if (!m_stale && !m_sink.row(row))
                    m_failed = true;
            }
        }
    }

    Sink& m_sink;
    const std::vector<int> m_columnOfKey;
    const int m_fixedCount;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_space;
    std::deque<QByteArray> m_pages;
    bool m_stopping = false;
    bool m_stale = false;  // written by the thread only, read after it ended
    bool m_failed = false; // likewise
    std::thread m_thread;  // last: starts once everything above is in place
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
    const bool outerTransaction = m_db.inTransaction();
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

        const QString pageSql = dialect.pageStatement(resultSql(dialect, request), QStringLiteral("id"), Qt::AscendingOrder,
                                                      true, pageSize);
        const QString firstPageSql = dialect.pageStatement(resultSql(dialect, request), QStringLiteral("id"),
                                                           Qt::AscendingOrder, false, pageSize);
        FactorColumns factors;
        // On the server: one snapshot for the whole export, the factor scores read beside the
        // results by a second connection in it.
        std::unique_ptr<FactorPrefetch> prefetch;
        // Ends the export's own transaction however the export ends.
        const auto endSnapshot = qScopeGuard([&] {
            prefetch.reset();
            if (m_db.inTransaction() && !outerTransaction)
                try {
                    m_db.rollback();
                } catch (const DbError&) {
                }
        });
        if (dialect.isPostgres() && !outerTransaction) {
            m_db.begin();
            m_db.run(dialect.repeatableReadOnly());
            const QString snapshot = m_db.scalar(dialect.exportSnapshot()).toString();
            std::vector<std::pair<int, int>> pages;
            QSqlQuery q = m_db.run(QStringLiteral("select jg.id") + filterSql + where + QStringLiteral(" order by jg.id"),
                                   args);
            int count = 0;
            int first = 0;
            int last = 0;
            while (q.next()) {
                last = q.value(0).toInt();
                if (count++ % pageSize == 0)
                    first = last;
                if (count % pageSize == 0)
                    pages.emplace_back(first, last);
            }
            if (count % pageSize != 0)
                pages.emplace_back(first, last);
            prefetch = std::make_unique<FactorPrefetch>(m_db.settings(), snapshot, std::move(pages));
        }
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
                        const QVariant birth = q.value(4);
                        const QVariant moment = q.value(7);
                        row.fixed.reserve(fixedCount);
                        row.fixed.append(id);
                        row.fixed.append(q.value(1));
                        row.fixed.append(q.value(2));
                        row.fixed.append(q.value(3));
                        row.fixed.append(birth.isNull() ? QVariant() : QVariant(variantToDate(birth)));
                        row.fixed.append(q.value(5));
                        row.fixed.append(q.value(6));
                        row.fixed.append(moment.isNull() ? QVariant()
                                                         : QVariant(variantToDateTime(moment, Qt::UTC)));
                        row.fixed.append(numberOrNull(q.value(8)));
                        row.fixed.append(numberOrNull(q.value(9)));
                        row.fixed.append(q.value(10));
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
                    std::optional<std::vector<FactorRow>> prefetched;
                    if (prefetch)
                        prefetched = prefetch->take(first, last);
                    const std::vector<FactorRow> factorRows =
                        prefetched ? std::move(*prefetched) : readFactorRows(m_db, first, last);
                    size_t at = 0;
                    FactorColumns::OfTest* ofTest = nullptr;
                    QString test;
                    for (const FactorRow& f : factorRows) {
                        if (at < ids.size() && ids[at] < f.result) {
                            while (at < ids.size() && ids[at] < f.result)
                                ++at;
                            ofTest = nullptr;
                        }
                        if (at == ids.size())
                            break;
                        if (ids[at] != f.result)
                            continue;
                        Row& row = rows[at];
                        if (!ofTest) {
                            test = row.fixed.at(6).toString();
                            ofTest = &factors.ofTest(test);
                            row.factors.reserve(ofTest->byPosition.size());
                        }
                        const int key = factors.key(*ofTest, row.factors.size(), test, f.name, f.id);
                        row.factors.emplace_back(key, f.score);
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
                const size_t count = rows.size(); // the page may take the rows over
                if (!page(rows))
                    return false;
                after = last;
                if (int(count) < pageSize)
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
        // the temporary file, the text widths and the factor columns noted on the way. A
        // workbook or CSV file is written meanwhile; an SPSS file declares its text widths and
        // row count first, so it is written once all is read.
        SpillFile spill;
        if (!spill.open()) {
            out.error = QStringLiteral("无法建立导出用的临时文件：%1").arg(spill.errorString());
            return out;
        }
        const bool oneTest = !request.testName.isEmpty();
        const auto makeSink = [&](const QList<int>& widths) -> std::unique_ptr<Sink> {
            if (format == Format::Sav)
                return std::make_unique<SavSink>(path, widths);
            return std::make_unique<SpreadsheetSink>(
                path, format == Format::Csv ? SpreadsheetFile::Format::Csv : SpreadsheetFile::Format::Xlsx,
                request.items);
        };
        QList<int> widths(fixedCount, 0);
        const QList<int> textColumns{1, 2, 3, 5, 6, 10};
        int read = 0;
        const bool itemsInRow = request.items && format == Format::Sav;
        std::unique_ptr<EarlyWriter> writer; // destroyed before the sink it writes to
        std::vector<int> earlyOrder;
        const bool readAll = readResults(true, itemsInRow, [&](std::vector<Row>& rows) {
            for (const Row& row : rows)
                for (const int c : textColumns)
                    widths[c] = std::max(widths[c], int(row.fixed.at(c).toString().size()));
            const QByteArray block = RowBlock::encode(rows);
            if (!spill.write(block)) {
                out.error = QStringLiteral("写入导出用的临时文件失败：%1").arg(spill.errorString());
                return false;
            }
            read += int(rows.size());
            if (format != Format::Sav && !writer) {
                factors.settle();
                earlyOrder = factors.order();
                sink = makeSink(widths);
                if (!sink->begin(factors.captions(oneTest), itemNumbers, total)) {
                    out.error = sink->error();
                    return false;
                }
                writer = std::make_unique<EarlyWriter>(*sink, factors.columns(), fixedCount);
            }
            if (writer)
                writer->push(block);
            return report(read);
        });
        if (!readAll)
            return out;
        factors.settle();
        bool written = false;
        if (writer) {
            const bool complete = writer->finish();
            const bool failed = writer->failed();
            writer.reset();
            if (failed) {
                out.error = sink->error();
                return out;
            }
            written = complete && factors.order() == earlyOrder;
            if (!written)
                sink.reset(); // a later factor column: the file starts over
        }

        if (!written) {
            sink = makeSink(widths);
            if (!spill.rewind()) {
                out.error = QStringLiteral("写入导出用的临时文件失败：%1").arg(spill.errorString());
                return out;
            }
            // The results may have changed between the count and the read: the rows read count.
            if (!sink->begin(factors.captions(oneTest), itemNumbers, read)) {
                out.error = sink->error();
                return out;
            }
            std::vector<Row> rows;
            QByteArray block;
            for (int done = 0; done < read;) {
                if (!spill.read(&block) || !RowBlock::decode(block, fixedCount, &rows) || rows.empty()) {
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
                done += int(rows.size());
                if (done < read && !report(read + done))
                    return out;
            }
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
