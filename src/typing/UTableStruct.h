#pragma once
// A table-shaped data set described by column: names, field data types, date formats and which
// columns hold numbers. The source options own one and fill it from their sample rows (at most
// 10; nothing is typed from the whole file), so that a destination table can be proposed with
// sensible column types; TDBTableStruct is the same structure for an existing destination table,
// used by the writer and the statement builder. Names compare without regard to letter case.

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/UFieldTypes.h"
#include "platform/UNameValueList.h"
#include "typing/UDateFormatDetector.h"

class TDateFormatParser;
class TDictionaryProvider;

// Column name -> field data type, in the order names were first set; names compare without
// regard to letter case.
class TFieldTypeMap {
 public:
  void Clear();
  qsizetype Count() const { return FEntries.size(); }
  bool Contains(const QString& name) const { return FIndex.contains(name.toLower()); }
  // The type of a name, or fallback when the map has no such name.
  TFieldType Value(const QString& name, TFieldType fallback = ftUnknown) const;
  void Set(const QString& name, TFieldType type);
  QStringList Names() const;

 private:
  QList<QPair<QString, TFieldType>> FEntries;
  QHash<QString, qsizetype> FIndex;  // lower-case name -> entry
};

class TTableStruct {
 public:
  static inline const QString DefaultLoadType = QStringLiteral("Replace");

  // Starts without database kind, with the plain date parser.
  TTableStruct();
  TTableStruct(const TTableStruct&) = delete;
  TTableStruct& operator=(const TTableStruct&) = delete;
  virtual ~TTableStruct();

  TNameValueList DateFormats;    // column -> date format; "auto detect" (any case) asks for detection
  TNameValueList NumberFormats;  // column -> number format settings of the destination options
  TNameValueList NullIfs;        // column -> the value written as NULL (only non-empty values)
  QStringList NumberColumns;     // columns found to hold numbers (ReadSourceSampleForToFile)
  QStringList DBFieldNames;      // the destination table's column names as the database reports them
  TNameValueList FieldDBTypes;   // destination column -> its SQL Server type text
  TFieldTypeMap FieldTypes;      // column -> field data type
  QStringList FieldNames;        // the columns in use, in order
  QString Schema;
  QString TableName;
  QString LoadType = DefaultLoadType;
  QString UpdateKey;
  // "one_by_one", "bulk", or empty for the fastest the writer's connection offers.
  QString WriteStrategy;

  // "MsSql" for a destination structure; empty for the source structure.
  const QString& DBType() const { return FDBType; }
  // The date parser of DBType, owned by the structure.
  TDateFormatParser* DateParser() const {
    Q_ASSERT(FDateParser);
    return FDateParser.get();
  }

  // Empties every list and Schema, TableName and UpdateKey, and sets LoadType to "Replace". The
  // database kind and its date parser stay: they belong to what the structure is bound to.
  void Clear();
  // When the kind differs from DBType: keeps it and replaces DateParser by the kind's parser from
  // the class registry, or by the plain parser for an empty kind. Throws the registry's error when
  // the kind has no date parser (and then keeps the old kind and parser).
  void SetDBType(const QString& kind);
  void SetFieldNames(const QStringList& names) { FieldNames = names; }
  // One line per entry of FieldNames, in order: name=ftInteger (the member name of its type).
  TNameValueList GetFieldTypeList() const;
  bool IsDateTimeField(const QString& name) const;
  // Some DateFormats value is "auto detect" (any letter case).
  bool HasAutoDetectFormats() const;

  // The samples are the source options' sample rows, all with the column count of the first.
  // Each throws Exception "TTableStruct.<operation>, FieldName: ... FieldIndex: ... >  Source
  // Column Count: ... - 1" when a column it needs lies beyond the first sample row.
  //
  // FieldTypes for every name of FieldNames: ftMemo (long text), ftDateTime or ftTimeStamp (a date
  // format, with fractional seconds for the latter), ftInteger, ftBoolean (JSON's true and false),
  // ftFloat (also amounts with a decimal comma, which the writer converts), or ftString. Empty
  // values, "N/A" and JSON's null say nothing of the type.
  void ReadSourceSampleForFieldTypes(const TSampleRows& samples);
  // DateFormats (normalised) for the date columns and NumberColumns for the number columns.
  void ReadSourceSampleForToFile(const TSampleRows& samples);
  // Replaces every "auto detect" of DateFormats by the column's detected, normalised format.
  void ReadSourceSample(const TSampleRows& samples);
  // Some date field of FieldNames has no DateFormats value.
  bool HasDateFieldsWithoutFormat() const;
  // Gives every date field without a format the one its sample column shows (the column at its
  // position in FieldNames), when the samples show one; the others keep none.
  void ReadSourceSampleForDateFields(const TSampleRows& samples);

 private:
  // The date format of a column when it counts as a date column (empty otherwise): detected and
  // neither "Cannot Detect", an Excel form, "yyyymm" nor "yymmdd" (those are plain numbers).
  QString ColumnDateFormat(const TSampleRows& samples, int column) const;

  QString FDBType;
  std::unique_ptr<TDateFormatParser> FDateParser;
};

// The structure of an existing destination table, read through its database object factory.
class TDBTableStruct : public TTableStruct {
 public:
  // Keeps the factory (the destination's database object factory; not owned, may be null) and
  // takes its database kind (SetDBType).
  void SetFactory(TDictionaryProvider* factory);
  TDictionaryProvider* Factory() const { return FFactory; }

  // Fills FieldDBTypes from the catalogue (the dictionary's column types of Schema.TableName),
  // then DBFieldNames, FieldNames and FieldTypes from the result columns of the table's select
  // text + " where 1=0", logging each step at info level. Throws Exception when no factory is
  // set; errors of the catalogue and of the query pass through unchanged.
  void FillStruct();

 private:
  TDictionaryProvider* FFactory = nullptr;  // not owned
};
