#include "access/UOdbcSupport.h"

#include <sql.h>
#include <sqlext.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <type_traits>

#include "access/UConnection.h"
#include "access/UUniDataSet.h"

// QString's UTF-16 code units are handed to the wide ODBC calls as they are.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC must use 16-bit SQLWCHAR");

namespace Odbc {

namespace {

// SQL Server's own type codes, reported by FreeTDS and the Microsoft driver.
constexpr int SqlSsTime2 = -154;
constexpr int SqlSsTimestampOffset = -155;
constexpr int SqlSsXml = -152;
constexpr int SqlSsVariant = -150;

// Text and binary values are read in pieces of this many bytes.
constexpr SQLLEN ChunkBytes = 8192;

QString FromWide(const SQLWCHAR* text, SQLLEN bytes) {
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), bytes / static_cast<SQLLEN>(sizeof(SQLWCHAR)));
}

// A name or message the driver wrote into a buffer of capacity characters with a terminating NUL.
// The reported length is not trusted: for a driver without wide calls the driver manager reports
// the bytes of its narrow text ("ñø" as 4), which would add NUL characters to the name.
QString TerminatedWide(const SQLWCHAR* text, SQLLEN reported, SQLLEN capacity) {
  const SQLLEN limit = std::clamp<SQLLEN>(reported, 0, capacity - 1);
  SQLLEN length = 0;
  while (length < limit && text[length] != 0) ++length;
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// Reads a text or binary column piece by piece; null QVariant for NULL. Most values fit the first
// piece, which is read into a buffer on the stack so that no allocation is made for it.
QVariant ReadLong(SQLHSTMT statement, SQLUSMALLINT column, bool binary) {
  const SQLSMALLINT cType = binary ? SQL_C_BINARY : SQL_C_WCHAR;
  // Wide texts end every piece with a NUL character that is not part of the data.
  const SQLLEN terminator = binary ? 0 : static_cast<SQLLEN>(sizeof(SQLWCHAR));
  alignas(SQLWCHAR) char piece[ChunkBytes];
  QByteArray data;
  for (bool first = true;; first = false) {
    SQLLEN indicator = 0;
    const SQLRETURN result = SQLGetData(statement, column, cType, piece, ChunkBytes, &indicator);
    if (result == SQL_NO_DATA) break;
    Check(result, SQL_HANDLE_STMT, statement, QStringLiteral("SQLGetData"));
    if (indicator == SQL_NULL_DATA) return QVariant();
    SQLLEN got = ChunkBytes - terminator;
    if (result == SQL_SUCCESS && indicator != SQL_NO_TOTAL && indicator < got) got = indicator;
    if (first && result == SQL_SUCCESS) {
      if (binary) return QByteArray(piece, got);
      return FromWide(reinterpret_cast<const SQLWCHAR*>(piece), got);
    }
    data.append(piece, got);
    if (result == SQL_SUCCESS) break;  // SQL_SUCCESS_WITH_INFO: truncated, more to come
  }
  if (binary) return data;
  return FromWide(reinterpret_cast<const SQLWCHAR*>(data.constData()), data.size());
}

template <class T>
bool ReadFixed(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, T* value) {
  SQLLEN indicator = 0;
  Check(SQLGetData(statement, column, cType, value, sizeof(T), &indicator), SQL_HANDLE_STMT, statement,
        QStringLiteral("SQLGetData"));
  return indicator != SQL_NULL_DATA;
}

QVariant ReadValue(SQLHSTMT statement, SQLUSMALLINT column, const TField& field) {
  switch (field.SqlType) {
    case SQL_BIT: {
      unsigned char value = 0;
      return ReadFixed(statement, column, SQL_C_BIT, &value) ? QVariant(value != 0) : QVariant();
    }
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: {
      qint64 value = 0;
      return ReadFixed(statement, column, SQL_C_SBIGINT, &value) ? QVariant(value) : QVariant();
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: {
      double value = 0;
      return ReadFixed(statement, column, SQL_C_DOUBLE, &value) ? QVariant(value) : QVariant();
    }
    case SQL_TYPE_DATE: {
      SQL_DATE_STRUCT value{};
      return ReadFixed(statement, column, SQL_C_TYPE_DATE, &value) ? QVariant(QDate(value.year, value.month, value.day))
                                                                   : QVariant();
    }
    case SQL_TYPE_TIME: {
      SQL_TIME_STRUCT value{};
      return ReadFixed(statement, column, SQL_C_TYPE_TIME, &value)
                 ? QVariant(QTime(value.hour, value.minute, value.second))
                 : QVariant();
    }
    case SQL_TYPE_TIMESTAMP: {
      SQL_TIMESTAMP_STRUCT value{};
      if (!ReadFixed(statement, column, SQL_C_TYPE_TIMESTAMP, &value)) return QVariant();
      const QTime time(value.hour, value.minute, value.second, static_cast<int>(value.fraction / 1000000));
      return QDateTime(QDate(value.year, value.month, value.day), time);
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return ReadLong(statement, column, true);
    default:
      // Texts, decimals (read as digits so that no precision is lost), GUIDs, times with
      // fractions or offsets, and every type the layer does not know.
      return ReadLong(statement, column, false);
  }
}

}  // namespace

void* Environment() {
  static SQLHENV environment = [] {
    SQLHENV handle = SQL_NULL_HENV;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle)))
      throw EDatabaseError(QStringLiteral("Cannot allocate the ODBC environment"));
    const SQLRETURN result =
        SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!Succeeded(result)) {
      const QString message = Diagnostics(SQL_HANDLE_ENV, handle);
      SQLFreeHandle(SQL_HANDLE_ENV, handle);
      throw EDatabaseError(message.isEmpty() ? QStringLiteral("Cannot ask for ODBC 3 behaviour") : message);
    }
    return handle;
  }();
  // Kept for the life of the process: connections may still be released during static
  // destruction, after which freeing the environment would fail anyway.
  return environment;
}

bool Succeeded(short result) { return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO; }

QString Diagnostics(short handleType, void* handle, bool utf8) {
  QStringList messages;
  for (SQLSMALLINT record = 1;; ++record) {
    constexpr SQLSMALLINT Capacity = 2048;
    SQLINTEGER nativeError = 0;
    SQLSMALLINT length = 0;
    QString message;
    if (utf8) {
      SQLCHAR state[6] = {};
      SQLCHAR text[Capacity] = {};
      if (!Succeeded(SQLGetDiagRec(handleType, handle, record, state, &nativeError, text, Capacity, &length))) break;
      message = QString::fromUtf8(reinterpret_cast<const char*>(text), std::clamp<qsizetype>(length, 0, Capacity - 1));
    } else {
      SQLWCHAR state[6] = {};
      SQLWCHAR text[Capacity] = {};
      if (!Succeeded(SQLGetDiagRecW(handleType, handle, record, state, &nativeError, text, Capacity, &length))) break;
      message = TerminatedWide(text, length, Capacity);
    }
    // psqlODBC puts line breaks between the server's message and its own.
    message = message.split(u'\n', Qt::SkipEmptyParts).join(u' ').simplified();
    if (!message.isEmpty() && !messages.contains(message)) messages.append(message);
  }
  return messages.join(QStringLiteral("; "));
}

void Check(short result, short handleType, void* handle, const QString& action, bool utf8) {
  if (Succeeded(result) || result == SQL_NO_DATA) return;
  const QString message = Diagnostics(handleType, handle, utf8);
  throw EDatabaseError(message.isEmpty() ? action + QStringLiteral(" failed") : message);
}

void* AllocateStatement(void* connectionHandle) {
  SQLHSTMT statement = SQL_NULL_HSTMT;
  Check(SQLAllocHandle(SQL_HANDLE_STMT, connectionHandle, &statement), SQL_HANDLE_DBC, connectionHandle,
        QStringLiteral("SQLAllocHandle"));
  return statement;
}

void FreeStatement(void* statementHandle) {
  if (statementHandle) SQLFreeHandle(SQL_HANDLE_STMT, statementHandle);
}

short Prepare(void* statementHandle, const QString& sql, bool utf8) {
  if (utf8) {
    QByteArray text = sql.toUtf8();
    return SQLPrepare(statementHandle, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
  }
  return SQLPrepareW(statementHandle, const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(sql.utf16())), SQL_NTS);
}

short ExecDirect(void* statementHandle, const QString& sql, bool utf8) {
  if (utf8) {
    QByteArray text = sql.toUtf8();
    return SQLExecDirect(statementHandle, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
  }
  return SQLExecDirectW(statementHandle, const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(sql.utf16())), SQL_NTS);
}

TFieldType FieldTypeOfSqlType(int sqlType) {
  switch (sqlType) {
    case SQL_CHAR: return ftFixedChar;
    case SQL_VARCHAR: return ftString;
    case SQL_LONGVARCHAR: return ftMemo;
    case SQL_WCHAR: return ftFixedWideChar;
    case SQL_WVARCHAR: return ftWideString;
    case SQL_WLONGVARCHAR: return ftWideMemo;
    case SqlSsXml: return ftWideMemo;
    case SQL_DECIMAL:
    case SQL_NUMERIC: return ftBCD;
    case SQL_TINYINT:
    case SQL_SMALLINT: return ftSmallint;
    case SQL_INTEGER: return ftInteger;
    case SQL_BIGINT: return ftLargeint;
    case SQL_BIT: return ftBoolean;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return ftFloat;
    case SQL_TYPE_DATE: return ftDate;
    case SQL_TYPE_TIME:
    case SqlSsTime2: return ftTime;
    case SQL_TYPE_TIMESTAMP: return ftDateTime;
    case SqlSsTimestampOffset: return ftTimeStampOffset;
    case SQL_BINARY: return ftBytes;
    case SQL_VARBINARY: return ftVarBytes;
    case SQL_LONGVARBINARY: return ftBlob;
    case SQL_GUID: return ftGuid;
    case SqlSsVariant: return ftVariant;
    default: return ftUnknown;
  }
}

void DescribeColumns(void* statementHandle, std::vector<TField>& fields, bool utf8) {
  fields.clear();
  SQLSMALLINT count = 0;
  Check(SQLNumResultCols(statementHandle, &count), SQL_HANDLE_STMT, statementHandle, QStringLiteral("SQLNumResultCols"));
  fields.resize(count);
  for (SQLUSMALLINT column = 1; column <= count; ++column) {
    constexpr SQLSMALLINT Capacity = 512;
    SQLWCHAR wideName[Capacity] = {};
    SQLCHAR narrowName[4 * Capacity] = {};
    SQLSMALLINT nameLength = 0, sqlType = 0, scale = 0, nullable = SQL_NULLABLE_UNKNOWN;
    SQLULEN size = 0;
    const SQLRETURN result =
        utf8 ? SQLDescribeCol(statementHandle, column, narrowName, sizeof(narrowName), &nameLength, &sqlType, &size,
                              &scale, &nullable)
             : SQLDescribeColW(statementHandle, column, wideName, Capacity, &nameLength, &sqlType, &size, &scale,
                               &nullable);
    Check(result, SQL_HANDLE_STMT, statementHandle, QStringLiteral("SQLDescribeCol"));
    TField& field = fields[column - 1];
    field.Name = utf8 ? QString::fromUtf8(reinterpret_cast<const char*>(narrowName),
                                          std::clamp<qsizetype>(nameLength, 0, sizeof(narrowName) - 1))
                      : TerminatedWide(wideName, nameLength, Capacity);
    field.SqlType = sqlType;
    field.DataType = FieldTypeOfSqlType(sqlType);
    field.Size = static_cast<qint64>(size);
    field.Scale = scale;
    field.Nullable = nullable != SQL_NO_NULLS;
  }
}

bool FetchRow(void* statementHandle, std::vector<TField>& fields) {
  const SQLRETURN result = SQLFetch(statementHandle);
  if (result == SQL_NO_DATA) return false;
  Check(result, SQL_HANDLE_STMT, statementHandle, QStringLiteral("SQLFetch"));
  // Drivers hand out columns in ascending order only (SQLGetData without SQL_GD_ANY_ORDER).
  for (size_t index = 0; index < fields.size(); ++index)
    fields[index].Value = ReadValue(statementHandle, static_cast<SQLUSMALLINT>(index + 1), fields[index]);
  return true;
}

void DrainResults(void* statementHandle, bool utf8) {
  for (;;) {
    const SQLRETURN result = SQLMoreResults(statementHandle);
    if (result == SQL_NO_DATA) return;
    Check(result, SQL_HANDLE_STMT, statementHandle, QStringLiteral("SQLMoreResults"), utf8);
  }
}

}  // namespace Odbc
