// The SQLite library itself behind the access layer's seam: one database handle per connection,
// one compiled statement per query, reused across executions, so that a record written through a
// prepared insert costs one bind and one step. What the layer reports (field types, sizes, values,
// catalogue listings, messages) is what the SQLite3 ODBC driver reports, so that nothing above the
// layer can tell the two apart.

#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <deque>
#include <string>

#include "access/SQLiteUniProvider.h"
#include "access/UBackend.h"
#include "access/UConnection.h"
#include "access/UUniProvider.h"
#include "access/UUniQuery.h"

namespace {

// The ODBC type codes the driver reports, without the ODBC headers.
enum TSqlType : int {
  SqlChar = 1, SqlDecimal = 3, SqlInteger = 4, SqlSmallint = 5, SqlDouble = 8, SqlVarchar = 12, SqlDate = 91,
  SqlTime = 92, SqlTimestamp = 93, SqlLongVarchar = -1, SqlBinary = -2, SqlVarbinary = -3, SqlBigint = -5,
  SqlTinyint = -6, SqlBit = -7
};

QString ErrorText(sqlite3* db) {
  return QStringLiteral("[SQLite]%1 (%2)").arg(QString::fromUtf8(sqlite3_errmsg(db))).arg(sqlite3_errcode(db));
}

[[noreturn]] void Fail(sqlite3* db) { throw EDatabaseError(ErrorText(db)); }

void Check(int result, sqlite3* db) {
  if (result != SQLITE_OK && result != SQLITE_ROW && result != SQLITE_DONE) Fail(db);
}

struct TColumnType {
  int SqlType;
  qint64 Size;
};

// The type code and size the ODBC driver gives a column of this declared type ("varchar(20)").
TColumnType TypeOfDeclared(const QString& declared) {
  const QString type = declared.trimmed().toLower();
  const qsizetype open = type.indexOf(u'(');
  bool hasLength = false;
  const qint64 length = open < 0 ? 0 : type.mid(open + 1).section(u',', 0, 0).section(u')', 0, 0).trimmed().toLongLong(&hasLength);
  const auto sized = [&](int sqlType, qint64 fallback) { return TColumnType{sqlType, hasLength ? length : fallback}; };
  if (type.contains(QStringLiteral("varbinary"))) return sized(SqlVarbinary, 255);
  if (type.contains(QStringLiteral("blob")) || type.contains(QStringLiteral("binary"))) return sized(SqlBinary, 255);
  if (type.contains(QStringLiteral("bigint"))) return {SqlBigint, 20};
  if (type.contains(QStringLiteral("tinyint"))) return {SqlTinyint, 4};
  if (type.contains(QStringLiteral("smallint"))) return {SqlSmallint, 6};
  if (type.contains(QStringLiteral("int"))) return {SqlInteger, 10};
  if (type.startsWith(QStringLiteral("bit")) || type.startsWith(QStringLiteral("bool"))) return {SqlBit, 1};
  if (type.contains(QStringLiteral("numeric"))) return sized(SqlDouble, 54);
  if (type.contains(QStringLiteral("real")) || type.contains(QStringLiteral("float")) ||
      type.contains(QStringLiteral("double")))
    return {SqlDouble, 54};
  if (type.contains(QStringLiteral("timestamp")) || type.contains(QStringLiteral("datetime"))) return {SqlTimestamp, 32};
  if (type.contains(QStringLiteral("date"))) return {SqlDate, 10};
  if (type.contains(QStringLiteral("time"))) return {SqlTime, 8};
  if (type.contains(QStringLiteral("text")) || type.contains(QStringLiteral("longvarchar")) ||
      type.contains(QStringLiteral("memo")))
    return {SqlLongVarchar, 65536};
  return sized(SqlVarchar, 255);
}

// A column without a declared type (an expression) takes the type of its value in the first row.
TColumnType TypeOfValue(int storage) {
  switch (storage) {
    case SQLITE_INTEGER: return {SqlInteger, 10};
    case SQLITE_FLOAT: return {SqlDouble, 54};
    case SQLITE_BLOB: return {SqlBinary, 255};
    default: return {SqlVarchar, 255};
  }
}

TFieldType FieldTypeOf(int sqlType) {
  switch (sqlType) {
    case SqlLongVarchar: return ftMemo;
    case SqlInteger: return ftInteger;
    case SqlSmallint:
    case SqlTinyint: return ftSmallint;
    case SqlBigint: return ftLargeint;
    case SqlBit: return ftBoolean;
    case SqlDouble: return ftFloat;
    case SqlDate: return ftDate;
    case SqlTime: return ftTime;
    case SqlTimestamp: return ftDateTime;
    case SqlBinary: return ftBytes;
    case SqlVarbinary: return ftVarBytes;
    default: return ftString;
  }
}

QString TextOf(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

// "yyyy-mm-dd[ hh:mm:ss[.fff]][+hh:mm]" (or "T" between date and time) as the driver reads it: to
// the millisecond, and a time with an offset moved to UTC.
QDateTime TimestampOf(const QString& text) {
  const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
  QTime time(0, 0);
  qsizetype end = 10;
  if (text.size() >= 19) {
    time = QTime::fromString(text.mid(11, 8), QStringLiteral("hh:mm:ss"));
    end = 19;
    if (text.size() > 20 && text.at(19) == u'.') {
      end = 20;
      while (end < text.size() && text.at(end).isDigit()) ++end;
      const QString digits = (text.mid(20, std::min<qsizetype>(3, end - 20)) + QStringLiteral("00")).left(3);
      time = time.addMSecs(digits.toInt());
    }
  }
  QDateTime result(date, time);
  if (end + 6 <= text.size() && (text.at(end) == u'+' || text.at(end) == u'-') && text.at(end + 3) == u':') {
    const int minutes = text.mid(end + 1, 2).toInt() * 60 + text.mid(end + 4, 2).toInt();
    result = result.addSecs((text.at(end) == u'+' ? -60 : 60) * minutes);
  }
  return result;
}

// A time of day, alone or as the time of a timestamp text.
QTime TimeOf(const QString& text) {
  const bool withDate = text.size() >= 19 && text.at(4) == u'-';
  return QTime::fromString(text.mid(withDate ? 11 : 0, 8), QStringLiteral("hh:mm:ss"));
}

QVariant ValueOf(sqlite3_stmt* statement, int column, int sqlType) {
  if (sqlite3_column_type(statement, column) == SQLITE_NULL) return QVariant();
  switch (sqlType) {
    case SqlBit: return QVariant(sqlite3_column_int64(statement, column) != 0);
    case SqlInteger:
    case SqlSmallint:
    case SqlTinyint:
    case SqlBigint: return QVariant(qint64(sqlite3_column_int64(statement, column)));
    case SqlDouble: return QVariant(sqlite3_column_double(statement, column));
    case SqlDate: return QVariant(QDate::fromString(TextOf(statement, column).left(10), Qt::ISODate));
    case SqlTime: return QVariant(TimeOf(TextOf(statement, column)));
    case SqlTimestamp: return QVariant(TimestampOf(TextOf(statement, column)));
    case SqlBinary:
    case SqlVarbinary: {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
      return QByteArray(data, sqlite3_column_bytes(statement, column));
    }
    default: return TextOf(statement, column);
  }
}

constexpr qsizetype LongUtf8Text = 64 << 10;
// A buffer grown past this for one long value is given back when the next value is bound.
constexpr size_t LargeBuffer = size_t(1) << 20;

// The bytes of the UTF-8 form (an unpaired surrogate counted as three; it is refused anyway).
size_t Utf8Length(QStringView text) {
  size_t length = 0;
  const char16_t* data = text.utf16();
  for (qsizetype i = 0, size = text.size(); i < size; ++i) {
    const char16_t unit = data[i];
    if (unit < 0x80)
      length += 1;
    else if (unit < 0x800)
      length += 2;
    else if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < size && data[i + 1] >= 0xDC00 && data[i + 1] <= 0xDFFF) {
      length += 4;
      ++i;
    } else
      length += 3;
  }
  return length;
}

// Appends the UTF-8 form of the text to out; returns the index of an unpaired surrogate, which has
// no UTF-8 form, or -1. One pass, and no allocation once out has grown to the longest text (up to
// LargeBuffer).
qsizetype AppendUtf8(QStringView text, std::string& out) {
  const char16_t* data = text.utf16();
  const qsizetype size = text.size();
  // Room for the worst case is three times a value of megabytes, most of it never used: a long
  // text is measured first.
  out.reserve(out.size() + (size < LongUtf8Text ? size_t(size) * 3 : Utf8Length(text)));
  for (qsizetype i = 0; i < size; ++i) {
    const char32_t unit = data[i];
    if (unit < 0x80) {
      out.push_back(char(unit));
    } else if (unit < 0x800) {
      out.push_back(char(0xC0 | (unit >> 6)));
      out.push_back(char(0x80 | (unit & 0x3F)));
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      if (unit >= 0xDC00 || i + 1 >= size || data[i + 1] < 0xDC00 || data[i + 1] > 0xDFFF) return i;
      const char32_t point = 0x10000 + ((unit - 0xD800) << 10) + (char32_t(data[i + 1]) - 0xDC00);
      ++i;
      out.push_back(char(0xF0 | (point >> 18)));
      out.push_back(char(0x80 | ((point >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((point >> 6) & 0x3F)));
      out.push_back(char(0x80 | (point & 0x3F)));
    } else {
      out.push_back(char(0xE0 | (unit >> 12)));
      out.push_back(char(0x80 | ((unit >> 6) & 0x3F)));
      out.push_back(char(0x80 | (unit & 0x3F)));
    }
  }
  return -1;
}

// "yyyy-mm-dd hh:mm:ss.fff", the text the driver stores for a timestamp.
void AppendTimestamp(const TTimestamp& time, std::string& out) {
  const auto digits = [&](int value, int count) {
    char text[8];
    for (int k = count - 1; k >= 0; --k, value /= 10) text[k] = char('0' + value % 10);
    out.append(text, size_t(count));
  };
  digits(time.Date().year(), 4);
  out.push_back('-');
  digits(time.Date().month(), 2);
  out.push_back('-');
  digits(time.Date().day(), 2);
  out.push_back(' ');
  digits(time.Time().hour(), 2);
  out.push_back(':');
  digits(time.Time().minute(), 2);
  out.push_back(':');
  digits(time.Time().second(), 2);
  out.push_back('.');
  digits(time.Microsecond() / 1000, 3);
}

// Binds one parameter the way the ODBC driver stores it: integers and booleans as integers,
// floating point as reals, date and time values as "yyyy-mm-dd hh:mm:ss.fff" text (with an
// offset: its ISO text), binary data as blobs, texts as UTF-8 with their length. Texts are encoded
// into buffer, which the statement reads until the next execution binds again.
void Bind(sqlite3* db, sqlite3_stmt* statement, int position, const TParam& param, std::string& buffer) {
  const TFieldType type = param.DataType();
  const QVariant& value = param.Value();
  int result = SQLITE_OK;
  const auto bindBuffer = [&] {
    return sqlite3_bind_text64(statement, position, buffer.data(), buffer.size(), SQLITE_STATIC, SQLITE_UTF8);
  };
  if (param.IsNull()) {
    result = sqlite3_bind_null(statement, position);
  } else if (IsNumericFieldType(type) && type != ftFloat && type != ftCurrency && type != ftBCD) {
    result = sqlite3_bind_int64(statement, position, value.toLongLong());
  } else if (type == ftFloat || type == ftCurrency || type == ftBCD || type == ftExtended || type == ftSingle) {
    result = sqlite3_bind_double(statement, position, value.toDouble());
  } else if (type == ftBoolean) {
    result = sqlite3_bind_int(statement, position, value.toBool() ? 1 : 0);
  } else if (IsDateTimeFieldType(type)) {
    const TTimestamp time = value.metaType() == QMetaType::fromType<TTimestamp>()
                                ? value.value<TTimestamp>()
                                : TTimestamp::FromDateTime(value.toDateTime());
    buffer.clear();
    if (time.HasOffset())
      AppendUtf8(time.IsoText(), buffer);
    else
      AppendTimestamp(time, buffer);
    result = bindBuffer();
  } else if (IsBinaryLobFieldType(type) || type == ftBytes) {
    const QByteArray bytes = value.toByteArray();
    result = sqlite3_bind_blob64(statement, position, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
  } else {
    // A text parameter holds a QString; reading it in place saves a copy per value.
    const QString copy = value.typeId() == QMetaType::QString ? QString() : value.toString();
    const QString& text = value.typeId() == QMetaType::QString ? *static_cast<const QString*>(value.constData()) : copy;
    if (buffer.capacity() > LargeBuffer) std::string().swap(buffer);
    buffer.clear();
    const qsizetype unpaired = AppendUtf8(text, buffer);
    if (unpaired >= 0)
      throw UnpairedSurrogateError(param, text, unpaired);
    result = bindBuffer();
  }
  Check(result, db);
}

// Runs every statement of the text, as the driver runs them; returns the rows the last one changed.
qint64 RunText(sqlite3* db, const QString& sql) {
  const QByteArray text = sql.toUtf8();
  const char* next = text.constData();
  const char* end = next + text.size();
  qint64 rows = 0;
  while (next < end) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    Check(sqlite3_prepare_v2(db, next, static_cast<int>(end - next), &statement, &tail), db);
    next = tail;
    if (!statement) continue;
    const qint64 before = sqlite3_total_changes64(db);
    int result = SQLITE_ROW;
    while (result == SQLITE_ROW) result = sqlite3_step(statement);
    const QString message = result == SQLITE_DONE ? QString() : ErrorText(db);
    const bool writes = !sqlite3_stmt_readonly(statement);
    sqlite3_finalize(statement);
    if (!message.isEmpty()) throw EDatabaseError(message);
    rows = writes ? sqlite3_total_changes64(db) - before : 0;
  }
  return rows;
}

class TSqliteStatement : public TDbStatement {
 public:
  TSqliteStatement(sqlite3* db, bool fetchAll) : FDb(db), FFetchAll(fetchAll) {}
  ~TSqliteStatement() override { sqlite3_finalize(FStatement); }

  void Prepare(const QString& sql) override { Compile(sql); }

  qint64 Execute(const QString& sql, bool prepared, const std::vector<const TParam*>& markers) override {
    CloseResult();
    if (!prepared || !FStatement) Compile(sql);
    const int count = sqlite3_bind_parameter_count(FStatement);
    if (FBuffers.size() < markers.size()) FBuffers.resize(markers.size());
    for (size_t marker = 0; marker < markers.size() && static_cast<int>(marker) < count; ++marker)
      Bind(FDb, FStatement, static_cast<int>(marker) + 1, *markers[marker], FBuffers[marker]);
    const qint64 changesBefore = sqlite3_total_changes64(FDb);
    FStep = sqlite3_step(FStatement);
    if (FStep != SQLITE_ROW && FStep != SQLITE_DONE) {
      const QString message = ErrorText(FDb);
      sqlite3_reset(FStatement);
      throw EDatabaseError(message);
    }
    // Statements that change no rows (a SELECT, DDL) report 0 rows, as the driver does.
    const bool writes = !sqlite3_stmt_readonly(FStatement);
    return writes ? sqlite3_total_changes64(FDb) - changesBefore : 0;
  }

  bool OpenResult(std::vector<TField>& fields) override {
    fields.clear();
    const int count = sqlite3_column_count(FStatement);
    fields.resize(count);
    for (int column = 0; column < count; ++column) {
      TField& field = fields[column];
      // The driver names a column by what follows the last "." of its name ("5" for "1.5").
      field.Name = QString::fromUtf8(sqlite3_column_name(FStatement, column)).section(u'.', -1);
      const char* declared = sqlite3_column_decltype(FStatement, column);
      const TColumnType type = declared ? TypeOfDeclared(QString::fromUtf8(declared))
                                        : TypeOfValue(FStep == SQLITE_ROW ? sqlite3_column_type(FStatement, column)
                                                                          : SQLITE_NULL);
      field.SqlType = type.SqlType;
      field.DataType = FieldTypeOf(type.SqlType);
      field.Size = type.Size;
      field.Scale = 0;
      field.Nullable = true;
    }
    if (count == 0) {
      CloseResult();
      return false;
    }
    if (FFetchAll) {
      // The whole result is read now and the statement reset, so the file is not held locked.
      FRows.clear();
      while (FStep == SQLITE_ROW) {
        std::vector<QVariant> row(count);
        for (int column = 0; column < count; ++column) row[column] = ValueOf(FStatement, column, fields[column].SqlType);
        FRows.push_back(std::move(row));
        Step();
      }
      sqlite3_reset(FStatement);
      FBuffered = true;
      return Fetch(fields);
    }
    if (FStep != SQLITE_ROW) {
      sqlite3_reset(FStatement);
      return false;
    }
    ReadRow(fields);
    return true;
  }

  bool Fetch(std::vector<TField>& fields) override {
    if (FBuffered) {
      if (FRows.empty()) return false;
      for (size_t column = 0; column < fields.size(); ++column) fields[column].Value = std::move(FRows.front()[column]);
      FRows.pop_front();
      return true;
    }
    if (FStep != SQLITE_ROW) return false;
    Step();
    if (FStep != SQLITE_ROW) {
      sqlite3_reset(FStatement);
      return false;
    }
    ReadRow(fields);
    return true;
  }

  void Finish() override {
    // The rest of a statement that returns rows is not read: the driver discards it too.
    if (FStatement) sqlite3_reset(FStatement);
    FStep = SQLITE_DONE;
    // Statements after the first of the text run now, as the driver runs them.
    if (!FTail.trimmed().isEmpty()) RunText(FDb, QString::fromUtf8(FTail));
  }

  void CloseResult() override {
    if (FStatement) sqlite3_reset(FStatement);
    FStep = SQLITE_DONE;
    FBuffered = false;
    FRows.clear();
  }

  void Cancel() override { sqlite3_interrupt(FDb); }

 private:
  void Compile(const QString& sql) {
    sqlite3_finalize(FStatement);
    FStatement = nullptr;
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    Check(sqlite3_prepare_v3(FDb, text.constData(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                             &FStatement, &tail),
          FDb);
    FTail = tail ? QByteArray(tail, text.constData() + text.size() - tail) : QByteArray();
    // An empty statement (only blanks or comments) compiles to nothing; it runs as nothing too.
    if (!FStatement) Check(sqlite3_prepare_v3(FDb, "select 1 where 0", -1, 0, &FStatement, nullptr), FDb);
  }

  void Step() {
    FStep = sqlite3_step(FStatement);
    if (FStep != SQLITE_ROW && FStep != SQLITE_DONE) {
      const QString message = ErrorText(FDb);
      sqlite3_reset(FStatement);
      FStep = SQLITE_DONE;
      throw EDatabaseError(message);
    }
  }

  void ReadRow(std::vector<TField>& fields) {
    for (size_t column = 0; column < fields.size(); ++column)
      fields[column].Value = ValueOf(FStatement, static_cast<int>(column), fields[column].SqlType);
  }

  sqlite3* FDb;  // the session's
  bool FFetchAll;
  sqlite3_stmt* FStatement = nullptr;
  int FStep = SQLITE_DONE;  // the result of the last step
  bool FBuffered = false;
  std::deque<std::vector<QVariant>> FRows;  // a result read whole, rows not yet fetched
  std::vector<std::string> FBuffers;        // the texts bound at the markers
  QByteArray FTail;                         // the text after the first statement
};

class TSqliteSession : public TDbSession {
 public:
  TSqliteSession(sqlite3* db, bool fetchAll) : FDb(db), FFetchAll(fetchAll) {}
  ~TSqliteSession() override {
    if (!sqlite3_get_autocommit(FDb)) sqlite3_exec(FDb, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close_v2(FDb);
  }

  bool IsLinkLost() const override { return false; }
  QString ServerVersion() const override { return QString::fromLatin1(sqlite3_libversion()); }
  void StartTransaction() override { Run("begin"); }
  void Commit() override { Run("commit"); }
  void Rollback() override {
    // A statement that failed may have rolled the transaction back already.
    if (!sqlite3_get_autocommit(FDb)) Run("rollback");
  }

  qint64 ExecSQL(const QString& sql) override { return RunText(FDb, sql); }

  std::unique_ptr<TDbStatement> NewStatement() override { return std::make_unique<TSqliteStatement>(FDb, FFetchAll); }

  TMetaRows Tables(const TNameValueList& restrictions) override;
  TMetaRows Columns(const TNameValueList& restrictions) override;
  TMetaRows Indexes(const TNameValueList& restrictions, bool columns) override;

 private:
  void Run(const char* sql) { Check(sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr), FDb); }

  // Rows of a catalogue query, every column as the value SQLite holds.
  TMetaRows Query(const QString& sql, const QStringList& arguments) {
    TSqliteStatement statement(FDb, false);
    std::vector<TParam> params;
    for (const QString& argument : arguments) {
      params.emplace_back();
      params.back().SetAsString(argument);
    }
    std::vector<const TParam*> markers;
    for (const TParam& param : params) markers.push_back(&param);
    statement.Execute(sql, false, markers);
    std::vector<TField> fields;
    TMetaRows rows;
    for (bool more = statement.OpenResult(fields); more; more = statement.Fetch(fields)) {
      std::vector<QVariant> row;
      for (const TField& field : fields) row.push_back(field.Value);
      rows.push_back(std::move(row));
    }
    return rows;
  }

  QStringList TableNames(const TNameValueList& restrictions, const QString& types) {
    const QString table = restrictions.Value(QStringLiteral("TABLE_NAME"));
    QStringList names;
    for (const auto& row : Query(QStringLiteral("select tbl_name from sqlite_master where type in (%1)%2 order by rowid")
                                     .arg(types, table.isEmpty() ? QString() : QStringLiteral(" and tbl_name = ?")),
                                 table.isEmpty() ? QStringList() : QStringList{table}))
      names.append(row.at(0).toString());
    return names;
  }

  sqlite3* FDb;
  bool FFetchAll;
};

// No listing has a catalogue or a schema: the driver gives NULL for both of a table and empty
// texts for those of a column or an index.
TMetaRows TSqliteSession::Tables(const TNameValueList& restrictions) {
  const QString schema = restrictions.Value(QStringLiteral("TABLE_SCHEMA"));
  const QString type = restrictions.Value(QStringLiteral("TABLE_TYPE")).toUpper();
  TMetaRows rows;
  if (!schema.isEmpty()) return rows;
  const QString table = restrictions.Value(QStringLiteral("TABLE_NAME"));
  for (const auto& row : Query(QStringLiteral("select name, upper(type) from sqlite_master where type in ('table', 'view')%1"
                                              " order by rowid")
                                   .arg(table.isEmpty() ? QString() : QStringLiteral(" and name = ?")),
                               table.isEmpty() ? QStringList() : QStringList{table})) {
    const QString kind = row.at(1).toString();
    if (!type.isEmpty() && !type.split(u',').contains(kind) && !type.split(u',').contains(u'\'' + kind + u'\''))
      continue;
    rows.push_back({QVariant(), QVariant(), row.at(0), kind});
  }
  return rows;
}

TMetaRows TSqliteSession::Columns(const TNameValueList& restrictions) {
  TMetaRows rows;
  if (!restrictions.Value(QStringLiteral("TABLE_SCHEMA")).isEmpty()) return rows;
  const QString columnName = restrictions.Value(QStringLiteral("COLUMN_NAME"));
  for (const QString& table : TableNames(restrictions, QStringLiteral("'table', 'view'"))) {
    for (const auto& column :
         Query(QStringLiteral("select cid, name, type, \"notnull\", dflt_value from pragma_table_info(?) order by cid"),
               {table})) {
      const QString name = column.at(1).toString();
      if (!columnName.isEmpty() && name != columnName) continue;
      const QString declared = column.at(2).toString();
      const TColumnType type = TypeOfDeclared(declared);
      // The driver's column size is the last number between the parentheses ("2" of
      // "numeric(10,2)"), while results report the first.
      const QString inParentheses = declared.section(u'(', 1).section(u')', 0, 0);
      bool declaredSize = false;
      const qint64 size = inParentheses.section(u',', -1).trimmed().toLongLong(&declaredSize);
      qint64 length = 0, precision = 0;
      if (type.SqlType == SqlVarchar || type.SqlType == SqlChar || type.SqlType == SqlBinary ||
          type.SqlType == SqlVarbinary || type.SqlType == SqlLongVarchar) {
        // Only a declared length counts: "text", "blob" and untyped columns have none.
        length = declaredSize && size > 0 ? size : (type.SqlType == SqlBinary ? 0 : -1);
      } else if (type.SqlType == SqlDouble) {
        precision = declaredSize ? size : 53;
      } else if (type.SqlType != SqlBit && type.SqlType != SqlDate && type.SqlType != SqlTime &&
                 type.SqlType != SqlTimestamp) {
        precision = type.Size - 1;
      }
      // The driver gives the text "NULL" for a column without default.
      QVariant defaultValue = column.at(4).isNull() ? QVariant(QStringLiteral("NULL")) : column.at(4);
      if (!column.at(4).isNull()) {
        QString text = defaultValue.toString();
        if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))
          text = text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        defaultValue = text;
      }
      rows.push_back({QStringLiteral(""), QStringLiteral(""), table, name, qint64(column.at(0).toLongLong() + 1),
                      declared.section(u'(', 0, 0).trimmed(), length, precision, qint64(10),
                      qint64(column.at(3).toLongLong() != 0 ? 0 : 1), defaultValue});
    }
  }
  return rows;
}

TMetaRows TSqliteSession::Indexes(const TNameValueList& restrictions, bool columns) {
  TMetaRows rows;
  if (!restrictions.Value(QStringLiteral("TABLE_SCHEMA")).isEmpty()) return rows;
  const QString table = restrictions.Value(QStringLiteral("TABLE_NAME"));
  const QString indexName = restrictions.Value(QStringLiteral("INDEX_NAME"));
  const TMetaRows indexes =
      Query(QStringLiteral("select name, \"unique\", origin from pragma_index_list(?) order by seq"), {table});
  // The driver names the index of a rowid primary key "sqlite_autoindex_0", after the table's
  // other automatic indexes.
  TMetaRows listed = indexes;
  const TMetaRows primary =
      Query(QStringLiteral("select name from pragma_table_info(?) where pk > 0 and lower(type) = 'integer'"), {table});
  const bool rowidKey = primary.size() == 1 &&
                        std::none_of(indexes.begin(), indexes.end(), [](const std::vector<QVariant>& index) {
                          return index.at(2).toString() == QStringLiteral("pk");
                        });
  if (rowidKey) listed.insert(listed.begin(), {QStringLiteral("sqlite_autoindex_0"), qint64(1), QStringLiteral("pk")});
  for (const auto& index : listed) {
    const QString name = index.at(0).toString();
    if (!indexName.isEmpty() && name != indexName) continue;
    std::vector<QVariant> values{QStringLiteral(""), QStringLiteral(""), table, QStringLiteral(""), QVariant(), name};
    if (!columns) {
      values.push_back(qint64(index.at(1).toLongLong() != 0 ? 1 : 0));
      rows.push_back(std::move(values));
      continue;
    }
    const TMetaRows parts = rowidKey && name == QStringLiteral("sqlite_autoindex_0")
                                ? TMetaRows{{primary.at(0).at(0)}}
                                : Query(QStringLiteral("select name from pragma_index_info(?) order by seqno"), {name});
    qint64 position = 0;
    for (const auto& part : parts) {
      std::vector<QVariant> row = values;
      row.insert(row.end(), {part.at(0), ++position, QStringLiteral("ASC")});
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

}  // namespace

std::unique_ptr<TDbSession> OpenSqliteSession(const TConnection& connection) {
  sqlite3* db = nullptr;
  const QByteArray file = connection.Database().toUtf8();
  const int result = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (result != SQLITE_OK) {
    const QString message = db ? ErrorText(db) : QStringLiteral("Cannot connect to SQLite");
    sqlite3_close_v2(db);
    throw EDatabaseError(message);
  }
  // How long a statement waits for a file another connection has locked, as the driver's Timeout.
  sqlite3_busy_timeout(db, connection.LoginTimeout() * 1000);
  // The driver's durability: the file is synced at commits but not at every write of the rollback
  // journal.
  sqlite3_exec(db, "pragma synchronous = normal", nullptr, nullptr, nullptr);
  return std::make_unique<TSqliteSession>(db, TUniProvider::FetchesAll(connection));
}

QString TSQLiteUniProvider::LibraryVersion() { return QString::fromLatin1(sqlite3_libversion()); }
