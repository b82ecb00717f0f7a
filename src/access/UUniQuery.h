#pragma once
// A statement run on a connection, with named (":name") and positional ("?") parameters and a
// forward-only result. Parameter markers are found outside quoted texts, quoted names, comments
// and PostgreSQL dollar-quoted texts; "::" (a PostgreSQL cast) is no marker. A name used several
// times is one parameter bound at every place.
//
// The query borrows its connection, which must outlive it (see TConnection). Everything here
// runs on one thread at a time (the main thread, or the thread of a query window's runner), except
// Cancel, which is made to be called from another.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <vector>

#include "access/UConnection.h"
#include "access/UUniDataSet.h"
#include "platform/UTimestamp.h"

// One parameter: its name (empty for "?"), its type and value. The type decides how the value is
// bound: ftString/ftFixedChar as text, ftWideString/ftFixedWideChar as wide text, ftMemo and
// ftWideMemo as long text, integer types as 64-bit integers, ftFloat/ftCurrency/ftBCD as doubles,
// ftBoolean as a bit, date/time types as timestamps (one with an offset as its ISO text, see
// SetAsTimestamp), ftBlob/ftBytes/ftVarBytes as binary data. Texts are bound with their length,
// NUL characters included, in UTF-16; for a driver that takes UTF-8 (TUniProvider::UsesUtf8Calls)
// in UTF-8, and a text holding an unpaired surrogate, which has no UTF-8 form, then fails the
// statement's execution.
class TParam {
 public:
  explicit TParam(QString name = QString()) : FName(std::move(name)) {}

  const QString& Name() const { return FName; }
  TFieldType DataType() const { return FDataType; }
  const QVariant& Value() const { return FValue; }
  bool IsNull() const { return FValue.isNull(); }
  // The length of a text value, 0 for other values.
  qsizetype TextSize() const {
    return FValue.typeId() == QMetaType::QString ? static_cast<const QString*>(FValue.constData())->size() : 0;
  }

  void SetAsString(const QString& value) { Set(ftString, value); }
  void SetAsWideString(const QString& value) { Set(ftWideString, value); }
  // A large text (text or ntext, varchar(max), PostgreSQL text); wide when wide is set.
  void SetAsMemo(const QString& value, bool wide = true) { Set(wide ? ftWideMemo : ftMemo, value); }
  void SetAsInteger(qint64 value) { Set(ftLargeint, value); }
  void SetAsFloat(double value) { Set(ftFloat, value); }
  void SetAsBoolean(bool value) { Set(ftBoolean, value); }
  void SetAsDateTime(const QDateTime& value) { Set(ftDateTime, value); }
  // To the microsecond. A timestamp with an offset goes as its ISO text
  // ("2020-01-31 10:11:12.123456+01:00"): ODBC's timestamp has no place for an offset, and the
  // server reads the text in the type of its column or cast, keeping the moment for a type with
  // offset (PostgreSQL's timestamptz) and the wall-clock time for one without.
  void SetAsTimestamp(const TTimestamp& value) { Set(ftDateTime, QVariant::fromValue(value)); }
  void SetAsBlob(const QByteArray& value) { Set(ftBlob, value); }
  // NULL of the given type (the type tells the server what kind of NULL it is).
  void Clear(TFieldType type = ftString) { Set(type, QVariant()); }

 private:
  void Set(TFieldType type, const QVariant& value) {
    FDataType = type;
    FValue = value;
  }

  QString FName;
  TFieldType FDataType = ftString;
  QVariant FValue;
};

class TDbStatement;

class TUniQuery : public TUniDataSet, public TUniStatementUser {
 public:
  explicit TUniQuery(TConnection* connection);
  ~TUniQuery() override;

  TConnection* Connection() const { return FConnection; }
  // Sets the statement text and its parameters (values of earlier parameters are dropped);
  // closes an open result.
  void SetSQL(const QString& sql);
  const QString& SQL() const { return FSQL; }
  // Whether SetSQL looks for parameter markers (on by default). Off, the text goes to the driver as
  // it is, without parameters: SQL a person typed, run the way the script runner runs it. Takes
  // effect at the next SetSQL.
  bool ParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool check) { FParamCheck = check; }
  // The text handed to the driver: markers replaced by "?".
  const QString& DriverSQL() const { return FDriverSQL; }

  int ParamCount() const { return static_cast<int>(FParams.size()); }
  TParam& Params(int index) { return FParams.at(index); }
  // Throws Exception "Parameter '<name>' not found" (letter case ignored in the search).
  TParam& ParamByName(const QString& name);
  TParam* FindParam(const QString& name);

  // Prepares the statement once for many executions. Throws EDatabaseError.
  void Prepare();
  bool Prepared() const { return FPrepared; }
  // Runs the statement with the current parameter values; any result rows are discarded.
  // Returns RowsAffected. Throws EDatabaseError with the server's message.
  qint64 Execute();
  // Runs the statement and makes its first result (the first one with columns) current,
  // positioned on its first row. Throws EDatabaseError.
  void Open();
  void Next() override;
  // Ends the current result; the prepared statement is kept.
  void Close();
  // Rows affected by the last Execute or Open: -1 when the driver cannot tell.
  qint64 RowsAffected() const { return FRowsAffected; }
  // Asks the driver to stop what the query runs now (ODBC SQLCancel, sqlite3_interrupt): the Execute, Open or Next
  // running on another thread then throws EDatabaseError with the server's message (PostgreSQL
  // "canceling statement due to user request", SQLite "interrupted"), and the connection stays
  // usable. Does nothing when the query has no statement yet; a Cancel that comes just before a
  // statement starts may miss it, so a caller that must stop it repeats the call until the
  // running call returns. The caller keeps the query alive during the call.
  void Cancel();

  // Splits a statement into the driver's text ("?" for every marker) and the marker names in
  // order ("" for "?"). Square brackets quote names only when bracketsQuoteNames is set.
  static QString ParseSQL(const QString& sql, bool bracketsQuoteNames, QStringList* markerNames);

  void ReleaseStatement() override;
  void ConnectionReleased() override;

 private:
  TDbStatement& RequireStatement();
  void Run();

  TConnection* FConnection;  // not owned; null once released
  QString FSQL;
  QString FDriverSQL;
  std::vector<TParam> FParams;
  std::vector<int> FMarkerParams;  // parameter index bound at each marker
  bool FParamCheck = true;
  // Owned; atomic because Cancel reads it from another thread.
  std::atomic<TDbStatement*> FStatement = nullptr;
  bool FPrepared = false;
  qint64 FRowsAffected = -1;
  std::vector<const TParam*> FMarkers;  // the parameter at each marker, for the statement
};
