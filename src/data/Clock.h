// The one source of "now"; tests set it so that ages and timestamps are reproducible.
#pragma once

#include <QDateTime>

class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // Fixes "now" for tests; an invalid value returns to the system clock.
    static void setFixed(const QDateTime& moment);
    // The length of one second of an on-screen countdown, in milliseconds (1000); tests shorten
    // it so that a timed test runs in milliseconds. 0 or less returns to 1000.
    static int secondMs();
    static void setSecondMs(int ms);
};
