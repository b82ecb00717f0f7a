/*
 * Builds the load's statements and literal values for a destination table. PrepareFields must run
 * first: it copies the field list, derives parameter names, sorts fields into date, offset,
 * numeric and LOB groups, and computes each field's value expression. The insert, update and
 * upsert texts join these expressions. For literal statements FillValue swaps each placeholder for
 * a converted literal outside quoted text. Number and date formats come from a column's first
 * value and are kept for the run; subclasses override value expressions and literal forms.
 */
#include "writing/USqlCreator.h"

#include <QLocale>

#include "access/USqlLexer.h"
#include "catalogue/UDBHelper.h"
#include "platform/UException.h"
#include "platform/UKindClasses.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"
#include "typing/UDateFormatParser.h"
#include "typing/USqliteDateFormatParser.h"
#include "typing/UTableStruct.h"
#include "writing/UDataWriter.h"
#include "writing/UValueConverter.h"

namespace {

// The line break of every generated statement and quoted failure; the PostgreSQL builder searches
// statement texts for it.
const QString CrLf = QStringLiteral("\r\n");

// Parameter names are cut to this length before "_0" is appended, and a counter keeps the first
// 26 characters, so every name stays within 30 characters (the limit of the oldest providers).
constexpr int ParamBodyLength = 28;
constexpr int ParamStemLength = 26;

// A format past nfNormal is named nfNormal, so the table is never read past its end.
QString NumberFormatName(TNumberFormat format) {
  static const char* const names[] = {"nfUndefined", "nfNethedland", "nfBoolean",   "nfHex",
                                      "nfDollar",    "nfNumberInt",  "nfNumberLong", "nfNormal"};
  return QString::fromLatin1(names[format <= nfNormal ? format : nfNormal]);
}

bool IsParamChar(QChar ch) { return ch.isLetterOrNumber() || ch == u'_'; }

// Example: "Order Date/Time" becomes "Order_Date/Time" in the loop and "Order_Date" after the cut
// at the slash; CR and LF are dropped, not replaced.
QString ParamBody(const QString& fieldName) {
  static const QString replaced = QStringLiteral(" '.-:\"\\?|`~!@#$%^&*()[]<>");
  QString body;
  body.reserve(fieldName.size());
  for (const QChar ch : fieldName) {
    if (ch == u'\r' || ch == u'\n') continue;
    // Any other character that cannot stand in a parameter name (",", "=", "+", ";", ...) would
    // end the name early and corrupt the statement, so it is replaced as well.
    if (ch != u'/' && (replaced.contains(ch) || !IsParamChar(ch)))
      body += u'_';
    else
      body += ch;
  }
  const qsizetype slash = body.indexOf(u'/');
  if (slash >= 0) body.truncate(slash);
  return body;
}

// Gives the next candidate after a taken name. A 30-character name keeps its first 26 characters
// and gets "_001"; when that is taken too, "001" is read back and "_002" follows, so the length
// stays 30. A shorter name is its own stem: "p_a_b_0" becomes "p_a_b_0_001".
QString NextFreeName(const QString& taken) {
  const QString stem = taken.left(ParamStemLength);
  int counter = 1;
  if (taken.size() > ParamStemLength) {
    const QString rest = taken.mid(ParamStemLength);
    if (rest.startsWith(u'_')) {
      const QString digits = rest.mid(1).section(u'_', 0, 0);
      bool ok = false;
      const int number = digits.toInt(&ok);
      counter = ok ? number + 1 : 1;
    }
  }
  return stem + u'_' + QString::number(counter).rightJustified(3, u'0');
}

// Every line of a statement followed by CR LF, the form in which failures quote it.
QString StatementLines(const QString& sql) {
  QString text;
  // CR LF and lone CR become LF before the split, so "a\r\nb\rc" gives three lines, each ending in
  // CR LF, the last one included.
  for (const QString& line : QString(sql).replace(CrLf, QStringLiteral("\n")).replace(u'\r', u'\n').split(u'\n'))
    text += line + CrLf;
  return text;
}

// Replaces every occurrence of pattern in text that lies outside quoted literals and quoted
// names and is not part of a longer name. Literals put in earlier are skipped, so a value that
// happens to hold another field's placeholder stays as it is; names are skipped, so a column
// whose name holds a placeholder ("note:p_id_0") or a quote ("it's") neither receives a value
// inside its quotes nor hides the placeholders after it.
QString ReplaceOutsideQuotes(const QString& text, const QString& pattern, const QString& replacement,
                             bool bracketsQuoteNames) {
  // An empty pattern would match at every position, so the text is returned unchanged.
  if (pattern.isEmpty()) return text;
  // The boundary check applies only when the pattern ends in a name character: :p_a_0 is not
  // replaced inside :p_a_01 or :p_a_0_r1.
  const bool endsInName = IsParamChar(pattern.back());
  QString result;
  result.reserve(text.size() + replacement.size());
  qsizetype pos = 0;
  const qsizetype length = text.size();
  while (pos < length) {
    const qsizetype skipped = SkipNonCode(text, pos, bracketsQuoteNames);
    if (skipped != pos) {
      result += QStringView(text).mid(pos, skipped - pos);
      pos = skipped;
      continue;
    }
    if (QStringView(text).mid(pos).startsWith(pattern)) {
      const qsizetype after = pos + pattern.size();
      if (!endsInName || after >= length || !IsParamChar(text.at(after))) {
        result += replacement;
        pos = after;
        continue;
      }
    }
    result += text.at(pos);
    ++pos;
  }
  return result;
}

// it's becomes it''s, the SQL form of an apostrophe inside a literal.
QString DoubleApostrophes(const QString& text) { return QString(text).replace(u'\'', QStringLiteral("''")); }

bool IsPlainNumber(const QString& text) {
  double ignored = 0;
  return TextToFloat(text, QStringLiteral("."), &ignored);
}

}  // namespace

TSqlCreator::TSqlCreator() = default;
TSqlCreator::~TSqlCreator() = default;

std::unique_ptr<TSqlCreator> TSqlCreator::CreateForKind(const QString& kind) {
  const QString name = KindQualifiedName(kind, QStringLiteral("SqlCreator"));
  if (!kind.isEmpty() && TRttiUtil::IsRegistered(name)) return TRttiUtil::CreateObjectAs<TSqlCreator>(name);
  return std::make_unique<TSqlCreator>();
}

void TSqlCreator::SetTableStruct(TDBTableStruct* tableStruct) {
  FTableStruct = tableStruct;
  // The helper is chosen by the structure's database type; clearing the structure clears the
  // helper too.
  FHelper = tableStruct ? CreateOfKind<TDBHelper>(tableStruct->DBType(), QStringLiteral("DBHelper")) : nullptr;
}

QStringList TSqlCreator::MakeParamNames(const QStringList& fieldNames) {
  QStringList names;
  names.reserve(fieldNames.size());
  for (const QString& field : fieldNames) {
    // Example: field "a b" gives "p_a_b_0"; a later field "a-b" gives the same, which is taken, so
    // it becomes "p_a_b_0_001". The cut at 28 keeps every first candidate within 30 characters.
    QString name = (QStringLiteral("p_") + ParamBody(field)).left(ParamBodyLength) + QStringLiteral("_0");
    while (names.contains(name)) name = NextFreeName(name);
    names.append(name);
  }
  return names;
}

TFieldType TSqlCreator::FieldType(const QString& name) const {
  return FTableStruct ? FTableStruct->FieldTypes.Value(name, ftUnknown) : ftUnknown;
}

// Lower-cased, so "Upsert" and "UPSERT" select the same statement.
QString TSqlCreator::LoadType() const { return FTableStruct ? FTableStruct->LoadType.toLower() : QString(); }

// Searches FFieldNames case-insensitively, so PrepareFields must have run; -1 without a structure
// or when the key is not a destination field.
int TSqlCreator::KeyIndex() const {
  if (!FTableStruct) return -1;
  for (qsizetype i = 0; i < FFieldNames.size(); ++i)
    if (FFieldNames.at(i).compare(FTableStruct->UpdateKey, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

int TSqlCreator::RequireKeyIndex() const {
  const int index = KeyIndex();
  if (index < 0)
    throw Exception(QStringLiteral("The update key \"%1\" is not among the destination fields of %2")
                        .arg(FTableStruct ? FTableStruct->UpdateKey : QString(), QualifiedTableName()));
  return index;
}

// These names replace the structure's NumberColumns only when the structure has no field types
// (see BuildFieldGroups).
void TSqlCreator::SetNumericFields(const TFieldTypeMap& fieldTypes) {
  FNumericOverride.clear();
  for (const QString& name : fieldTypes.Names())
    if (IsNumericFieldType(fieldTypes.Value(name))) FNumericOverride.append(name);
}

void TSqlCreator::PrepareFields() {
  if (!FTableStruct) throw Exception(QStringLiteral("TSqlCreator: no destination table structure"));
  FTableStruct->DateParser()->ResetCaches();
  FFieldNames = FTableStruct->FieldNames;
  // Parameter names must exist before the value expressions below, and BuildFieldGroups must run
  // before the LOB test, so the order of these steps matters.
  FParamNames = MakeParamNames(FFieldNames);
  BuildFieldGroups();
  // Every number format starts undefined; ParseNumber fills each from the column's first value.
  FNumberFormats = QList<TNumberFormat>(FFieldNames.size(), nfUndefined);
  FDateFormats.clear();
  FKeepsOffset.clear();
  for (const QString& name : std::as_const(FFieldNames)) {
    FDateFormats.append(FTableStruct->DateFormats.Value(name));
    FKeepsOffset.append(IsOffsetField(name));
  }
  FValueExpressions.clear();
  for (qsizetype i = 0; i < FFieldNames.size(); ++i) {
    const QString& name = FFieldNames.at(i);
    const QString typeText = FTableStruct->FieldDBTypes.Value(name);
    FValueExpressions.append(ValueExpression(int(i), FParamNames.at(i), typeText, FLobFields.contains(name)));
  }
  // A new converter per preparation, taking dates as timestamps when the subclass asks for that.
  FLiteralConverter = std::make_unique<TValueConverter>(*this, FHelper.get(), LiteralDatesAsTimestamps());
}

void TSqlCreator::BuildFieldGroups() {
  FDateFields.clear();
  FOffsetFields.clear();
  FNumericFields.clear();
  FLobFields.clear();
  FHasBinaryLob = false;
  const auto keepsOffset = [this](const QString& name) {
    return FTableStruct->FieldTypes.Value(name, ftUnknown) == ftTimeStampOffset ||
           (FHelper && FHelper->KeepsTimeZoneOffset(FTableStruct->FieldDBTypes.Value(name)));
  };
  // Without field types the groups come from elsewhere. Date fields are the names in DateFormats,
  // which need not be destination fields; numeric fields are the override or NumberColumns. No
  // field is treated as LOB.
  if (FTableStruct->FieldTypes.Count() == 0) {
    FDateFields = FTableStruct->DateFormats.Names();
    for (const QString& name : std::as_const(FDateFields))
      if (keepsOffset(name)) FOffsetFields.append(name);
    FNumericFields = FNumericOverride.isEmpty() ? FTableStruct->NumberColumns : FNumericOverride;
    return;
  }
  // With types, each destination field joins at most one group, and offset fields are always a
  // subset of date fields.
  for (const QString& name : std::as_const(FFieldNames)) {
    const TFieldType type = FTableStruct->FieldTypes.Value(name, ftUnknown);
    if (IsDateTimeFieldType(type)) {
      FDateFields.append(name);
      if (keepsOffset(name)) FOffsetFields.append(name);
    } else if (IsNumericFieldType(type)) {
      FNumericFields.append(name);
    } else if (IsLobFieldType(type)) {
      FLobFields.append(name);
      if (IsBinaryLobFieldType(type)) FHasBinaryLob = true;
    }
  }
}

QString TSqlCreator::ValueExpression(int, const QString& paramName, const QString& typeText, bool lob) const {
  // Without a known database type the value goes in unconverted; otherwise the helper wraps the
  // placeholder, in its LOB form for LOB columns.
  if (typeText.isEmpty()) return u':' + paramName;
  return lob ? FHelper->GetDateParamSql2(paramName, typeText) : FHelper->GetDateParamSql(paramName, typeText);
}

QString TSqlCreator::BooleanLiteral(bool value) const { return value ? QStringLiteral("1") : QStringLiteral("0"); }

QString TSqlCreator::QualifiedTableName() const {
  if (!FTableStruct || !FHelper) return QString();
  return FHelper->GetQualifiedName(FTableStruct->Schema, FTableStruct->TableName);
}

QString TSqlCreator::CreateSql() {
  PrepareFields();
  const QString loadType = LoadType();
  // Any load type other than update and upsert, an empty one included, gets the insert.
  if (loadType == QStringLiteral("update")) return CreateUpdateSql();
  if (loadType == QStringLiteral("upsert")) return CreateUpsertSql();
  return CreateInsertSql();
}

QString TSqlCreator::CreateInsertSql() const {
  // Shape: insert into T (a,b) CR LF "  values (e1,e2) ", ending in a space; TPostgresSqlCreator
  // finds the CR LF before values to add its clause.
  return QStringLiteral("insert into ") + QualifiedTableName() + QStringLiteral(" (") +
         FHelper->JoinQuotedNames(FFieldNames) + QStringLiteral(") ") + CrLf + QStringLiteral("  values (") +
         FValueExpressions.join(u',') + QStringLiteral(") ");
}

// Unlike the other statements, the placeholders here are the raw field names, with no conversion
// around them.
QString TSqlCreator::CreateParamInsertSql() {
  PrepareFields();
  QStringList values;
  for (const QString& name : std::as_const(FFieldNames)) values.append(u':' + name);
  return QStringLiteral("insert into ") + QualifiedTableName() + QStringLiteral(" (") +
         FHelper->JoinQuotedNames(FFieldNames) + QStringLiteral(") ") + CrLf + QStringLiteral("  values (") +
         values.join(u',') + QStringLiteral(") ");
}

QString TSqlCreator::CreateUpdateSql() const {
  // Throws when the key is not a destination field. Example: fields id and name with key id give
  // "update T set name=e_name CR LF where id=e_id ", with names quoted by the helper and e_
  // standing for the value expressions.
  const int key = RequireKeyIndex();
  QStringList assignments;
  for (qsizetype i = 0; i < FFieldNames.size(); ++i)
    if (i != key) assignments.append(FHelper->QuoteName(FFieldNames.at(i)) + u'=' + FValueExpressions.at(i));
  return QStringLiteral("update ") + QualifiedTableName() + QStringLiteral(" set ") + assignments.join(u',') + CrLf +
         QStringLiteral("where ") + FHelper->QuoteName(FFieldNames.at(key)) + u'=' + FValueExpressions.at(key) + u' ';
}

QString TSqlCreator::CreateUpsertSql() const {
  const int key = RequireKeyIndex();
  // The helper builds the upsert from the same value expressions and the key's field name.
  return FHelper->BuildUpsertSql(FTableStruct->Schema, FTableStruct->TableName, FValueExpressions, FFieldNames,
                                 FFieldNames.at(key));
}

QString TSqlCreator::TruncateSql() const { return QStringLiteral("truncate table ") + QualifiedTableName(); }

QString TSqlCreator::DeleteSql() const { return QStringLiteral("delete from ") + QualifiedTableName(); }

// Matching is exact except for N/A, taken in any case: "null" counts and "NULL" does not,
// "1900-01-01" counts and "1900-1-1" does not.
bool TSqlCreator::IsNullValue(const QString& text) {
  static const QStringList nulls = {QString(),
                                    QStringLiteral("-"),
                                    QStringLiteral("--"),
                                    QStringLiteral("null"),
                                    QStringLiteral("1899-12-31"),
                                    QStringLiteral("1899-12-31 00:00:00"),
                                    QStringLiteral("1900-01-01"),
                                    QStringLiteral("1900-01-01 00:00:00"),
                                    QStringLiteral("0000-00-00 00:00:00.0"),
                                    QStringLiteral("00-00-0000"),
                                    QStringLiteral("0/0/0 0:0:0.0")};
  return text.isEmpty() || nulls.contains(text) || text.compare(QStringLiteral("N/A"), Qt::CaseInsensitive) == 0;
}

// The field's NULLIF text, compared case-insensitively; a field without one never matches.
bool TSqlCreator::IsNullIfValue(const QString& fieldName, const QString& value) const {
  if (!FTableStruct) return false;
  const QString nullIf = FTableStruct->NullIfs.Value(fieldName);
  return !nullIf.isEmpty() && value.compare(nullIf, Qt::CaseInsensitive) == 0;
}

bool TSqlCreator::HasFieldOfDBType(const QString& typeText) const {
  if (!FTableStruct) return false;
  for (qsizetype i = 0; i < FTableStruct->FieldDBTypes.Count(); ++i)
    if (FTableStruct->FieldDBTypes.ValueFromIndex(i) == typeText) return true;
  return false;
}

QString TSqlCreator::ParseNumber(int index, const QString& value, const QString& target) {
  // An index outside the prepared fields throws rather than reading past the list.
  if (index < 0 || index >= FNumberFormats.size()) throw Exception(QStringLiteral("TSqlCreator.ParseNumber: no field %1").arg(index));
  // The first value decides the column's format, which is logged once and reused for every later
  // value.
  if (FNumberFormats.at(index) == nfUndefined) {
    FNumberFormats[index] = FNumberParser.DetectNumberFormat(value);
    TLog::GetLogger().Debug(QStringLiteral("In TSqlCreator.ParseNumber, ") + FFieldNames.at(index) +
                            QStringLiteral(" => ") + NumberFormatName(FNumberFormats.at(index)));
  }
  return FNumberParser.ConvertNumber(value, FNumberFormats.at(index), target);
}

QString TSqlCreator::ParseBracketedNumber(int index, const QString& value, const QString& target) {
  const TBracketedNumber bracketed = ReadBracketedNumber(value);
  const QString number = ParseNumber(index, bracketed.Text, target);
  // When the bracketed reader marks the value negative, the converted number is negated.
  return bracketed.Negate ? NegateNumberText(number) : number;
}

QString TSqlCreator::ColumnDateFormat(int index, const QString& value) {
  const QString& name = FFieldNames.at(index);
  QString format = FTableStruct->DateFormats.Value(name);
  if (format.isEmpty()) {
    // Neither given nor found in the sample rows: the first value's format, kept for the run, so
    // that every value of the column is read in one day/month order.
    TDateFormatParser& parser = *FTableStruct->DateParser();
    // A value that is no date (the database refuses it) says nothing of the column's order.
    if (parser.DetectFormat(value) == TDateFormatDetector::CannotDetect) return parser.DefaultFormat();
    format = parser.DetectFormatNormalized(value);
    // Also stored in the shared structure, so later preparations and FormatDateText by name see
    // the same format.
    FTableStruct->DateFormats.SetValue(name, format);
    if (index < FDateFormats.size()) FDateFormats[index] = format;
  }
  return format;
}

TTimestamp TSqlCreator::ParseDateTime(int index, const QString& value) {
  const QString& name = FFieldNames.at(index);
  TDateFormatParser& parser = *FTableStruct->DateParser();
  const QString format = ColumnDateFormat(index, value);
  // An ISO parser reads the value straight to a timestamp; any other parser goes through
  // ParseTimestamp.
  const auto* iso = dynamic_cast<const TIsoDateFormatParser*>(&parser);
  const TTimestamp moment = iso ? iso->ToTimestamp(value, format) : parser.ParseTimestamp(value, format);
  // Before PrepareFields has filled FKeepsOffset, the field is asked by name; a column without
  // offset gets the wall-clock time with the offset dropped.
  const bool keepOffset = index < FKeepsOffset.size() ? FKeepsOffset.at(index) : IsOffsetField(name);
  return keepOffset ? moment : moment.WithoutOffset();
}

QString TSqlCreator::FormatDateText(const QString& fieldName, const QString& value) {
  return FormatDate(FTableStruct->DateFormats.Value(fieldName), value, IsOffsetField(fieldName));
}

QString TSqlCreator::FormatDateText(int index, const QString& value) {
  // An index outside the prepared date formats falls back to the by-name form; past the end
  // FFieldNames.value gives an empty name.
  if (index < 0 || index >= FDateFormats.size()) return FormatDateText(FFieldNames.value(index), value);
  if (value.isEmpty()) return value;
  return FormatDate(ColumnDateFormat(index, value), value, FKeepsOffset.at(index));
}

QString TSqlCreator::FormatDate(const QString& format, const QString& value, bool keepOffset) {
  TDateFormatParser* parser = FTableStruct->DateParser();
  // The ISO parsers turn every value into the text of its moment; asked directly, the value is
  // read once instead of being resolved again by each step of the general conversion.
  if (const auto* iso = dynamic_cast<const TIsoDateFormatParser*>(parser)) {
    if (value.isEmpty()) return value;
    const TTimestamp moment = iso->ToTimestamp(value, format);
    return (keepOffset ? moment : moment.WithoutOffset()).IsoText();
  }
  return keepOffset ? parser->ConvertValueWithOffset(value, format) : parser->ConvertValue(value, format);
}

QString TSqlCreator::FillValue(const QString& text, int index, const QString& value) {
  // Checked in debug builds only: the converter exists after PrepareFields and covers the index.
  Q_ASSERT(FLiteralConverter && index >= 0 && index < FLiteralConverter->FieldCount());
  const TFieldValue converted = FLiteralConverter->Convert(index, value);
  QString pattern = u':' + FParamNames.at(index);
  QString replacement;
  if (converted.Kind == TValueKind::Null) {
    // A null date replaces the column's whole conversion, not only its value.
    if (IsDateField(FFieldNames.at(index))) pattern = FValueExpressions.at(index);
    replacement = QStringLiteral("null");
  } else {
    replacement = Literal(converted);
  }
  return ReplaceOutsideQuotes(text, pattern, replacement, FHelper->BracketsQuoteNames());
}

QString TSqlCreator::Literal(const TFieldValue& value) const {
  switch (value.Kind) {
    case TValueKind::Null:
      return QStringLiteral("null");
    case TValueKind::Integer:
      return NumberLiteral(QString::number(value.Integer));
    case TValueKind::Float:
      // The number as it was written when it reads with a point (1234.50 stays exact for a
      // decimal column); a form only the regional settings read goes as the double it stands for.
      return NumberLiteral(IsPlainNumber(value.Text) ? value.Text
                                                     : QString::number(value.Float, 'g', QLocale::FloatingPointShortest));
    case TValueKind::Number:
      return NumberLiteral(value.Text);
    case TValueKind::Boolean:
      return BooleanLiteral(value.Boolean);
    case TValueKind::Timestamp:
      return TextLiteral(value.Moment.IsoText());
    case TValueKind::Text:
      return TextLiteral(value.Text);
    case TValueKind::Bytes:
      return BytesLiteral(value.Bytes);
  }
  Q_UNREACHABLE();
  return QString();
}

QString TSqlCreator::NumberLiteral(const QString& number) const { return number; }

QString TSqlCreator::TextLiteral(const QString& text) const { return u'\'' + DoubleApostrophes(text) + u'\''; }

QString TSqlCreator::BytesLiteral(const QByteArray& bytes) const {
  // Example: the bytes 01 and ab give 0x01ab, unless a subclass writes bytes its own way.
  return QStringLiteral("0x") + QString::fromLatin1(bytes.toHex());
}

// The statement's lines, an empty line, then the message: "a" with message m gives "a" CR LF CR LF
// "m".
QString StatementWithMessage(const QString& sql, const QString& message) { return StatementLines(sql) + CrLf + message; }
