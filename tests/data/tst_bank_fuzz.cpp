// Random single mistakes in the demo bank sources: the compiler neither crashes nor hangs, and a
// refusal names the line that was changed.
#include "TestHome.h"
#include "data/bank/TestBankCompiler.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Splits the demo bank into mini banks, one per test, each holding the catalogue, every table and
// that test's own files, and checks that each builds unchanged. It then makes random single-line
// mutations and recompiles each one. Every round writes the bank into a fresh temporary folder,
// reads it with readBankSource, and runs TestBankCompiler::check only when reading reported no
// errors. A byte order mark must still build. Any other refusal must include an error that starts
// with the changed file and its one-based line. Every compile must finish in under a second.
const QString kDemo = (testSourceDir() + QStringLiteral("/data/testbank"));

// Values no field of a bank can hold: beyond a 32-bit integer, beyond any range, not finite.
const char* const kNumbers[] = {"2000000000", "99999999999", "4294967296", "1e300", "-1e300",
                                "1e308",      "nan",         "inf",        "-2147483649"};

// Keeps a file as lines so that one line can be replaced by its index. The split is on '\n' only,
// so any '\r' stays in the line text and survives the rejoin.
struct SourceFile {
    QString path; // relative to the source folder
    QStringList lines;
};

// One test (a file or a folder of files) with the catalogue and the tables: a bank of its own.
struct MiniBank {
    QString name;
    // Holds the catalogue first, then all tables, then the test's own files. The fuzz loop draws
    // from all of them, so the catalogue and tables get mutated too, in the context of one test.
    std::vector<SourceFile> files;
};

// Returns an empty list when the file cannot be opened. A file that opens but is empty gives one
// empty line, because split keeps the single empty part.
QStringList readLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

// Count is the number of real mutations and serves as the bound when drawing one, so bounded never
// yields it.
enum class Mutation { Number, HeaderBracket, ByteOrderMark, ExtraField, JoinedFields, Count };

} // namespace

class TestBankFuzz : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void singleMistakesNameTheirLine();

private:
    // Writes the bank with one line replaced, reads and checks it; the messages.
    QStringList compile(const MiniBank& bank, int file, int line, const QString& text, qint64* elapsed);

    std::vector<MiniBank> m_banks;
    QTemporaryDir m_dir;
    // Each compile increments this before use, so rounds write to round1, round2, and so on inside
    // m_dir.
    int m_round = 0;
};

void TestBankFuzz::initTestCase()
{
    SourceFile catalogue{QStringLiteral("catalogue.txt"), readLines(kDemo + QStringLiteral("/catalogue.txt"))};
    std::vector<SourceFile> tables;
    for (const QFileInfo& info : QDir(kDemo + QStringLiteral("/tables")).entryInfoList({"*.txt"}, QDir::Files))
        tables.push_back({QStringLiteral("tables/") + info.fileName(), readLines(info.filePath())});
    // Only an unopened catalogue yields an empty list, as readLines shows.
    QVERIFY(!catalogue.lines.isEmpty() && !tables.empty());
    for (const QFileInfo& info :
         QDir(kDemo + QStringLiteral("/tests")).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // The picture tests spend their time drawing figures, not reading numbers.
        if (info.fileName().startsWith(QLatin1String("018")) || info.fileName().startsWith(QLatin1String("048")))
            continue;
        MiniBank bank{info.fileName(), {catalogue}};
        bank.files.insert(bank.files.end(), tables.begin(), tables.end());
        // A folder test contributes every .txt file directly inside it, sorted by name.
        if (info.isDir()) {
            for (const QFileInfo& part : QDir(info.filePath()).entryInfoList({"*.txt"}, QDir::Files, QDir::Name))
                bank.files.push_back({QStringLiteral("tests/%1/%2").arg(info.fileName(), part.fileName()),
                                      readLines(part.filePath())});
        } else {
            bank.files.push_back({QStringLiteral("tests/") + info.fileName(), readLines(info.filePath())});
        }
        m_banks.push_back(bank);
    }
    // Guards against a wrong or shrunken demo folder: at least 30 banks must remain after the two
    // skipped tests.
    QVERIFY(m_banks.size() >= 30);
    // Unchanged, every one of them builds.
    for (const MiniBank& bank : m_banks) {
        qint64 elapsed = 0;
        // A file index of -1 never equals k, so no line is replaced.
        const QStringList errors = compile(bank, -1, -1, {}, &elapsed);
        QVERIFY2(errors.isEmpty(), qPrintable(bank.name + QLatin1Char('\n') + errors.join(QLatin1Char('\n'))));
    }
}

QStringList TestBankFuzz::compile(const MiniBank& bank, int file, int line, const QString& text, qint64* elapsed)
{
    const QString root = m_dir.filePath(QStringLiteral("round%1").arg(++m_round));
    for (int k = 0; k < int(bank.files.size()); ++k) {
        QStringList lines = bank.files[size_t(k)].lines;
        // line is always an index drawn from this same file's list by the fuzz loop.
        if (k == file)
            lines[line] = text;
        const QString path = QDir(root).filePath(bank.files[size_t(k)].path);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {QStringLiteral("cannot write ") + path};
        // Lines are rejoined with '\n' and no newline is added. A trailing newline in the source
        // survives as a final empty element.
        f.write(lines.join(QLatin1Char('\n')).toUtf8());
    }
    QElapsedTimer clock;
    clock.start();
    // The timer covers only reading and checking, not writing the files or cleaning up.
    BankSource source = readBankSource(root);
    if (source.errors.isEmpty())
        TestBankCompiler::check(source);
    *elapsed = clock.elapsed();
    // Removes each round's folder so that hundreds of rounds do not pile up on disk.
    QDir(root).removeRecursively();
    return source.errors;
}

void TestBankFuzz::singleMistakesNameTheirLine()
{
    // A fixed seed keeps a failure reproducible; PSYDESK_FUZZ_SEED tries others.
    const quint32 seed = qEnvironmentVariableIsSet("PSYDESK_FUZZ_SEED")
                             ? quint32(qEnvironmentVariableIntValue("PSYDESK_FUZZ_SEED"))
                             : 18u;
    QRandomGenerator random(seed);
    // Matches a standalone integer or decimal. It must be preceded by the line start, whitespace,
    // '|', an ASCII or full-width colon, a comma or a hyphen, and followed by the end, whitespace,
    // '|', a comma or a hyphen. In "3-7" it matches both 3 and 7; in "x12" it matches nothing.
    static const QRegularExpression numberField(
        QStringLiteral("(?<=^|[\\s|:：,\\-])\\d+(?:\\.\\d+)?(?=$|[\\s|,\\-])"));
    // Matches a whole line in square brackets whose content begins with letters or hyphens, such
    // as "[Item]".
    static const QRegularExpression header(QStringLiteral("^\\s*\\[[A-Za-z-]+.*\\]\\s*$"));
    int mutations = 0, refused = 0;
    qint64 slowest = 0;
    // Runs until 300 mutations are counted or 5000 draws are used. Skipped draws do not count, and
    // the final QCOMPARE fails if 5000 draws fell short.
    for (int attempt = 0; mutations < 300 && attempt < 5000; ++attempt) {
        const MiniBank& bank = m_banks[random.bounded(int(m_banks.size()))];
        const int file = random.bounded(int(bank.files.size()));
        const QStringList& lines = bank.files[size_t(file)].lines;
        const int line = random.bounded(int(lines.size()));
        const QString before = lines.at(line);
        const QString trimmed = before.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        QString after;
        bool mustBuild = false;
        switch (Mutation(random.bounded(int(Mutation::Count)))) {
        case Mutation::Number: {
            QList<QRegularExpressionMatch> fields;
            for (auto it = numberField.globalMatch(before); it.hasNext();)
                fields << it.next();
            if (fields.isEmpty())
                continue;
            const QRegularExpressionMatch field = fields.at(random.bounded(int(fields.size())));
            QString value = QString::fromLatin1(kNumbers[random.bounded(int(std::size(kNumbers)))]);
            // A node id or parent of 2000000000 is an id like another: what it breaks is elsewhere.
            if (value == QLatin1String("2000000000") &&
                (trimmed.startsWith(QLatin1String("id")) || trimmed.startsWith(QLatin1String("parent"))))
                value = QStringLiteral("99999999999");
            after = before;
            // Replaces only the chosen match, by its offset and length, and leaves the rest of the
            // line intact.
            after.replace(field.capturedStart(), field.capturedLength(), value);
            break;
        }
        case Mutation::HeaderBracket:
            if (!header.match(before).hasMatch())
                continue;
            after = before;
            // Drops only the last ']' in the line.
            after.remove(after.lastIndexOf(QLatin1Char(']')), 1);
            break;
        case Mutation::ByteOrderMark:
            // Prepends U+FEFF to whichever line was drawn, not only the first, and the bank must
            // still build with no errors.
            after = QChar(0xFEFF) + before;
            mustBuild = true;
            break;
        case Mutation::ExtraField:
            // Appends one more '|' field, but only to lines that already have one and do not start
            // with "columns".
            if (!before.contains(QLatin1Char('|')) || trimmed.startsWith(QLatin1String("columns")))
                continue;
            after = before + QStringLiteral(" | 多余");
            break;
        case Mutation::JoinedFields: {
            // Collects only unescaped bars, so removing one merges two neighbouring fields. In "a
            // | b \| c" only index 2 qualifies.
            QList<int> bars;
            for (int k = 0; k < before.size(); ++k)
                if (before.at(k) == QLatin1Char('|') && (k == 0 || before.at(k - 1) != QLatin1Char('\\')))
                    bars << k;
            if (bars.isEmpty())
                continue;
            after = before;
            after.remove(bars.at(random.bounded(int(bars.size()))), 1);
            break;
        }
        case Mutation::Count:
            continue;
        }
        if (after == before)
            continue;
        ++mutations;
        qint64 elapsed = 0;
        const QStringList errors = compile(bank, file, line, after, &elapsed);
        slowest = std::max(slowest, elapsed);
        // Builds the file's relative path with the one-based line number. An accepted refusal must
        // begin with this text followed by ": ".
        const QString where = QStringLiteral("%1 第%2行").arg(bank.files[size_t(file)].path).arg(line + 1);
        const QString context = QStringLiteral("seed %1, %2: “%3” -> “%4”\n%5")
                                    .arg(seed)
                                    .arg(where, before, after, errors.join(QLatin1Char('\n')));
        // The one-second limit is how a hang shows up. A failing QVERIFY2 ends the test at the
        // first bad mutation.
        QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("%1 ms: ").arg(elapsed) + context));
        if (mustBuild) {
            QVERIFY2(errors.isEmpty(), qPrintable(context));
            continue;
        }
        if (errors.isEmpty())
            continue; // a harmless change, in a text for instance
        ++refused;
        const bool named = std::any_of(errors.begin(), errors.end(), [&](const QString& error) {
            return error.startsWith(where + QStringLiteral(": "));
        });
        QVERIFY2(named, qPrintable(QStringLiteral("the refusal does not name the changed line; ") + context));
    }
    QCOMPARE(mutations, 300);
    // Refused counts only mutations that produced errors and excludes byte order marks, which must
    // build.
    qInfo("%d mutations, %d refused, slowest %lld ms", mutations, refused, slowest);
}

QTEST_GUILESS_MAIN(TestBankFuzz)
#include "tst_bank_fuzz.moc"
