/*
 * Wraps a real SQLite file or a private PostgreSQL schema as a writer's destination and drives
 * writers over rows the way the conversion loop does. The constructor connects through the kind's
 * object factory, and on PostgreSQL it creates a uniquely named schema that the destructor drops.
 * Table, Structure and Writer use that schema and connection. LoadRows calls BeforeWork, then
 * StartRecord, SetValue and Write for each row, then AfterWork. After every row and after
 * AfterWork it collects the writer's lost records and maps them back to row positions.
 */
#include "WriterTestSupport.h"

#include "TestDatabase.h"
#include "TestSupport.h"
#include "access/UUniQuery.h"
#include "platform/UException.h"
#include "platform/ULogger.h"

// The ODBC kinds fold into their base kind, so the factory and IsPostgres only ever see "Sqlite"
// or "Postgres"; the kind as given only picks the driver below.
TWriterDestination::TWriterDestination(const QString& kind)
    : FKind(kind == QStringLiteral("SqliteOdbc")     ? QStringLiteral("Sqlite")
            : kind == QStringLiteral("PostgresOdbc") ? QStringLiteral("Postgres")
                                                     : kind) {
  FFactory = std::make_unique<TDBObjectFactory>(FKind);
  TConnection& connection = *FFactory->GetConnection();
  // The driver is set on the factory's connection before Connect, so the ODBC variant is the one
  // that connects.
  if (kind == QStringLiteral("SqliteOdbc")) connection.SetDriver(QStringLiteral("SQLite3"));
  if (kind == QStringLiteral("PostgresOdbc")) connection.SetDriver(QStringLiteral("PostgreSQL Unicode"));
  if (IsPostgres()) {
    const auto server = PgTestServer();
    connection.SetServer(server->Host);
    connection.SetPort(server->Port);
    connection.SetUsername(server->User);
    connection.SetPassword(server->Password);
    connection.SetDatabase(server->Database);
    connection.Connect();
    // A fresh schema per destination keeps tables of the same name from different tests apart on
    // the shared server; Table() prefixes names with it.
    FSchema = UniqueName("w");
    Exec("create schema " + FSchema);
  } else {
    // On SQLite FSchema stays empty, so Table() returns bare names and the destructor drops
    // nothing.
    connection.SetDatabase(MakeTestFolder("writer-db") + "/dest.db");
    connection.Connect();
  }
}

TWriterDestination::~TWriterDestination() {
  if (!FSchema.isEmpty()) {
    try {
      TConnection& connection = Connection();
      // Rolling back first lets the drop run even when a test left a transaction open, since
      // PostgreSQL refuses commands inside a failed transaction.
      if (connection.InTransaction()) connection.Rollback();
      connection.ExecSQL("drop schema " + FSchema + " cascade");
    } catch (const std::exception& error) {
      // The error is recorded as a test failure rather than thrown, because the destructor must
      // not throw.
      ADD_FAILURE() << "schema left behind: " << error.what();
    }
  }
}

void TWriterDestination::Exec(const QString& sql) { Connection().ExecSQL(sql); }

QStringList TWriterDestination::Rows(const QString& sql) {
  TUniQuery query(&Connection());
  query.SetSQL(sql);
  query.Open();
  QStringList rows;
  while (!query.Eof()) {
    QStringList fields;
    for (int i = 0; i < query.FieldCount(); ++i)
      fields.append(query.Fields(i).IsNull() ? QStringLiteral("<null>") : query.Fields(i).AsString());
    rows.append(fields.join(u'|'));
    query.Next();
  }
  return rows;
}

// QStringList::value gives an empty QString when the statement returns no row.
QString TWriterDestination::Value(const QString& sql) { return Rows(sql).value(0); }

std::unique_ptr<TDBTableStruct> TWriterDestination::Structure(const QString& table, const QString& loadType,
                                                              const QString& key, const QStringList& fields) {
  auto structure = std::make_unique<TDBTableStruct>();
  structure->SetFactory(FFactory.get());
  structure->Schema = FSchema;
  structure->TableName = table;
  structure->LoadType = loadType;
  structure->UpdateKey = key;
  // FillStruct reads the columns from the catalogue first; the optional field list is applied
  // after it, to narrow the fields in use.
  structure->FillStruct();
  if (!fields.isEmpty()) structure->SetFieldNames(fields);
  return structure;
}

std::unique_ptr<TDBWriter> TWriterDestination::Writer(TDBTableStruct& structure) {
  // The writer comes from the convert factory bound to this connection, so it writes to the same
  // database the test reads back.
  TDBConvertObjectFactory convert;
  convert.SetConnection(&Connection());
  auto writer = convert.CreateWriter();
  writer->SetTableStruct(&structure);
  return writer;
}

TLoadResult LoadRows(TDataWriter& writer, const QList<QStringList>& rows) {
  TLoadResult result;
  // Lost records are reported by writer number, not by row, so this map turns them back into
  // positions; an unknown number maps to -1.
  QMap<int, int> rowOfNumber;  // the row of every record the writer accepted, by its number
  // Runs after each row and again after AfterWork, so refusals a batch writer reports late are
  // still counted against the right row.
  const auto takeLost = [&] {
    for (const TLostRecord& lost : writer.TakeLostRecords()) {
      // A record a batch writer refused later fails as if its Write had thrown.
      if (lost.Kind == TLostKind::Refused) {
        if (!lost.LogLine.isEmpty()) TLog::GetLogger().Error(lost.LogLine);
        // Refused records land in Failures by row, like a thrown Write; Unwritten ones go to the
        // row list; all others stay in Lost keyed by writer number.
        result.Failures.insert(rowOfNumber.value(lost.Number, -1), lost.Reason);
      }
      else if (lost.Kind == TLostKind::Unwritten)
        result.Unwritten.append(rowOfNumber.value(lost.Number, -1));
      else
        result.Lost.insert(lost.Number, lost.Reason);
    }
  };
  // BeforeWork sits outside any try, so its exception leaves LoadRows.
  writer.BeforeWork();
  for (qsizetype r = 0; r < rows.size(); ++r) {
    writer.StartRecord();
    try {
      for (qsizetype i = 0; i < rows[r].size(); ++i) writer.SetValue(int(i), rows[r][i]);
      writer.Write();
      // The count just after a successful Write, less one, is this record's number; for example,
      // if rows 0 and 2 were accepted as numbers 0 and 1, a later refusal of number 1 maps to row
      // 2.
      rowOfNumber.insert(writer.WrittenRecordCount() - 1, int(r));
    } catch (const std::exception& error) {
      result.Failures.insert(int(r), ExceptionMessage(error));
    }
    takeLost();
  }
  try {
    // An AfterWork error is kept apart from the row failures, and the lost records are still
    // collected afterwards.
    writer.AfterWork();
  } catch (const std::exception& error) {
    result.AfterWorkError = ExceptionMessage(error);
  }
  takeLost();
  return result;
}
