// The raw data export: one read of the database, page by page, so that 100,000 results need
// little memory; the rows and the helper threads are in ExportRows.h and ExportThreads.h.
#include "ResultExport.h"

#include "ExportThreads.h"
#include "SavFile.h"
#include "data/Database.h"
#include "data/SpreadsheetFile.h"
#include "querybuilder/TZTQueryEx.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace ResultExportParts;

// The left join keeps results whose subject row no longer exists. The count, the id list and
// resultSql all share this source, so they see the same results.
const QString filterSql = QStringLiteral(" from jg left join username on jg.userid=username.id");

// The test name becomes the bound parameter :t, while the condition is inserted as SQL text in
// parentheses. For example, test "X" with condition "a=1" gives " where jg.hmna=:t and (a=1)".
// With both empty, the clause is empty.
QString whereClause(const ExportRequest& r)
{
    QStringList parts;
    if (!r.testName.isEmpty())
        parts << QStringLiteral("jg.hmna=:t");
    if (!r.condition.trimmed().isEmpty())
        parts << QStringLiteral("(") + r.condition.trimmed() + QStringLiteral(")");
    return parts.isEmpty() ? QString() : QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
}

// This supplies the one value for :t and nothing else, because the condition carries its own
// literals. Its order must match the placeholders that whereClause emits.
QVariantList params(const ExportRequest& r)
{
    return r.testName.isEmpty() ? QVariantList{} : QVariantList{r.testName};
}

// "题号：12" → 12; 0 when the text holds no item number.
int itemNumber(const QString& topid)
{
    // Digits are collected from anywhere in the text, so "1a2" gives 12. Text with no digits, or
    // too many for an int, makes toInt() return 0, which callers treat as no item.
    QString digits;
    for (const QChar c : topid)
        if (c.isDigit())
            digits += c;
    return digits.toInt();
}

// A null value stays null. Text that does not convert to a number also becomes null, while "3.5"
// becomes the double 3.5.
QVariant numberOrNull(const QVariant& v)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

} // namespace

// The suffix comparison ignores case, so "a.XLSX" is Xlsx. On false, *format is left unchanged.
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

// Fields are cleared first so that repeated calls do not add duplicates. The table names match the
// jg and username names in filterSql, so conditions built from these fields fit the where clause.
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

// These 11 captions line up index by index with fixedVariableNames(), with the columns resultSql()
// selects, with Row::fixed and with the SavSink kinds. Changing one of these lists means changing
// all of them.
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

// The select order fixes the column indexes 0 to 10 that readResults reads from.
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

class SpreadsheetSink : public Sink {
public:
    SpreadsheetSink(const QString& path, SpreadsheetFile::Format format, bool items)
        : m_path(path), m_format(format), m_items(items)
    {
    }
    // The row count argument is not used. The header is the fixed captions followed by the factor
    // captions, and the item numbers are kept for the second sheet.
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
        // Indexes 0, 1, 2 and 6 of fixed are the result id, subject id, name and test, following
        // the order of fixedCaptions().
        QVariantList cells{row.fixed.at(0), row.fixed.at(1), row.fixed.at(2), row.fixed.at(6)};
        for (const int n : std::as_const(m_itemNumbers)) {
            const auto it = row.items.find(n);
            // An item the result has no score for becomes an empty cell, so the columns stay
            // aligned.
            cells << (it == row.items.end() ? QVariant() : QVariant(it->second));
        }
        return m_file.addRow(cells);
    }
    bool finish() override { return m_file.finish(); }
    QString error() const override { return m_file.errorString(); }
    // A CSV file holds only one sheet, so the item sheet goes to its own file as sheet 1. A
    // workbook keeps both sheets in m_path.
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
    // textWidths holds one width per fixed column. value(i) gives 0 past its end.
    SavSink(const QString& path, const QList<int>& textWidths) : m_path(path), m_widths(textWidths) {}
    bool begin(const QStringList& factorCaptions, const QList<int>& itemNumbers, long rows) override
    {
        const QStringList names = ResultExport::fixedVariableNames();
        const QStringList labels = ResultExport::fixedCaptions();
        // There is one kind per fixed variable, in the same order as the names and labels.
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
        // open() comes last because the file needs every variable and the row count before any
        // data is written.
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

// Returns an Outcome with written false and no error when nothing matches. A failure or
// cancellation sets error instead.
ResultExport::Outcome ResultExport::write(const QString& path, const ExportRequest& request, const Progress& progress)
{
    Outcome out;
    Format format;
    // An unknown suffix returns before any database access.
    if (!formatForPath(path, &format)) {
        out.error = QStringLiteral("不支持的文件类型：%1（应为 .xlsx、.csv 或 .sav）").arg(path);
        return out;
    }
    const Dialect& dialect = m_db.dialect();
    const QString where = whereClause(request);
    const QVariantList args = params(request);
    const int fixedCount = int(fixedCaptions().size());
    // When the caller already has a transaction open, the export neither begins its own nor rolls
    // back.
    const bool outerTransaction = m_db.inTransaction();
    std::unique_ptr<Sink> sink;
    try {
        // total drives the progress reports. With zero matches, no file is created.
        const int total = m_db.scalar(QStringLiteral("select count(*)") + filterSql + where, args).toInt();
        if (total == 0)
            return out;
        QList<int> itemNumbers;
        if (request.items) {
            // This uses the same where clause and arguments as the results, and joins username
            // because the condition may name its columns.
            QSqlQuery q = m_db.run(QStringLiteral("select distinct jgmxx.topid")
                                       + QStringLiteral(" from jg inner join jgmxx on jg.id=jgmxx.jgid left join username"
                                                        " on jg.userid=username.id")
                                       + where,
                                   args);
            QSet<int> numbers;
            while (q.next())
                if (const int n = itemNumber(q.value(0).toString()); n > 0)
                    numbers.insert(n);
            // A set removes duplicates, since "题1" and "1" both give 1. Sorting puts the item
            // columns in ascending number order.
            itemNumbers = QList<int>(numbers.begin(), numbers.end());
            std::sort(itemNumbers.begin(), itemNumbers.end());
        }

        // The pageSql variant takes one extra parameter, the last id of the previous page, which
        // readResults appends after the filter arguments. The firstPageSql variant takes none.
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
            // prefetch is dropped before the rollback. A failing rollback is swallowed, because an
            // exception escaping the guard's destructor would terminate the program.
            prefetch.reset();
            if (m_db.inTransaction() && !outerTransaction)
                try {
                    m_db.rollback();
                } catch (const DbError&) {
                }
        });
        // Only on Postgres, and only without an outer transaction: a repeatable-read, read-only
        // transaction whose exported snapshot lets the prefetch connection see the same data.
        if (dialect.isPostgres() && !outerTransaction) {
            m_db.begin();
            m_db.run(dialect.repeatableReadOnly());
            const QString snapshot = m_db.scalar(dialect.exportSnapshot()).toString();
            // The id ranges are cut exactly as readResults will page. For example, with pageSize 3
            // and ids 1, 2, 5, 7, 9, the ranges are (1, 5) and then (7, 9). take(first, last)
            // relies on these boundaries matching.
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
            // after holds the last id of the previous page and is invalid before the first page.
            QVariant after;
            for (;;) {
                QVariantList pageArgs = args;
                if (after.isValid())
                    pageArgs << after;
                std::vector<Row> rows;
                std::vector<int> ids;
                {
                    // The inner block ends this query before the factor and item queries run on
                    // the same connection.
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
                        // Dates and moments are converted here, so the spill file and the sinks
                        // receive typed values rather than driver-specific ones.
                        row.fixed.append(birth.isNull() ? QVariant() : QVariant(variantToDate(birth)));
                        row.fixed.append(q.value(5));
                        row.fixed.append(q.value(6));
                        row.fixed.append(moment.isNull() ? QVariant()
                                                         : QVariant(variantToWallClock(moment)));
                        row.fixed.append(numberOrNull(q.value(8)));
                        row.fixed.append(numberOrNull(q.value(9)));
                        row.fixed.append(q.value(10));
                        ids.push_back(id);
                        rows.push_back(std::move(row));
                    }
                }
                // An empty page ends the reading with success.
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
                    // This is a merge of two lists sorted by result id. at moves forward to the
                    // factor row's result, and ofTest is reset so the new result's test is looked
                    // up again. Factor rows for ids in the range that the filter excluded are
                    // skipped, and the loop stops once past the page's last row.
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
                        // The key is positional for now. The final column comes from
                        // factors.column() when the spill file is written out.
                        const int key = factors.key(*ofTest, row.factors.size(), test, f.name, f.id);
                        row.factors.emplace_back(key, f.score);
                    }
                }
                if (withItems) {
                    // The id range is inclusive and ordered by result, so the same forward walk
                    // applies. Ids outside the page and null scores are skipped, and a repeated
                    // item number keeps the later score.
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
                // A short page is the last one, which saves a final empty query. For example, with
                // pageSize 500 and 1200 results, the pages hold 500, 500 and 200 rows, and the
                // third returns.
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
        // Widths are the longest text seen per column, for SPSS. textColumns are the user id,
        // name, sex, group, test and conclusion, and the other columns stay 0.
        QList<int> widths(fixedCount, 0);
        const QList<int> textColumns{1, 2, 3, 5, 6, 10};
        int read = 0;
        // Only SPSS carries item scores in the main row. The spreadsheet sinks read them in a
        // second pass.
        const bool itemsInRow = request.items && format == Format::Sav;
        std::unique_ptr<EarlyWriter> writer; // destroyed before the sink it writes to
        std::vector<int> earlyOrder;
        // For each page, the widths are updated, the block is spilled and, for non-SPSS formats,
        // the same block is also written early.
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
            // On the first page the factor columns seen so far are settled and their order is
            // noted. The sink opens with the current captions and total as its row count.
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
            // The writer is destroyed before its sink's error is read. A failed write ends the
            // export.
            const bool complete = writer->finish();
            const bool failed = writer->failed();
            writer.reset();
            if (failed) {
                out.error = sink->error();
                return out;
            }
            // The early file stands only if the writer completed and no later page added or
            // reordered a factor column. Otherwise the file is rebuilt from the spill.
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
            // Each block must hold at least one row. Without that check, an empty block would
            // leave done unchanged and the loop would never end.
            for (int done = 0; done < read;) {
                if (!spill.read(&block) || !RowBlock::decode(block, fixedCount, &rows) || rows.empty()) {
                    out.error = QStringLiteral("读取导出用的临时文件失败。");
                    return out;
                }
                for (Row& row : rows) {
                    // The positional keys are mapped to the settled factor columns before writing.
                    for (auto& [key, score] : row.factors)
                        key = factors.column(key);
                    if (!sink->row(row)) {
                        out.error = sink->error();
                        return out;
                    }
                }
                done += int(rows.size());
                // The final step is skipped here because the full progress report follows.
                if (done < read && !report(read + done))
                    return out;
            }
        }
        if (!report(2 * read))
            return out;
        // The item pass reads the database a second time, without factors. A false from itemRow
        // stops the read, and the error comes from the sink.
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
        // results counts the rows read, which can differ from total if the data changed in
        // between.
        out.written = true;
        out.results = read;
        out.files = sink->files();
    } catch (const DbError& e) {
        // A database error anywhere ends the export with this message, while the scope guard still
        // rolls back the export's own transaction.
        out.error = QStringLiteral("读取测试结果失败：%1").arg(e.message());
    }
    return out;
}
