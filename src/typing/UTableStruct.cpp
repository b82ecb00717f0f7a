/*
 * Infers column types and date formats from a few sample rows, and reads an existing destination
 * table's columns from its database. The ReadSourceSample* methods take the first row's column
 * count as the width and walk FieldNames by position, so the n-th name is judged only by the n-th
 * cell of each row. The anonymous-namespace helpers test single cell values, and EveryValue
 * applies such a test to a whole column. Every date decision goes through the parser that
 * SetDBType installed, whichever is current at the call. TFieldTypeMap keeps its insertion order
 * in a list and finds names through a lower-cased hash.
 */
#include "typing/UTableStruct.h"

#include <limits>

#include "access/UUniQuery.h"
#include "catalogue/UDBDictionary.h"
#include "platform/UException.h"
#include "platform/UKindClasses.h"
#include "platform/ULogger.h"
#include "platform/URegionalSettings.h"
#include "typing/UDateFormatParser.h"
#include "typing/UNumberFormatParser.h"

namespace {

// A text column of this length or more needs a large-object column.
constexpr qsizetype LongTextLength = 256;

// JSON's null (the reader's text "null") says nothing of a column's type either: a column of
// numbers with a null among its samples is still a column of numbers.
bool IsSkipped(const QString& value) {
  // The cases differ: "n/a" in any letter case is skipped, but only the lower-case "null" is.
  return value.isEmpty() || value.toUpper() == QStringLiteral("N/A") || value == QStringLiteral("null");
}

// True when the column has a value that is not skipped and every such value passes the test.
template <class TTest>
bool EveryValue(const TSampleRows& samples, int column, TTest test) {
  // Skipped cells and rows too short for the column are passed over without failing the test.
  bool any = false;
  for (const QStringList& row : samples) {
    if (column >= row.size() || IsSkipped(row.at(column))) continue;
    if (!test(row.at(column))) return false;
    any = true;
  }
  // any stays false when every cell was skipped, so an all-empty column is never called numeric or
  // boolean and keeps the caller's earlier type.
  return any;
}

bool IsLongTextColumn(const TSampleRows& samples, int column) {
  // One value of LongTextLength characters or more, in any sample row, is enough; the caller runs
  // this before the date and number tests, so a long value outranks them.
  for (const QStringList& row : samples)
    if (column < row.size() && row.at(column).size() >= LongTextLength) return true;
  return false;
}

// The standard integer reading: an optional sign and decimal digits, or a hexadecimal number
// introduced by "$" or "0x" that fits in hexDigits digits (a 32-bit $FFFFFFFF reads, as -1).
bool ReadsAsInteger(const QString& value, qint64 lowest, qint64 highest, int hexDigits) {
  QString text = value.trimmed();
  QString sign;
  // The sign is kept apart only for the decimal branch below; the hexadecimal branch drops it.
  if (text.startsWith(u'+') || text.startsWith(u'-')) {
    sign = text.left(1);
    text.remove(0, 1);
  }
  qsizetype hexStart = -1;
  if (text.startsWith(u'$'))
    hexStart = 1;
  else if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
    hexStart = 2;
  if (hexStart >= 0) {
    const QString digits = text.mid(hexStart);
    bool ok = false;
    const qulonglong number = digits.toULongLong(&ok, 16);
    // The limit is 16^hexDigits - 1, so 8 digits give 4294967295 (0xFFFFFFFF); 16 digits take the
    // maximum directly, because shifting a 64-bit one by 64 is undefined.
    const qulonglong limit = hexDigits >= 16 ? std::numeric_limits<qulonglong>::max() : (qulonglong(1) << (4 * hexDigits)) - 1;
    // The digits after the prefix may not start with a sign; an empty or overflowing digit string
    // leaves ok false.
    return ok && !digits.startsWith(u'+') && !digits.startsWith(u'-') && number <= limit;
  }
  if (text.isEmpty()) return false;
  // Only plain decimal digits pass, so "1.0", "1e3" or "12 345" are refused here.
  for (const QChar ch : text)
    if (ch < u'0' || ch > u'9') return false;
  bool ok = false;
  // Digits that overflow qint64 leave ok false; within qint64 the range decides, e.g. 2147483648
  // passes for Int64 but not for Int32.
  const qlonglong number = (sign + text).toLongLong(&ok);
  return ok && number >= lowest && number <= highest;
}

bool ReadsAsInt32(const QString& value) {
  return ReadsAsInteger(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), 8);
}

bool ReadsAsInt64(const QString& value) {
  return ReadsAsInteger(value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), 16);
}

bool ReadsAsFloat(const QString& value, const QString& decimalSeparator) {
  double number = 0;
  // A value that ReadsAsInt64 accepts, such as "$FF", counts as a float as well, whatever
  // TextToFloat says of it.
  return TextToFloat(value, decimalSeparator, &number) || ReadsAsInt64(value);
}

// A number in the form of a decimal comma or a trailing minus ("1.234,50", "12,5-"), which the
// writer converts: a column of such amounts is a column of numbers on any system, not of texts.
bool ReadsAsRegionalNumber(const QString& value) {
  // Static, so the parser is built once on first use and shared by every call.
  static const TNumberFormatParser parser;
  // Only values detected in the decimal-comma or trailing-minus form go on; their converted text
  // must then read as a number with a point separator.
  if (parser.DetectNumberFormat(value) != nfNethedland) return false;
  double number = 0;
  return TextToFloat(parser.ConvertNumber(value, nfNethedland, QStringLiteral("DB")), QStringLiteral("."), &number);
}

// JSON's own truth values.
bool IsJsonBoolean(const QString& value) { return value == u"true" || value == u"false"; }

bool ReadsAsNumber(const QString& value) {
  double number = 0;
  // The separator is always the point here, unlike ReadsAsFloat, which uses the regional one.
  return TextToFloat(value, QStringLiteral("."), &number);
}

Exception ColumnBeyondSamples(const char* operation, const QString& name, qsizetype index, qsizetype count) {
  // For the name "id" at index 3 with a count of 3 the text is "TTableStruct.ReadSourceSample,
  // FieldName: id FieldIndex: 3 >  Source Column Count: 3 - 1".
  return Exception(QStringLiteral("TTableStruct.%1, FieldName: ").arg(QLatin1String(operation)) + name +
                   QStringLiteral(" FieldIndex: ") + QString::number(index) + QStringLiteral(" > ") +
                   QStringLiteral(" Source Column Count: ") + QString::number(count) + QStringLiteral(" - 1"));
}

qsizetype IndexOfName(const QStringList& names, const QString& name) {
  // The first case-insensitive match wins; -1 when no name matches.
  for (qsizetype i = 0; i < names.size(); ++i)
    if (names.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace

void TFieldTypeMap::Clear() {
  FEntries.clear();
  FIndex.clear();
}

TFieldType TFieldTypeMap::Value(const QString& name, TFieldType fallback) const {
  // Lookups go through the lower-cased name, so "ID" and "id" find the same entry.
  const qsizetype index = FIndex.value(name.toLower(), -1);
  return index < 0 ? fallback : FEntries.at(index).second;
}

void TFieldTypeMap::Set(const QString& name, TFieldType type) {
  const qsizetype index = FIndex.value(name.toLower(), -1);
  // An existing name keeps its first spelling and position, and only its type changes: Set("ID",
  // ftInteger) then Set("id", ftFloat) leaves one entry, "ID" = ftFloat.
  if (index >= 0) {
    FEntries[index].second = type;
    return;
  }
  FIndex.insert(name.toLower(), FEntries.size());
  FEntries.append({name, type});
}

QStringList TFieldTypeMap::Names() const {
  QStringList names;
  for (const auto& entry : FEntries) names.append(entry.first);
  return names;
}

// Starting with the plain parser keeps DateParser non-null before any kind is set.
TTableStruct::TTableStruct() : FDateParser(std::make_unique<TDateFormatParser>()) {}

TTableStruct::~TTableStruct() = default;

void TTableStruct::Clear() {
  DateFormats.Clear();
  NumberFormats.Clear();
  NullIfs.Clear();
  NumberColumns.clear();
  DBFieldNames.clear();
  FieldDBTypes.Clear();
  FieldTypes.Clear();
  FieldNames.clear();
  Schema.clear();
  TableName.clear();
  LoadType = DefaultLoadType;
  UpdateKey.clear();
  WriteStrategy.clear();
}

void TTableStruct::SetDBType(const QString& kind) {
  // Setting the same kind again keeps the existing parser object.
  if (kind == FDBType) return;
  // The new parser is made before anything is assigned, so when CreateOfKind throws, FDBType and
  // FDateParser both stay as they were.
  std::unique_ptr<TDateFormatParser> parser =
      kind.isEmpty() ? std::make_unique<TDateFormatParser>() : CreateOfKind<TDateFormatParser>(kind, QStringLiteral("DateFormatParser"));
  FDateParser = std::move(parser);
  FDBType = kind;
}

TNameValueList TTableStruct::GetFieldTypeList() const {
  TNameValueList list;
  // Names absent from FieldTypes are listed with the name of ftUnknown, Value's fallback.
  for (const QString& name : FieldNames) list.AddPair(name, FieldTypeName(FieldTypes.Value(name)));
  return list;
}

bool TTableStruct::IsDateTimeField(const QString& name) const { return IsDateTimeFieldType(FieldTypes.Value(name)); }

bool TTableStruct::HasAutoDetectFormats() const {
  for (qsizetype i = 0; i < DateFormats.Count(); ++i)
    if (DateFormats.ValueFromIndex(i).toLower() == QStringLiteral("auto detect")) return true;
  return false;
}

QString TTableStruct::ColumnDateFormat(const TSampleRows& samples, int column) const {
  // toUpper makes the CANNOT DETECT and EXCEL tests ignore letter case, while "yyyymm" and
  // "yymmdd" must match exactly.
  const QString format = FDateParser->DetectColumnFormat(samples, column);
  const QString upper = format.toUpper();
  if (upper == QStringLiteral("CANNOT DETECT") || upper.contains(QStringLiteral("EXCEL")) ||
      format == QStringLiteral("yyyymm") || format == QStringLiteral("yymmdd"))
    return QString();
  return FDateParser->NormalizeFormat(format);
}

void TTableStruct::ReadSourceSampleForFieldTypes(const TSampleRows& samples) {
  // Every name starts as ftString, so a column that no test below accepts stays text, as does
  // every column when there are no samples.
  FieldTypes.Clear();
  for (const QString& name : FieldNames) FieldTypes.Set(name, ftString);
  if (samples.isEmpty()) return;
  // The first row's width is taken as the column count for all rows; EveryValue still skips the
  // cells of shorter rows.
  const qsizetype count = samples.first().size();
  const QString& decimalSeparator = TRegionalSettings::Current().DecimalSeparator;
  for (int i = 0; i < FieldNames.size(); ++i) {
    const QString& name = FieldNames.at(i);
    // Thrown at the first name beyond the samples; the names before it already have their new
    // types.
    if (i >= count) throw ColumnBeyondSamples("ReadSourceSampleForFieldTypes", name, i, count);
    if (IsLongTextColumn(samples, i)) {
      FieldTypes.Set(name, ftMemo);
      continue;
    }
    // Dates are tried first, and the integer test comes before the float test, which every Int32
    // column would also pass.
    const QString dateFormat = ColumnDateFormat(samples, i);
    // A normalised format that contains "ff" has fractional seconds and gives ftTimeStamp; any
    // other date format gives ftDateTime.
    if (!dateFormat.isEmpty())
      FieldTypes.Set(name, dateFormat.contains(QStringLiteral("ff")) ? ftTimeStamp : ftDateTime);
    else if (EveryValue(samples, i, ReadsAsInt32))
      FieldTypes.Set(name, ftInteger);
    else if (EveryValue(samples, i, IsJsonBoolean))
      FieldTypes.Set(name, ftBoolean);
    else if (EveryValue(samples, i, [&](const QString& value) {
               // A float column may mix numbers in the regional separator with decimal-comma
               // amounts.
               return ReadsAsFloat(value, decimalSeparator) || ReadsAsRegionalNumber(value);
             }))
      FieldTypes.Set(name, ftFloat);
  }
}

void TTableStruct::ReadSourceSampleForToFile(const TSampleRows& samples) {
  // Empty samples return before the clearing, so the formats and number columns of an earlier call
  // stay.
  if (samples.isEmpty()) return;
  // Clearing drops every earlier DateFormats entry, "auto detect" ones included.
  DateFormats.Clear();
  NumberColumns.clear();
  const qsizetype count = samples.first().size();
  for (int i = 0; i < FieldNames.size(); ++i) {
    const QString& name = FieldNames.at(i);
    if (i >= count) throw ColumnBeyondSamples("ReadSourceSampleForToFile", name, i, count);
    // A column counts as numeric only when it is not a date column and every non-skipped value
    // reads with a point separator.
    const QString dateFormat = ColumnDateFormat(samples, i);
    if (!dateFormat.isEmpty())
      DateFormats.AddPair(name, dateFormat);
    else if (EveryValue(samples, i, ReadsAsNumber))
      NumberColumns.append(name);
  }
}

bool TTableStruct::HasDateFieldsWithoutFormat() const {
  // A date field counts whether its DateFormats value is empty or it has no entry at all.
  for (const QString& name : FieldNames)
    if (IsDateTimeField(name) && DateFormats.Value(name).isEmpty()) return true;
  return false;
}

void TTableStruct::ReadSourceSampleForDateFields(const TSampleRows& samples) {
  if (samples.isEmpty()) return;
  const qsizetype count = samples.first().size();
  // Unlike the other readers, this passes over names beyond the first row's width instead of
  // throwing.
  for (qsizetype i = 0; i < FieldNames.size() && i < count; ++i) {
    const QString& name = FieldNames.at(i);
    // Fields that are not date-time, or that already have a format, keep what they have.
    if (!IsDateTimeField(name) || !DateFormats.Value(name).isEmpty()) continue;
    // Every sample value has its say: 15/01/2019 makes the column day-first, and 11/08/2020 after
    // it is then 11 August, not the 8 November that value alone would suggest.
    const QString format = FDateParser->DetectColumnFormat(samples, int(i));
    // Only "Cannot Detect" is refused here; Excel forms, "yyyymm" and "yymmdd", which
    // ColumnDateFormat rejects, are kept.
    if (format.compare(TDateFormatDetector::CannotDetect, Qt::CaseInsensitive) == 0) continue;
    DateFormats.SetValue(name, FDateParser->NormalizeFormat(format));
  }
}

void TTableStruct::ReadSourceSample(const TSampleRows& samples) {
  // Without formats or samples nothing changes and nothing is thrown.
  if (DateFormats.IsEmpty() || samples.isEmpty()) return;
  const qsizetype count = samples.first().size();
  for (qsizetype line = 0; line < DateFormats.Count(); ++line) {
    // Entries with any other value, the empty one included, are left as they are.
    if (DateFormats.ValueFromIndex(line).toLower() != QStringLiteral("auto detect")) continue;
    const QString name = DateFormats.Name(line);
    const qsizetype index = IndexOfName(FieldNames, name);
    // A name missing from FieldNames (-1) has no sample column either.
    if (index < 0 || index >= count) throw ColumnBeyondSamples("ReadSourceSample", name, index, count);
    // Deleting and inserting at the same line replaces the entry in place, which keeps the order
    // of DateFormats and the loop index valid; the new value is no longer "auto detect", so that
    // entry is not rewritten again.
    DateFormats.Delete(line);
    DateFormats.Insert(line, name + u'=' + FDateParser->DetectColumnFormatNormalized(samples, int(index)));
  }
}

void TDBTableStruct::SetFactory(TDictionaryProvider* factory) {
  FFactory = factory;
  // A null factory gives an empty kind, and so the plain date parser.
  SetDBType(factory ? factory->GetDBType() : QString());
}

void TDBTableStruct::FillStruct() {
  // Checked before any member changes, so a missing destination leaves the structure as it was.
  if (!FFactory || !FFactory->GetDictionary())
    throw Exception(QStringLiteral("TDBTableStruct.FillStruct: no destination database for ") + Schema + u'.' + TableName);
  TLogger& log = TLog::GetLogger();
  log.Info(QStringLiteral("TDBTableStruct.FillStruct, DBType: ") + DBType());
  TDBDictionary& dictionary = *FFactory->GetDictionary();
  // FieldDBTypes is replaced before the query runs; if the query then fails, it holds the new
  // types while the name lists are already empty.
  FieldDBTypes = dictionary.GetDBFieldTypes(Schema, TableName);
  log.Info(QStringLiteral("TDBTableStruct.FillStruct, GetFieldDBTypes: ") + Schema + u'.' + TableName);

  // The where 1=0 clause returns no rows, only the result columns, whose names and types fill the
  // lists.
  const QString sql = dictionary.GetSelectAllSql(Schema, TableName) + QStringLiteral(" where 1=0");
  DBFieldNames.clear();
  FieldNames.clear();
  FieldTypes.Clear();
  TUniQuery query(dictionary.Connection());
  query.SetSQL(sql);
  query.Open();
  for (int i = 0; i < query.FieldCount(); ++i) {
    const TField& field = query.Fields(i);
    DBFieldNames.append(field.Name);
    // FieldNames and DBFieldNames get the same names here, and FieldTypes takes each column's data
    // type as the query reports it.
    FieldNames.append(field.Name);
    FieldTypes.Set(field.Name, field.DataType);
  }
  query.Close();
  log.Info(QStringLiteral("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: ") + sql);
}
