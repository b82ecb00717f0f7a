#include "access/UUniQuery.h"

#include <sql.h>
#include <sqlext.h>

#include <type_traits>

#include "access/UOdbcSupport.h"
#include "access/USqlLexer.h"
#include "access/UUniProvider.h"
#include "platform/UStringUtils.h"

static_assert(std::is_same_v<SQLLEN, long>, "indicators are kept as long");

namespace {

struct TBinding {
  SQLSMALLINT CType;
  SQLSMALLINT SqlType;
  SQLULEN ColumnSize;
  SQLSMALLINT Digits;
};

bool IsLongText(TFieldType type) { return type == ftMemo || type == ftWideMemo || type == ftFmtMemo || type == ftOraClob; }
bool IsWideText(TFieldType type) { return type == ftWideString || type == ftFixedWideChar || type == ftWideMemo; }

// The ODBC types a parameter is bound with, and its value in the C type's layout. Texts go as
// UTF-16, or as UTF-8 when utf8 is set (TUniProvider::UsesUtf8Calls); either way with their length,
// so that a NUL character inside a text is part of the value. Throws Exception for a text with an
// unpaired surrogate that would have to go as UTF-8: it has no UTF-8 form.
TBinding Encode(const TParam& param, bool utf8, QByteArray* buffer) {
  const TFieldType type = param.DataType();
  const QVariant& value = param.Value();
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
    stamp.fraction = static_cast<SQLUINTEGER>(time.Microsecond()) * 1000u;
    *buffer = QByteArray(reinterpret_cast<const char*>(&stamp), sizeof(stamp));
    // "yyyy-mm-dd hh:mm:ss.fff" (23 characters, 3 digits, the precision of SQL Server's datetime,
    // which refuses more) unless the fraction needs microseconds: 26 characters and 6 digits.
    if (time.Microsecond() % 1000 == 0) return {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3};
    return {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 26, 6};
  }
  if (IsBinaryLobFieldType(type) || type == ftBytes) {
    *buffer = value.toByteArray();
    const SQLULEN size = std::max<SQLULEN>(1, static_cast<SQLULEN>(buffer->size()));
    const SQLSMALLINT sqlType = IsBinaryLobFieldType(type) ? SQL_LONGVARBINARY : SQL_VARBINARY;
    return {SQL_C_BINARY, sqlType, size, 0};
  }
  const QString text = value.toString();
  if (utf8) {
    const qsizetype unpaired = IndexOfUnpairedSurrogate(text);
    if (unpaired >= 0)
      throw Exception(QStringLiteral("The text of parameter %1 holds an unpaired UTF-16 surrogate (U+%2) at character "
                                     "%3, which has no UTF-8 form")
                          .arg(param.Name().isEmpty() ? QStringLiteral("?") : param.Name(),
                               QString::number(text.at(unpaired).unicode(), 16).toUpper())
                          .arg(unpaired + 1));
    *buffer = text.toUtf8();
    const SQLULEN size = std::max<SQLULEN>(1, static_cast<SQLULEN>(buffer->size()));
    const SQLSMALLINT sqlType = IsLongText(type) ? SQL_LONGVARCHAR : SQL_VARCHAR;
    return {SQL_C_CHAR, sqlType, size, 0};
  }
  *buffer = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  const SQLULEN size = std::max<SQLULEN>(1, static_cast<SQLULEN>(text.size()));
  SQLSMALLINT sqlType = IsWideText(type) ? SQL_WVARCHAR : SQL_VARCHAR;
  if (IsLongText(type)) sqlType = IsWideText(type) ? SQL_WLONGVARCHAR : SQL_LONGVARCHAR;
  return {SQL_C_WCHAR, sqlType, size, 0};
}

}  // namespace

TUniQuery::TUniQuery(TConnection* connection) : FConnection(connection) {
  if (FConnection) FConnection->AddStatementUser(this);
}

TUniQuery::~TUniQuery() {
  ReleaseStatement();
  if (FConnection) FConnection->RemoveStatementUser(this);
}

void TUniQuery::ReleaseStatement() {
  Odbc::FreeStatement(FStatement.exchange(nullptr));
  FPrepared = false;
  FActive = false;
  FEof = true;
}

void TUniQuery::ConnectionReleased() {
  ReleaseStatement();
  FConnection = nullptr;
}

QString TUniQuery::ParseSQL(const QString& sql, bool bracketsQuoteNames, QStringList* markerNames) {
  QString result;
  result.reserve(sql.size());
  const qsizetype length = sql.size();
  qsizetype pos = 0;
  while (pos < length) {
    const qsizetype skipped = SkipNonCode(sql, pos, bracketsQuoteNames);
    if (skipped != pos) {
      result += QStringView(sql).mid(pos, skipped - pos);
      pos = skipped;
      continue;
    }
    const QChar ch = sql[pos];
    if (ch == u':' && pos + 1 < length && sql[pos + 1] == u':') {
      result += QStringLiteral("::");
      pos += 2;
    } else if (ch == u':' && pos + 1 < length && IsNameChar(sql[pos + 1]) && sql[pos + 1] != u'$') {
      qsizetype end = pos + 1;
      while (end < length && IsNameChar(sql[end]) && sql[end] != u'$') ++end;
      markerNames->append(sql.mid(pos + 1, end - pos - 1));
      result += u'?';
      pos = end;
    } else if (ch == u'?') {
      markerNames->append(QString());
      result += u'?';
      ++pos;
    } else {
      result += ch;
      ++pos;
    }
  }
  return result;
}

void TUniQuery::SetSQL(const QString& sql) {
  Close();
  if (FStatement) ReleaseStatement();
  FSQL = sql;
  FParams.clear();
  FMarkerParams.clear();
  if (!FParamCheck) {
    FDriverSQL = sql;
    return;
  }
  QStringList markers;
  const bool brackets = FConnection && FConnection->Provider().BracketsQuoteNames();
  FDriverSQL = ParseSQL(sql, brackets, &markers);
  for (const QString& name : markers) {
    int index = -1;
    if (!name.isEmpty()) {
      for (size_t i = 0; i < FParams.size(); ++i)
        if (FParams[i].Name().compare(name, Qt::CaseInsensitive) == 0) index = static_cast<int>(i);
    }
    if (index < 0) {
      FParams.emplace_back(name);
      index = static_cast<int>(FParams.size()) - 1;
    }
    FMarkerParams.push_back(index);
  }
}

TParam* TUniQuery::FindParam(const QString& name) {
  for (TParam& param : FParams)
    if (param.Name().compare(name, Qt::CaseInsensitive) == 0) return &param;
  return nullptr;
}

TParam& TUniQuery::ParamByName(const QString& name) {
  if (TParam* param = FindParam(name)) return *param;
  throw Exception(QStringLiteral("Parameter '%1' not found").arg(name));
}

bool TUniQuery::UsesUtf8() const { return FConnection && FConnection->Provider().UsesUtf8Calls(); }

void* TUniQuery::RequireStatement() {
  if (!FConnection) throw Exception(QStringLiteral("The query's connection has been released"));
  if (!FStatement) FStatement = Odbc::AllocateStatement(FConnection->RequireHandle());
  return FStatement;
}

void TUniQuery::Prepare() {
  if (FPrepared) return;
  void* statement = RequireStatement();
  Odbc::Check(Odbc::Prepare(statement, FDriverSQL, UsesUtf8()), SQL_HANDLE_STMT, statement, QStringLiteral("SQLPrepare"),
              UsesUtf8());
  FPrepared = true;
}

void TUniQuery::BindParameters() {
  void* statement = FStatement;
  SQLFreeStmt(statement, SQL_RESET_PARAMS);
  FBuffers.assign(FMarkerParams.size(), QByteArray());
  FIndicators.assign(FMarkerParams.size(), 0);
  const bool utf8 = UsesUtf8();
  for (size_t marker = 0; marker < FMarkerParams.size(); ++marker) {
    const TParam& param = FParams[FMarkerParams[marker]];
    const TBinding binding = Encode(param, utf8, &FBuffers[marker]);
    FIndicators[marker] = param.IsNull() ? SQL_NULL_DATA : static_cast<SQLLEN>(FBuffers[marker].size());
    // A non-null pointer even for empty values: some drivers read it before the length.
    if (FBuffers[marker].isEmpty()) FBuffers[marker] = QByteArray(2, '\0');
    Odbc::Check(SQLBindParameter(statement, static_cast<SQLUSMALLINT>(marker + 1), SQL_PARAM_INPUT, binding.CType,
                                 binding.SqlType, binding.ColumnSize, binding.Digits, FBuffers[marker].data(),
                                 FBuffers[marker].size(), &FIndicators[marker]),
                SQL_HANDLE_STMT, statement, QStringLiteral("SQLBindParameter"));
  }
}

void TUniQuery::Run() {
  Close();
  void* statement = RequireStatement();
  BindParameters();
  const SQLRETURN result = FPrepared ? SQLExecute(statement) : Odbc::ExecDirect(statement, FDriverSQL, UsesUtf8());
  Odbc::Check(result, SQL_HANDLE_STMT, statement, QStringLiteral("SQLExecute"), UsesUtf8());
  SQLLEN rows = -1;
  if (result == SQL_NO_DATA || !Odbc::Succeeded(SQLRowCount(statement, &rows))) rows = result == SQL_NO_DATA ? 0 : -1;
  FRowsAffected = rows;
}

qint64 TUniQuery::Execute() {
  Run();
  Odbc::DrainResults(FStatement, UsesUtf8());
  SQLFreeStmt(FStatement, SQL_CLOSE);
  return FRowsAffected;
}

void TUniQuery::Open() {
  Run();
  void* statement = FStatement;
  const bool utf8 = UsesUtf8();
  Odbc::DescribeColumns(statement, FFields, utf8);
  // Row counts of statements before the first SELECT of a batch come as results without columns.
  while (FFields.empty()) {
    const SQLRETURN more = SQLMoreResults(statement);
    if (more == SQL_NO_DATA) break;
    Odbc::Check(more, SQL_HANDLE_STMT, statement, QStringLiteral("SQLMoreResults"), utf8);
    Odbc::DescribeColumns(statement, FFields, utf8);
  }
  FActive = true;
  FEof = FFields.empty() || !Odbc::FetchRow(statement, FFields);
}

void TUniQuery::Next() {
  if (!FActive || FEof) return;
  FEof = !Odbc::FetchRow(FStatement, FFields);
}

void TUniQuery::Cancel() {
  if (void* statement = FStatement.load()) SQLCancel(statement);
}

void TUniQuery::Close() {
  if (FActive && FStatement) SQLFreeStmt(FStatement, SQL_CLOSE);
  FActive = false;
  FEof = true;
}
