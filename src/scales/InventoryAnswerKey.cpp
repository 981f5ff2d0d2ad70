// Reading the answer key and counting raw scale scores.
#include "InventoryAnswerKey.h"

#include <QFile>

static void initResources()
{
    // Q_INIT_RESOURCE has to be expanded outside any namespace, hence this free static helper
    // called from builtIn.
    Q_INIT_RESOURCE(scales);
}

static bool parseItems(const QString& field, bool keyedTrue, QVector<InventoryAnswerKey::Entry>& into)
{
    // A blank field is an empty list, so a scale may have only true-keyed or only false-keyed
    // items.
    if (field.trimmed().isEmpty())
        return true;
    for (const QString& part : field.split(QLatin1Char(','))) {
        bool ok = false;
        const int item = part.trimmed().toInt(&ok);
        // Any part that is not a whole number of at least 1 fails the line: "3, 7" adds two
        // entries, while "3,,7" fails on the empty part.
        if (!ok || item < 1)
            return false;
        into.push_back({item, keyedTrue});
    }
    return true;
}

InventoryAnswerKey InventoryAnswerKey::parse(const QString& text, QString* error)
{
    InventoryAnswerKey key;
    std::array<bool, kScales> seen{};
    // On failure the result is an empty key and error, when given, holds the reason; only error
    // tells failure from success.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return InventoryAnswerKey();
    };
    int lineNo = 0;
    // lineNo counts every line, blank and comment lines too, so messages name the line as it
    // stands in the text.
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('|'));
        bool ok1 = false, ok2 = false;
        const int scale = fields.value(0).trimmed().toInt(&ok1);
        const int entries = fields.value(1).trimmed().toInt(&ok2);
        // A line reads scale|entries|true-keyed items|false-keyed items: "3|4|1,2|5,9" gives scale
        // 3 four entries, and a second line for scale 3 fails.
        if (fields.size() != 4 || !ok1 || !ok2 || scale < 1 || scale > kScales || seen[scale - 1])
            return fail(QStringLiteral("答案键第%1行格式错误").arg(lineNo));
        seen[scale - 1] = true;
        QVector<Entry>& list = key.m_scales[scale - 1];
        if (!parseItems(fields[2], true, list) || !parseItems(fields[3], false, list))
            return fail(QStringLiteral("答案键第%1行的题号无效").arg(lineNo));
        // The declared count catches lost or extra items: "3|5|1,2|5,9" fails with 5 expected and
        // 4 found.
        if (list.size() != entries)
            return fail(QStringLiteral("答案键第%1行: 量表%2应有%3个条目,实有%4个")
                            .arg(lineNo)
                            .arg(scale)
                            .arg(entries)
                            .arg(list.size()));
    }
    for (int k = 0; k < kScales; ++k)
        if (!seen[k])
            return fail(QStringLiteral("答案键缺少量表%1").arg(k + 1));
    return key;
}

const InventoryAnswerKey& InventoryAnswerKey::builtIn()
{
    // Loaded once on first use and kept for the program's life; a missing or malformed resource
    // stops the program rather than scoring with a partial key.
    static const InventoryAnswerKey key = [] {
        initResources();
        QFile file(QStringLiteral(":/scales/inventory-answer-key.txt"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("the inventory answer key is missing from the program's resources");
        QString error;
        InventoryAnswerKey parsed = parse(QString::fromUtf8(file.readAll()), &error);
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        return parsed;
    }();
    return key;
}

int InventoryAnswerKey::entryCount() const
{
    int n = 0;
    for (const auto& s : m_scales)
        n += s.size();
    return n;
}

int InventoryAnswerKey::highestItem() const
{
    // An empty key gives 0.
    int highest = 0;
    for (const auto& s : m_scales)
        for (const Entry& e : s)
            highest = std::max(highest, e.item);
    return highest;
}

std::array<int, InventoryAnswerKey::kScales> InventoryAnswerKey::rawScores(const QVector<int>& itemScores) const
{
    std::array<int, kScales> raw{};
    for (int k = 0; k < kScales; ++k)
        for (const Entry& e : m_scales[k]) {
            // value() returns 0 past the end, so missing items count as unanswered; an item listed
            // in several scales adds to each of them.
            const int score = itemScores.value(e.item - 1, 0);
            if ((score == kTrue && e.keyedTrue) || (score == kFalse && !e.keyedTrue))
                ++raw[k];
        }
    return raw;
}
