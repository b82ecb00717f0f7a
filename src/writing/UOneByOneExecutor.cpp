#include "writing/UOneByOneExecutor.h"

#include <algorithm>
#include <cmath>

#include "access/UConnection.h"
#include "catalogue/UDBHelper.h"
#include "platform/UException.h"
#include "platform/UKindClasses.h"
#include "platform/ULogger.h"
#include "platform/UTextCodec.h"
#include "typing/UDateFormatParser.h"
#include "writing/USqlCreator.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

// A failing record logs the dates it carried, but only early in a run: the first 21 records
// show a wrong date format, later ones would only repeat it.
constexpr int DateLogRecordLimit = 20;

// Integer texts longer than this are bound as text, so that the server reads numbers beyond
// 32 bits without the client narrowing them.
constexpr int IntegerTextLength = 9;
// A double keeps 15 significant digits; longer decimals are bound as text, which the server
// converts exactly.
constexpr int DoubleDigits = 15;

bool IsIntegerType(TFieldType type) {
  return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc;
}

bool IsFloatType(TFieldType type) { return type == ftFloat || type == ftCurrency || type == ftBCD; }

bool IsNumberNull(const QString& trimmed) {
  return trimmed.isEmpty() || trimmed == QStringLiteral("-") || trimmed == QStringLiteral("--") ||
         trimmed.compare(QStringLiteral("N/A"), Qt::CaseInsensitive) == 0;
}

bool IsIntegerText(const QString& text) {
  qsizetype i = 0;
  if (!text.isEmpty() && (text.at(0) == u'-' || text.at(0) == u'+')) i = 1;
  if (i >= text.size()) return false;
  for (; i < text.size(); ++i)
    if (text.at(i) < u'0' || text.at(i) > u'9') return false;
  return true;
}

qsizetype SignificantDigits(const QString& text) {
  qsizetype digits = 0;
  bool leading = true;
  for (const QChar ch : text) {
    if (ch.unicode() == u'e' || ch.unicode() == u'E') break;
    if (ch < u'0' || ch > u'9') continue;
    if (leading && ch == u'0') continue;
    leading = false;
    ++digits;
  }
  return digits;
}

// The number text of the database form ("1234.5") as a double. The form always carries a point,
// so it is read with a point first: read with a decimal comma alone, every decimal of a German or
// French user would fail.
double ReadFloat(const QString& number) {
  bool ok = false;
  double value = number.toDouble(&ok);
  if (ok && std::isfinite(value)) return value;
  if (TextToFloat(number, QStringLiteral("."), &value) ||
      TextToFloat(number, TRegionalSettings::Current().DecimalSeparator, &value))
    return value;
  throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(number));
}

// "UseUnicode" holds "True" or "False"; any other text reads as false.
bool ReadUnicodeOption(const QString& text) {
  const QString lower = text.trimmed().toLower();
  if (lower == QStringLiteral("true")) return true;
  bool ok = false;
  const int number = lower.toInt(&ok);
  return ok && number != 0;
}

}  // namespace

TOneByOneExecutor::TOneByOneExecutor() = default;
TOneByOneExecutor::~TOneByOneExecutor() = default;

void TOneByOneExecutor::SetQuery(TUniQuery* query) {
  TDBWriteExecutor::SetQuery(query);
  FHelper = CreateOfKind<TDBHelper>(query && query->Connection() ? query->Connection()->ProviderName() : QString(),
                                   QStringLiteral("DBHelper"));
}

TConnection& TOneByOneExecutor::Connection() const {
  if (!FQuery || !FQuery->Connection()) throw Exception(QStringLiteral("%1: no connection").arg(ClassTag()));
  return *FQuery->Connection();
}

bool TOneByOneExecutor::UsesTransactions() const { return FHelper && FHelper->SupportsTransactions(); }

QString TOneByOneExecutor::CreateStatement() { return FSqlCreator->CreateSql(); }

void TOneByOneExecutor::Start() {
  FDateLog.clear();
  TConnection& connection = Connection();
  FProviderName = connection.ProviderName().toLower();
  FCommitInterval = FHelper->CommitRowCount() > 0 ? FHelper->CommitRowCount() : 1000;
  FUnicode = ReadUnicodeOption(connection.SpecificOptions().Value(QStringLiteral("UseUnicode")));
  if (UsesTransactions() && connection.InTransaction()) connection.Rollback();
  FStatement = CreateStatement();
  FQuery->SetSQL(FStatement);
  try {
    if (!FSqlCreator->HasLobFields() || PrepareLobStatements) FQuery->Prepare();
    PrepareMore();
    if (UsesTransactions()) connection.StartTransaction();
    FParamIndexes = ParamIndexes(*FQuery);
    const QStringList& paramNames = FSqlCreator->ParamNames();
    FTypes.assign(size_t(FFieldNames.size()), ftUnknown);
    FValues.clear();
    for (qsizetype i = 0; i < FFieldNames.size(); ++i) {
      FTypes[size_t(i)] = FSqlCreator->FieldType(FFieldNames.at(i));
      FValues.emplace_back(paramNames.value(i));
    }
    FPendingCount = 0;
    FRecordNumber = 0;
    FWrittenCount = 0;
    FKeptCount = 0;
  } catch (const std::exception& error) {
    throw Exception(StatementWithMessage(FStatement, ExceptionMessage(error)));
  }
}

std::vector<int> TOneByOneExecutor::ParamIndexes(TUniQuery& query) const {
  std::vector<int> indexes;
  for (const QString& name : FSqlCreator->ParamNames()) {
    const TParam* param = &query.ParamByName(name);
    for (int k = 0; k < query.ParamCount(); ++k)
      if (&query.Params(k) == param) indexes.push_back(k);
  }
  return indexes;
}

void TOneByOneExecutor::BindValues(TUniQuery& query, const std::vector<int>& paramIndexes) const {
  for (size_t i = 0; i < paramIndexes.size() && i < FValues.size(); ++i) query.Params(paramIndexes[i]) = FValues[i];
}

void TOneByOneExecutor::ExecuteRecord() {
  BindValues(*FQuery, FParamIndexes);
  FQuery->Execute();
}

void TOneByOneExecutor::SetValue(int recordNumber, int fieldIndex, const QString& value) {
  const QString name = FFieldNames.value(fieldIndex);
  try {
    if (fieldIndex < 0 || size_t(fieldIndex) >= FValues.size())
      throw Exception(QStringLiteral("no destination field %1").arg(fieldIndex));
    // The date log is only ever shown for the first records of a run.
    FKeepDateLog = recordNumber <= DateLogRecordLimit;
    ConvertValue(fieldIndex, value, FValues[size_t(fieldIndex)]);
  } catch (const std::exception& error) {
    throw Exception(ClassTag() + QStringLiteral(".SetValue ") + name + CrLf + ExceptionMessage(error));
  }
}

void TOneByOneExecutor::ConvertValue(int fieldIndex, const QString& value, TParam& param) {
  const QString& name = FFieldNames.at(fieldIndex);
  const TFieldType type = FTypes[size_t(fieldIndex)];
  // Every branch below sets both the type and the value of the parameter.
  if (value == QStringLiteral("null") || value == QStringLiteral("(null)") || FSqlCreator->IsNullIfValue(name, value)) {
    param.Clear(type);
    return;
  }
  if (IsTextLobFieldType(type) && value.isEmpty() && FProviderName == QStringLiteral("sql server")) {
    param.SetAsString(QStringLiteral(""));
    return;
  }
  if (IsLobFieldType(type)) {
    if (IsTextLobFieldType(type)) {
      // The access layer hands every text over as Unicode, so no character is lost to a code page.
      RequireStorableText(value);
      param.SetAsMemo(value, FUnicode || type == ftWideMemo || type == ftOraClob);
    } else if (type == ftVarBytes) {
      RequireStorableText(value);
      param.SetAsString(value);
    } else {
      param.SetAsBlob(TTextCodec::EncodeAnsi(value));
    }
    return;
  }
  if (IsIntegerType(type) || IsFloatType(type) || type == ftLargeint) {
    const QString text = value.trimmed();
    if (IsNumberNull(text)) {
      param.Clear(type);
      return;
    }
    const QString number = FSqlCreator->ParseBracketedNumber(fieldIndex, text, QStringLiteral("DB")).trimmed();
    if (IsIntegerType(type)) {
      if (number.size() > IntegerTextLength) {
        if (!IsIntegerText(number))
          throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(number));
        param.SetAsString(number);
      } else {
        bool ok = false;
        const int integer = number.toInt(&ok);
        if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(number));
        param.SetAsInteger(integer);
      }
      return;
    }
    if (type == ftLargeint) {
      // 64-bit keys (message and account ids) lose their last digits in a double.
      bool ok = false;
      const qlonglong integer = number.toLongLong(&ok);
      if (ok) {
        param.SetAsInteger(integer);
        return;
      }
    }
    const double floating = ReadFloat(number);
    double pointForm = 0;
    if (type == ftBCD && SignificantDigits(number) > DoubleDigits && TextToFloat(number, QStringLiteral("."), &pointForm))
      param.SetAsString(number);
    else
      param.SetAsFloat(floating);
    return;
  }
  if (type == ftBoolean) {
    if (value.isEmpty() || value.compare(QStringLiteral("N/A"), Qt::CaseInsensitive) == 0)
      param.Clear(ftBoolean);
    else
      param.SetAsBoolean(ReadBooleanValue(value));
    return;
  }
  if (IsDateTimeFieldType(type)) {
    const QString text = value.trimmed();
    if (FKeepDateLog) FDateLog += name + QStringLiteral("=>\"") + text + QStringLiteral("\"    ");
    if (TSqlCreator::IsNullValue(text))
      param.Clear(type);
    else if (DatesAsTimestamps)
      param.SetAsTimestamp(FSqlCreator->ParseDateTime(fieldIndex, text));
    else
      param.SetAsString(FSqlCreator->FormatDateText(fieldIndex, text));
    return;
  }
  // Texts go whole: cutting them to a provider's parameter size would store a shortened value
  // instead of letting the server accept it or reject the record.
  RequireStorableText(value);
  if (FUnicode)
    param.SetAsWideString(value);
  else
    param.SetAsString(value);
}

void TOneByOneExecutor::RequireStorableText(const QString& value) const {
  // A driver would store such a text altered (cut at a NUL, a surrogate turned into another
  // character) without a word.
  const QString problem = FHelper ? FHelper->TextValueProblem(value) : QString();
  if (!problem.isEmpty()) throw EConvertError(problem);
}

void TOneByOneExecutor::Write(int recordNumber) {
  FRecordNumber = recordNumber;
  try {
    ExecuteRecord();
  } catch (const std::exception& error) {
    if (recordNumber <= DateLogRecordLimit && !FDateLog.isEmpty())
      TLog::GetLogger().Error(QStringLiteral("In TUniDBWriter.Write, All Date: ") + FDateLog);
    FDateLog.clear();
    QString message = ExceptionMessage(error);
    const TLostRecords lost = CheckTransactionAfterFailure();
    AddLost(lost.Numbers, lost.Reason);
    if (!lost.Numbers.isEmpty()) message += CrLf + LostText(lost);
    if (FPendingCount == 0) FKeptCount = recordNumber;
    throw Exception(StatementWithMessage(FStatement, message));
  }
  FDateLog.clear();
  FWrittenCount = recordNumber + 1;
  if (!UsesTransactions()) {
    FKeptCount = FWrittenCount;
    return;
  }
  KeepPending(recordNumber);
  if ((recordNumber + 1) % FCommitInterval != 0) return;
  TLostRecords lost = CommitAndContinue();
  FKeptCount = recordNumber + 1;
  if (lost.Numbers.isEmpty()) return;
  // This record is failed by the throw below; the others were passed as written earlier.
  const bool current = lost.Numbers.removeAll(recordNumber) > 0;
  AddLost(lost.Numbers, lost.Reason);
  if (current) throw Exception(StatementWithMessage(FStatement, LostText(lost)));
}

void TOneByOneExecutor::Commit() {
  if (!UsesTransactions()) return;
  const TLostRecords lost = CommitAndContinue();
  AddLost(lost.Numbers, lost.Reason);
  FKeptCount = FWrittenCount;
}

void TOneByOneExecutor::KeepPending(int recordNumber) {
  // The entries of the last transaction are overwritten in place, so that keeping a record costs
  // no allocation once the first transaction has filled the list.
  if (FPendingCount < FPending.size()) {
    TPendingRecord& record = FPending[FPendingCount];
    record.RecordNumber = recordNumber;
    std::copy(FValues.begin(), FValues.end(), record.Values.begin());
  } else {
    FPending.push_back({recordNumber, FValues});
  }
  ++FPendingCount;
}

QString TOneByOneExecutor::LostText(const TLostRecords& lost) {
  return QStringLiteral("The server rolled back the transaction; %1 records written since the last commit could not "
                        "be written again: %2")
      .arg(lost.Numbers.size())
      .arg(lost.Reason);
}

TOneByOneExecutor::TLostRecords TOneByOneExecutor::CommitAndContinue() {
  TConnection& connection = Connection();
  try {
    connection.Commit();
  } catch (const std::exception& error) {
    TLostRecords lost = RecoverTransaction(TTransactionState::Aborted);
    if (!lost.Numbers.isEmpty()) lost.Reason = QStringLiteral("Commit: ") + ExceptionMessage(error) + CrLf + lost.Reason;
    return lost;
  }
  FPrologueKept = true;
  connection.StartTransaction();
  FPendingCount = 0;
  return {};
}

TOneByOneExecutor::TLostRecords TOneByOneExecutor::CheckTransactionAfterFailure() {
  if (!UsesTransactions()) return {};
  TTransactionState state = TTransactionState::Alive;
  try {
    if (FProbe) state = FProbe();
  } catch (const std::exception&) {
    state = TTransactionState::Aborted;
  }
  if (state == TTransactionState::Alive) return {};
  return RecoverTransaction(state);
}

TOneByOneExecutor::TLostRecords TOneByOneExecutor::RecoverTransaction(TTransactionState state) {
  TConnection& connection = Connection();
  const std::vector<TParam> current = FValues;
  const auto rollback = [&connection] {
    try {
      connection.Rollback();
    } catch (const std::exception&) {
      // Nothing of the transaction is left to roll back.
    }
  };
  rollback();
  TLostRecords lost;
  try {
    // The records as they ran: one transaction, one commit.
    connection.StartTransaction();
    if (!FPrologueKept && FPrologue) FPrologue();
    for (size_t k = 0; k < FPendingCount; ++k) {
      const TPendingRecord& record = FPending[k];
      FValues = record.Values;
      ExecuteRecord();
    }
    connection.Commit();
    FPrologueKept = true;
  } catch (const std::exception& error) {
    rollback();
    // Refused again (a constraint the server checks at commit, a lost connection): one transaction
    // per record finds the records the server will not keep, and keeps all others. What must
    // precede them goes first, on its own.
    if (!FPrologueKept && FPrologue) {
      try {
        connection.StartTransaction();
        FPrologue();
        connection.Commit();
        FPrologueKept = true;
      } catch (const std::exception&) {
        rollback();
      }
    }
    // Without the prologue the records must not go in (a "Replace" would keep the old rows beside
    // them): they are all lost then.
    const bool prologueMissing = !FPrologueKept && FPrologue;
    for (size_t k = 0; k < FPendingCount; ++k) {
      const TPendingRecord& record = FPending[k];
      if (prologueMissing) {
        lost.Numbers.append(record.RecordNumber);
        lost.Reason = ExceptionMessage(error);
        continue;
      }
      try {
        connection.StartTransaction();
        FValues = record.Values;
        ExecuteRecord();
        connection.Commit();
      } catch (const std::exception& error) {
        rollback();
        lost.Numbers.append(record.RecordNumber);
        if (lost.Reason.isEmpty()) lost.Reason = ExceptionMessage(error);
      }
    }
  }
  try {
    connection.StartTransaction();
  } catch (const std::exception&) {
    // The next record reports what is wrong with the connection.
  }
  TLog::GetLogger().Debug(QStringLiteral("%1: the transaction was %2; %3 records since the last commit written again, %4 lost")
                              .arg(ClassTag(),
                                   state == TTransactionState::RolledBack ? QStringLiteral("rolled back")
                                                                          : QStringLiteral("aborted"))
                              .arg(qsizetype(FPendingCount) - lost.Numbers.size())
                              .arg(lost.Numbers.size()));
  FValues = current;
  FPendingCount = 0;
  return lost;
}

void TOneByOneExecutor::Finish() {
  FDateLog.clear();
  if (!UsesTransactions()) return;
  TConnection& connection = Connection();
  TLostRecords lost;
  try {
    connection.Commit();
  } catch (const std::exception& error) {
    lost = RecoverTransaction(TTransactionState::Aborted);
    if (!lost.Numbers.isEmpty()) lost.Reason = QStringLiteral("Commit: ") + ExceptionMessage(error) + CrLf + lost.Reason;
    // RecoverTransaction leaves a new transaction open; nothing more is written in it.
    try {
      connection.Commit();
    } catch (const std::exception&) {
    }
  }
  FPendingCount = 0;
  FKeptCount = FWrittenCount;
  AddLost(lost.Numbers, lost.Reason);
}
