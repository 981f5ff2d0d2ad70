// The settable clock.
#include "Clock.h"

// An invalid value means no fixed moment, so now() reads the system clock.
static QDateTime s_fixed;
static int s_secondMs = 1000;

QDateTime Clock::now()
{
    return s_fixed.isValid() ? s_fixed : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime& moment)
{
    s_fixed = moment;
}

int Clock::secondMs()
{
    return s_secondMs;
}

void Clock::setSecondMs(int ms)
{
    s_secondMs = ms > 0 ? ms : 1000;
}
