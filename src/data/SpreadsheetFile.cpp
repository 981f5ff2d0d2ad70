// Tables to .xlsx (libxlsxwriter, constant-memory mode) or CSV (UTF-8 with a byte-order mark).
#include "SpreadsheetFile.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One file of the output: written under tempPath, renamed to finalPath by finish().
struct Target {
    // Where the bytes go while writing; the temporary file becomes visible under the final path
    // only when finish() renames it.
    QString finalPath;
    QString tempPath;
};

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Number to text as the program shows numbers: up to 15 significant digits, no trailing zeros,
// the same text as QString::number(value, 'g', 15). Written into buffer (at least 32 bytes);
// returns its length, or -1 when only Qt's conversion gives the same text.
int numberChars(double value, char* buffer)
{
    // Infinity and NaN give a length of 0, so the cell is left empty rather than written as text.
    if (!std::isfinite(value))
        return 0;
    // Both 0.0 and -0.0 compare equal to 0, so each is written as "0".
    if (value == 0) {
        buffer[0] = '0'; // no "-0"
        return 1;
    }
    // A value whose shortest form has at most 15 significant digits has exactly one 15-digit
    // form, so the standard library's exact rounding and Qt's agree; only the rest goes to Qt.
    const int size = 32;
    // The shortest round-trip form in scientific notation shows how many significant digits the
    // value really needs. For example 0.1 becomes "1e-01" (one digit), while 1.0/3 becomes
    // "3.333333333333333e-01" (sixteen digits). Thirty-two bytes hold the longest such form, a
    // sign, seventeen digits, a point and a four-character exponent.
    auto end = std::to_chars(buffer, buffer + size, value, std::chars_format::scientific).ptr;
    int digits = 0;
    for (const char* p = buffer; p != end && *p != 'e'; ++p)
        digits += *p >= '0' && *p <= '9';
    // 1.0/3 counts sixteen digits here, so its text comes from Qt instead.
    if (digits > 15)
        return -1;
    // For 0.1 this writes "0.1". General format with precision 15 drops trailing zeros, as the 'g'
    // conversion of Qt does.
    return int(std::to_chars(buffer, buffer + size, value, std::chars_format::general, 15).ptr - buffer);
}

void appendNumber(QString& out, double value)
{
    char buffer[32];
    // A negative length means fall back to QString::number; zero or more means the buffer already
    // holds the text.
    const int n = numberChars(value, buffer);
    if (n < 0)
        out += QString::number(value, 'g', 15);
    else
        out += QLatin1StringView(buffer, n);
}

// "yyyy-MM-dd", and " HH:mm" or " HH:mm:ss" after it for a moment.
void appendDateTime(QString& out, const QVariant& value)
{
    // A QDate has no time part, so for it the moment stays invalid and only the day is used.
    const bool dateOnly = value.typeId() == QMetaType::QDate;
    const QDateTime moment = dateOnly ? QDateTime() : value.toDateTime();
    const QDate day = dateOnly ? value.toDate() : moment.date();
    if (!day.isValid())
        return;
    // Years outside 1..9999 do not fit the fixed four-digit pattern, so Qt formats them; the time
    // is then appended below.
    if (day.year() < 1 || day.year() > 9999) {
        out += day.toString(QStringLiteral("yyyy-MM-dd"));
    } else {
        // Twenty bytes fit the longest form, "yyyy-MM-dd HH:mm:ss" (19 characters), plus the
        // terminating zero. For example 2021-03-04 at 09:05:00 gives "2021-03-04 09:05", because
        // zero seconds are dropped.
        char text[20];
        const QTime t = moment.time();
        const int n = dateOnly            ? std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year(), day.month(), day.day())
                      : t.second() == 0 ? std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", day.year(),
                                                        day.month(), day.day(), t.hour(), t.minute())
                                        : std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", day.year(),
                                                        day.month(), day.day(), t.hour(), t.minute(), t.second());
        out += QLatin1StringView(text, n);
        return;
    }
    // This is reached only on the Qt-formatted path for out-of-range years, because the snprintf
    // path returns early.
    if (!dateOnly) {
        const QString time = moment.time().toString(Qt::ISODate); // HH:mm:ss
        out += QLatin1Char(' ') + (moment.time().second() ? time : time.left(5));
    }
}

QString dateTimeText(const QVariant& value)
{
    QString text;
    appendDateTime(text, value);
    return text;
}

// The text is appended as is, or in double quotes with each inner quote doubled. For example a"b
// becomes "a""b".
void appendCsvField(QString& out, const QString& text)
{
    // Quoted when the text holds a separator, a quote, a line break or edge blanks that a
    // reader would otherwise trim.
    bool quote = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
    // The scan stops at the first character that needs quoting.
    for (qsizetype i = 0; i < text.size() && !quote; ++i) {
        const char16_t c = text.at(i).unicode();
        quote = c == u',' || c == u'"' || c == u'\n' || c == u'\r';
    }
    if (!quote) {
        out += text;
        return;
    }
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    out += QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString cleanSheetName(const QString& name)
{
    QString out;
    for (const QChar c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c) || c.category() == QChar::Other_Control)
            out += QLatin1Char('_');
        else
            out += c;
    }
    while (out.startsWith(QLatin1Char('\'')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('\'')))
        out.chop(1);
    // Trimming happens after the cut, so a name can end up shorter than 31 characters.
    out = out.left(31).trimmed();
    return out.isEmpty() ? QStringLiteral("Sheet") : out;
}

QString fileErrorText(const QFileDevice& file)
{
    return file.errorString();
}

} // namespace

// Holds all state of one output between open() and finish() or discard(). Destroying it removes
// any temporary file that was not yet renamed.
struct SpreadsheetFile::Impl {
    QString path;
    Format format = Format::Xlsx;
    bool failed = false;
    bool finished = false;
    // An xlsx output has one target. A CSV output has one target per sheet, and the last one is
    // the file being written.
    std::vector<Target> targets;

    // Workbook
    lxw_workbook* workbook = nullptr;
    // Where addRow writes: the worksheet most recently added by addSheet.
    lxw_worksheet* sheet = nullptr;
    lxw_format* headingFormat = nullptr;
    lxw_format* dateFormat = nullptr;
    lxw_format* dateTimeFormat = nullptr;
    QStringList sheetNames;

    // CSV
    std::unique_ptr<QFile> csv;
    QByteArray csvBuffer;
    QString csvLine; // the row being written, kept for its capacity

    int row = 0;     // next row of the current table, the heading row being 0
    int columns = 0; // heading count of the current table
    // Counts the sheets begun so far. addRow and finish refuse to work while it is zero.
    int sheetCount = 0;

    ~Impl() { drop(); }

    // Closes whatever is open and removes the temporary files.
    void drop()
    {
        // workbook_close also frees the formats and sheets, so those pointers must not be used
        // afterwards.
        if (workbook) {
            // Closing is the only way libxlsxwriter frees a workbook; it writes the temp file,
            // which is removed below.
            workbook_close(workbook);
            workbook = nullptr;
        }
        csv.reset();
        for (const Target& t : targets)
            QFile::remove(t.tempPath);
        targets.clear();
    }
};

// Any path not ending in .csv, whatever its case, is written as xlsx. For example "a.txt" gives
// Xlsx.
SpreadsheetFile::Format SpreadsheetFile::formatForPath(const QString& path)
{
    return path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? Format::Csv : Format::Xlsx;
}

QString SpreadsheetFile::fileDialogFilter()
{
    return QStringLiteral("Excel工作簿（*.xlsx）;;CSV文件，UTF-8（*.csv）");
}

// The suffix is added only when neither known suffix is present. For example "report" becomes
// "report.xlsx", "a.CSV" stays as it is, and "a.txt" with Format::Xlsx becomes "a.txt.xlsx".
QString SpreadsheetFile::withDefaultSuffix(const QString& path, Format format)
{
    if (path.isEmpty())
        return path;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("csv"))
        return path;
    return path + (format == Format::Csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx"));
}

// CSV holds one table per file. The first sheet goes to the given path, and each later sheet goes
// beside it. For example "out.csv" with a second sheet "Items" gives "out-Items.csv".
QString SpreadsheetFile::sheetPath(const QString& path, Format format, int sheetIndex, const QString& sheetName)
{
    if (format == Format::Xlsx || sheetIndex == 0)
        return path;
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + QLatin1Char('-') + cleanSheetName(sheetName)
                               + QStringLiteral(".csv"));
}

SpreadsheetFile::SpreadsheetFile() = default;

SpreadsheetFile::~SpreadsheetFile()
{
    discard();
}

// Marks the output failed and deletes its temporary files, so every later call returns false. Only
// the first message is kept, because it names the original cause.
bool SpreadsheetFile::fail(const QString& message)
{
    if (m_impl) {
        m_impl->failed = true;
        m_impl->drop();
    }
    if (m_error.isEmpty())
        m_error = message;
    return false;
}

// A fresh, empty file beside the target whose name the caller may hand to another writer.
static bool makeTempFile(const QString& finalPath, QString* tempPath, QString* error)
{
    // Both checks run first so that the operator gets a specific message instead of a generic open
    // failure.
    const QFileInfo info(finalPath);
    if (!info.dir().exists()) {
        *error = QStringLiteral("无法创建文件“%1”：文件夹不存在。").arg(QDir::toNativeSeparators(finalPath));
        return false;
    }
    if (info.isDir()) {
        *error = QStringLiteral("无法创建文件“%1”：这是一个文件夹。").arg(QDir::toNativeSeparators(finalPath));
        return false;
    }
    // Creating the file in the target's own folder keeps the later rename within one file system.
    // For example "out.xlsx" gets a temporary name like ".out.xlsx.AbC123", hidden on Unix by the
    // leading dot.
    QTemporaryFile temp(info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
    // Without this, the file would be deleted when temp goes out of scope, while libxlsxwriter or
    // QFile still needs to open it by name.
    temp.setAutoRemove(false);
    if (!temp.open()) {
        *error = QStringLiteral("无法创建文件“%1”：%2").arg(QDir::toNativeSeparators(finalPath), temp.errorString());
        return false;
    }
    *tempPath = temp.fileName();
    temp.close();
    return true;
}

bool SpreadsheetFile::open(const QString& path, Format format)
{
    // Ends any earlier output, which also deletes its temporary files, before starting a new one.
    discard();
    m_error.clear();
    m_impl = std::make_unique<Impl>();
    m_impl->path = path;
    m_impl->format = format;
    // fail() needs m_impl to exist, which is why m_impl is created before this check.
    if (path.isEmpty())
        return fail(QStringLiteral("没有指定要保存的文件。"));
    if (format == Format::Xlsx) {
        Target target{path, {}};
        if (!makeTempFile(path, &target.tempPath, &m_error))
            return fail(m_error);
        m_impl->targets.push_back(target);
        lxw_workbook_options options{};
        // Constant-memory mode flushes each row to disk as the next begins. Rows must therefore be
        // written in increasing order, which addRow does by writing each row once from row 0 up.
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_FALSE;
        const QByteArray encoded = QFile::encodeName(target.tempPath);
        m_impl->workbook = workbook_new_opt(encoded.constData(), &options);
        if (!m_impl->workbook)
            return fail(QStringLiteral("无法创建文件“%1”。").arg(QDir::toNativeSeparators(path)));
        // The three formats belong to the workbook and are created once. Each sheet reuses them.
        m_impl->headingFormat = workbook_add_format(m_impl->workbook);
        format_set_bold(m_impl->headingFormat);
        m_impl->dateFormat = workbook_add_format(m_impl->workbook);
        format_set_num_format(m_impl->dateFormat, "yyyy-mm-dd");
        m_impl->dateTimeFormat = workbook_add_format(m_impl->workbook);
        format_set_num_format(m_impl->dateTimeFormat, "yyyy-mm-dd hh:mm");
    }
    return true;
}

bool SpreadsheetFile::addSheet(const QString& name, const QStringList& headings)
{
    if (!m_impl || m_impl->failed || m_impl->finished)
        return false;
    Impl& d = *m_impl;
    // The heading count is checked before anything is written, so an oversized table leaves no
    // partial sheet.
    if (headings.size() > maxColumns)
        return fail(QStringLiteral("列数超过电子表格的上限（%1列）。").arg(maxColumns));
    d.row = 0;
    d.columns = int(headings.size());
    // The sheet index is taken before it increments, so the first sheet is 0 and sheetPath gives
    // it the plain path.
    const int index = d.sheetCount++;
    if (d.format == Format::Xlsx) {
        QString sheetName = cleanSheetName(name);
        // Sheet names clash regardless of letter case. Each retry shortens the base so that the
        // name plus suffix stays within 31 characters. For example a second "Scores" becomes
        // "Scores(2)".
        for (int n = 2; d.sheetNames.contains(sheetName, Qt::CaseInsensitive); ++n) {
            const QString suffix = QStringLiteral("(%1)").arg(n);
            sheetName = cleanSheetName(name).left(31 - suffix.size()) + suffix;
        }
        d.sheetNames << sheetName;
        const QByteArray encoded = sheetName.toUtf8();
        d.sheet = workbook_add_worksheet(d.workbook, encoded.constData());
        if (!d.sheet)
            return fail(QStringLiteral("无法在工作簿中添加工作表“%1”。").arg(sheetName));
    } else {
        // Buffered text for the previous CSV sheet is written out and its file closed before the
        // next one starts.
        if (d.csv) {
            d.csv->write(d.csvBuffer);
            d.csvBuffer.clear();
            if (!d.csv->flush())
                return fail(QStringLiteral("写入文件“%1”失败：%2")
                                .arg(QDir::toNativeSeparators(d.targets.back().finalPath), fileErrorText(*d.csv)));
            d.csv.reset();
        }
        // The new file's final name is recorded now, but it is renamed into place only by
        // finish().
        Target target{sheetPath(d.path, d.format, index, name), {}};
        if (!makeTempFile(target.finalPath, &target.tempPath, &m_error))
            return fail(m_error);
        d.targets.push_back(target);
        d.csv = std::make_unique<QFile>(target.tempPath);
        if (!d.csv->open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(QStringLiteral("无法创建文件“%1”：%2")
                            .arg(QDir::toNativeSeparators(target.finalPath), fileErrorText(*d.csv)));
        // The byte-order mark tells spreadsheet programs the file is UTF-8 (Chinese intact).
        d.csvBuffer = QByteArrayLiteral("\xEF\xBB\xBF");
    }
    // The headings go through addRow as row 0, which is what makes it use the bold format.
    QVariantList cells;
    cells.reserve(headings.size());
    for (const QString& h : headings)
        cells << h;
    if (!addRow(cells))
        return false;
    if (d.format == Format::Xlsx) {
        // Widths from the headings, wide enough for a date or a short number beside them.
        for (int c = 0; c < headings.size(); ++c) {
            int width = 0;
            // Characters from U+2E80 upward, such as Chinese, count as two units. For example "总分"
            // measures 4, which plus 2 is 6 and is raised to the minimum of 10.
            for (const QChar ch : headings.at(c))
                width += ch.unicode() >= 0x2E80 ? 2 : 1;
            worksheet_set_column(d.sheet, lxw_col_t(c), lxw_col_t(c), qBound(10, width + 2, 60), nullptr);
        }
        // Freezing the first row keeps the headings in view while scrolling.
        worksheet_freeze_panes(d.sheet, 1, 0);
    }
    return true;
}

bool SpreadsheetFile::addRow(const QVariantList& cells)
{
    if (!m_impl || m_impl->failed || m_impl->finished)
        return false;
    Impl& d = *m_impl;
    if (d.sheetCount == 0)
        return fail(QStringLiteral("写入数据前没有开始表格。"));
    // Row 0 is the heading row, which addSheet writes through this method.
    const bool heading = d.row == 0;
    if (d.format == Format::Xlsx) {
        // The limit counts the heading row too. Row numbers in messages are shown 1-based.
        if (d.row >= maxRows)
            return fail(QStringLiteral("行数超过Excel工作簿的上限（%1行），请改存为CSV文件。").arg(maxRows));
        if (cells.size() > maxColumns)
            return fail(QStringLiteral("列数超过电子表格的上限（%1列）。").arg(maxColumns));
        for (int c = 0; c < cells.size(); ++c) {
            const QVariant& v = cells.at(c);
            const lxw_row_t r = lxw_row_t(d.row);
            const lxw_col_t col = lxw_col_t(c);
            lxw_error err = LXW_NO_ERROR;
            // Null or invalid cells are skipped, so the cell stays blank.
            if (v.isNull() || !v.isValid()) {
                continue;
            } else if (isNumber(v)) {
                const double number = v.toDouble();
                if (std::isfinite(number))
                    err = worksheet_write_number(d.sheet, r, col, number, nullptr);
            } else if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
                // A QDate is widened to midnight so that both types share the checks below.
                const QDateTime moment = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                                                                        : v.toDateTime();
                if (!moment.isValid())
                    continue;
                // Spreadsheet dates start in 1900; earlier ones are kept as their text.
                if (moment.date().year() < 1900) {
                    const QByteArray text = dateTimeText(v).toUtf8();
                    err = worksheet_write_string(d.sheet, r, col, text.constData(), nullptr);
                } else {
                    // The seconds are passed as whole numbers, so any milliseconds are dropped.
                    lxw_datetime dt{moment.date().year(), moment.date().month(), moment.date().day(),
                                    moment.time().hour(), moment.time().minute(),
                                    double(moment.time().second())};
                    const bool dateOnly = v.typeId() == QMetaType::QDate;
                    err = worksheet_write_datetime(d.sheet, r, col, &dt,
                                                   dateOnly ? d.dateFormat : d.dateTimeFormat);
                }
            } else {
                const QString text = v.toString();
                if (text.isEmpty())
                    continue;
                // Too-long text stops the whole output rather than being cut short.
                if (text.size() > maxTextLength)
                    return fail(QStringLiteral("第%1行第%2列的文字超过电子表格单元格的上限（%3个字符）。")
                                    .arg(d.row + 1)
                                    .arg(c + 1)
                                    .arg(maxTextLength));
                const QByteArray utf8 = text.toUtf8();
                err = worksheet_write_string(d.sheet, r, col, utf8.constData(), heading ? d.headingFormat : nullptr);
            }
            if (err != LXW_NO_ERROR)
                return fail(QStringLiteral("写入工作簿失败（第%1行第%2列）：%3")
                                .arg(d.row + 1)
                                .arg(c + 1)
                                .arg(QString::fromUtf8(lxw_strerror(err))));
        }
    } else {
        QString& line = d.csvLine;
        // Truncating the line instead of assigning a new one keeps its allocation from the
        // previous row.
        line.truncate(0);
        for (int c = 0; c < cells.size(); ++c) {
            if (c)
                line += QLatin1Char(',');
            const QVariant& v = cells.at(c);
            // The comma was already appended, so an empty cell leaves an empty field between
            // separators.
            if (v.isNull() || !v.isValid())
                continue;
            if (isNumber(v))
                appendNumber(line, v.toDouble());
            else if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
                appendDateTime(line, v);
            else if (v.typeId() == QMetaType::QString)
                appendCsvField(line, *static_cast<const QString*>(v.constData()));
            else
                appendCsvField(line, v.toString());
        }
        line += QLatin1String("\r\n");
        d.csvBuffer += line.toUtf8();
        // Text is collected and written in chunks of about 64 KiB (65536 bytes) instead of row by
        // row. A short write makes the output fail.
        if (d.csvBuffer.size() >= (1 << 16)) {
            if (d.csv->write(d.csvBuffer) != d.csvBuffer.size())
                return fail(QStringLiteral("写入文件“%1”失败：%2")
                                .arg(QDir::toNativeSeparators(d.targets.back().finalPath), fileErrorText(*d.csv)));
            d.csvBuffer.truncate(0);
        }
    }
    ++d.row;
    return true;
}

bool SpreadsheetFile::finish()
{
    if (!m_impl || m_impl->failed || m_impl->finished)
        return false;
    Impl& d = *m_impl;
    if (d.sheetCount == 0)
        return fail(QStringLiteral("没有要保存的表格。"));
    if (d.format == Format::Xlsx) {
        // Closing the workbook is what writes the whole xlsx file. The pointer is cleared before
        // the error check, so drop() does not close it a second time.
        const lxw_error err = workbook_close(d.workbook);
        d.workbook = nullptr;
        if (err != LXW_NO_ERROR)
            return fail(QStringLiteral("写入文件“%1”失败：%2")
                            .arg(QDir::toNativeSeparators(d.path), QString::fromUtf8(lxw_strerror(err))));
    } else {
        // The remaining buffer must be written in full and flushed before the rename, or the saved
        // file would be cut short.
        const bool written = d.csv->write(d.csvBuffer) == d.csvBuffer.size() && d.csv->flush();
        d.csvBuffer.clear();
        if (!written)
            return fail(QStringLiteral("写入文件“%1”失败：%2")
                            .arg(QDir::toNativeSeparators(d.targets.back().finalPath), fileErrorText(*d.csv)));
        d.csv->close();
        d.csv.reset();
    }
    // On a failed rename the targets stay listed, so fail() deletes every temporary file that was
    // not yet moved.
    for (const Target& t : d.targets) {
        // The temporary file was made private; the saved file gets the usual permissions.
        QFile::setPermissions(t.tempPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                              | QFileDevice::ReadOther);
        // rename() replaces an existing file in one step: readers see the old file or the new.
        if (std::rename(QFile::encodeName(t.tempPath).constData(), QFile::encodeName(t.finalPath).constData()) != 0)
            return fail(QStringLiteral("无法保存文件“%1”：%2")
                            .arg(QDir::toNativeSeparators(t.finalPath), QString::fromLocal8Bit(std::strerror(errno))));
    }
    // Clearing the targets keeps drop() from deleting the files that were renamed into place.
    d.targets.clear();
    d.finished = true;
    return true;
}

void SpreadsheetFile::discard()
{
    m_impl.reset();
}
