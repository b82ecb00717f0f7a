/*
 * Implements the microsecond timestamp as a plain value. The constructor keeps the time of day to
 * the second and the fraction separately in FMicrosecond. WithOffset and WithoutOffset return
 * copies that change only the offset. DateTime and IsoText turn the parts into a QDateTime or into
 * text.
 */
#include "platform/UTimestamp.h"

#include <cstdlib>

// QVariant keeps a value of up to three pointers inline; TParam holds one per bound date.
static_assert(sizeof(TTimestamp) <= 3 * sizeof(void*));

TTimestamp::TTimestamp(QDate date, QTime time, int microsecond)
    : FDate(date), FTime(time.isValid() ? QTime(time.hour(), time.minute(), time.second()) : QTime()),
      FMicrosecond(microsecond) {
  Q_ASSERT(microsecond >= 0 && microsecond < 1000000);
}

TTimestamp TTimestamp::FromDateTime(const QDateTime& wallClock) {
  if (!wallClock.isValid()) return TTimestamp();
  // Example: 12:30:05.250 becomes time 12:30:05 with microsecond 250000.
  return TTimestamp(wallClock.date(), wallClock.time(), wallClock.time().msec() * 1000);
}

TTimestamp TTimestamp::WithOffset(int offsetSeconds) const {
  TTimestamp result = *this;
  // The wall-clock fields are left untouched; only the offset is set.
  result.FHasOffset = true;
  result.FOffsetSeconds = offsetSeconds;
  return result;
}

TTimestamp TTimestamp::WithoutOffset() const {
  TTimestamp result = *this;
  result.FHasOffset = false;
  result.FOffsetSeconds = 0;
  return result;
}

QDateTime TTimestamp::DateTime() const {
  if (IsNull()) return QDateTime();
  // Example: microsecond 123456 adds 123 ms, and the last three digits are lost.
  return QDateTime(FDate, FTime.addMSecs(FMicrosecond / 1000), Qt::UTC);
}

QString TTimestamp::IsoText(QChar separator) const {
  // Written digit by digit: QDateTime::toString parses its format and goes through the locale on
  // every call, which costs more than reading the value did.
  const int fractionDigits = FMicrosecond == 0 ? 0 : FMicrosecond % 1000 == 0 ? 3 : FractionDigits;
  // 19 units for "yyyy-mm-dd hh:mm:ss", then the dot and digits, then 6 for "+hh:mm", so the
  // buffer is filled exactly.
  QString text(19 + (fractionDigits ? fractionDigits + 1 : 0) + (FHasOffset ? 6 : 0), Qt::Uninitialized);
  QChar* out = text.data();
  const auto put = [&out](int number, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
      // Digits are written from right to left, so leading zeros pad the field: month 3 gives "03".
      out[i] = QChar(u'0' + number % 10);
      number /= 10;
    }
    out += digits;
  };
  const auto sep = [&out](QChar ch) { *out++ = ch; };
  put(FDate.year(), 4);
  sep(u'-');
  put(FDate.month(), 2);
  sep(u'-');
  put(FDate.day(), 2);
  sep(separator);
  put(FTime.hour(), 2);
  sep(u':');
  put(FTime.minute(), 2);
  sep(u':');
  put(FTime.second(), 2);
  if (fractionDigits == 3) {
    sep(u'.');
    put(FMicrosecond / 1000, 3);
  } else if (fractionDigits != 0) {
    sep(u'.');
    put(FMicrosecond, FractionDigits);
  }
  if (FHasOffset) {
    // The sign comes from the seconds and the magnitude is in whole minutes: -19800 gives 330
    // minutes, written "-05:30".
    const int minutes = std::abs(FOffsetSeconds) / 60;
    sep(FOffsetSeconds < 0 ? u'-' : u'+');
    put(minutes / 60, 2);
    sep(u':');
    put(minutes % 60, 2);
  }
  return text;
}
