#include "platform/Support_DateTime.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using platform::DateTimeFromQDateTime;
using platform::QDateTimeFromDateTime;
using platform::TDateTime;

// Local date-times are checked by their fields, which do not depend on the machine's time zone.
struct KnownValue {
  TDateTime value;
  QDate date;
  QTime time;
};

// Exact both ways.
const KnownValue kKnownValues[] = {
    {0.0, {1899, 12, 30}, {0, 0}},
    {1.5, {1899, 12, 31}, {12, 0}},
    {2.0, {1900, 1, 1}, {0, 0}},
    {36526.0, {2000, 1, 1}, {0, 0}},
    {-1.25, {1899, 12, 29}, {6, 0}},
    {-1.0, {1899, 12, 29}, {0, 0}},
    {45351.573266782405, {2024, 2, 29}, {13, 45, 30, 250}},
    {-18095.35434172454, {1850, 6, 15}, {8, 30, 15, 125}},
    {-693593.0, {1, 1, 1}, {0, 0}},
    {2958465.5, {9999, 12, 31}, {12, 0}},
};

TEST(SupportDateTime, KnownValues) {
  for (const KnownValue& known : kKnownValues) {
    SCOPED_TRACE(testing::Message() << known.value);
    const QDateTime converted = QDateTimeFromDateTime(known.value);
    EXPECT_EQ(converted.date(), known.date);
    EXPECT_EQ(converted.time(), known.time);
    EXPECT_EQ(DateTimeFromQDateTime(QDateTime(known.date, known.time)), known.value);
  }
}

// Values that name a moment one way only: the fraction of a negative value still counts forward,
// and the time is rounded to the millisecond, up to the next midnight when it must.
TEST(SupportDateTime, FractionCountsForwardAndRoundsToTheMillisecond) {
  const KnownValue cases[] = {
      {-0.5, {1899, 12, 30}, {12, 0}},
      {1.5000000046296296, {1899, 12, 31}, {12, 0}},        // + 0.4 ms
      {1.5000000069444444, {1899, 12, 31}, {12, 0, 0, 1}},  // + 0.6 ms
      {0.9999999953703703, {1899, 12, 31}, {0, 0}},         // 0.4 ms before midnight
      // Day -1 (29 December) almost at its end, so the next midnight is 30 December.
      {-1.9999999953703704, {1899, 12, 30}, {0, 0}},
  };
  for (const KnownValue& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value);
    const QDateTime converted = QDateTimeFromDateTime(c.value);
    EXPECT_EQ(converted.date(), c.date);
    EXPECT_EQ(converted.time(), c.time);
  }
}

TEST(SupportDateTime, ValuesOutsideTheYears1To9999GiveAnInvalidDateTime) {
  const TDateTime cases[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             1e300,
                             -1e300,
                             2958466.0,
                             2958465.9999999953,  // rounds up to 1 January 10000
                             -693594.0};
  for (const TDateTime value : cases) {
    SCOPED_TRACE(testing::Message() << value);
    EXPECT_FALSE(QDateTimeFromDateTime(value).isValid());
  }
  EXPECT_EQ(DateTimeFromQDateTime(QDateTime()), 0.0);
}

TEST(SupportDateTime, RoundTripKeepsTheMillisecond) {
  const QDateTime cases[] = {
      {{1, 1, 1}, {0, 0, 0, 1}},           {{1850, 6, 15}, {23, 59, 59, 999}},
      {{1899, 12, 29}, {23, 59, 59, 999}}, {{1899, 12, 30}, {0, 0, 0, 1}},
      {{2024, 2, 29}, {13, 45, 30, 250}},  {{9999, 12, 31}, {23, 59, 59, 999}},
  };
  for (const QDateTime& dateTime : cases) {
    SCOPED_TRACE(dateTime.toString(Qt::ISODateWithMs).toStdString());
    EXPECT_EQ(QDateTimeFromDateTime(DateTimeFromQDateTime(dateTime)), dateTime);
  }
}

// A stored value is local time whatever zone the QDateTime was given in.
TEST(SupportDateTime, OtherZonesAreConvertedToLocalTime) {
  const QDateTime elsewhere(QDate(2024, 2, 29), QTime(12, 0), QTimeZone(5 * 3600 + 1800));
  EXPECT_EQ(DateTimeFromQDateTime(elsewhere), DateTimeFromQDateTime(elsewhere.toLocalTime()));
}

class ClockScope {
 public:
  explicit ClockScope(QDateTime fixed) {
    platform::SetClock([fixed] { return fixed; });
  }
  ~ClockScope() { platform::SetClock({}); }
  ClockScope(const ClockScope&) = delete;
  ClockScope& operator=(const ClockScope&) = delete;
};

TEST(SupportDateTime, NowReadsTheClockInForce) {
  {
    const ClockScope clock(QDateTime(QDate(2000, 1, 1), QTime(6, 0)));
    EXPECT_EQ(platform::Now(), 36526.25);
  }
  const TDateTime before = DateTimeFromQDateTime(QDateTime::currentDateTime());
  const TDateTime now = platform::Now();
  const TDateTime after = DateTimeFromQDateTime(QDateTime::currentDateTime());
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

}  // namespace
