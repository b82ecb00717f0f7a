/*
 * Implements TDbSession and TDbStatement on top of ODBC. OpenOdbcSession allocates a connection
 * handle on the shared environment and connects through the narrow or the wide call, depending on
 * the provider's UsesUtf8Calls. It then hands the handle to TOdbcSession, which passes that same
 * utf8 flag to every statement it creates and to the Odbc helpers, so SQL text and results use one
 * encoding. The session runs direct SQL, controls transactions through the autocommit attribute
 * and turns SQLTables, SQLColumns and SQLStatistics listings into TMetaRows. Statements bind
 * parameters through Encode, execute and read results with Odbc::DescribeColumns and
 * Odbc::FetchRow, and each handle is freed by the destructor of the object that allocated it.
 */
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <type_traits>

#include "access/UBackend.h"
#include "access/UConnection.h"
#include "access/UOdbcSupport.h"
#include "access/UUniProvider.h"
#include "access/UUniQuery.h"
#include "platform/UStringUtils.h"

static_assert(std::is_same_v<SQLLEN, long>, "indicators are kept as long");

namespace {


// The type arguments SQLBindParameter takes besides the value itself: the C layout of the buffer,
// the SQL type the driver is told, the column size and the decimal digits.
struct TBinding {
  SQLSMALLINT CType;
  SQLSMALLINT SqlType;
  SQLULEN ColumnSize;
  SQLSMALLINT Digits;
};

// Long types pick the LONGVARCHAR forms and wide types the W forms; Encode combines the two tests
// for wide memos.
bool IsLongText(TFieldType type) { return type == ftMemo || type == ftWideMemo || type == ftFmtMemo || type == ftOraClob; }
bool IsWideText(TFieldType type) { return type == ftWideString || type == ftFixedWideChar || type == ftWideMemo; }

// The ODBC types a parameter is bound with, and its value in the C type's layout. Texts go as
// UTF-16, or as UTF-8 when utf8 is set (TUniProvider::UsesUtf8Calls); either way with their length,
// so that a NUL character inside a text is part of the value. Throws Exception for a text with an
// unpaired surrogate that would have to go as UTF-8: it has no UTF-8 form.
TBinding Encode(const TParam& param, bool utf8, QByteArray* buffer) {
  const TFieldType type = param.DataType();
  const QVariant& value = param.Value();
  // Integer-like types all travel as 64-bit integers with column size 19, the digit count of the
  // largest bigint; for example, an ftInteger holding 42 becomes 8 bytes. The floating and decimal
  // types excluded here fall to the next branch.
  if (IsNumericFieldType(type) && type != ftFloat && type != ftCurrency && type != ftBCD) {
    const qint64 number = value.toLongLong();
    *buffer = QByteArray(reinterpret_cast<const char*>(&number), sizeof(number));
    return {SQL_C_SBIGINT, SQL_BIGINT, 19, 0};
  }
  if (type == ftFloat || type == ftCurrency || type == ftBCD || type == ftExtended || type == ftSingle) {
    const double number = value.toDouble();
    *buffer = QByteArray(reinterpret_cast<const char*>(&number), sizeof(number));
    return {SQL_C_DOUBLE, SQL_DOUBLE, 15, 0};
  }
  if (type == ftBoolean) {
    const unsigned char bit = value.toBool() ? 1 : 0;
    *buffer = QByteArray(reinterpret_cast<const char*>(&bit), 1);
    return {SQL_C_BIT, SQL_BIT, 1, 0};
  }
  // A TTimestamp is taken as it is; any other value is read as a QDateTime and converted.
  if (IsDateTimeFieldType(type)) {
    const TTimestamp time = value.metaType() == QMetaType::fromType<TTimestamp>()
                                ? value.value<TTimestamp>()
                                : TTimestamp::FromDateTime(value.toDateTime());
    if (time.HasOffset()) {
      // ODBC's timestamp struct has no place for an offset, and psqlODBC turns a text bound as
      // SQL_TYPE_TIMESTAMP into a timestamp itself, dropping the offset (and misreading "T...Z").
      // Bound as varchar the text reaches the server, whose cast to the column's type reads it.
      const QString text = time.IsoText();
      *buffer = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
      return {SQL_C_WCHAR, SQL_WVARCHAR, static_cast<SQLULEN>(text.size()), 0};
    }
    SQL_TIMESTAMP_STRUCT stamp{};
    stamp.year = static_cast<SQLSMALLINT>(time.Date().year());
    stamp.month = static_cast<SQLUSMALLINT>(time.Date().month());
    stamp.day = static_cast<SQLUSMALLINT>(time.Date().day());
    stamp.hour = static_cast<SQLUSMALLINT>(time.Time().hour());
    stamp.minute = static_cast<SQLUSMALLINT>(time.Time().minute());
    stamp.second = static_cast<SQLUSMALLINT>(time.Time().second());
    // ODBC counts the fraction in nanoseconds, so 123456 microseconds become 123456000.
    stamp.fraction = static_cast<SQLUINTEGER>(time.Microsecond()) * 1000u;
    *buffer = QByteArray(reinterpret_cast<const char*>(&stamp), sizeof(stamp));
    // "yyyy-mm-dd hh:mm:ss.fff" (23 characters, 3 digits, the precision of SQL Server's datetime,
    // which refuses more) unless the fraction needs microseconds: 26 characters and 6 digits.
    if (time.Microsecond() % 1000 == 0) return {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3};
    return {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 26, 6};
  }
  if (IsBinaryLobFieldType(type) || type == ftBytes) {
    *buffer = value.toByteArray();
    // An empty value still declares size 1, while the indicator set in BindParameters carries its
    // real length of 0.
    const SQLULEN size = std::max<SQLULEN>(1, static_cast<SQLULEN>(buffer->size()));
    const SQLSMALLINT sqlType = IsBinaryLobFieldType(type) ? SQL_LONGVARBINARY : SQL_VARBINARY;
    return {SQL_C_BINARY, sqlType, size, 0};
  }
  const QString text = value.toString();
  if (utf8) {
    const qsizetype unpaired = IndexOfUnpairedSurrogate(text);
    if (unpaired >= 0)
      throw UnpairedSurrogateError(param, text, unpaired);
    *buffer = text.toUtf8();
    const SQLULEN size = std::max<SQLULEN>(1, static_cast<SQLULEN>(buffer->size()));
    const SQLSMALLINT sqlType = IsLongText(type) ? SQL_LONGVARCHAR : SQL_VARCHAR;
    return {SQL_C_CHAR, sqlType, size, 0};
  }
  *buffer = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  const SQLULEN size = std::max<SQLULEN>(1, static_cast<SQLULEN>(text.size()));
  SQLSMALLINT sqlType = IsWideText(type) ? SQL_WVARCHAR : SQL_VARCHAR;
  // Long types override the choice above, so ftWideMemo becomes SQL_WLONGVARCHAR and ftMemo
  // becomes SQL_LONGVARCHAR.
  if (IsLongText(type)) sqlType = IsWideText(type) ? SQL_WLONGVARCHAR : SQL_LONGVARCHAR;
  return {SQL_C_WCHAR, sqlType, size, 0};
}



// Texts of the unlimited types (varchar(max), text) report a size of 0 or about 2^30 or 2^31.
constexpr qint64 UnlimitedSize = 1073741823;

// A restriction as an ODBC argument: a null pointer (no restriction) for empty text.
struct TArgument {
  QString Text;
  SQLWCHAR* Pointer() { return Text.isEmpty() ? nullptr : reinterpret_cast<SQLWCHAR*>(Text.data()); }
  // SQL_NTS makes the driver read up to the terminating NUL, which QString keeps after its data.
  SQLSMALLINT Length() const { return Text.isEmpty() ? 0 : SQL_NTS; }
};

// The buffer size goes in as bytes (128) and the length comes back in bytes, so it is halved. The
// cap of 63 keeps a truncated answer within the characters before the terminator.
QString InfoText(void* connection, SQLUSMALLINT info) {
  SQLWCHAR text[64] = {};
  SQLSMALLINT length = 0;
  if (!Odbc::Succeeded(SQLGetInfoW(connection, info, text, sizeof(text), &length))) return QString();
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), std::min<qsizetype>(length / 2, 63));
}

// Schema and table arguments of SQLTables and SQLColumns are search patterns; "_" and "%" in a
// name would match other names, so they are escaped.
QString EscapePattern(const QString& name, const QString& escape) {
  // With no escape character reported, names pass unchanged, and "_" and "%" keep their wildcard
  // meaning.
  if (escape.isEmpty()) return name;
  QString result;
  for (const QChar ch : name) {
    // With escape "\", "my_tab" becomes "my\_tab". The escape character itself is doubled as well,
    // and only a one-character escape can match here.
    if (ch == u'_' || ch == u'%' || QString(ch) == escape) result += escape;
    result += ch;
  }
  return result;
}

// Drivers without catalogues (SQLite, psqlODBC) reject or mishandle a catalogue argument.
QString CatalogArgument(void* connection, const QString& catalog) {
  // Any answer but "Y", including the empty text of a failed call, drops the catalogue
  // restriction.
  return InfoText(connection, SQL_CATALOG_NAME) == QStringLiteral("Y") ? catalog : QString();
}

// These are the types whose reported size Columns may turn into -1 when it stands for no limit.
bool IsVariableText(int sqlType) {
  return sqlType == SQL_VARCHAR || sqlType == SQL_WVARCHAR || sqlType == SQL_VARBINARY || sqlType == SQL_LONGVARCHAR ||
         sqlType == SQL_WLONGVARCHAR || sqlType == SQL_LONGVARBINARY;
}

// The character and binary types, whose COLUMN_SIZE Columns reads as a length rather than a
// precision.
bool IsTextOrBinary(int sqlType) {
  return IsVariableText(sqlType) || sqlType == SQL_CHAR || sqlType == SQL_WCHAR || sqlType == SQL_BINARY;
}

// Columns are numbered from 1 as in ODBC. Column 0 wraps the unsigned subtraction to the largest
// size_t, so it, like any column past the row, gives a null QVariant instead of an out-of-range
// read.
QVariant Value(const std::vector<TField>& fields, size_t column) {
  return column - 1 < fields.size() ? fields[column - 1].Value : QVariant();
}

// Follows the same bounds rule as Value, with 0 for a column outside the row.
qint64 Number(const std::vector<TField>& fields, size_t column) {
  return column - 1 < fields.size() ? fields[column - 1].AsLargeInt() : 0;
}


// Points into the QString's own UTF-16 units, so the result is valid only while that text lives
// unchanged.
const SQLWCHAR* Wide(const QString& text) { return reinterpret_cast<const SQLWCHAR*>(text.utf16()); }

// Reuses one statement handle across executions. Parameter buffers live in members because
// SQLBindParameter stores only pointers, and the driver reads them at execution.
class TOdbcStatement : public TDbStatement {
 public:
  TOdbcStatement(void* connection, bool utf8) : FHandle(Odbc::AllocateStatement(connection)), FUtf8(utf8) {}
  ~TOdbcStatement() override { Odbc::FreeStatement(FHandle); }

  void Prepare(const QString& sql) override {
    Odbc::Check(Odbc::Prepare(FHandle, sql, FUtf8), SQL_HANDLE_STMT, FHandle, QStringLiteral("SQLPrepare"), FUtf8);
  }

  // Parameters are bound again on every call, so a prepared statement picks up the values current
  // at that moment.
  qint64 Execute(const QString& sql, bool prepared, const std::vector<const TParam*>& markers) override {
    BindParameters(markers);
    const SQLRETURN result = prepared ? SQLExecute(FHandle) : Odbc::ExecDirect(FHandle, sql, FUtf8);
    Odbc::Check(result, SQL_HANDLE_STMT, FHandle, QStringLiteral("SQLExecute"), FUtf8);
    SQLLEN rows = -1;
    // SQL_NO_DATA (a searched UPDATE or DELETE that matched nothing) counts as 0 rows, and a
    // failing SQLRowCount gives -1 for unknown.
    if (result == SQL_NO_DATA || !Odbc::Succeeded(SQLRowCount(FHandle, &rows))) rows = result == SQL_NO_DATA ? 0 : -1;
    return rows;
  }

  bool OpenResult(std::vector<TField>& fields) override {
    Odbc::DescribeColumns(FHandle, fields, FUtf8);
    // Row counts of statements before the first SELECT of a batch come as results without columns.
    while (fields.empty()) {
      const SQLRETURN more = SQLMoreResults(FHandle);
      if (more == SQL_NO_DATA) break;
      Odbc::Check(more, SQL_HANDLE_STMT, FHandle, QStringLiteral("SQLMoreResults"), FUtf8);
      Odbc::DescribeColumns(FHandle, fields, FUtf8);
    }
    // This is false both when the batch produced no result set and when the first set has no rows;
    // in the second case fields still describes the columns.
    return !fields.empty() && Odbc::FetchRow(FHandle, fields);
  }

  bool Fetch(std::vector<TField>& fields) override { return Odbc::FetchRow(FHandle, fields); }

  // Reads through the remaining results so that Check raises their errors. SQL_CLOSE then closes
  // the cursor while keeping the bound parameters.
  void Finish() override {
    Odbc::DrainResults(FHandle, FUtf8);
    SQLFreeStmt(FHandle, SQL_CLOSE);
  }

  // Closes the cursor without reading any further results.
  void CloseResult() override { SQLFreeStmt(FHandle, SQL_CLOSE); }
  void Cancel() override { SQLCancel(FHandle); }

 private:
  void BindParameters(const std::vector<const TParam*>& markers) {
    // Drops the previous call's bindings, which point into the buffers about to be replaced.
    SQLFreeStmt(FHandle, SQL_RESET_PARAMS);
    // The vectors are sized once before the loop and never resized inside it, so each pointer
    // handed to the driver stays valid until the next call.
    FBuffers.assign(markers.size(), QByteArray());
    FIndicators.assign(markers.size(), 0);
    for (size_t marker = 0; marker < markers.size(); ++marker) {
      const TParam& param = *markers[marker];
      const TBinding binding = Encode(param, FUtf8, &FBuffers[marker]);
      // This is the byte length before any padding, so "hello" as UTF-16 gives 10 and an empty
      // value keeps 0. A NULL parameter gives SQL_NULL_DATA whatever Encode produced.
      FIndicators[marker] = param.IsNull() ? SQL_NULL_DATA : static_cast<SQLLEN>(FBuffers[marker].size());
      // A non-null pointer even for empty values: some drivers read it before the length.
      if (FBuffers[marker].isEmpty()) FBuffers[marker] = QByteArray(2, '\0');
      // Markers are numbered from 1. The buffer length passed is the size after padding.
      Odbc::Check(SQLBindParameter(FHandle, static_cast<SQLUSMALLINT>(marker + 1), SQL_PARAM_INPUT, binding.CType,
                                   binding.SqlType, binding.ColumnSize, binding.Digits, FBuffers[marker].data(),
                                   FBuffers[marker].size(), &FIndicators[marker]),
                  SQL_HANDLE_STMT, FHandle, QStringLiteral("SQLBindParameter"));
    }
  }

  void* FHandle;  // SQLHSTMT
  bool FUtf8;
  // Buffers bound at the markers, kept alive until the statement has run.
  std::vector<QByteArray> FBuffers;
  // One length or SQL_NULL_DATA per marker, read by the driver at execution together with
  // FBuffers.
  std::vector<SQLLEN> FIndicators;
};

// A catalogue function's statement, freed when the listing has been read.
struct TCatalogueStatement {
  explicit TCatalogueStatement(void* connection) : Handle(Odbc::AllocateStatement(connection)) {}
  ~TCatalogueStatement() { Odbc::FreeStatement(Handle); }
  void* Handle;
};

// Owns the connection handle it is given. FInTransaction records that autocommit is off, so the
// destructor can roll back open work before it disconnects.
class TOdbcSession : public TDbSession {
 public:
  TOdbcSession(void* handle, bool utf8) : FHandle(handle), FUtf8(utf8) {}
  ~TOdbcSession() override {
    if (FInTransaction) SQLEndTran(SQL_HANDLE_DBC, FHandle, SQL_ROLLBACK);
    SQLDisconnect(FHandle);
    SQLFreeHandle(SQL_HANDLE_DBC, FHandle);
  }

  // A driver that rejects SQL_ATTR_CONNECTION_DEAD fails the call, and that failure reads as a
  // link that is not lost.
  bool IsLinkLost() const override {
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN result = SQLGetConnectAttr(FHandle, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return Odbc::Succeeded(result) && dead == SQL_CD_TRUE;
  }

  // The length comes back in bytes, so it is divided by sizeof(SQLWCHAR): 22 bytes give 11
  // characters. The cap of 255 leaves room for the terminator.
  QString ServerVersion() const override {
    SQLWCHAR text[256] = {};
    SQLSMALLINT length = 0;
    if (!Odbc::Succeeded(SQLGetInfoW(FHandle, SQL_DBMS_VER, text, sizeof(text), &length))) return QString();
    const qsizetype characters = std::min<qsizetype>(length / static_cast<qsizetype>(sizeof(SQLWCHAR)), 255);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), characters).trimmed();
  }

  // With autocommit off, the next statement opens the transaction, because ODBC has no begin call.
  void StartTransaction() override {
    SetAutoCommit(false);
    FInTransaction = true;
  }

  void Commit() override {
    // If SQLEndTran fails, Check throws before the flag and autocommit change, so the session
    // stays in its transaction and a Rollback can follow.
    Odbc::Check(SQLEndTran(SQL_HANDLE_DBC, FHandle, SQL_COMMIT), SQL_HANDLE_DBC, FHandle, QStringLiteral("Commit"));
    FInTransaction = false;
    SetAutoCommit(true);
  }

  void Rollback() override {
    // Unlike Commit, the flag and autocommit are reset before the outcome is checked, so even a
    // failed rollback leaves the session out of its transaction.
    FInTransaction = false;
    const SQLRETURN result = SQLEndTran(SQL_HANDLE_DBC, FHandle, SQL_ROLLBACK);
    SetAutoCommit(true);
    Odbc::Check(result, SQL_HANDLE_DBC, FHandle, QStringLiteral("Rollback"));
  }

  // Runs on its own short-lived handle. The row count is read before the remaining results are
  // drained, so it belongs to the first result.
  qint64 ExecSQL(const QString& sql) override {
    TCatalogueStatement statement(FHandle);
    Odbc::Check(Odbc::ExecDirect(statement.Handle, sql, FUtf8), SQL_HANDLE_STMT, statement.Handle,
                QStringLiteral("SQLExecDirect"), FUtf8);
    SQLLEN rows = -1;
    if (!Odbc::Succeeded(SQLRowCount(statement.Handle, &rows))) rows = -1;
    Odbc::DrainResults(statement.Handle, FUtf8);
    return rows;
  }

  // Every statement shares this session's connection handle and encoding flag.
  std::unique_ptr<TDbStatement> NewStatement() override { return std::make_unique<TOdbcStatement>(FHandle, FUtf8); }

  TMetaRows Tables(const TNameValueList& restrictions) override;
  TMetaRows Columns(const TNameValueList& restrictions) override;
  TMetaRows Indexes(const TNameValueList& restrictions, bool columns) override;

 private:
  void SetAutoCommit(bool on) {
    const SQLLEN value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    // For integer attributes SQLSetConnectAttr takes the value in the pointer argument itself.
    Odbc::Check(SQLSetConnectAttr(FHandle, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0), SQL_HANDLE_DBC,
                FHandle, QStringLiteral("SQLSetConnectAttr"));
  }

  void* FHandle;  // SQLHDBC
  bool FUtf8;
  bool FInTransaction = false;
};

TMetaRows TOdbcSession::Tables(const TNameValueList& restrictions) {
  const auto restriction = [&](const char* name) { return restrictions.Value(QString::fromLatin1(name)); };
  TCatalogueStatement statement(FHandle);
  // The escape character is asked for on each listing; an empty answer leaves names unescaped.
  const QString escape = InfoText(FHandle, SQL_SEARCH_PATTERN_ESCAPE);
  TArgument catalog{CatalogArgument(FHandle, restriction("TABLE_CATALOG"))};
  TArgument schema{EscapePattern(restriction("TABLE_SCHEMA"), escape)};
  TArgument table{EscapePattern(restriction("TABLE_NAME"), escape)};
  // TABLE_TYPE is a list of types rather than a search pattern, so it is not escaped.
  TArgument type{restriction("TABLE_TYPE")};
  Odbc::Check(SQLTablesW(statement.Handle, catalog.Pointer(), catalog.Length(), schema.Pointer(), schema.Length(),
                         table.Pointer(), table.Length(), type.Pointer(), type.Length()),
              SQL_HANDLE_STMT, statement.Handle, QStringLiteral("SQLTables"));
  std::vector<TField> row;
  Odbc::DescribeColumns(statement.Handle, row, FUtf8);
  TMetaRows rows;
  while (Odbc::FetchRow(statement.Handle, row)) rows.push_back({Value(row, 1), Value(row, 2), Value(row, 3), Value(row, 4)});
  return rows;
}

TMetaRows TOdbcSession::Columns(const TNameValueList& restrictions) {
  const auto restriction = [&](const char* name) { return restrictions.Value(QString::fromLatin1(name)); };
  TCatalogueStatement statement(FHandle);
  const QString escape = InfoText(FHandle, SQL_SEARCH_PATTERN_ESCAPE);
  TArgument catalog{CatalogArgument(FHandle, restriction("TABLE_CATALOG"))};
  TArgument schema{EscapePattern(restriction("TABLE_SCHEMA"), escape)};
  TArgument table{EscapePattern(restriction("TABLE_NAME"), escape)};
  TArgument column{EscapePattern(restriction("COLUMN_NAME"), escape)};
  Odbc::Check(SQLColumnsW(statement.Handle, catalog.Pointer(), catalog.Length(), schema.Pointer(), schema.Length(),
                          table.Pointer(), table.Length(), column.Pointer(), column.Length()),
              SQL_HANDLE_STMT, statement.Handle, QStringLiteral("SQLColumns"));
  std::vector<TField> row;
  Odbc::DescribeColumns(statement.Handle, row, FUtf8);
  TMetaRows rows;
  while (Odbc::FetchRow(statement.Handle, row)) {
    // Numbers follow the SQLColumns result: 5 is DATA_TYPE, 6 TYPE_NAME, 7 COLUMN_SIZE, 9
    // DECIMAL_DIGITS, 11 NULLABLE, 13 COLUMN_DEF and 17 ORDINAL_POSITION.
    const int sqlType = static_cast<int>(Number(row, 5));
    const qint64 size = Number(row, 7);
    qint64 length = 0, precision = 0;
    if (IsTextOrBinary(sqlType)) {
      // For variable types, a size of 0 or at least UnlimitedSize becomes -1, so a varchar(max)
      // reporting 2147483647 gives -1 while a varchar(50) gives 50. Fixed types keep their size.
      length = IsVariableText(sqlType) && (size <= 0 || size >= UnlimitedSize) ? -1 : size;
    } else if (Odbc::FieldTypeOfSqlType(sqlType) == ftBCD || IsNumericFieldType(Odbc::FieldTypeOfSqlType(sqlType)) ||
               sqlType == SQL_REAL || sqlType == SQL_FLOAT || sqlType == SQL_DOUBLE) {
      // Numeric and floating types report their precision in COLUMN_SIZE. Their length stays 0,
      // and other types such as dates or GUIDs get neither value.
      precision = size;
    }
    // A NULL DECIMAL_DIGITS, given for types without a scale, is stored as 0.
    const QVariant scale = Value(row, 9);
    // SQLite's driver reports the declared type with its length ("varchar(100)").
    const QString typeName = Value(row, 6).toString().section(u'(', 0, 0).trimmed();
    // Nullable is 1 unless the driver reports SQL_NO_NULLS, so SQL_NULLABLE_UNKNOWN counts as
    // nullable.
    rows.push_back({Value(row, 1), Value(row, 2), Value(row, 3), Value(row, 4), Value(row, 17), typeName, length,
                    precision, scale.isNull() ? QVariant(qint64(0)) : scale,
                    qint64(Number(row, 11) == SQL_NO_NULLS ? 0 : 1), Value(row, 13)});
  }
  return rows;
}

TMetaRows TOdbcSession::Indexes(const TNameValueList& restrictions, bool columns) {
  const auto restriction = [&](const char* name) { return restrictions.Value(QString::fromLatin1(name)); };
  TCatalogueStatement statement(FHandle);
  TArgument catalog{CatalogArgument(FHandle, restriction("TABLE_CATALOG"))};
  // Unlike Tables and Columns, these names are not escaped, because SQLStatistics takes plain
  // names rather than patterns.
  TArgument schema{restriction("TABLE_SCHEMA")};
  TArgument table{restriction("TABLE_NAME")};
  // SQLStatistics has no index-name argument, so the rows read are filtered on INDEX_NAME instead.
  const QString indexName = restriction("INDEX_NAME");
  Odbc::Check(SQLStatisticsW(statement.Handle, catalog.Pointer(), catalog.Length(), schema.Pointer(), schema.Length(),
                             table.Pointer(), table.Length(), SQL_INDEX_ALL, SQL_QUICK),
              SQL_HANDLE_STMT, statement.Handle, QStringLiteral("SQLStatistics"));
  std::vector<TField> row;
  Odbc::DescribeColumns(statement.Handle, row, FUtf8);
  QStringList seen;
  TMetaRows rows;
  while (Odbc::FetchRow(statement.Handle, row)) {
    if (Number(row, 7) == SQL_TABLE_STAT) continue;  // table statistics, not an index
    const QString name = Value(row, 6).toString();
    if (!indexName.isEmpty() && name != indexName) continue;
    // Column 1 is used twice, once as the table's catalogue and once as the index's. Column 5 is
    // the driver's INDEX_QUALIFIER.
    std::vector<QVariant> values{Value(row, 1), Value(row, 2), Value(row, 3), Value(row, 1), Value(row, 5), name};
    if (columns) {
      const QString order = Value(row, 10).toString().toUpper();
      // Gives one row per index column, holding its name (9), its position (8) and its order.
      // Anything other than "D", including NULL, reads as ASC.
      values.insert(values.end(), {Value(row, 9), Value(row, 8), order == QStringLiteral("D") ? QStringLiteral("DESC")
                                                                                               : QStringLiteral("ASC")});
    } else {
      // Gives one row per index name, and later rows with a name already seen are skipped.
      if (seen.contains(name)) continue;
      seen.append(name);
      // A NON_UNIQUE value of 0 marks a unique index and is stored as 1.
      values.push_back(qint64(Number(row, 4) == 0 ? 1 : 0));
    }
    rows.push_back(std::move(values));
  }
  return rows;
}

}  // namespace

std::unique_ptr<TDbSession> OpenOdbcSession(const TConnection& connection, const QString& connectionString) {
  SQLHDBC handle = SQL_NULL_HDBC;
  // Odbc::Environment throws EDatabaseError when the environment cannot be made, before any handle
  // exists.
  Odbc::Check(SQLAllocHandle(SQL_HANDLE_DBC, Odbc::Environment(), &handle), SQL_HANDLE_ENV, Odbc::Environment(),
              QStringLiteral("SQLAllocHandle"));
  // The login timeout takes effect only if set before connecting. Its result is not checked, so a
  // driver that refuses it still connects, without a timeout.
  SQLSetConnectAttr(handle, SQL_ATTR_LOGIN_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(connection.LoginTimeout())), 0);
  SQLSMALLINT outLength = 0;
  // A SQLite database is a file whose name is in the connection string: it goes as UTF-8 too.
  const bool utf8 = connection.Provider().UsesUtf8Calls();
  SQLRETURN result = SQL_ERROR;
  if (utf8) {
    QByteArray text = connectionString.toUtf8();
    // SQL_DRIVER_NOPROMPT makes missing details fail the call instead of opening a dialog. No
    // completed connection string is asked for.
    result = SQLDriverConnect(handle, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0, &outLength,
                              SQL_DRIVER_NOPROMPT);
  } else {
    result = SQLDriverConnectW(handle, nullptr, const_cast<SQLWCHAR*>(Wide(connectionString)), SQL_NTS, nullptr, 0,
                               &outLength, SQL_DRIVER_NOPROMPT);
  }
  if (!Odbc::Succeeded(result)) {
    // Diagnostics are read while the handle still exists, because they are kept on it.
    QString message = Odbc::Diagnostics(SQL_HANDLE_DBC, handle, utf8);
    SQLFreeHandle(SQL_HANDLE_DBC, handle);
    // A driver that leaves no diagnostic record still yields a message naming the provider.
    if (message.isEmpty()) message = QStringLiteral("Cannot connect to ") + connection.ProviderName();
    throw EDatabaseError(message);
  }
  // The session takes over the handle and frees it in its destructor.
  return std::make_unique<TOdbcSession>(handle, utf8);
}
