// The two helper threads of the raw data export: one reads the factor scores through a
// second connection on the server, the other writes the file while the results are read.
#pragma once

#include "ExportRows.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace ResultExportParts {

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

} // namespace ResultExportParts
