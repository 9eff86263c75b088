#include "platform/Support_DateTime.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace platform {

namespace {

constexpr std::int64_t kMsecsPerDay = 24 * 60 * 60 * 1000;
// 1 January 0001 and 31 December 9999 as day numbers.
constexpr double kFirstDay = -693593;
constexpr double kLastDay = 2958465;

std::function<QDateTime()>& Clock() {
  static std::function<QDateTime()> clock;
  return clock;
}

QDate Epoch() {
  return QDate(1899, 12, 30);
}

}  // namespace

TDateTime Now() {
  const auto& clock = Clock();
  return DateTimeFromQDateTime(clock ? clock() : QDateTime::currentDateTime());
}

void SetClock(std::function<QDateTime()> clock) {
  Clock() = std::move(clock);
}

TDateTime DateTimeFromQDateTime(const QDateTime& dateTime) {
  if (!dateTime.isValid()) {
    return 0;
  }
  const QDateTime local = dateTime.toLocalTime();
  const auto day = static_cast<double>(Epoch().daysTo(local.date()));
  const double time = static_cast<double>(local.time().msecsSinceStartOfDay()) / kMsecsPerDay;
  return day < 0 ? day - time : day + time;
}

QDateTime QDateTimeFromDateTime(TDateTime value) {
  // The range test comes first so that every later conversion to an integer is defined.
  if (!(value > kFirstDay - 1 && value < kLastDay + 1)) {
    return {};
  }
  double day = std::trunc(value);
  auto msecs = static_cast<std::int64_t>(std::round(std::fabs(value - day) * kMsecsPerDay));
  // Rounding up to midnight is the start of the next day, whichever the sign.
  if (msecs == kMsecsPerDay) {
    day += 1;
    msecs = 0;
  }
  if (day < kFirstDay || day > kLastDay) {
    return {};
  }
  const QDate date = Epoch().addDays(static_cast<qint64>(day));
  return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)));
}

}  // namespace platform
