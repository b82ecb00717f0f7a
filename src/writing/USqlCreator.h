#pragma once
// Builds every data statement a table load sends or writes into a script: the per-record insert,
// update or upsert of the load type, the statements that empty the table before a "Replace"
// load, and the literal text of one value. It works from the destination table structure (not
// owned) and leaves everything that depends on the SQL dialect to the database helper of the
// structure's kind: quoting, string escaping, the per-column value expression, the upsert.
//
// Values travel in one of two ways, both starting from the same statement text: as named
// parameters (":" + parameter name) that the access layer binds, or as SQL literals put in by
// FillValue (scripts only).
//
// A kind whose value expressions differ from its helper's registers its own builder as
// "U" + kind + "SqlCreator.T" + kind + "SqlCreator"; CreateForKind finds it.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/UFieldTypes.h"
#include "platform/UObject.h"
#include "platform/UTimestamp.h"
#include "typing/UNumberFormatParser.h"
#include "writing/UValueConverter.h"

class TDBHelper;
class TDBTableStruct;
class TFieldTypeMap;

class TSqlCreator : public TObject {
 public:
  TSqlCreator();
  ~TSqlCreator() override;

  // The builder of the kind: its registered class, or the plain builder. Throws the registry's
  // cast error when the registered class is no builder.
  static std::unique_ptr<TSqlCreator> CreateForKind(const QString& kind);

  // Keeps the structure (not owned) and creates the helper of its database kind. Throws the
  // registry's error when the kind has no helper.
  void SetTableStruct(TDBTableStruct* tableStruct);
  TDBTableStruct* TableStruct() const { return FTableStruct; }
  TDBHelper* Helper() const { return FHelper.get(); }

  // Resets the date parser's per-run caches, then builds parameter names, field groups, the
  // number-format cache and the value expressions, in this order.
  void PrepareFields();
  // PrepareFields, then by the lower-cased load type: "update" the update statement, "upsert"
  // the helper's upsert, anything else the insert. Throws Exception when an update or upsert
  // has no update key among the destination fields.
  QString CreateSql();
  // "insert into T (c1,...,cn) " CR LF "  values (e1,...,en) ". Expects PrepareFields.
  virtual QString CreateInsertSql() const;
  // PrepareFields, then the insert with ":" + field name as every value (array binding).
  QString CreateParamInsertSql();
  // "update T set c=e,... (every field but the key)" CR LF "where ck=ek ". Expects PrepareFields.
  // Throws Exception when the update key is not among the destination fields: without a where
  // part every record would overwrite every row of the table.
  QString CreateUpdateSql() const;
  // The helper's upsert over the value expressions. Expects PrepareFields; throws like
  // CreateUpdateSql.
  virtual QString CreateUpsertSql() const;
  // "truncate table " T and "delete from " T.
  QString TruncateSql() const;
  QString DeleteSql() const;
  // The helper's quoted, schema-qualified name of the destination table.
  QString QualifiedTableName() const;

  // The statement text with field index's placeholder replaced by the literal of the value as
  // TValueConverter converts it for a load, so that the script stores what a load would; a null
  // date replaces the column's whole value expression. Placeholders are replaced only outside
  // quoted literals and quoted names (the helper's BracketsQuoteNames tells whether brackets quote
  // them) and only as whole names, so a value never changes another field's placeholder nor lands
  // inside a column's name. Expects PrepareFields. Throws what the converter throws for a value a
  // load refuses (EConvertError with the reason, the date parser's errors).
  virtual QString FillValue(const QString& text, int index, const QString& value);

  // The number text of a value for the target ("DB": plain digits with a point; "SQL": the
  // regional form), with the field's number format detected from the first value of the run.
  QString ParseNumber(int index, const QString& value, const QString& target);
  // ParseNumber of a value that may carry round brackets: the number of the text they stand for,
  // with the sign they give it (ReadBracketedNumber; "(12.50)" gives -12.50). Throws EConvertError
  // for a value signed twice.
  QString ParseBracketedNumber(int index, const QString& value, const QString& target);
  // The timestamp of a value, read with the field's date format (detected from this value and
  // stored when the field has none), to the microsecond; the offset the value names is kept when
  // the field's column keeps one (IsOffsetField) and dropped otherwise, leaving the wall-clock
  // time as written. Throws the date parser's errors.
  TTimestamp ParseDateTime(int index, const QString& value);
  // The date format of field index: its own, else the one detected for value, which it then
  // keeps for the run.
  QString ColumnDateFormat(int index, const QString& value);
  // The date text the database reads, made by the structure's date parser with the field's
  // format (empty when the field has none): with the offset the value names for a column that
  // keeps one, the wall-clock time as written for any other.
  QString FormatDateText(const QString& fieldName, const QString& value);
  // The same for the field at index, with the format it had when PrepareFields ran, or, when it
  // had none, the one ColumnDateFormat settles for the run.
  QString FormatDateText(int index, const QString& value);

  // Empty, "-", "--", "null", "N/A" (any case) and the placeholder dates of old exports
  // ("1899-12-31", "1900-01-01", "0000-00-00 00:00:00.0", ...).
  static bool IsNullValue(const QString& text);
  // The field has a NULLIF value and value equals it, letter case ignored.
  bool IsNullIfValue(const QString& fieldName, const QString& value) const;
  bool HasLobFields() const { return !FLobFields.isEmpty(); }
  bool HasBinaryLobField() const { return FHasBinaryLob; }
  // Some column of the table (mapped or not) has exactly this catalogue type text.
  bool HasFieldOfDBType(const QString& typeText) const;
  // The names whose type is numeric become the numeric fields of the next PrepareFields (the
  // script writer takes them from the source structure).
  void SetNumericFields(const TFieldTypeMap& fieldTypes);

  // Built by PrepareFields, one entry per destination field in field order.
  const QStringList& FieldNames() const { return FFieldNames; }
  const QStringList& ParamNames() const { return FParamNames; }
  const QStringList& ValueExpressions() const { return FValueExpressions; }
  const QStringList& DateFields() const { return FDateFields; }
  const QStringList& NumericFields() const { return FNumericFields; }
  const QStringList& LobFields() const { return FLobFields; }
  // The date fields whose columns keep a time-zone offset: of the type ftTimeStampOffset, or of a
  // catalogue type that the helper says keeps one (PostgreSQL's timestamptz).
  const QStringList& OffsetFields() const { return FOffsetFields; }
  bool IsDateField(const QString& name) const { return FDateFields.contains(name, Qt::CaseInsensitive); }
  bool IsOffsetField(const QString& name) const { return FOffsetFields.contains(name, Qt::CaseInsensitive); }
  bool IsNumericField(const QString& name) const { return FNumericFields.contains(name, Qt::CaseInsensitive); }
  // The field's type from the structure; ftUnknown when the structure has none.
  TFieldType FieldType(const QString& name) const;
  // The lower-cased load type of the structure.
  QString LoadType() const;
  // The position of the update key among the destination fields (letter case ignored), or -1.
  int KeyIndex() const;

  // Parameter names of field names: "p_" + the name with characters that cannot stand in a
  // parameter name replaced by "_", cut to 28 characters, + "_0"; a name already taken gets a
  // three-digit counter. Exposed for tests.
  static QStringList MakeParamNames(const QStringList& fieldNames);

 protected:
  // The text standing for field index's value in statements: ":" + paramName without a catalogue
  // type, otherwise the helper's conversion (GetDateParamSql2 for large objects).
  virtual QString ValueExpression(int index, const QString& paramName, const QString& typeText, bool lob) const;
  // The literals of converted values, SQL Server's here. A truth value: "1" or "0".
  virtual QString BooleanLiteral(bool value) const;
  // A number, given in the database's form ("-1234.5"): as it is.
  virtual QString NumberLiteral(const QString& number) const;
  // A text between single quotes, every quote doubled.
  virtual QString TextLiteral(const QString& text) const;
  // Binary data: "0x" + two hexadecimal digits per byte.
  virtual QString BytesLiteral(const QByteArray& bytes) const;
  // Dates of literals are read into timestamps (ParseDateTime), as the kind's loads bind them,
  // rather than into the date parser's text; the literal is the timestamp's ISO text.
  virtual bool LiteralDatesAsTimestamps() const { return false; }

 private:
  void BuildFieldGroups();
  QString Literal(const TFieldValue& value) const;
  QString FormatDate(const QString& format, const QString& value, bool keepOffset);
  // Throws Exception naming the key when it is not among the destination fields.
  int RequireKeyIndex() const;

  TDBTableStruct* FTableStruct = nullptr;  // not owned
  std::unique_ptr<TDBHelper> FHelper;
  TNumberFormatParser FNumberParser;
  QStringList FFieldNames;
  QStringList FParamNames;
  QStringList FDateFields;
  QStringList FOffsetFields;
  QStringList FNumericFields;
  QStringList FLobFields;
  bool FHasBinaryLob = false;
  QStringList FValueExpressions;
  QList<TNumberFormat> FNumberFormats;  // per field; nfUndefined until its first value
  QStringList FDateFormats;             // per field: its date format (empty when none)
  QList<bool> FKeepsOffset;             // per field: IsOffsetField
  QStringList FNumericOverride;
  std::unique_ptr<TValueConverter> FLiteralConverter;  // FillValue's, made by PrepareFields
};

// The statement, every line followed by CR LF, then CR LF and the message: the form in which
// failures of the writer and its executors quote what they ran.
QString StatementWithMessage(const QString& sql, const QString& message);
