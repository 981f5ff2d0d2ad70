// The pieces of the raw data export that hold and move its rows: a result as read, the writer
// interface of the three formats, the byte blocks the rows travel in, the temporary file that
// keeps them until the factor columns are known, and the factor columns themselves.
#pragma once

#include "data/Database.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace ResultExportParts {

// One result of a page with its factor scores and item scores.
struct Row {
    QVariantList fixed;
    std::vector<std::pair<int, double>> factors; // column (while reading: factor key) and score
    std::map<int, double> items;
};

// The row's fixed cells (taken over) and a cell per factor column, empty where the result has
// no score of that factor.
inline QVariantList cellsWithFactors(Row& row, int factorCount)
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
inline std::vector<FactorRow> readFactorRows(Database& db, int first, int last)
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

} // namespace ResultExportParts
