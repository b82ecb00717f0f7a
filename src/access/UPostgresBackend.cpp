// PostgreSQL through libpq behind the access layer's seam: one server connection per session, a
// server-side prepared statement per prepared query, parameters sent with their types, and rows
// read whole or one at a time (single-row mode) when the connection does not fetch all rows.
// What the layer reports (field types, sizes, values, catalogue listings, messages) follows what
// psqlODBC's Unicode driver reports, so that the layer above can use either.

#include <libpq-fe.h>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <atomic>
#include <deque>
#include <string>

#include "access/PostgreSQLUniProvider.h"
#include "access/UBackend.h"
#include "access/UConnection.h"
#include "access/USqlLexer.h"
#include "access/UUniProvider.h"
#include "access/UUniQuery.h"
#include "platform/UStringUtils.h"

namespace {

// The ODBC type codes psqlODBC reports, without the ODBC headers.
enum TSqlType : int {
  SqlChar = 1, SqlNumeric = 2, SqlInteger = 4, SqlSmallint = 5, SqlFloat = 6, SqlReal = 7, SqlDouble = 8,
  SqlVarchar = 12, SqlDate = 91, SqlTime = 92, SqlTimestamp = 93, SqlLongVarchar = -1, SqlVarbinary = -3,
  SqlLongVarbinary = -4, SqlBigint = -5, SqlBit = -7, SqlWChar = -8, SqlWVarchar = -9, SqlWLongVarchar = -10,
  SqlGuid = -11
};

// Server type identifiers (pg_type.oid) of the built-in types.
enum TPgType : Oid {
  PgBool = 16, PgBytea = 17, PgChar = 18, PgName = 19, PgInt8 = 20, PgInt2 = 21, PgInt4 = 23, PgText = 25,
  PgOid = 26, PgXid = 28, PgFloat4 = 700, PgFloat8 = 701, PgMoney = 790, PgBpchar = 1042, PgVarchar = 1043,
  PgDate = 1082, PgTime = 1083, PgTimestamp = 1114, PgTimestamptz = 1184, PgNumeric = 1700, PgUuid = 2950
};

// psqlODBC's defaults: MaxVarcharSize, MaxLongVarcharSize, and the digits of a numeric without
// declared precision.
constexpr qint64 MaxVarcharSize = 255;
constexpr qint64 MaxLongVarcharSize = 8190;

struct TColumnType {
  int SqlType;
  qint64 Size;
  int Scale;
};

TColumnType TypeOf(Oid type, int modifier) {
  switch (type) {
    case PgBool: return {SqlBit, 1, 0};
    case PgInt2: return {SqlSmallint, 5, 0};
    case PgInt4:
    case PgOid:
    case PgXid: return {SqlInteger, 10, 0};
    case PgInt8: return {SqlBigint, 19, 0};
    case PgFloat4: return {SqlReal, 9, 0};
    case PgFloat8: return {SqlFloat, 17, 0};
    case PgNumeric:
      if (modifier >= 4) return {SqlNumeric, ((modifier - 4) >> 16) & 0xFFFF, (modifier - 4) & 0xFFFF};
      return {SqlNumeric, 28, 6};
    case PgDate: return {SqlDate, 10, 0};
    case PgTime: return {SqlTime, 8, 6};
    case PgTimestamp:
    case PgTimestamptz: return {SqlTimestamp, 26, 6};
    case PgBytea: return {SqlLongVarbinary, 0, 0};
    case PgUuid: return {SqlGuid, 37, 0};
    case PgChar: return {SqlWChar, 1, 0};
    case PgName: return {SqlWVarchar, 63, 0};
    case PgBpchar: return {SqlWChar, modifier >= 4 ? modifier - 4 : MaxVarcharSize, 0};
    case PgVarchar: return {SqlWVarchar, modifier >= 4 ? modifier - 4 : MaxVarcharSize, 0};
    case PgText: return {SqlWLongVarchar, MaxLongVarcharSize, 0};
    default: return {SqlWVarchar, MaxVarcharSize, 0};
  }
}

TFieldType FieldTypeOf(int sqlType) {
  switch (sqlType) {
    case SqlChar: return ftFixedChar;
    case SqlVarchar: return ftString;
    case SqlLongVarchar: return ftMemo;
    case SqlWChar: return ftFixedWideChar;
    case SqlWVarchar: return ftWideString;
    case SqlWLongVarchar: return ftWideMemo;
    case SqlNumeric: return ftBCD;
    case SqlSmallint: return ftSmallint;
    case SqlInteger: return ftInteger;
    case SqlBigint: return ftLargeint;
    case SqlBit: return ftBoolean;
    case SqlReal:
    case SqlFloat:
    case SqlDouble: return ftFloat;
    case SqlDate: return ftDate;
    case SqlTime: return ftTime;
    case SqlTimestamp: return ftDateTime;
    case SqlVarbinary: return ftVarBytes;
    case SqlLongVarbinary: return ftBlob;
    case SqlGuid: return ftGuid;
    default: return ftUnknown;
  }
}

// The server's message as psqlODBC words it: severity, primary text, detail and hint on one line,
// without the driver's own "; Error while executing the query".
QString ErrorText(const PGresult* result, PGconn* connection) {
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  if (primary) {
    const char* severity = PQresultErrorField(result, PG_DIAG_SEVERITY);
    QString text = QStringLiteral("%1: %2").arg(QString::fromUtf8(severity ? severity : "ERROR"), QString::fromUtf8(primary));
    if (const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL))
      text += QStringLiteral(" DETAIL: ") + QString::fromUtf8(detail);
    if (const char* hint = PQresultErrorField(result, PG_DIAG_MESSAGE_HINT))
      text += QStringLiteral(" HINT: ") + QString::fromUtf8(hint);
    return text.split(u'\n', Qt::SkipEmptyParts).join(u' ').simplified();
  }
  const QString message = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(connection));
  const QString text = message.split(u'\n', Qt::SkipEmptyParts).join(u' ').simplified();
  return text.isEmpty() ? QString::fromUtf8(PQerrorMessage(connection)).simplified() : text;
}

bool Failed(const PGresult* result) {
  const ExecStatusType status = PQresultStatus(result);
  return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_SINGLE_TUPLE &&
         status != PGRES_EMPTY_QUERY;
}

struct TResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using TResult = std::unique_ptr<PGresult, TResultDeleter>;

qint64 RowsOf(const PGresult* result) {
  const char* tuples = PQcmdTuples(const_cast<PGresult*>(result));
  if (!tuples || !*tuples) return PQresultStatus(result) == PGRES_TUPLES_OK ? PQntuples(result) : 0;
  return QByteArray(tuples).toLongLong();
}

int Digits(QByteArrayView text, qsizetype from, qsizetype count) {
  int value = 0;
  for (qsizetype i = from; i < from + count && i < text.size(); ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// "hh:mm:ss[.ffffff]" to the millisecond.
QTime TimeOf(QByteArrayView text) {
  if (text.size() < 8) return QTime();
  int ms = 0;
  if (text.size() > 9 && text[8] == '.') {
    qsizetype end = 9;
    while (end < text.size() && end < 12 && text[end] >= '0' && text[end] <= '9') ++end;
    ms = Digits(text, 9, end - 9);
    for (qsizetype k = end - 9; k < 3; ++k) ms *= 10;
  }
  return QTime(Digits(text, 0, 2), Digits(text, 3, 2), Digits(text, 6, 2), ms);
}

QDate DateOf(QByteArrayView text) {
  if (text.size() < 10) return QDate();
  return QDate(Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2));
}

// psqlODBC reads a timestamp with time zone in the session's zone, dropping the offset.
QDateTime TimestampOf(QByteArrayView text) {
  return QDateTime(DateOf(text), text.size() > 11 ? TimeOf(text.sliced(11)) : QTime(0, 0));
}

QByteArray UnescapeBytea(const char* text, int length) {
  size_t size = 0;
  unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
  Q_UNUSED(length);
  QByteArray result(reinterpret_cast<const char*>(bytes), qsizetype(size));
  PQfreemem(bytes);
  return result;
}

QVariant ValueOf(const PGresult* result, int row, int column, int sqlType) {
  if (PQgetisnull(result, row, column)) return QVariant();
  const char* text = PQgetvalue(result, row, column);
  const int length = PQgetlength(result, row, column);
  const QByteArrayView view(text, length);
  switch (sqlType) {
    case SqlBit: return QVariant(length > 0 && (text[0] == 't' || text[0] == '1'));
    case SqlSmallint:
    case SqlInteger:
    case SqlBigint: return QVariant(qint64(view.toLongLong()));
    case SqlReal:
    case SqlFloat:
    case SqlDouble: return QVariant(view.toDouble());
    case SqlDate: return QVariant(DateOf(view));
    case SqlTime: return QVariant(TimeOf(view));
    case SqlTimestamp: return QVariant(TimestampOf(view));
    case SqlVarbinary:
    case SqlLongVarbinary: return UnescapeBytea(text, length);
    case SqlGuid: return QString::fromLatin1(text, length).toUpper();
    default: return QString::fromUtf8(text, length);
  }
}

// "yyyy-mm-dd hh:mm:ss.ffffff", the text of a timestamp without offset. Written digit by digit
// for the years of four digits: QDate::toString goes through the locale on every call.
QByteArray TimestampText(const TTimestamp& time) {
  const QDate date = time.Date();
  const QTime clock = time.Time();
  if (date.year() < 1 || date.year() > 9999)
    return (date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + clock.toString(QStringLiteral("hh:mm:ss")) +
            QStringLiteral(".%1").arg(time.Microsecond(), 6, 10, QChar(u'0')))
        .toLatin1();
  QByteArray text(26, Qt::Uninitialized);
  char* out = text.data();
  const auto put = [&out](int number, int digits, char after) {
    for (int i = digits - 1; i >= 0; --i) {
      out[i] = char('0' + number % 10);
      number /= 10;
    }
    out += digits;
    if (after) *out++ = after;
  };
  put(date.year(), 4, '-');
  put(date.month(), 2, '-');
  put(date.day(), 2, ' ');
  put(clock.hour(), 2, ':');
  put(clock.minute(), 2, ':');
  put(clock.second(), 2, '.');
  put(time.Microsecond(), 6, 0);
  return text;
}

// One parameter as libpq sends it: its type (0 lets the server infer it from where the marker
// stands, as psqlODBC lets it for texts and times), its text or bytes, and its format.
struct TSentParam {
  Oid Type = 0;
  QByteArray Data;
  bool Null = false;
  bool Binary = false;
};

TSentParam Encode(const TParam& param) {
  const TFieldType type = param.DataType();
  const QVariant& value = param.Value();
  TSentParam sent;
  sent.Null = param.IsNull();
  if (IsNumericFieldType(type) && type != ftFloat && type != ftCurrency && type != ftBCD) {
    sent.Type = PgInt8;
    if (!sent.Null) sent.Data = QByteArray::number(value.toLongLong());
  } else if (type == ftFloat || type == ftCurrency || type == ftBCD || type == ftExtended || type == ftSingle) {
    // Sent as text for the server to read as the marker's type: a fraction where an integer
    // belongs is refused, not rounded, as through psqlODBC.
    if (!sent.Null) sent.Data = QByteArray::number(value.toDouble(), 'g', 17);
  } else if (type == ftBoolean) {
    sent.Type = PgBool;
    if (!sent.Null) sent.Data = value.toBool() ? "t" : "f";
  } else if (IsDateTimeFieldType(type)) {
    if (!sent.Null) {
      const TTimestamp time = value.metaType() == QMetaType::fromType<TTimestamp>()
                                  ? value.value<TTimestamp>()
                                  : TTimestamp::FromDateTime(value.toDateTime());
      sent.Data = time.HasOffset() ? time.IsoText().toUtf8() : TimestampText(time);
    }
  } else if (IsBinaryLobFieldType(type) || type == ftBytes) {
    sent.Type = PgBytea;
    sent.Binary = true;
    if (!sent.Null) sent.Data = value.toByteArray();
  } else if (!sent.Null) {
    const QString text = value.toString();
    const qsizetype unpaired = IndexOfUnpairedSurrogate(text);
    if (unpaired >= 0)
      throw UnpairedSurrogateError(param, text, unpaired);
    sent.Data = text.toUtf8();
    // The server keeps no NUL inside a text, and refuses it in the words it uses for a literal.
    if (sent.Data.contains('\0'))
      throw EDatabaseError(QStringLiteral("ERROR: invalid byte sequence for encoding \"UTF8\": 0x00"));
  }
  return sent;
}

// The parameters of one execution as libpq takes them: parallel arrays whose values point into
// the encoded texts kept here.
struct TSentParams {
  explicit TSentParams(const std::vector<const TParam*>& markers) {
    Sent.reserve(markers.size());
    for (const TParam* param : markers) Sent.push_back(Encode(*param));
    for (const TSentParam& param : Sent) {
      Types.push_back(param.Type);
      Values.push_back(param.Null ? nullptr : param.Data.constData());
      Lengths.push_back(int(param.Data.size()));
      Formats.push_back(param.Binary ? 1 : 0);
    }
  }
  TSentParams(const TSentParams&) = delete;
  TSentParams& operator=(const TSentParams&) = delete;

  std::vector<TSentParam> Sent;
  std::vector<Oid> Types;
  std::vector<const char*> Values;
  std::vector<int> Lengths, Formats;
};

// Appends one value in the copy protocol's text form: what Encode would send as the parameter,
// so that the server reads it with the same input function; bytes in the hexadecimal form the
// bytea input reads; backslash, tab and line ends escaped; NULL as \N.
void AppendCopyValue(QByteArray& line, const TSentParam& sent) {
  if (sent.Null) {
    line += "\\N";
    return;
  }
  if (sent.Binary) {
    line += "\\\\x";
    line += sent.Data.toHex();
    return;
  }
  // The runs between characters to escape go in whole.
  const char* data = sent.Data.constData();
  const qsizetype size = sent.Data.size();
  qsizetype from = 0;
  for (qsizetype i = 0; i < size; ++i) {
    const char* escaped;
    switch (data[i]) {
      case '\\': escaped = "\\\\"; break;
      case '\t': escaped = "\\t"; break;
      case '\n': escaped = "\\n"; break;
      case '\r': escaped = "\\r"; break;
      default: continue;
    }
    line.append(data + from, i - from);
    line += escaped;
    from = i + 1;
  }
  line.append(data + from, size - from);
}

// The statement text with "$1", "$2", ... for its "?" markers.
QByteArray NumberMarkers(const QString& sql) {
  QString result;
  result.reserve(sql.size() + 8);
  int number = 0;
  for (qsizetype pos = 0; pos < sql.size();) {
    const qsizetype skipped = SkipNonCode(sql, pos, false);
    if (skipped != pos) {
      result += QStringView(sql).mid(pos, skipped - pos);
      pos = skipped;
    } else if (sql[pos] == u'?') {
      result += u'$' + QString::number(++number);
      ++pos;
    } else {
      result += sql[pos++];
    }
  }
  return result.toUtf8();
}

class TPgSession;

class TPgStatement : public TDbStatement {
 public:
  TPgStatement(TPgSession& session, PGconn* connection, bool fetchAll)
      : FSession(session), FConnection(connection), FFetchAll(fetchAll) {}
  ~TPgStatement() override;

  void Prepare(const QString& sql) override {
    Deallocate();
    FPreparedSql = sql;
  }

  qint64 Execute(const QString& sql, bool prepared, const std::vector<const TParam*>& markers) override;
  bool OpenResult(std::vector<TField>& fields) override;
  bool Fetch(std::vector<TField>& fields) override;
  void Finish() override { CloseResult(); }
  void CloseResult() override;
  void Cancel() override;

  // Reads the rest of a streamed result into memory, so that the connection is free for another
  // statement.
  void BufferRest();

 private:
  qint64 Run(const QString& sql, bool prepared, const std::vector<const TParam*>& markers);
  // The prepared statement between its savepoint and the savepoint's release, sent together in
  // one round trip (a record of the writer costs one); the savepoint is rolled back after a
  // refusal.
  qint64 RunGuardedInPipeline(const std::vector<const TParam*>& markers);
  void Deallocate();
  void ReadPending();

  TPgSession& FSession;
  PGconn* FConnection;
  bool FFetchAll;
  QString FPreparedSql;
  QByteArray FName;  // of the server's prepared statement; empty when there is none
  std::vector<Oid> FPreparedTypes;
  TResult FResult;          // the first result (whole, or its first row when streaming)
  bool FStreaming = false;  // rows still come from the connection
  std::deque<TResult> FMore;  // rows read ahead of Fetch while streaming
  int FRow = 0;
};

class TPgSession : public TDbSession {
 public:
  TPgSession(PGconn* connection, bool fetchAll)
      : FConnection(connection), FCancel(PQgetCancel(connection)), FFetchAll(fetchAll) {}
  ~TPgSession() override {
    if (FStreaming) FStreaming->CloseResult();
    PQfreeCancel(FCancel);
    PQfinish(FConnection);
  }

  bool IsLinkLost() const override { return PQstatus(FConnection) == CONNECTION_BAD; }
  QString ServerVersion() const override {
    const int version = PQserverVersion(FConnection);
    // psqlODBC's form: "16.0.4" for 160004 (major, minor as two numbers).
    return QStringLiteral("%1.%2.%3").arg(version / 10000, 2, 10, QChar(u'0')).arg(0).arg(version % 10000);
  }
  void StartTransaction() override { Run("begin"); }
  void Commit() override { Run("commit"); }
  void Rollback() override {
    FUndoGuard = false;
    if (PQtransactionStatus(FConnection) != PQTRANS_IDLE) Run("rollback");
  }

  qint64 ExecSQL(const QString& sql) override {
    FreeConnection();
    const bool guarded = GuardStatement(sql);
    try {
      const qint64 rows = RunText(sql);
      if (guarded) EndGuard(true);
      return rows;
    } catch (...) {
      if (guarded) EndGuard(false);
      throw;
    }
  }

  // psqlODBC runs every statement inside a transaction under a savepoint of its own, so that a
  // refused statement undoes itself and leaves the transaction alive; the writer's isolation of a
  // refused record rests on it. Statements that end or mark the transaction themselves run
  // bare, as do statements in a transaction the server has already aborted. True when guarded.
  bool NeedsGuard(const QString& sql) {
    if (PQtransactionStatus(FConnection) != PQTRANS_INTRANS) return false;
    // Asked for every record a statement writes: the pattern is made once.
    static const QRegularExpression nonLetter(QStringLiteral("[^A-Za-z]"));
    const QString word = sql.trimmed().section(nonLetter, 0, 0).toLower();
    static const QStringList bare{QStringLiteral("savepoint"), QStringLiteral("rollback"), QStringLiteral("release"),
                                  QStringLiteral("commit"), QStringLiteral("begin"), QStringLiteral("start"),
                                  QStringLiteral("end"), QStringLiteral("abort"), QStringLiteral("prepare")};
    return !bare.contains(word);
  }
  bool GuardStatement(const QString& sql) {
    if (!NeedsGuard(sql)) return false;
    TResult result(PQexec(FConnection, "savepoint qm_statement"));
    return !Failed(result.get());
  }
  void EndGuard(bool succeeded) {
    if (PQstatus(FConnection) != CONNECTION_OK) return;
    TResult result(PQexec(FConnection, succeeded ? "release savepoint qm_statement"
                                                 : "rollback to savepoint qm_statement; release savepoint qm_statement"));
  }

 private:
  qint64 RunText(const QString& sql) {
    if (!PQsendQuery(FConnection, sql.toUtf8().constData())) throw EDatabaseError(ErrorText(nullptr, FConnection));
    QString error;
    qint64 rows = -1;
    bool first = true;
    while (PGresult* raw = PQgetResult(FConnection)) {
      TResult result(raw);
      if (Failed(raw)) {
        if (error.isEmpty()) error = ErrorText(raw, FConnection);
      } else if (first) {
        rows = RowsOf(raw);
        first = false;
      }
    }
    if (!error.isEmpty()) throw EDatabaseError(error);
    return rows;
  }


 public:
  std::unique_ptr<TDbStatement> NewStatement() override {
    return std::make_unique<TPgStatement>(*this, FConnection, FFetchAll);
  }

  TMetaRows Tables(const TNameValueList& restrictions) override;
  TMetaRows Columns(const TNameValueList& restrictions) override;
  TMetaRows Indexes(const TNameValueList& restrictions, bool columns) override;
  TTransactionStatus TransactionStatus() const override {
    if (FUndoGuard) return TTransactionStatus::Open;
    switch (PQtransactionStatus(FConnection)) {
      case PQTRANS_IDLE: return TTransactionStatus::None;
      case PQTRANS_INTRANS: return TTransactionStatus::Open;
      case PQTRANS_INERROR: return TTransactionStatus::Failed;
      default: return TTransactionStatus::Unknown;
    }
  }
  bool CanCopyIn() const override { return true; }
  void AppendCopyRow(const std::vector<TParam>& row, QByteArray& data) const override {
    const qsizetype start = data.size();
    try {
      bool first = true;
      for (const TParam& param : row) {
        if (!first) data += '\t';
        first = false;
        AppendCopyValue(data, Encode(param));
      }
      data += '\n';
    } catch (...) {
      data.truncate(start);
      throw;
    }
  }
  qint64 CopyIn(const QString& target, const QList<QByteArray>& rows, int* failedRow) override;
  // Sends the rows as the copy's data; false when libpq could not take them.
  bool PutCopyRows(const QList<QByteArray>& rows);

  // A statement streaming its rows holds the connection until it has read them.
  void SetStreaming(TPgStatement* statement) { FStreaming = statement; }
  void Released(TPgStatement* statement) {
    if (FStreaming == statement) FStreaming = nullptr;
  }
  void FreeConnection() {
    if (FStreaming) {
      TPgStatement* statement = FStreaming;
      FStreaming = nullptr;
      statement->BufferRest();
    }
    if (FUndoGuard) {
      FUndoGuard = false;
      EndGuard(false);
    }
  }
  void Cancel() {
    char message[256];
    if (FCancel) PQcancel(FCancel, message, sizeof(message));
  }
  QString NextStatementName() { return QStringLiteral("qm_%1").arg(++FStatements); }

 private:
  void Run(const char* sql) {
    FreeConnection();
    TResult result(PQexec(FConnection, sql));
    if (Failed(result.get())) throw EDatabaseError(ErrorText(result.get(), FConnection));
  }

  // Rows of a catalogue query with text arguments, as the values the layer reads.
  TMetaRows Query(const char* sql, const QStringList& arguments) {
    FreeConnection();
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    for (const QString& argument : arguments) texts.push_back(argument.toUtf8());
    for (const QByteArray& text : texts) values.push_back(text.constData());
    TResult result(PQexecParams(FConnection, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    if (Failed(result.get())) throw EDatabaseError(ErrorText(result.get(), FConnection));
    TMetaRows rows;
    const int columns = PQnfields(result.get());
    for (int row = 0; row < PQntuples(result.get()); ++row) {
      std::vector<QVariant> values;
      for (int column = 0; column < columns; ++column) {
        const TColumnType type = TypeOf(PQftype(result.get(), column), PQfmod(result.get(), column));
        values.push_back(ValueOf(result.get(), row, column, type.SqlType));
      }
      rows.push_back(std::move(values));
    }
    return rows;
  }

  PGconn* FConnection;
  PGcancel* FCancel;
  bool FFetchAll;
  TPgStatement* FStreaming = nullptr;
  int FStatements = 0;
  // A refused copy's savepoint is undone with whatever the session sends next: a copy sent
  // again takes it along in its own round trip.
  bool FUndoGuard = false;
  QByteArray FCopyPiece;  // rows joined for PQputCopyData; its storage is kept from copy to copy
};

qint64 TPgSession::CopyIn(const QString& target, const QList<QByteArray>& rows, int* failedRow) {
  const bool undo = FUndoGuard;
  FUndoGuard = false;
  FreeConnection();
  // The savepoint, the copy and the release go as one query: a batch costs one round trip.
  const bool guarded = undo || NeedsGuard(QStringLiteral("copy"));
  QByteArray sql = "copy " + target.toUtf8() + " from stdin";
  if (guarded) sql = "savepoint qm_statement; " + sql + "; release savepoint qm_statement";
  if (undo) sql = "rollback to savepoint qm_statement; release savepoint qm_statement; " + sql;
  if (!PQsendQuery(FConnection, sql.constData())) throw EDatabaseError(ErrorText(nullptr, FConnection));
  QString error;
  qint64 loaded = 0;
  bool copying = false;
  // Keeps the first error; a failed query skips the statements after it.
  const auto take = [&](PGresult* raw) {
    TResult result(raw);
    if (!Failed(raw)) {
      if (qstrncmp(PQcmdStatus(raw), "COPY", 4) == 0) loaded = RowsOf(raw);
      return;
    }
    if (!error.isEmpty()) return;
    error = ErrorText(raw, FConnection);
    // "COPY t, line 57" or "COPY t, line 57, column qty: ..." in the error's context.
    static const QRegularExpression line(QStringLiteral("^COPY [^\\n]*?, line (\\d+)"));
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(PQresultErrorField(raw, PG_DIAG_CONTEXT)));
    if (failedRow && match.hasMatch()) *failedRow = match.captured(1).toInt();
  };
  while (!copying) {
    PGresult* raw = PQgetResult(FConnection);
    if (!raw) break;
    if (PQresultStatus(raw) == PGRES_COPY_IN) {
      PQclear(raw);
      copying = true;
    } else {
      take(raw);
    }
  }
  if (copying) {
    if (!PutCopyRows(rows) || PQputCopyEnd(FConnection, nullptr) != 1) error = ErrorText(nullptr, FConnection);
    while (PGresult* raw = PQgetResult(FConnection)) take(raw);
  } else if (error.isEmpty()) {
    error = ErrorText(nullptr, FConnection);
  }
  if (error.isEmpty()) return loaded;
  if (guarded && PQstatus(FConnection) == CONNECTION_OK) FUndoGuard = true;
  throw EDatabaseError(error);
}

bool TPgSession::PutCopyRows(const QList<QByteArray>& rows) {
  // libpq copies what it is given into its output buffer: the rows go in pieces of about a
  // megabyte, short ones joined and a long one cut (copy data may be cut anywhere), so that a
  // batch is never held whole a second time, nor a row of megabytes.
  constexpr qsizetype Piece = qsizetype(1) << 20;
  const auto put = [&](const char* data, qsizetype size) { return PQputCopyData(FConnection, data, int(size)) == 1; };
  FCopyPiece.truncate(0);
  for (const QByteArray& row : rows) {
    if (FCopyPiece.size() + row.size() <= Piece) {
      FCopyPiece += row;
      continue;
    }
    if (!FCopyPiece.isEmpty() && !put(FCopyPiece.constData(), FCopyPiece.size())) return false;
    FCopyPiece.truncate(0);
    if (row.size() <= Piece) {
      FCopyPiece += row;
      continue;
    }
    for (qsizetype at = 0; at < row.size(); at += Piece)
      if (!put(row.constData() + at, std::min(Piece, row.size() - at))) return false;
  }
  const bool sent = FCopyPiece.isEmpty() || put(FCopyPiece.constData(), FCopyPiece.size());
  FCopyPiece.truncate(0);
  return sent;
}

TPgStatement::~TPgStatement() {
  CloseResult();
  Deallocate();
  FSession.Released(this);
}

void TPgStatement::Deallocate() {
  if (FName.isEmpty()) return;
  if (PQstatus(FConnection) == CONNECTION_OK) {
    FSession.FreeConnection();
    TResult result(PQexec(FConnection, ("deallocate " + FName).constData()));
  }
  FName.clear();
  FPreparedTypes.clear();
}

qint64 TPgStatement::Execute(const QString& sql, bool prepared, const std::vector<const TParam*>& markers) {
  CloseResult();
  FSession.FreeConnection();
  if (FFetchAll && prepared && !FPreparedSql.isEmpty() && FSession.NeedsGuard(FPreparedSql))
    return RunGuardedInPipeline(markers);
  // A result read row by row holds the connection, so no savepoint can be released after it.
  const bool guarded = FFetchAll && FSession.GuardStatement(prepared && !FPreparedSql.isEmpty() ? FPreparedSql : sql);
  try {
    const qint64 rows = Run(sql, prepared, markers);
    if (guarded) FSession.EndGuard(true);
    return rows;
  } catch (...) {
    if (guarded) FSession.EndGuard(false);
    throw;
  }
}

qint64 TPgStatement::Run(const QString& sql, bool prepared, const std::vector<const TParam*>& markers) {
  const TSentParams params(markers);
  const std::vector<Oid>& types = params.Types;
  const std::vector<const char*>& values = params.Values;
  const std::vector<int>& lengths = params.Lengths;
  const std::vector<int>& formats = params.Formats;
  const int count = int(types.size());
  int ok = 0;
  if (prepared && !FPreparedSql.isEmpty()) {
    if (FName.isEmpty() || types != FPreparedTypes) {
      Deallocate();
      const QByteArray name = FSession.NextStatementName().toLatin1();
      TResult result(PQprepare(FConnection, name.constData(), NumberMarkers(FPreparedSql).constData(), count,
                               types.data()));
      if (Failed(result.get())) throw EDatabaseError(ErrorText(result.get(), FConnection));
      FName = name;
      FPreparedTypes = types;
    }
    ok = PQsendQueryPrepared(FConnection, FName.constData(), count, values.data(), lengths.data(), formats.data(), 0);
  } else if (count == 0) {
    // Without markers the text may hold several statements, as the driver lets it.
    ok = PQsendQuery(FConnection, sql.toUtf8().constData());
  } else {
    ok = PQsendQueryParams(FConnection, NumberMarkers(sql).constData(), count, types.data(), values.data(),
                           lengths.data(), formats.data(), 0);
  }
  if (!ok) throw EDatabaseError(ErrorText(nullptr, FConnection));
  const bool stream = !FFetchAll && PQsetSingleRowMode(FConnection);
  PGresult* first = PQgetResult(FConnection);
  if (!first) throw EDatabaseError(ErrorText(nullptr, FConnection));
  FResult.reset(first);
  if (PQresultStatus(first) == PGRES_SINGLE_TUPLE || (stream && PQresultStatus(first) == PGRES_TUPLES_OK)) {
    FStreaming = PQresultStatus(first) == PGRES_SINGLE_TUPLE;
    if (FStreaming) FSession.SetStreaming(this);
    else ReadPending();
    FRow = 0;
    return -1;
  }
  if (Failed(first)) {
    const QString message = ErrorText(first, FConnection);
    FResult.reset();
    ReadPending();
    throw EDatabaseError(message);
  }
  // The statements after the first of a text run now; the first error among them is raised.
  QString error;
  while (PGresult* raw = PQgetResult(FConnection)) {
    TResult more(raw);
    if (Failed(raw) && error.isEmpty()) error = ErrorText(raw, FConnection);
  }
  if (!error.isEmpty()) {
    FResult.reset();
    throw EDatabaseError(error);
  }
  FRow = 0;
  return RowsOf(first);
}

qint64 TPgStatement::RunGuardedInPipeline(const std::vector<const TParam*>& markers) {
  const TSentParams params(markers);
  const std::vector<Oid>& types = params.Types;
  const std::vector<const char*>& values = params.Values;
  const std::vector<int>& lengths = params.Lengths;
  const std::vector<int>& formats = params.Formats;
  const int count = int(types.size());
  const bool prepare = FName.isEmpty() || types != FPreparedTypes;
  if (prepare) Deallocate();
  const QByteArray name = prepare ? FSession.NextStatementName().toLatin1() : FName;
  if (!PQenterPipelineMode(FConnection)) throw EDatabaseError(ErrorText(nullptr, FConnection));
  bool sentAll = PQsendQueryParams(FConnection, "savepoint qm_statement", 0, nullptr, nullptr, nullptr, nullptr, 0);
  if (prepare)
    sentAll = sentAll && PQsendPrepare(FConnection, name.constData(), NumberMarkers(FPreparedSql).constData(), count,
                                       types.data());
  sentAll = sentAll && PQsendQueryPrepared(FConnection, name.constData(), count, values.data(), lengths.data(),
                                           formats.data(), 0);
  sentAll = sentAll &&
            PQsendQueryParams(FConnection, "release savepoint qm_statement", 0, nullptr, nullptr, nullptr, nullptr, 0);
  sentAll = sentAll && PQpipelineSync(FConnection);
  // The results of the savepoint, the preparation, the statement and the release, each ended by
  // a null result, then the sync.
  const int queries = prepare ? 4 : 3;
  QString error;
  TResult statementResult;
  bool prepared = !prepare;
  for (int query = 0; sentAll && query < queries; ++query) {
    while (PGresult* raw = PQgetResult(FConnection)) {
      TResult result(raw);
      if (Failed(raw) && PQresultStatus(raw) != PGRES_PIPELINE_ABORTED && error.isEmpty())
        error = ErrorText(raw, FConnection);
      if (prepare && query == 1 && !Failed(raw)) prepared = true;
      if (query == queries - 2) statementResult = std::move(result);
    }
  }
  while (PGresult* raw = PQgetResult(FConnection)) {
    const bool sync = PQresultStatus(raw) == PGRES_PIPELINE_SYNC;
    PQclear(raw);
    if (sync) break;
  }
  PQexitPipelineMode(FConnection);
  if (!sentAll) throw EDatabaseError(ErrorText(nullptr, FConnection));
  if (prepare && prepared) {
    FName = name;
    FPreparedTypes = types;
  }
  if (!error.isEmpty()) {
    FSession.EndGuard(false);
    throw EDatabaseError(error);
  }
  FResult = std::move(statementResult);
  FRow = 0;
  return FResult ? RowsOf(FResult.get()) : -1;
}

bool TPgStatement::OpenResult(std::vector<TField>& fields) {
  fields.clear();
  if (!FResult || PQnfields(FResult.get()) == 0) return false;
  const int count = PQnfields(FResult.get());
  fields.resize(count);
  for (int column = 0; column < count; ++column) {
    TField& field = fields[column];
    field.Name = QString::fromUtf8(PQfname(FResult.get(), column));
    const TColumnType type = TypeOf(PQftype(FResult.get(), column), PQfmod(FResult.get(), column));
    field.SqlType = type.SqlType;
    field.DataType = FieldTypeOf(type.SqlType);
    field.Size = type.Size;
    field.Scale = type.Scale;
    // psqlODBC gives a computed numeric without declared scale the longest scale of its values.
    if (type.SqlType == SqlNumeric && PQfmod(FResult.get(), column) < 0 && PQftable(FResult.get(), column) == InvalidOid) {
      int scale = 0;
      for (int row = 0; row < PQntuples(FResult.get()); ++row) {
        const QByteArrayView value(PQgetvalue(FResult.get(), row, column), PQgetlength(FResult.get(), row, column));
        const qsizetype point = value.indexOf('.');
        if (point >= 0) scale = std::max(scale, int(value.size() - point - 1));
      }
      field.Scale = scale;
    }
    field.Nullable = true;
  }
  FRow = 0;
  return Fetch(fields);
}

bool TPgStatement::Fetch(std::vector<TField>& fields) {
  while (FResult && FRow >= PQntuples(FResult.get())) {
    FResult.reset();
    FRow = 0;
    if (!FMore.empty()) {
      FResult = std::move(FMore.front());
      FMore.pop_front();
    } else if (FStreaming) {
      PGresult* next = PQgetResult(FConnection);
      if (!next || PQresultStatus(next) != PGRES_SINGLE_TUPLE) {
        FStreaming = false;
        FSession.Released(this);
        const QString message = next && Failed(next) ? ErrorText(next, FConnection) : QString();
        PQclear(next);
        ReadPending();
        if (!message.isEmpty()) throw EDatabaseError(message);
        return false;
      }
      FResult.reset(next);
    }
  }
  if (!FResult) return false;
  for (size_t column = 0; column < fields.size(); ++column)
    fields[column].Value = ValueOf(FResult.get(), FRow, int(column), fields[column].SqlType);
  ++FRow;
  return true;
}

void TPgStatement::BufferRest() {
  while (FStreaming) {
    PGresult* next = PQgetResult(FConnection);
    if (!next || PQresultStatus(next) != PGRES_SINGLE_TUPLE) {
      PQclear(next);
      FStreaming = false;
      ReadPending();
      break;
    }
    FMore.emplace_back(next);
  }
}

void TPgStatement::CloseResult() {
  if (FStreaming) {
    // The rest of the rows is not wanted: the server is asked to stop sending them.
    FSession.Cancel();
    FStreaming = false;
    FSession.Released(this);
    ReadPending();
  }
  FMore.clear();
  FResult.reset();
  FRow = 0;
}

void TPgStatement::Cancel() { FSession.Cancel(); }

void TPgStatement::ReadPending() {
  while (PGresult* raw = PQgetResult(FConnection)) PQclear(raw);
}

// The catalogue listings read pg_catalog the way psqlODBC's catalogue functions do: user schemas
// only, tables and views, in the order of schema and name.
TMetaRows TPgSession::Tables(const TNameValueList& restrictions) {
  const QString schema = restrictions.Value(QStringLiteral("TABLE_SCHEMA"));
  const QString table = restrictions.Value(QStringLiteral("TABLE_NAME"));
  const QString type = restrictions.Value(QStringLiteral("TABLE_TYPE")).toUpper();
  TMetaRows rows;
  for (auto& row : Query("select current_database(), n.nspname, c.relname, "
                         "case when c.relkind in ('v', 'm') then 'VIEW' else 'TABLE' end "
                         "from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
                         "where c.relkind in ('r', 'p', 'v', 'm', 'f') "
                         "and n.nspname not in ('pg_catalog', 'information_schema') and n.nspname !~ '^pg_toast' "
                         "and ($1 = '' or n.nspname = $1) and ($2 = '' or c.relname = $2) "
                         "order by 2, 3",
                         {schema, table})) {
    const QString kind = row.at(3).toString();
    if (!type.isEmpty() && !type.split(u',').contains(kind) && !type.split(u',').contains(u'\'' + kind + u'\''))
      continue;
    rows.push_back(std::move(row));
  }
  return rows;
}

TMetaRows TPgSession::Columns(const TNameValueList& restrictions) {
  const QString schema = restrictions.Value(QStringLiteral("TABLE_SCHEMA"));
  const QString table = restrictions.Value(QStringLiteral("TABLE_NAME"));
  const QString column = restrictions.Value(QStringLiteral("COLUMN_NAME"));
  TMetaRows rows;
  // psqlODBC numbers the columns it lists, whatever their place in the table.
  qint64 ordinal = 0;
  QVariant lastTable;
  for (const auto& row : Query("select current_database(), n.nspname, c.relname, a.attname, a.attnum, t.typname, "
                               "a.atttypid, a.atttypmod, a.attnotnull, pg_catalog.pg_get_expr(d.adbin, d.adrelid) "
                               "from pg_catalog.pg_attribute a join pg_catalog.pg_class c on c.oid = a.attrelid "
                               "join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
                               "join pg_catalog.pg_type t on t.oid = a.atttypid "
                               "left join pg_catalog.pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
                               "where a.attnum > 0 and not a.attisdropped and c.relkind in ('r', 'p', 'v', 'm', 'f') "
                               "and n.nspname not in ('pg_catalog', 'information_schema') "
                               "and ($1 = '' or n.nspname = $1) and ($2 = '' or c.relname = $2) "
                               "and ($3 = '' or a.attname = $3) order by 2, 3, 5",
                               {schema, table, column})) {
    if (row.at(2) != lastTable) ordinal = 0;
    lastTable = row.at(2);
    const TColumnType type = TypeOf(Oid(row.at(6).toLongLong()), int(row.at(7).toLongLong()));
    qint64 length = 0, precision = 0;
    const int sqlType = type.SqlType;
    const bool variable =
        sqlType == SqlWVarchar || sqlType == SqlWLongVarchar || sqlType == SqlVarbinary || sqlType == SqlLongVarbinary;
    if (variable || sqlType == SqlWChar) {
      // Unlimited texts and binaries (a size of 0) have no length.
      length = variable && type.Size <= 0 ? -1 : type.Size;
    } else if (sqlType == SqlNumeric || sqlType == SqlSmallint || sqlType == SqlInteger || sqlType == SqlBigint ||
               sqlType == SqlReal || sqlType == SqlFloat || sqlType == SqlDouble) {
      precision = type.Size;
    }
    rows.push_back({row.at(0), row.at(1), row.at(2), row.at(3), ++ordinal, row.at(5), length, precision,
                    qint64(type.Scale), qint64(row.at(8).toBool() ? 0 : 1), row.at(9)});
  }
  return rows;
}

TMetaRows TPgSession::Indexes(const TNameValueList& restrictions, bool columns) {
  const QString schema = restrictions.Value(QStringLiteral("TABLE_SCHEMA"));
  const QString table = restrictions.Value(QStringLiteral("TABLE_NAME"));
  const QString indexName = restrictions.Value(QStringLiteral("INDEX_NAME"));
  TMetaRows rows;
  QStringList seen;
  for (const auto& row : Query("select current_database(), n.nspname, c.relname, i.relname, x.indisunique, "
                               "a.attname, k.ord, (x.indoption[k.ord - 1] & 1) = 1 "
                               "from pg_catalog.pg_index x join pg_catalog.pg_class c on c.oid = x.indrelid "
                               "join pg_catalog.pg_class i on i.oid = x.indexrelid "
                               "join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
                               "cross join lateral unnest(x.indkey) with ordinality k(attnum, ord) "
                               "join pg_catalog.pg_attribute a on a.attrelid = c.oid and a.attnum = k.attnum "
                               "where ($1 = '' or n.nspname = $1) and ($2 = '' or c.relname = $2) "
                               "and ($3 = '' or i.relname = $3) "
                               "and n.nspname not in ('pg_catalog', 'information_schema') "
                               "order by x.indisprimary desc, x.indisunique, i.relname, k.ord",
                               {schema, table, indexName})) {
    const QString name = row.at(3).toString();
    std::vector<QVariant> values{row.at(0), row.at(1), row.at(2), row.at(0), row.at(1), name};
    if (columns) {
      values.insert(values.end(), {row.at(5), qint64(row.at(6).toLongLong()),
                                   row.at(7).toBool() ? QStringLiteral("DESC") : QStringLiteral("ASC")});
    } else {
      if (seen.contains(name)) continue;
      seen.append(name);
      values.push_back(qint64(row.at(4).toBool() ? 1 : 0));
    }
    rows.push_back(std::move(values));
  }
  return rows;
}

}  // namespace

std::unique_ptr<TDbSession> OpenPostgresSession(const TConnection& connection) {
  const int port = connection.Port() > 0 ? connection.Port() : TPostgreSQLUniProvider::DefaultPort;
  const QByteArray host = connection.Server().toUtf8(), portText = QByteArray::number(port),
                   database = (connection.Database().isEmpty()
                                   ? QString::fromLatin1(TPostgreSQLUniProvider::MaintenanceDatabase)
                                   : connection.Database())
                                  .toUtf8(),
                   user = connection.Username().toUtf8(), password = connection.Password().toUtf8(),
                   timeout = QByteArray::number(std::max(connection.LoginTimeout(), 0));
  const char* keys[] = {"host", "port", "dbname", "user", "password", "connect_timeout", "client_encoding",
                        "application_name", nullptr};
  const char* values[] = {host.constData(), portText.constData(), database.constData(), user.constData(),
                          password.constData(), timeout.constData(), "UTF8", "quillmarrow", nullptr};
  PGconn* pg = PQconnectdbParams(keys, values, 0);
  if (!pg || PQstatus(pg) != CONNECTION_OK) {
    QString message = pg ? QString::fromUtf8(PQerrorMessage(pg)).split(u'\n', Qt::SkipEmptyParts).join(u' ').simplified()
                         : QString();
    PQfinish(pg);
    if (message.isEmpty()) message = QStringLiteral("Cannot connect to PostgreSQL");
    throw EDatabaseError(message);
  }
  // Server notices (a table that does not exist on "drop table if exists") are not the user's
  // business here, and would go to standard error.
  PQsetNoticeProcessor(pg, [](void*, const char*) {}, nullptr);
  return std::make_unique<TPgSession>(pg, TUniProvider::FetchesAll(connection));
}

QString TPostgreSQLUniProvider::LibraryVersion() {
  // PQlibVersion gives major * 10000 + minor for version 10 and later.
  const int version = PQlibVersion();
  return QStringLiteral("%1.%2").arg(version / 10000).arg(version % 10000);
}
