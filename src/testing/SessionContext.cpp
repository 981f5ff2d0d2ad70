// The session state.
#include "SessionContext.h"

bool tmx::contains(int item) const
{
    return itemList.contains(QLatin1Char(',') + QString::number(item) + QLatin1Char(','));
}

QVector<int> tmx::itemsUpTo(int itemCount) const
{
    // An item counts when its decimal text stands between two commas, exactly as contains()
    // finds it: the text before the first comma and after the last does not count, nor does
    // "03" or " 3" for item 3, and an item listed twice counts once.
    QVector<bool> listed(itemCount + 1, false);
    const QStringView list(itemList);
    qsizetype start = list.indexOf(QLatin1Char(','));
    while (start >= 0) {
        const qsizetype end = list.indexOf(QLatin1Char(','), start + 1);
        if (end < 0)
            break;
        const QStringView token = list.mid(start + 1, end - start - 1);
        bool ok = false;
        const int k = token.toInt(&ok);
        if (ok && k >= 1 && k <= itemCount && token == QString::number(k))
            listed[k] = true;
        start = end;
    }
    QVector<int> items;
    for (int k = 1; k <= itemCount; ++k)
        if (listed[k])
            items.push_back(k);
    return items;
}

SessionContext& SessionContext::current()
{
    static SessionContext context;
    return context;
}
