// The session state and the unsaved-result flag.
#include "SessionContext.h"

bool tmx::contains(int item) const
{
    return itemList.contains(QLatin1Char(',') + QString::number(item) + QLatin1Char(','));
}

SessionContext& SessionContext::current()
{
    static SessionContext context;
    return context;
}

bool unsavedResult()
{
    return SessionContext::current().resultUnsaved;
}

void setUnsavedResult(bool value)
{
    SessionContext::current().resultUnsaved = value;
}
