#pragma once

#include <QDateTime>

#include <functional>

namespace platform {

// A date-time as stored: days since 30 December 1899, local time, with the time of day as the
// fraction. The whole part is the day and the fraction always counts forward from that day's
// midnight, also below zero: -1.25 is 29 December 1899 06:00, not 28 December 18:00.
using TDateTime = double;

// The current local time, read from the clock in force.
TDateTime Now();
// Replaces the clock Now() reads, for tests; an empty function goes back to the system clock.
// Not to be changed while other threads read the time.
void SetClock(std::function<QDateTime()> clock);

// To the millisecond. An invalid QDateTime gives 0.
TDateTime DateTimeFromQDateTime(const QDateTime& dateTime);
// A local QDateTime, rounded to the nearest millisecond. Values outside the years 1 to 9999
// (NaN and the infinities among them) give an invalid QDateTime.
QDateTime QDateTimeFromDateTime(TDateTime value);

}  // namespace platform
