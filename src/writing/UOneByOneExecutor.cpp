#include "writing/UOneByOneExecutor.h"

#include <algorithm>

#include "access/UConnection.h"
#include "catalogue/UDBHelper.h"
#include "platform/UException.h"
#include "platform/UKindClasses.h"
#include "platform/ULogger.h"
#include "typing/UTableStruct.h"
#include "writing/USqlCreator.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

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

QString TOneByOneExecutor::CreateStatement() {
  if (!FUpdateThenInsert) return FSqlCreator->CreateSql();
  FSqlCreator->PrepareFields();
  FInsertSql = FSqlCreator->CreateInsertSql();
  return FSqlCreator->CreateUpdateSql();
}

void TOneByOneExecutor::PrepareMore() {
  if (!FUpdateThenInsert) return;
  FInsertQuery = std::make_unique<TUniQuery>(FQuery->Connection());
  FInsertQuery->SetSQL(FInsertSql);
  if (!FSqlCreator->HasLobFields() || PrepareLobStatements) FInsertQuery->Prepare();
  FInsertParamIndexes = ParamIndexes(*FInsertQuery);
  // Failures quote both statements.
  FStatement += QStringLiteral("\r\n") + FInsertSql;
}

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
    // The builder's fields are the writer's: both are the structure's destination fields.
    Q_ASSERT(FSqlCreator->FieldNames() == FFieldNames);
    FConverter = std::make_unique<TValueConverter>(*FSqlCreator, FHelper.get(), DatesAsTimestamps);
    PrepareChildStatements();
    FValues.clear();
    for (qsizetype i = 0; i < FFieldNames.size(); ++i) FValues.emplace_back(paramNames.value(i));
    FPendingCount = 0;
    FPendingChars = 0;
    FRecordNumber = 0;
    FWrittenCount = 0;
    FKeptCount = 0;
  } catch (const std::exception& error) {
    throw Exception(StatementWithMessage(FStatement, ExceptionMessage(error)));
  }
}

void TOneByOneExecutor::PrepareChildStatements() {
  FChildStatements.clear();
  FChildValues.clear();
  const QString loadType = FSqlCreator->LoadType();
  FReplacesChildRows = loadType == QStringLiteral("update") || loadType == QStringLiteral("upsert");
  const QString savepoint = QStringLiteral("qm_record");
  FSavepointSql = FHelper->SavepointSql(savepoint);
  FReleaseSql = FHelper->ReleaseSavepointSql(savepoint);
  FRollbackSql = FHelper->RollbackToSavepointSql(savepoint);
  for (const TChildTarget& target : FChildTargets) {
    TChildStatement& statement = FChildStatements.emplace_back();
    target.Creator->PrepareFields();
    const QString insert = target.Creator->CreateInsertSql();
    FStatement += CrLf + insert;
    statement.Insert = std::make_unique<TUniQuery>(FQuery->Connection());
    statement.Insert->SetSQL(insert);
    if (!target.Creator->HasLobFields() || PrepareLobStatements) statement.Insert->Prepare();
    statement.ParamIndexes = ParamIndexes(*statement.Insert, *target.Creator);
    statement.Converter = std::make_unique<TValueConverter>(*target.Creator, FHelper.get(), DatesAsTimestamps);
    if (!FReplacesChildRows) continue;
    if (target.KeyField < 0) throw Exception(QStringLiteral("The child table %1 has no column for the record's key").arg(target.Creator->QualifiedTableName()));
    statement.Delete = std::make_unique<TUniQuery>(FQuery->Connection());
    statement.Delete->SetSQL(target.Creator->DeleteSql() + QStringLiteral(" where ") +
                             FHelper->QuoteFieldName(target.Creator->FieldNames().at(target.KeyField)) + QStringLiteral(" = ") +
                             target.Creator->ValueExpressions().at(target.KeyField));
  }
}

std::vector<int> TOneByOneExecutor::ParamIndexes(TUniQuery& query) const { return ParamIndexes(query, *FSqlCreator); }

std::vector<int> TOneByOneExecutor::ParamIndexes(TUniQuery& query, const TSqlCreator& creator) {
  std::vector<int> indexes;
  for (const QString& name : creator.ParamNames()) {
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
  if (FChildStatements.empty()) {
    ExecuteRecordRow();
    return;
  }
  // The record and its child rows go in together or not at all: a refused child row refuses
  // its record, and a refused record leaves no child row behind.
  TConnection& connection = Connection();
  const auto release = [&] {
    if (!FReleaseSql.isEmpty()) connection.ExecSQL(FReleaseSql);
  };
  connection.ExecSQL(FSavepointSql);
  try {
    if (ExecuteRecordRow()) ExecuteChildRows();
    release();
  } catch (...) {
    try {
      connection.ExecSQL(FRollbackSql);
      release();
    } catch (const std::exception&) {
      // The transaction itself is gone: the probe after the failure finds that out.
    }
    throw;
  }
}

bool TOneByOneExecutor::ExecuteRecordRow() {
  BindValues(*FQuery, FParamIndexes);
  // A driver that cannot count (-1) is taken to have updated: an insert could duplicate the row.
  const qint64 changed = FQuery->Execute();
  if (changed != 0) return true;
  if (!FUpdateThenInsert) return FSqlCreator->LoadType() != QStringLiteral("update");
  BindValues(*FInsertQuery, FInsertParamIndexes);
  FInsertQuery->Execute();
  return true;
}

void TOneByOneExecutor::ExecuteChildRows() {
  if (FReplacesChildRows) {
    // The record's rows of before go, grandchildren first; the key is the record's, as every
    // child table's key field converts it.
    for (size_t table = FChildStatements.size(); table-- > 0;) {
      TChildStatement& statement = FChildStatements[table];
      const TChildTarget& target = FChildTargets[table];
      TParam& key = statement.Delete->Params(0);
      BindValue(*statement.Converter, target.KeyField, statement.Converter->Convert(target.KeyField, FChildKey), key);
      statement.Delete->Execute();
    }
  }
  for (size_t table = 0; table < FChildStatements.size(); ++table) {
    TChildStatement& statement = FChildStatements[table];
    for (const std::vector<TParam>& row : FChildValues[table]) {
      for (size_t i = 0; i < statement.ParamIndexes.size() && i < row.size(); ++i)
        statement.Insert->Params(statement.ParamIndexes[i]) = row[i];
      statement.Insert->Execute();
    }
  }
}

void TOneByOneExecutor::SetChildRows(int recordNumber, const TChildRows& rows) {
  Q_UNUSED(recordNumber);
  FChildKey = rows.Key;
  FChildValues.assign(FChildStatements.size(), {});
  for (size_t table = 0; table < FChildStatements.size() && table < rows.Tables.size(); ++table) {
    const TChildTarget& target = FChildTargets[table];
    TValueConverter& converter = *FChildStatements[table].Converter;
    const QStringList& paramNames = target.Creator->ParamNames();
    const QStringList& fields = target.Creator->FieldNames();
    for (const QStringList& source : rows.Tables[table]) {
      std::vector<TParam>& row = FChildValues[table].emplace_back();
      for (qsizetype field = 0; field < fields.size(); ++field) {
        TParam& param = row.emplace_back(paramNames.value(field));
        const int column = target.SourceColumns.at(size_t(field));
        const QString value = column >= 0 ? source.value(column, QStringLiteral("null")) : QStringLiteral("null");
        try {
          BindValue(converter, int(field), converter.Convert(int(field), value), param);
        } catch (const std::exception& error) {
          throw Exception(ClassTag() + QStringLiteral(".SetValue ") + target.Creator->TableStruct()->TableName + u'.' +
                          fields.at(field) + CrLf + ExceptionMessage(error));
        }
      }
    }
  }
}

void TOneByOneExecutor::SetValue(int recordNumber, int fieldIndex, const QString& value) {
  const QString name = FFieldNames.value(fieldIndex);
  try {
    if (fieldIndex < 0 || size_t(fieldIndex) >= FValues.size())
      throw Exception(QStringLiteral("no destination field %1").arg(fieldIndex));
    // The date log is only ever shown for the first records of a run.
    FConverter->SetDateLog(recordNumber <= DateLogRecordLimit ? &FDateLog : nullptr);
    BindValue(fieldIndex, FConverter->Convert(fieldIndex, value), FValues[size_t(fieldIndex)]);
  } catch (const std::exception& error) {
    throw Exception(ClassTag() + QStringLiteral(".SetValue ") + name + CrLf + ExceptionMessage(error));
  }
}

void TOneByOneExecutor::BindValue(int fieldIndex, const TFieldValue& value, TParam& param) const {
  BindValue(*FConverter, fieldIndex, value, param);
}

void TOneByOneExecutor::BindValue(const TValueConverter& converter, int fieldIndex, const TFieldValue& value,
                                  TParam& param) const {
  const TFieldType type = converter.FieldType(fieldIndex);
  // Every case sets both the type and the value of the parameter.
  switch (value.Kind) {
    case TValueKind::Null:
      param.Clear(type);
      return;
    case TValueKind::Integer:
      param.SetAsInteger(value.Integer);
      return;
    case TValueKind::Float:
      param.SetAsFloat(value.Float);
      return;
    case TValueKind::Number:
      param.SetAsString(value.Text);
      return;
    case TValueKind::Boolean:
      param.SetAsBoolean(value.Boolean);
      return;
    case TValueKind::Timestamp:
      param.SetAsTimestamp(value.Moment);
      return;
    case TValueKind::Bytes:
      param.SetAsBlob(value.Bytes);
      return;
    case TValueKind::Text:
      break;
  }
  if (IsTextLobFieldType(type)) {
    if (value.Text.isEmpty() && FProviderName == QStringLiteral("sql server"))
      param.SetAsString(QStringLiteral(""));
    else
      // The access layer hands every text over as Unicode, so no character is lost to a code page.
      param.SetAsMemo(value.Text, FUnicode || type == ftWideMemo || type == ftOraClob);
  } else if (FUnicode && type != ftVarBytes && !IsDateTimeFieldType(type)) {
    // Texts go whole: cutting them to a provider's parameter size would store a shortened value
    // instead of letting the server accept it or reject the record.
    param.SetAsWideString(value.Text);
  } else {
    param.SetAsString(value.Text);
  }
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
  // Records of megabytes each are not kept a thousand at a time for a transaction that may have to
  // be written again: past PendingCharsLimit characters of values it commits early.
  if ((recordNumber + 1) % FCommitInterval != 0 && FPendingChars < PendingCharsLimit) return;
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
    record.Children = FChildValues;
    record.ChildKey = FChildKey;
  } else {
    FPending.push_back({recordNumber, FValues, QByteArray(), FChildValues, FChildKey});
  }
  ++FPendingCount;
  FPendingChars += TextSizeOf(FValues);
  for (const auto& table : FChildValues)
    for (const auto& row : table) FPendingChars += TextSizeOf(row);
}

qsizetype TOneByOneExecutor::TextSizeOf(const std::vector<TParam>& values) {
  qsizetype size = 0;
  for (const TParam& value : values) size += value.TextSize();
  return size;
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
  FPendingChars = 0;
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
  const TChildValues currentChildren = FChildValues;
  const QString currentKey = FChildKey;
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
      FChildValues = record.Children;
      FChildKey = record.ChildKey;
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
        FChildValues = record.Children;
        FChildKey = record.ChildKey;
      FChildKey = record.ChildKey;
      FChildValues = record.Children;
      FChildKey = record.ChildKey;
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
  FChildValues = currentChildren;
  FChildKey = currentKey;
  FPendingCount = 0;
  FPendingChars = 0;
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
  FPendingChars = 0;
  FKeptCount = FWrittenCount;
  AddLost(lost.Numbers, lost.Reason);
}
