#include "writing/USqlCreator.h"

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

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Parameter names are cut to this length before "_0" is appended, and a counter keeps the first
// 26 characters, so every name stays within 30 characters (the limit of the oldest providers).
constexpr int ParamBodyLength = 28;
constexpr int ParamStemLength = 26;

QString NumberFormatName(TNumberFormat format) {
  static const char* const names[] = {"nfUndefined", "nfNethedland", "nfBoolean",   "nfHex",
                                      "nfDollar",    "nfNumberInt",  "nfNumberLong", "nfNormal"};
  return QString::fromLatin1(names[format <= nfNormal ? format : nfNormal]);
}

bool IsParamChar(QChar ch) { return ch.isLetterOrNumber() || ch == u'_'; }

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
  if (pattern.isEmpty()) return text;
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

// The value with "'&" turned into "&" and line breaks into blanks, as literals carry them.
QString CleanLiteralText(const QString& value) {
  QString text = value;
  text.replace(QStringLiteral("'&"), QStringLiteral("&"));
  text.replace(u'\r', u' ').replace(u'\n', u' ');
  return text;
}

QString DoubleApostrophes(const QString& text) { return QString(text).replace(u'\'', QStringLiteral("''")); }

bool IsPlainNumber(const QString& text) {
  double ignored = 0;
  return TextToFloat(text, QStringLiteral("."), &ignored);
}

}  // namespace

bool ReadBooleanValue(const QString& value) {
  const QString text = value.trimmed().toLower();
  static const QStringList yes = {QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("y"),
                                  QString::fromUtf8("是")};
  static const QStringList no = {QStringLiteral("false"), QStringLiteral("no"), QStringLiteral("n"),
                                 QString::fromUtf8("否")};
  if (yes.contains(text)) return true;
  if (no.contains(text)) return false;
  bool ok = false;
  const qlonglong number = text.toLongLong(&ok);
  if (ok) return number != 0;
  throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(value));
}

TSqlCreator::TSqlCreator() = default;
TSqlCreator::~TSqlCreator() = default;

std::unique_ptr<TSqlCreator> TSqlCreator::CreateForKind(const QString& kind) {
  const QString name = KindQualifiedName(kind, QStringLiteral("SqlCreator"));
  if (!kind.isEmpty() && TRttiUtil::IsRegistered(name)) return TRttiUtil::CreateObjectAs<TSqlCreator>(name);
  return std::make_unique<TSqlCreator>();
}

void TSqlCreator::SetTableStruct(TDBTableStruct* tableStruct) {
  FTableStruct = tableStruct;
  FHelper = tableStruct ? CreateOfKind<TDBHelper>(tableStruct->DBType(), QStringLiteral("DBHelper")) : nullptr;
}

QStringList TSqlCreator::MakeParamNames(const QStringList& fieldNames) {
  QStringList names;
  names.reserve(fieldNames.size());
  for (const QString& field : fieldNames) {
    QString name = (QStringLiteral("p_") + ParamBody(field)).left(ParamBodyLength) + QStringLiteral("_0");
    while (names.contains(name)) name = NextFreeName(name);
    names.append(name);
  }
  return names;
}

TFieldType TSqlCreator::FieldType(const QString& name) const {
  return FTableStruct ? FTableStruct->FieldTypes.Value(name, ftUnknown) : ftUnknown;
}

QString TSqlCreator::LoadType() const { return FTableStruct ? FTableStruct->LoadType.toLower() : QString(); }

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

void TSqlCreator::SetNumericFields(const TFieldTypeMap& fieldTypes) {
  FNumericOverride.clear();
  for (const QString& name : fieldTypes.Names())
    if (IsNumericFieldType(fieldTypes.Value(name))) FNumericOverride.append(name);
}

void TSqlCreator::PrepareFields() {
  if (!FTableStruct) throw Exception(QStringLiteral("TSqlCreator: no destination table structure"));
  FTableStruct->DateParser()->ResetCaches();
  FFieldNames = FTableStruct->FieldNames;
  FParamNames = MakeParamNames(FFieldNames);
  BuildFieldGroups();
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
  if (FTableStruct->FieldTypes.Count() == 0) {
    FDateFields = FTableStruct->DateFormats.Names();
    for (const QString& name : std::as_const(FDateFields))
      if (keepsOffset(name)) FOffsetFields.append(name);
    FNumericFields = FNumericOverride.isEmpty() ? FTableStruct->NumberColumns : FNumericOverride;
    return;
  }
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
  if (loadType == QStringLiteral("update")) return CreateUpdateSql();
  if (loadType == QStringLiteral("upsert")) return CreateUpsertSql();
  return CreateInsertSql();
}

QString TSqlCreator::CreateInsertSql() const {
  return QStringLiteral("insert into ") + QualifiedTableName() + QStringLiteral(" (") +
         FHelper->JoinQuotedNames(FFieldNames) + QStringLiteral(") ") + CrLf + QStringLiteral("  values (") +
         FValueExpressions.join(u',') + QStringLiteral(") ");
}

QString TSqlCreator::CreateParamInsertSql() {
  PrepareFields();
  QStringList values;
  for (const QString& name : std::as_const(FFieldNames)) values.append(u':' + name);
  return QStringLiteral("insert into ") + QualifiedTableName() + QStringLiteral(" (") +
         FHelper->JoinQuotedNames(FFieldNames) + QStringLiteral(") ") + CrLf + QStringLiteral("  values (") +
         values.join(u',') + QStringLiteral(") ");
}

QString TSqlCreator::CreateUpdateSql() const {
  const int key = RequireKeyIndex();
  QStringList assignments;
  for (qsizetype i = 0; i < FFieldNames.size(); ++i)
    if (i != key) assignments.append(FHelper->QuoteName(FFieldNames.at(i)) + u'=' + FValueExpressions.at(i));
  return QStringLiteral("update ") + QualifiedTableName() + QStringLiteral(" set ") + assignments.join(u',') + CrLf +
         QStringLiteral("where ") + FHelper->QuoteName(FFieldNames.at(key)) + u'=' + FValueExpressions.at(key) + u' ';
}

QString TSqlCreator::CreateUpsertSql() const {
  const int key = RequireKeyIndex();
  return FHelper->BuildUpsertSql(FTableStruct->Schema, FTableStruct->TableName, FValueExpressions, FFieldNames,
                                 FFieldNames.at(key));
}

QString TSqlCreator::TruncateSql() const { return QStringLiteral("truncate table ") + QualifiedTableName(); }

QString TSqlCreator::DeleteSql() const { return QStringLiteral("delete from ") + QualifiedTableName(); }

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

bool TSqlCreator::IsNullIfValue(const QString& fieldName, const QString& value) const {
  if (!FTableStruct) return false;
  const qsizetype line = FTableStruct->NullIfs.IndexOfName(fieldName);
  if (line < 0) return false;
  const QString nullIf = FTableStruct->NullIfs.ValueFromIndex(line);
  return !nullIf.isEmpty() && value.compare(nullIf, Qt::CaseInsensitive) == 0;
}

bool TSqlCreator::HasFieldOfDBType(const QString& typeText) const {
  if (!FTableStruct) return false;
  for (qsizetype i = 0; i < FTableStruct->FieldDBTypes.Count(); ++i)
    if (FTableStruct->FieldDBTypes.ValueFromIndex(i) == typeText) return true;
  return false;
}

QString TSqlCreator::ParseNumber(int index, const QString& value, const QString& target) {
  if (index < 0 || index >= FNumberFormats.size()) throw Exception(QStringLiteral("TSqlCreator.ParseNumber: no field %1").arg(index));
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
  return bracketed.Negate ? NegateNumberText(number) : number;
}

TTimestamp TSqlCreator::ParseDateTime(int index, const QString& value) {
  const QString& name = FFieldNames.at(index);
  TDateFormatParser& parser = *FTableStruct->DateParser();
  QString format = FTableStruct->DateFormats.Value(name);
  if (format.isEmpty()) {
    format = parser.DetectFormatNormalized(value);
    FTableStruct->DateFormats.SetValue(name, format);
    if (index < FDateFormats.size()) FDateFormats[index] = format;
  }
  const auto* iso = dynamic_cast<const TIsoDateFormatParser*>(&parser);
  const TTimestamp moment = iso ? iso->ToTimestamp(value, format) : parser.ParseTimestamp(value, format);
  const bool keepOffset = index < FKeepsOffset.size() ? FKeepsOffset.at(index) : IsOffsetField(name);
  return keepOffset ? moment : moment.WithoutOffset();
}

QString TSqlCreator::FormatDateText(const QString& fieldName, const QString& value) {
  return FormatDate(FTableStruct->DateFormats.Value(fieldName), value, IsOffsetField(fieldName));
}

QString TSqlCreator::FormatDateText(int index, const QString& value) {
  if (index < 0 || index >= FDateFormats.size()) return FormatDateText(FFieldNames.value(index), value);
  return FormatDate(FDateFormats.at(index), value, FKeepsOffset.at(index));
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
  const QString& name = FFieldNames.at(index);
  QString pattern = u':' + FParamNames.at(index);
  const QString v = IsNullIfValue(name, value) ? QStringLiteral("null") : value;
  QString replacement;
  if (IsDateField(name)) {
    const QString cleaned = CleanLiteralText(v);
    const QString r = cleaned.toLower().trimmed();
    const QString keyword = FHelper->GetCurrentDateKeyword();
    if (IsNullValue(r)) {
      pattern = FValueExpressions.at(index);
      replacement = QStringLiteral("null");
    } else if (!keyword.isEmpty() && r == keyword.toLower()) {
      pattern = FValueExpressions.at(index);
      replacement = r;
    } else {
      // Escaped after the conversion: a rewrite that moves characters could split a doubled quote.
      replacement = u'\'' + DoubleApostrophes(FormatDateText(name, cleaned)) + u'\'';
    }
  } else if (FieldType(name) == ftBoolean) {
    replacement = value.isEmpty() ? QStringLiteral("null") : BooleanLiteral(ReadBooleanValue(value));
  } else if (IsNumericField(name)) {
    const QString number = CleanLiteralText(v);
    const QString r = number.toLower().trimmed();
    static const QStringList nulls = {QString(),          QStringLiteral("null"), QStringLiteral("n/a"),
                                      QStringLiteral("na"), QStringLiteral("nan"),  QStringLiteral("-"),
                                      QStringLiteral("--")};
    if (nulls.contains(r)) {
      replacement = QStringLiteral("null");
    } else {
      // Literals always carry a point: the regional form would put "12,5" into the statement.
      replacement = ParseBracketedNumber(index, r.contains(u'(') ? r : number, QStringLiteral("DB"));
      // The number goes into the statement bare, so it must be nothing but a number.
      if (!IsPlainNumber(replacement))
        throw EConvertError(QStringLiteral("'%1' is not a valid number for %2").arg(value, name));
    }
  } else if (v == QStringLiteral("null")) {
    replacement = QStringLiteral("null");
  } else {
    replacement = u'\'' + DoubleApostrophes(QString(v).replace(QStringLiteral("'&"), QStringLiteral("&"))) + u'\'';
  }
  return ReplaceOutsideQuotes(text, pattern, replacement, FHelper->BracketsQuoteNames());
}

QString StatementWithMessage(const QString& sql, const QString& message) { return StatementLines(sql) + CrLf + message; }
