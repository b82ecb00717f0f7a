#pragma once
// A date and time of day to the microsecond, as a value wrote them, and the offset from UTC that
// the value named, when it named one. The offset is carried beside the wall-clock parts and never
// applied to them: a column without offset takes the wall-clock time as written, a column with
// offset the moment that wall clock and offset name together. QDateTime holds milliseconds only,
// which would cut every microsecond timestamp to three digits.

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTime>

class TTimestamp {
 public:
  // Fractions are kept to this many digits.
  static constexpr int FractionDigits = 6;

  // A null timestamp (no date).
  TTimestamp() = default;
  // The date, the time of day to the second (its milliseconds are ignored) and the fraction of
  // the second in microseconds, 0 to 999999; no offset.
  TTimestamp(QDate date, QTime time, int microsecond = 0);
  // The wall-clock parts of a date-time, to the millisecond; its time spec is ignored.
  static TTimestamp FromDateTime(const QDateTime& wallClock);

  bool IsNull() const { return !FDate.isValid(); }
  QDate Date() const { return FDate; }
  // To the second.
  QTime Time() const { return FTime; }
  int Microsecond() const { return FMicrosecond; }
  bool HasOffset() const { return FHasOffset; }
  // East of UTC, in seconds; 0 without an offset.
  int OffsetSeconds() const { return FOffsetSeconds; }

  TTimestamp WithOffset(int offsetSeconds) const;
  TTimestamp WithoutOffset() const;
  // The wall-clock time carried as UTC, so that no daylight-saving gap moves it, to the
  // millisecond (microseconds below it are cut).
  QDateTime DateTime() const;
  // "yyyy-mm-dd hh:mm:ss" with separator between date and time; then the fraction, ".fff" when it
  // is whole milliseconds and ".ffffff" otherwise (none when it is 0), so that one moment always
  // has one text; then "+hh:mm" or "-hh:mm" when the timestamp has an offset.
  QString IsoText(QChar separator = u' ') const;

  friend bool operator==(const TTimestamp& a, const TTimestamp& b) {
    return a.FDate == b.FDate && a.FTime == b.FTime && a.FMicrosecond == b.FMicrosecond &&
           a.FHasOffset == b.FHasOffset && a.FOffsetSeconds == b.FOffsetSeconds;
  }
  friend bool operator!=(const TTimestamp& a, const TTimestamp& b) { return !(a == b); }

 private:
  QDate FDate;
  QTime FTime;                // to the second
  int FMicrosecond = 0;       // 0..999999
  int FOffsetSeconds = 0;     // east of UTC; 0 without an offset
  bool FHasOffset = false;
};

// Small and relocatable, so that a QVariant holds it without an allocation per bound value.
Q_DECLARE_TYPEINFO(TTimestamp, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(TTimestamp)
