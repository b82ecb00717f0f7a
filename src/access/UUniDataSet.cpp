/*
 * Converts the QVariant a field holds into text, whole numbers, floats and truth values, and looks
 * fields up by name. Each As method switches on the variant's stored type, so a column reads the
 * same way whatever type the driver delivered. Texts are trimmed before they are read as numbers
 * or truth values. Lookup walks the field list in column order and ignores letter case.
 */
#include "access/UUniDataSet.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include "platform/UException.h"

namespace {

// Milliseconds appear only when they are not zero: 12:30:05.250 gives "12:30:05.250", while
// 12:30:05.000 gives "12:30:05".
QString TimestampText(const QDateTime& value) {
  const QTime time = value.time();
  return value.toString(time.msec() ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

}  // namespace

bool TextToBool(const QString& text) {
  const QString value = text.trimmed().toLower();
  if (value == QStringLiteral("true") || value == QStringLiteral("t") || value == QStringLiteral("yes") ||
      value == QStringLiteral("y"))
    return true;
  // Any other text counts as true only when the whole of it parses as a non-zero integer, so "-1"
  // and "2" are true while "0", "1.5" and "no" are false.
  bool isNumber = false;
  const qint64 number = value.toLongLong(&isNumber);
  return isNumber && number != 0;
}

QString TField::AsString() const {
  switch (Value.typeId()) {
    case QMetaType::UnknownType: return QString();
    case QMetaType::Bool: return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return Value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return Value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: return TimestampText(Value.toDateTime());
    // Each byte becomes one character, so no byte is lost or rejected as invalid UTF-8.
    case QMetaType::QByteArray: return QString::fromLatin1(Value.toByteArray());
    default: return Value.toString();
  }
}

qint64 TField::AsLargeInt() const {
  switch (Value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool: return Value.toLongLong();
    case QMetaType::Double: return static_cast<qint64>(Value.toDouble());
    // An integer is tried first so that large values keep all their digits, then a double
    // truncated toward zero: " 12.7 " gives 12 and "abc" gives 0.
    case QMetaType::QString: {
      bool isNumber = false;
      const QString text = Value.toString().trimmed();
      const qint64 whole = text.toLongLong(&isNumber);
      if (isNumber) return whole;
      const double number = text.toDouble(&isNumber);
      return isNumber ? static_cast<qint64>(number) : 0;
    }
    default: return 0;
  }
}

double TField::AsFloat() const {
  // Text that does not read as a number gives 0.
  if (Value.typeId() == QMetaType::QString) return Value.toString().trimmed().toDouble();
  return Value.toDouble();
}

bool TField::AsBoolean() const {
  switch (Value.typeId()) {
    case QMetaType::Bool: return Value.toBool();
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt: return Value.toLongLong() != 0;
    case QMetaType::Double: return Value.toDouble() != 0;
    case QMetaType::QString: return TextToBool(Value.toString());
    default: return false;
  }
}

TUniDataSet::~TUniDataSet() = default;

QStringList TUniDataSet::FieldNames() const {
  QStringList names;
  for (const TField& field : FFields) names.append(field.Name);
  return names;
}

// The first match in column order wins, so when two columns share a name the later one is never
// found by name.
const TField* TUniDataSet::FindField(const QString& name) const {
  for (const TField& field : FFields)
    if (field.Name.compare(name, Qt::CaseInsensitive) == 0) return &field;
  return nullptr;
}

const TField& TUniDataSet::FieldByName(const QString& name) const {
  if (const TField* field = FindField(name)) return *field;
  // The message carries the name as it was asked for, in the caller's letter case.
  throw Exception(QStringLiteral("Field '%1' not found").arg(name));
}
