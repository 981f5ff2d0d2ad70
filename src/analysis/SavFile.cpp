// SPSS .sav output through libreadstat.
#include "SavFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <readstat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Variables are kept in the order addVariable received them, and that position is the index addRow
// uses for both the values and the readstat variables.
struct Variable {
    QByteArray name;
    QByteArray label;
    SavFile::Kind kind;
    int width = 0; // bytes of a text variable
};

// SPSS keeps dates as seconds since 14 October 1582.
double spssSeconds(const QDateTime& moment)
{
    // Days from the origin times 86400, plus the seconds into the day, using the moment's own date
    // and time: 15 October 1582 at 00:00:30 gives 1 × 86400 + 30 = 86430.
    static const QDate origin(1582, 10, 14);
    return double(origin.daysTo(moment.date())) * 86400.0 + moment.time().msecsSinceStartOfDay() / 1000.0;
}

// The UTF-8 text cut to at most max bytes without splitting a character.
QByteArray utf8Within(const QString& text, int max)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= max)
        return bytes;
    // Bytes of the form 10xxxxxx continue a character, so the cut steps back to a character's
    // first byte and drops it and everything after. For "心理" (six bytes) and max 4, index 4
    // continues "理" and index 3 starts it, so the three bytes of "心" remain.
    int cut = max;
    while (cut > 0 && (uchar(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    return bytes;
}

// ctx is the FILE* that open passes to readstat_begin_writing_sav, and the return is the count of
// bytes fwrite accepted.
ssize_t writeToFile(const void* bytes, size_t len, void* ctx)
{
    return ssize_t(std::fwrite(bytes, 1, len, static_cast<FILE*>(ctx)));
}

} // namespace

// failed stays set after any error so later calls refuse, and tempPath is non-empty only while a
// temporary file awaits its rename.
struct SavFile::Impl {
    std::vector<Variable> variables;
    readstat_writer_t* writer = nullptr;
    FILE* file = nullptr;
    QString path;
    QString tempPath;
    bool failed = false;

    ~Impl() { drop(); }
    // Each handle is nulled or cleared after release, so a second call does nothing.
    void drop()
    {
        if (writer) {
            readstat_writer_free(writer);
            writer = nullptr;
        }
        if (file) {
            std::fclose(file);
            file = nullptr;
        }
        if (!tempPath.isEmpty()) {
            QFile::remove(tempPath);
            tempPath.clear();
        }
    }
};

SavFile::SavFile() : m_impl(std::make_unique<Impl>()) {}

SavFile::~SavFile() = default;

bool SavFile::fail(const QString& message)
{
    // Keeps the first message and removes the writer, the handle and the temporary file, so a
    // failed file leaves nothing behind.
    m_impl->failed = true;
    m_impl->drop();
    if (m_error.isEmpty())
        m_error = message;
    return false;
}

void SavFile::addVariable(const QString& name, const QString& label, Kind kind, int maxChars)
{
    // Only variables added before open are declared in the file. The label is capped at 255 UTF-8
    // bytes, and a text of 20 characters gets 60 bytes while maxChars 0 still gets 1.
    Variable v{name.toLatin1(), label.toUtf8().left(255), kind, 0};
    // Three bytes hold any Chinese character in UTF-8.
    if (kind == Kind::Text)
        v.width = qBound(1, maxChars * 3, 32767);
    m_impl->variables.push_back(v);
}

bool SavFile::open(const QString& path, long rowCount)
{
    Impl& d = *m_impl;
    d.path = path;
    const QFileInfo info(path);
    if (!info.dir().exists())
        return fail(QStringLiteral("无法创建文件“%1”：文件夹不存在。").arg(QDir::toNativeSeparators(path)));
    // The temporary file sits beside the target, named with a leading dot and a random suffix, so
    // the final rename stays within one folder. Auto-remove is off because fopen reopens the file
    // by name, and drop or finish disposes of it.
    QTemporaryFile temp(info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
    temp.setAutoRemove(false);
    if (!temp.open())
        return fail(QStringLiteral("无法创建文件“%1”：%2").arg(QDir::toNativeSeparators(path), temp.errorString()));
    d.tempPath = temp.fileName();
    temp.close();
    d.file = std::fopen(QFile::encodeName(d.tempPath).constData(), "wb");
    if (!d.file)
        return fail(QStringLiteral("无法创建文件“%1”：%2")
                        .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno))));
    // Texts become strings of their byte width, measured as nominal. The rest become doubles with
    // an SPSS display format chosen by kind, measured as ordinal for dates and as scale for
    // numbers.
    d.writer = readstat_writer_init();
    readstat_set_data_writer(d.writer, writeToFile);
    readstat_writer_set_file_label(d.writer, "PsyDesk");
    for (const Variable& v : d.variables) {
        readstat_variable_t* var = nullptr;
        if (v.kind == Kind::Text) {
            var = readstat_add_variable(d.writer, v.name.constData(), READSTAT_TYPE_STRING, size_t(v.width));
            readstat_variable_set_measure(var, READSTAT_MEASURE_NOMINAL);
        } else {
            var = readstat_add_variable(d.writer, v.name.constData(), READSTAT_TYPE_DOUBLE, 0);
            if (v.kind == Kind::Integer)
                readstat_variable_set_format(var, "F8.0");
            else if (v.kind == Kind::Date)
                readstat_variable_set_format(var, "DATE11");
            else if (v.kind == Kind::DateTime)
                readstat_variable_set_format(var, "DATETIME17");
            readstat_variable_set_measure(var, v.kind == Kind::Date || v.kind == Kind::DateTime
                                                   ? READSTAT_MEASURE_ORDINAL
                                                   : READSTAT_MEASURE_SCALE);
        }
        readstat_variable_set_label(var, v.label.constData());
    }
    // The row count is fixed here, before any row is added, so the caller must know it in advance.
    const readstat_error_t err = readstat_begin_writing_sav(d.writer, d.file, rowCount);
    if (err != READSTAT_OK)
        return fail(QStringLiteral("写入SPSS文件失败：%1").arg(QString::fromUtf8(readstat_error_message(err))));
    return true;
}

bool SavFile::addRow(const QVariantList& values)
{
    Impl& d = *m_impl;
    if (d.failed || !d.writer)
        return false;
    readstat_error_t err = readstat_begin_row(d.writer);
    // Stops at the first readstat error. Values missing from the end of the list read as invalid
    // and are written as missing, and extra values are ignored.
    for (int i = 0; err == READSTAT_OK && i < int(d.variables.size()); ++i) {
        const Variable& v = d.variables.at(size_t(i));
        readstat_variable_t* var = readstat_get_variable(d.writer, i);
        const QVariant value = values.value(i);
        if (value.isNull() || !value.isValid()) {
            err = readstat_insert_missing_value(d.writer, var);
            continue;
        }
        switch (v.kind) {
        case Kind::Text: {
            const QByteArray text = utf8Within(value.toString(), v.width);
            err = readstat_insert_string_value(d.writer, var, text.constData());
            break;
        }
        case Kind::Number:
        case Kind::Integer: {
            bool ok = false;
            // Values that do not convert, infinities and NaN become missing instead of failing the
            // row.
            const double number = value.toDouble(&ok);
            err = ok && std::isfinite(number) ? readstat_insert_double_value(d.writer, var, number)
                                               : readstat_insert_missing_value(d.writer, var);
            break;
        }
        case Kind::Date:
        case Kind::DateTime: {
            // A plain date is taken at midnight, and an invalid moment becomes missing.
            const QDateTime moment = value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0))
                                                                        : value.toDateTime();
            err = moment.isValid() ? readstat_insert_double_value(d.writer, var, spssSeconds(moment))
                                   : readstat_insert_missing_value(d.writer, var);
            break;
        }
        }
    }
    if (err == READSTAT_OK)
        err = readstat_end_row(d.writer);
    if (err != READSTAT_OK)
        return fail(QStringLiteral("写入SPSS文件失败：%1").arg(QString::fromUtf8(readstat_error_message(err))));
    return true;
}

bool SavFile::finish()
{
    Impl& d = *m_impl;
    if (d.failed || !d.writer)
        return false;
    // The writer is freed whatever the result, which leaves fail only the file and the temporary
    // name to clear.
    const readstat_error_t err = readstat_end_writing(d.writer);
    readstat_writer_free(d.writer);
    d.writer = nullptr;
    if (err != READSTAT_OK)
        return fail(QStringLiteral("写入SPSS文件失败：%1").arg(QString::fromUtf8(readstat_error_message(err))));
    const bool closed = std::fclose(d.file) == 0;
    d.file = nullptr;
    if (!closed)
        return fail(QStringLiteral("写入文件“%1”失败：%2")
                        .arg(QDir::toNativeSeparators(d.path), QString::fromLocal8Bit(std::strerror(errno))));
    // QTemporaryFile creates its file readable by the owner only; this opens it to reading by
    // group and others before it takes the final name.
    QFile::setPermissions(d.tempPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(d.tempPath).constData(), QFile::encodeName(d.path).constData()) != 0)
        return fail(QStringLiteral("无法保存文件“%1”：%2")
                        .arg(QDir::toNativeSeparators(d.path), QString::fromLocal8Bit(std::strerror(errno))));
    // Cleared after the rename, so the destructor's drop leaves the finished file in place.
    d.tempPath.clear();
    return true;
}

void SavFile::discard()
{
    // Removes an unfinished file; after a successful finish there is nothing left to remove.
    m_impl->drop();
}
