// Backup and restore of the information database.
#include "InfoBackup.h"
#include "AppConfig.h"
#include "Connections.h"
#include "ExternalTool.h"
#include "data/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlRecord>

#include <QElapsedTimer>
#include <QSqlDriver>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

InfoBackup::Outcome refused(const QString& reason)
{
    // Every refusal goes through this helper: ok keeps the Outcome default and only reason is set.
    InfoBackup::Outcome out;
    out.reason = reason;
    return out;
}

// Replaces an existing file in one step, so that a reader never sees half a file.
bool renameOver(const QString& from, const QString& to, QString* why)
{
    // std::rename replaces an existing target in one step. The part file lies in the target's own
    // directory, so the move never leaves the file system. errno is read at once, before another
    // call can change it.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// A hidden file beside the target, for writing before the rename.
QString partFile(const QString& target)
{
    const QFileInfo info(target);
    // For target "/d/x.db" and process id 1234, this gives "/d/.x.db.part-1234". The process id
    // keeps two running programs from writing the same part file.
    return info.absoluteDir().filePath(QStringLiteral(".%1.part-%2")
                                           .arg(info.fileName())
                                           .arg(QCoreApplication::applicationPid()));
}

bool sameFile(const QString& a, const QString& b)
{
    // canonicalFilePath resolves links and is empty for a missing file, so a missing file never
    // counts as the same as anything.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

quint32 bigEndian(const QByteArray& bytes, int at, int size)
{
    quint32 v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | quint8(bytes.at(at + i));
    return v;
}

// SQLite's online backup: all pages copied in one step, that is within one read transaction,
// so the copy holds every committed result and nothing of a save still running in another
// connection or process. (VACUUM INTO was tried: against a writer in another process using a
// rollback journal it waits on the writer while the writer waits on it.) A busy source is
// retried for a while; a save meanwhile waits at most for one copy. Empty on success.
QString onlineCopy(Database& source, const QString& target)
{
    const QVariant handle = source.connection().driver()->handle();
    // Qt's SQLite driver hands out its sqlite3* wrapped as a QVariant of type "sqlite3*". Any
    // other driver, such as PostgreSQL's, is refused here.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return QStringLiteral("数据库连接不支持在线备份");
    sqlite3* from = *static_cast<sqlite3* const*>(handle.constData());
    sqlite3* to = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(to));
        // sqlite3_open_v2 can hand back a handle even when it fails. The message is read from that
        // handle before it is closed.
        sqlite3_close(to);
        return why;
    }
    QString problem;
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) {
        problem = QString::fromUtf8(sqlite3_errmsg(to));
    } else {
        QElapsedTimer waited;
        waited.start();
        int rc;
        // A step of -1 copies all pages at once. Busy or locked is retried every 20 ms until 30 s
        // have passed, and then the last code is reported.
        while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (waited.elapsed() > 30000)
                break;
            sqlite3_sleep(20);
        }
        if (rc != SQLITE_DONE)
            problem = QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_backup_finish(backup);
    }
    // A failing close is reported only when nothing earlier failed, so the first cause is what the
    // caller sees.
    if (sqlite3_close(to) != SQLITE_OK && problem.isEmpty())
        problem = QStringLiteral("无法写入备份文件");
    return problem;
}

// The side files SQLite may keep beside a database; they belong to the file they lie beside.
const char* const kSideFiles[] = {"-journal", "-wal", "-shm"};

// Opening a database file (even read-only, to check it) may leave side files beside it.
void removeSideFiles(const QString& file)
{
    for (const char* side : kSideFiles)
        QFile::remove(file + QLatin1String(side));
}

// A temporary copy goes with the side files that checking it left.
void removeWithSideFiles(const QString& file)
{
    QFile::remove(file);
    removeSideFiles(file);
}

} // namespace

const QStringList& InfoBackup::informationTables()
{
    // The tables both restores require. The local check compares lower-cased names, and the
    // network check matches case-insensitively.
    static const QStringList tables = {
        QStringLiteral("username"), QStringLiteral("jg"),    QStringLiteral("jgmx"),
        QStringLiteral("jgmxx"),    QStringLiteral("testsave"), QStringLiteral("usebb"),
        QStringLiteral("usekb"),    QStringLiteral("usexg"), QStringLiteral("usexx")};
    return tables;
}

InfoBackup::InfoBackup(Connections& connections, const AppConfig& config)
    : m_connections(connections), m_config(config)
{
}

QString InfoBackup::localFile() const
{
    return QDir(m_config.programDir()).filePath(Connections::infoFileName());
}

InfoBackup::Outcome InfoBackup::backup(const QString& target)
{
    if (target.isEmpty())
        return refused(QStringLiteral("没有指定备份文件"));
    // The mode is read from the configuration on each call, not from the connection that is open.
    return m_config.isNetworkMode() ? backupNetwork(target) : backupLocal(target);
}

InfoBackup::Outcome InfoBackup::restore(const QString& source, const std::function<void()>& releasePages)
{
    // isFile is false for a missing path and for a directory.
    if (!QFileInfo(source).isFile())
        return refused(QStringLiteral("找不到文件 %1").arg(QDir::toNativeSeparators(source)));
    return m_config.isNetworkMode() ? restoreNetwork(source, releasePages) : restoreLocal(source, releasePages);
}

InfoBackup::Outcome InfoBackup::backupLocal(const QString& target)
{
    const QString source = localFile();
    if (!QFileInfo(source).isFile())
        return refused(QStringLiteral("找不到数据库文件 %1").arg(QDir::toNativeSeparators(source)));
    const QFileInfo targetInfo(target);
    if (sameFile(source, target))
        return refused(QStringLiteral("不能把数据库备份到它自己身上"));
    if (targetInfo.isDir())
        return refused(QStringLiteral("%1 是一个文件夹").arg(QDir::toNativeSeparators(target)));
    if (!targetInfo.absoluteDir().exists())
        return refused(QStringLiteral("文件夹 %1 不存在").arg(QDir::toNativeSeparators(targetInfo.absolutePath())));

    // A connection of its own, read-only, so that the pages' open statements do not matter.
    const QString part = partFile(target);
    // QFile::remove does nothing to a missing file, so this only clears a part file and side files
    // left by an earlier attempt.
    removeWithSideFiles(part);
    {
        ConnectionSettings settings = Connections::localSettings(source);
        settings.readOnly = true;
        Database db;
        if (!db.open(settings))
            return refused(db.lastError());
        // The copy goes to the hidden part file; the target is touched only by the rename below.
        const QString problem = onlineCopy(db, part);
        db.close();
        if (!problem.isEmpty()) {
            removeWithSideFiles(part);
            return refused(problem);
        }
    }
    // Owner read and write, group and others read, set before the rename shows the file under the
    // target's name.
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    QString why;
    if (!renameOver(part, target, &why)) {
        removeWithSideFiles(part);
        return refused(QStringLiteral("无法写入 %1：%2").arg(QDir::toNativeSeparators(target), why));
    }
    Outcome out;
    out.ok = true;
    return out;
}

QString InfoBackup::checkLocalFile(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取所选文件");
    // The SQLite header is 100 bytes. It holds a 16-byte magic string, the page size at 16 (the
    // value 1 meaning 65536), a change counter at 24, the in-header page count at 28, and at 92
    // the counter value for which that count is valid.
    const QByteArray head = f.read(100);
    if (head.size() < 100 || !head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return QStringLiteral("所选文件不是数据库文件");
    quint32 pageSize = bigEndian(head, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pageCount = bigEndian(head, 28, 4);
    const bool countValid = bigEndian(head, 24, 4) == bigEndian(head, 92, 4);
    // For example, a page size of 4096 with a 10000-byte file fails the modulo test. A 8192-byte
    // file whose valid count is 3 needs 12288 bytes and is refused as truncated.
    if (pageSize < 512 || f.size() % pageSize != 0 || (countValid && qint64(pageSize) * pageCount > f.size()))
        return QStringLiteral("数据库文件不完整（文件被截断）");
    f.close();

    ConnectionSettings settings = Connections::localSettings(file);
    settings.readOnly = true;
    Database db;
    if (!db.open(settings))
        return QStringLiteral("无法打开数据库文件：%1").arg(db.lastError());
    try {
        QStringList problems;
        // integrity_check yields a single "ok" row for a sound file; otherwise each row names one
        // problem, and at most three are shown.
        for (const QSqlRecord& row : db.rows(QStringLiteral("PRAGMA integrity_check")))
            problems << row.value(0).toString();
        if (problems != QStringList{QStringLiteral("ok")})
            return QStringLiteral("数据库文件已损坏：%1").arg(problems.mid(0, 3).join(QStringLiteral("；")));
        QStringList present;
        // Lower-casing makes a table created as "UserName" satisfy "username".
        for (const QSqlRecord& row : db.rows(QStringLiteral("select name from sqlite_master where type='table'")))
            present << row.value(0).toString().toLower();
        QStringList missing;
        for (const QString& table : informationTables())
            if (!present.contains(table))
                missing << table;
        if (!missing.isEmpty())
            return QStringLiteral("文件中没有信息数据库的表：%1").arg(missing.join(QStringLiteral("、")));
    } catch (const DbError& e) {
        // Errors thrown by the queries above, such as from a file that passed the header check but
        // cannot be read, end up here.
        return QStringLiteral("数据库文件已损坏：%1").arg(e.message());
    }
    // An empty string means the file can be installed.
    return {};
}

QString InfoBackup::keptName(const QString& databaseFile)
{
    const QFileInfo info(databaseFile);
    // completeBaseName drops only the last suffix, so "a.b.db" keeps "a.b", followed by
    // Clock::now() as "-yyyyMMdd-hhmmss".
    const QString stem = info.absoluteDir().filePath(
        info.completeBaseName() + Clock::now().toString(QStringLiteral("-yyyyMMdd-hhmmss")));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString name = stem + suffix;
    // When that name is taken, "-2", "-3" and so on go before the suffix until a free name is
    // found.
    for (int n = 2; QFile::exists(name); ++n)
        name = stem + QStringLiteral("-%1").arg(n) + suffix;
    return name;
}

InfoBackup::Outcome InfoBackup::restoreLocal(const QString& source, const std::function<void()>& releasePages)
{
    const QString file = localFile();
    if (sameFile(source, file))
        return refused(QStringLiteral("所选文件就是正在使用的数据库"));

    // The copy is what gets checked and installed, so a file that changes meanwhile cannot
    // slip past the check.
    const QString part = partFile(file);
    removeWithSideFiles(part);
    // QFile::copy does not overwrite an existing file, which is one reason the part file is
    // removed first.
    if (!QFile::copy(source, part)) {
        removeWithSideFiles(part);
        return refused(QStringLiteral("无法复制所选文件"));
    }
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    const QString problem = checkLocalFile(part);
    if (!problem.isEmpty()) {
        removeWithSideFiles(part);
        return refused(problem);
    }
    // The check only read the copy; what it left beside it holds nothing of the data.
    removeSideFiles(part);

    // The caller's pages are released only after the copy has passed its check, so a refused file
    // leaves them as they were. This happens before the information database is closed beneath
    // them.
    if (releasePages)
        releasePages();
    m_connections.info().close();

    Outcome out;
    QString why;
    const bool hadFile = QFile::exists(file);
    const QString kept = hadFile ? keptName(file) : QString();
    if (hadFile) {
        // If the old file cannot be moved aside, the database file is unchanged, so reopenInfo
        // reopens it as it was.
        if (!renameOver(file, kept, &why)) {
            removeWithSideFiles(part);
            m_connections.reopenInfo();
            return refused(QStringLiteral("无法保留原数据库：%1").arg(why));
        }
        // A journal left beside the old file belongs to it, never to the restored one.
        for (const char* side : kSideFiles)
            if (QFile::exists(file + QLatin1String(side)))
                renameOver(file + QLatin1String(side), kept + QLatin1String(side), nullptr);
    }
    // If the part file cannot be moved into place, the kept file is moved back first, so the
    // reopen finds the old database.
    if (!renameOver(part, file, &why)) {
        removeWithSideFiles(part);
        if (hadFile)
            renameOver(kept, file, nullptr);
        m_connections.reopenInfo();
        return refused(QStringLiteral("无法替换数据库：%1").arg(why));
    }
    // reopenInfo uses the configuration's settings, which in local mode point at this same file.
    if (!m_connections.reopenInfo()) {
        // Checked above, so this is unexpected: go back to the database that worked.
        const QString reason = m_connections.info().lastError();
        if (hadFile) {
            // The restored file is deleted before the kept one is renamed back into its place.
            QFile::remove(file);
            renameOver(kept, file, nullptr);
        }
        // This reopen's result is not checked; the refusal reports the first error.
        m_connections.reopenInfo();
        return refused(QStringLiteral("还原后的数据库无法打开：%1").arg(reason));
    }
    out.ok = true;
    // keptFile is empty when there was no database file to keep.
    out.keptFile = kept;
    return out;
}

InfoBackup::Outcome InfoBackup::backupNetwork(const QString& target)
{
    const QString pgDump = ExternalTool::find(QStringLiteral("pg_dump"));
    if (pgDump.isEmpty())
        return refused(QStringLiteral("找不到 pg_dump 程序（PostgreSQL 客户端）"));
    const QFileInfo targetInfo(target);
    if (targetInfo.isDir())
        return refused(QStringLiteral("%1 是一个文件夹").arg(QDir::toNativeSeparators(target)));
    if (!targetInfo.absoluteDir().exists())
        return refused(QStringLiteral("文件夹 %1 不存在").arg(QDir::toNativeSeparators(targetInfo.absolutePath())));
    // The settings come from the configuration, the same ones the information database opened
    // with.
    const ConnectionSettings settings = Connections::infoSettings(m_config);
    const QString part = partFile(target);
    removeWithSideFiles(part);
    QStringList args = ExternalTool::connectionArguments(settings);
    // pg_restore reads the custom format, and the dump goes to the part file so that a failed run
    // never leaves a partial target.
    args << QStringLiteral("--format=custom") << QStringLiteral("--file") << part;
    const ToolRun run = ExternalTool::run(pgDump, args, ExternalTool::environment(settings));
    QString why;
    if (!run.ok()) {
        removeWithSideFiles(part);
        return refused(ExternalTool::failureText(pgDump, run));
    }
    if (!renameOver(part, target, &why)) {
        removeWithSideFiles(part);
        return refused(QStringLiteral("无法写入 %1：%2").arg(QDir::toNativeSeparators(target), why));
    }
    Outcome out;
    out.ok = true;
    return out;
}

InfoBackup::Outcome InfoBackup::restoreNetwork(const QString& source, const std::function<void()>& releasePages)
{
    const QString pgRestore = ExternalTool::find(QStringLiteral("pg_restore"));
    if (pgRestore.isEmpty())
        return refused(QStringLiteral("找不到 pg_restore 程序（PostgreSQL 客户端）"));
    const ConnectionSettings settings = Connections::infoSettings(m_config);
    const QProcessEnvironment env = ExternalTool::environment(settings);

    // The table of contents first: a file that is no archive of ours is refused before the
    // database is touched.
    const ToolRun list = ExternalTool::run(pgRestore, {QStringLiteral("--list"), source}, env);
    if (!list.ok())
        return refused(QStringLiteral("所选文件不是数据库备份文件：%1").arg(ExternalTool::failureText(pgRestore, list)));
    QStringList missing;
    for (const QString& table : informationTables()) {
        // This matches entries such as "TABLE public jg " in the listing. The trailing space keeps
        // "jg" from matching "jgmx", and \b keeps "TABLE" from matching inside a longer word.
        const QRegularExpression entry(QStringLiteral("\\bTABLE \\S+ %1 ").arg(table),
                                       QRegularExpression::CaseInsensitiveOption);
        if (!entry.match(list.output).hasMatch())
            missing << table;
    }
    if (!missing.isEmpty())
        return refused(QStringLiteral("备份文件中没有信息数据库的表：%1").arg(missing.join(QStringLiteral("、"))));

    if (releasePages)
        releasePages();
    m_connections.info().close();
    QStringList args = ExternalTool::connectionArguments(settings);
    // --clean with --if-exists drops each object before recreating it, without failing on one that
    // is absent. --single-transaction rolls the whole restore back on any error. --no-owner and
    // --no-privileges skip ownership and grant statements.
    args << QStringLiteral("--clean") << QStringLiteral("--if-exists") << QStringLiteral("--single-transaction")
         << QStringLiteral("--no-owner") << QStringLiteral("--no-privileges") << source;
    const ToolRun run = ExternalTool::run(pgRestore, args, env);
    // The reopen happens whatever the run's result, so the information database is reopened even
    // after a failed restore. Its own result is not checked.
    m_connections.reopenInfo();
    if (!run.ok())
        return refused(ExternalTool::failureText(pgRestore, run));
    Outcome out;
    out.ok = true;
    return out;
}
