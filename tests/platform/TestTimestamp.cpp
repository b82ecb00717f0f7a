// Timestamps to the microsecond with an optional offset: their one ISO text per moment, and the
// millisecond date-time they still give where only a QDateTime will do.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/UTimestamp.h"

TEST(Timestamp, OneIsoTextPerMomentWithTheFractionAndTheOffset) {
  const QDate day(2020, 1, 31);
  const QTime time(10, 11, 12);
  const struct {
    TTimestamp Stamp;
    QChar Separator;
    const char* Text;
  } cases[] = {
      {TTimestamp(day, time), u' ', "2020-01-31 10:11:12"},
      {TTimestamp(day, time, 500000), u' ', "2020-01-31 10:11:12.500"},
      {TTimestamp(day, time, 123456), u' ', "2020-01-31 10:11:12.123456"},
      {TTimestamp(day, time, 1), u' ', "2020-01-31 10:11:12.000001"},
      {TTimestamp(day, time, 120000), u'T', "2020-01-31T10:11:12.120"},
      {TTimestamp(day, time).WithOffset(3600), u' ', "2020-01-31 10:11:12+01:00"},
      {TTimestamp(day, time).WithOffset(0), u'T', "2020-01-31T10:11:12+00:00"},
      {TTimestamp(day, time, 123456).WithOffset(-(3 * 3600 + 30 * 60)), u' ', "2020-01-31 10:11:12.123456-03:30"},
      {TTimestamp(day, time).WithOffset(-30 * 60), u' ', "2020-01-31 10:11:12-00:30"},
      {TTimestamp(day, time).WithOffset(3600).WithoutOffset(), u' ', "2020-01-31 10:11:12"},
      {TTimestamp(QDate(1, 2, 3), QTime(4, 5, 6)), u' ', "0001-02-03 04:05:06"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Stamp.IsoText(c.Separator), QString(c.Text));
}

TEST(Timestamp, TheDateTimeIsTheWallClockToTheMillisecond) {
  const TTimestamp stamp = TTimestamp(QDate(2020, 1, 31), QTime(10, 11, 12, 999), 123999).WithOffset(3600);
  // The time's own milliseconds give way to the fraction; the offset is never applied.
  EXPECT_EQ(stamp.DateTime(), QDateTime(QDate(2020, 1, 31), QTime(10, 11, 12, 123), Qt::UTC));
  EXPECT_EQ(TTimestamp::FromDateTime(QDateTime(QDate(2020, 1, 31), QTime(10, 11, 12, 250), Qt::LocalTime)),
            TTimestamp(QDate(2020, 1, 31), QTime(10, 11, 12), 250000));
  EXPECT_TRUE(TTimestamp().IsNull());
  EXPECT_FALSE(TTimestamp().DateTime().isValid());
  EXPECT_NE(TTimestamp(QDate(2020, 1, 31), QTime(0, 0)).WithOffset(0), TTimestamp(QDate(2020, 1, 31), QTime(0, 0)));
}
