#pragma once
// The small pieces of SQL dialect the rest of the system must not hard-code: quoting of names and
// texts, the schema-qualified table name, transactions and commit interval of writes, the
// statement that proves a connection alive, limiting a query to its first rows, the upsert
// statement and a few type descriptions. Helpers hold no state; the class of a kind is found by
// name through the class registry ("U" + kind + "DBHelper.T" + kind + "DBHelper") and owned by
// whoever asked for it.

#include <QString>
#include <QStringList>

#include "platform/UFieldTypes.h"
#include "platform/UObject.h"

class TNameValueList;

class TDBHelper : public TObject {
 public:
  // The name quoted for the dialect; the base returns it unchanged.
  virtual QString QuoteName(const QString& name) const { return name; }
  // Square brackets quote names in the dialect's statements, so a "[" outside a text literal
  // opens a name that runs to the next single "]" ("]]" stands for one "]" inside it). Whoever
  // scans a statement for its parameters must skip such names as it skips literals.
  virtual bool BracketsQuoteNames() const { return false; }
  // The text with every single quote doubled, ready to stand between single quotes.
  virtual QString QuoteString(const QString& text) const;
  virtual bool SupportsTransactions() const { return true; }
  // Marks a point inside the open transaction, forgets it, and undoes what followed it (empty:
  // the dialect has no statement for it).
  virtual QString SavepointSql(const QString& name) const { return QStringLiteral("savepoint ") + name; }
  virtual QString ReleaseSavepointSql(const QString& name) const { return QStringLiteral("release savepoint ") + name; }
  virtual QString RollbackToSavepointSql(const QString& name) const {
    return QStringLiteral("rollback to savepoint ") + name;
  }
  // Writes commit after this many rows.
  virtual int CommitRowCount() const { return 1000; }
  // One statement that inserts the row when no row has the key field's value and updates it
  // otherwise. values[i] is the text standing for the value of fieldNames[i] (a parameter or a
  // literal); keyField is one of fieldNames.
  virtual QString BuildUpsertSql(const QString& schema, const QString& table, const QStringList& values,
                                 const QStringList& fieldNames, const QString& keyField) const = 0;
  // The text that puts the date parameter paramName into a statement for a column of the type
  // typeText; the base: ":" + paramName.
  virtual QString GetDateParamSql(const QString& paramName, const QString& typeText) const;
  // The same for large-object columns.
  virtual QString GetDateParamSql2(const QString& paramName, const QString& typeText) const;
  // A column of the type typeText keeps a time-zone offset (or the moment it names), so a date
  // that names an offset is sent with it; other columns take the wall-clock time as written.
  // The base: none does.
  virtual bool KeepsTimeZoneOffset(const QString&) const { return false; }
  // The keyword for "now" in statements; empty when there is none.
  virtual QString GetCurrentDateKeyword() const { return QString(); }
  // Whether dates are written through a text-to-date function (else they are parameters).
  virtual bool UsesStringToDateFunction() const = 0;
  // Empty text; throws Exception "Class: <class> Should implement GetStringToDateFunction" when
  // UsesStringToDateFunction is true and the kind did not supply one.
  virtual QString GetStringToDateFunction(TFieldType type) const;
  // A cheap statement that proves the connection alive; empty when the kind has none.
  virtual QString GetTestSql() const { return QString(); }
  // The statement limited to its first count rows; the base returns it unchanged.
  virtual QString LimitRows(const QString& sql, int count) const;
  virtual QString QuoteTableName(const QString& name) const { return QuoteName(name); }
  virtual QString QuoteFieldName(const QString& name) const { return QuoteName(name); }
  // The kind's binary and text large-object types, for messages and the create-table dialog.
  virtual QString GetBlobTypesText() const { return QStringLiteral("BLOB"); }
  virtual QString GetClobTypesText() const { return QStringLiteral("CLOB"); }
  // Adjusts a list of column name = column type before a table is created; the base keeps it.
  virtual void AdjustFieldTypes(TNameValueList&) const {}
  // Whether text columns of the kind hold a NUL character, and UTF-16 surrogates without their
  // other half (which UTF-8 cannot encode), exactly as sent. The base: neither.
  virtual bool StoresNulInText() const { return false; }
  virtual bool StoresUnpairedSurrogates() const { return false; }

  // Empty when text columns of the kind hold the value exactly; otherwise why they cannot, naming
  // the first character they cannot hold and its position (1-based, in UTF-16 code units). A value
  // that cannot be held is refused rather than stored altered.
  QString TextValueProblem(const QString& value) const;

  // QuoteName(trimmed table), preceded by QuoteName(trimmed schema) + "." when the trimmed
  // schema is not empty.
  QString GetQualifiedName(const QString& schema, const QString& table) const;
  // The same without trimming, for names exactly as the catalogue lists them: a blank at either
  // end of such a name belongs to it.
  QString GetExactQualifiedName(const QString& schema, const QString& table) const;
  // QuoteName of every name, joined by "," without blanks.
  QString JoinQuotedNames(const QStringList& names) const;
};

// The dialect of the SQL standard that SQLite and PostgreSQL share: names in double quotes,
// "limit n", the upsert as "insert ... on conflict (key) do update", "select 1" as the liveness
// test, TEXT for large texts, dates as parameters. A kind adds only where it departs from it.
class TStandardDBHelper : public TDBHelper {
 public:
  // '"' + name + '"' with inner double quotes doubled, whatever the name holds.
  QString QuoteName(const QString& name) const override;
  // "insert into T (cols) values (vals) on conflict (K) do update set col=excluded.col,..."
  // (every field but the key; "do nothing" when the key is the only field). The key column
  // must be the primary key or carry a unique index; the server refuses the statement otherwise.
  QString BuildUpsertSql(const QString& schema, const QString& table, const QStringList& values,
                         const QStringList& fieldNames, const QString& keyField) const override;
  bool UsesStringToDateFunction() const override { return false; }
  QString GetTestSql() const override { return QStringLiteral("select 1"); }
  // The statement + " limit " + count.
  QString LimitRows(const QString& sql, int count) const override;
  QString GetClobTypesText() const override { return QStringLiteral("TEXT"); }
};
