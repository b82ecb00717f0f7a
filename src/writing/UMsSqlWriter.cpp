/*
 * Adapts the generic database writer to SQL Server. CheckBeforeWork refuses any table that has a
 * timestamp column. BeforeWrite finds identity columns through two catalogue queries and, when a
 * destination field is one, switches IDENTITY_INSERT on; AfterWrite switches it off again, using
 * the same FIdentityInsert flag. Failures of either switch or either lookup are only logged at
 * debug level. ProbeTransaction reads XACT_STATE so the executor can tell whether a failed
 * statement left the transaction usable.
 */
#include "writing/UMsSqlWriter.h"

#include "access/UUniQuery.h"
#include "catalogue/UDBHelper.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "typing/UTableStruct.h"
#include "writing/USqlCreator.h"

QString TMsSqlWriter::IdentityInsertSql(bool on) const {
  return QStringLiteral("SET IDENTITY_INSERT ") + SqlCreator()->QualifiedTableName() + u' ' +
         (on ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

// The names go into the statements as text literals, quotes doubled, so that a name holding a
// quote cannot change the statement. The server resolves the object of a column by the schema
// and table named in the row, each through QUOTENAME: object_id of the bare table name would look
// in the default schema only, and would read a name holding "." or "]" as another name.
QString TMsSqlWriter::IdentityColumnsSql() const {
  const TDBHelper& helper = *SqlCreator()->Helper();
  return QStringLiteral(
             "select c.name as column_name from sys.objects o inner join SYS.IDENTITY_COLUMNS c on o.object_id = "
             "c.object_id join sys.schemas s on s.schema_id = o.schema_id and s.name='") +
         helper.QuoteString(TableStruct()->Schema) + QStringLiteral("' ") + QStringLiteral("and o.name='") +
         helper.QuoteString(TableStruct()->TableName) + u'\'';
}

QString TMsSqlWriter::IdentityPropertySql() const {
  const TDBHelper& helper = *SqlCreator()->Helper();
  return QStringLiteral("select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS where TABLE_SCHEMA = '") +
         helper.QuoteString(TableStruct()->Schema) + QStringLiteral("' ") + QStringLiteral("and TABLE_NAME='") +
         helper.QuoteString(TableStruct()->TableName) + QStringLiteral("' ") +
         QStringLiteral("and COLUMNPROPERTY(object_id(QUOTENAME(TABLE_SCHEMA) + '.' + QUOTENAME(TABLE_NAME)), "
                        "COLUMN_NAME, 'IsIdentity') = 1 ");
}

void TMsSqlWriter::WriteStrategy() { FStrategy = OneByOne; }

void TMsSqlWriter::CheckBeforeWork() {
  if (SqlCreator()->HasFieldOfDBType(QStringLiteral("timestamp"))) {
    FSkip = true;
    throw Exception(QStringLiteral("Cannot insert an explicit value into a timestamp column."));
  }
}

void TMsSqlWriter::DetectIdentifyField() {
  // Reset first, so a table without identity columns never keeps the flag from an earlier call.
  FIdentityInsert = false;
  QStringList identities;
  // Both catalogue queries are run and their answers merged. A query that fails is logged and
  // skipped, so the other can still find the identity columns.
  for (const QString& sql : {IdentityColumnsSql(), IdentityPropertySql()}) {
    try {
      TUniQuery& query = *Query();
      query.SetSQL(sql);
      query.Open();
      while (!query.Eof()) {
        // Names are upper-cased and kept once each. A column found by both queries counts once,
        // and case differences with FieldNames do not matter.
        const QString name = query.Fields(0).AsString().toUpper();
        if (!identities.contains(name)) identities.append(name);
        query.Next();
      }
      query.Close();
    } catch (const std::exception& error) {
      TLog::GetLogger().Debug(QStringLiteral("DetectIdentifyField: ") + ExceptionMessage(error));
    }
  }
  for (const QString& field : FieldNames())
    if (identities.contains(field.toUpper())) FIdentityInsert = true;
}

void TMsSqlWriter::BeforeWrite() {
  DetectIdentifyField();
  if (!FIdentityInsert) return;
  try {
    RunSql(IdentityInsertSql(true));
  } catch (const std::exception& error) {
    TLog::GetLogger().Debug(QStringLiteral("TMsSqlWriter.BeforeWrite: ") + ExceptionMessage(error));
  }
}

void TMsSqlWriter::AfterWrite() {
  // This only undoes what BeforeWrite did, since the flag still holds that run's detection result.
  if (!FIdentityInsert) return;
  try {
    RunSql(IdentityInsertSql(false));
  } catch (const std::exception& error) {
    TLog::GetLogger().Debug(QStringLiteral("TMsSqlWriter.AfterWrite: ") + ExceptionMessage(error));
  }
}

TTransactionState TMsSqlWriter::ProbeTransaction() {
  TUniQuery probe(Connection());
  probe.SetSQL(TransactionStateSql());
  probe.Open();
  // A result with no row reads as 0, which means rolled back. For example, XACT_STATE -1 gives
  // Aborted and 1 gives Alive.
  const qint64 state = probe.Eof() ? 0 : probe.Fields(0).AsLargeInt();
  probe.Close();
  if (state == 1) return TTransactionState::Alive;
  return state == 0 ? TTransactionState::RolledBack : TTransactionState::Aborted;
}
