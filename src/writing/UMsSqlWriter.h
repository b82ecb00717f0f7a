#pragma once
// The writer of SQL Server tables (registered as "UMsSqlWriter.TMsSqlWriter"). It refuses tables
// with a timestamp column (SQL Server fills those itself), switches identity insert on around a
// run that writes into an identity column, and always writes one record per statement. Dates go
// as the SQL Server date parser's text inside convert(type, ...): with the offset the value names
// for a datetimeoffset column, as the wall-clock time without any offset for every other one
// (datetime refuses an offset in a text).

#include "writing/UUniDBWriter.h"

class TMsSqlWriter : public TUniDBWriter {
 public:
  // "SET IDENTITY_INSERT " + T + " ON" / " OFF".
  QString IdentityInsertSql(bool on) const;
  // The two catalogue statements that find identity columns (names escaped as text literals).
  QString IdentityColumnsSql() const;
  QString IdentityPropertySql() const;
  // "select XACT_STATE()", the probe of ProbeTransaction.
  static QString TransactionStateSql() { return QStringLiteral("select XACT_STATE()"); }
  // Some destination field is an identity column (set by BeforeWork).
  bool IdentityInsert() const { return FIdentityInsert; }

 protected:
  // "one_by_one", whatever the load type.
  void WriteStrategy() override;
  // Throws "Cannot insert an explicit value into a timestamp column." when any column of the
  // table (mapped or not) has the type timestamp.
  void CheckBeforeWork() override;
  // Finds identity columns; when a destination field is one, switches identity insert on
  // (a failure is ignored).
  void BeforeWrite() override;
  // Switches identity insert off again when it was switched on (a failure is ignored).
  void AfterWrite() override;
  // "select XACT_STATE()": 1 alive, 0 rolled back, -1 doomed (must be rolled back).
  TTransactionState ProbeTransaction() override;

 private:
  void DetectIdentifyField();

  bool FIdentityInsert = false;
};
