// The session state.
#include "SessionContext.h"

bool tmx::contains(int item) const
{
    // Commas on both sides keep item 1 from matching inside ",11,".
    return itemList.contains(QLatin1Char(',') + QString::number(item) + QLatin1Char(','));
}

SessionContext& SessionContext::current()
{
    static SessionContext context;
    return context;
}
