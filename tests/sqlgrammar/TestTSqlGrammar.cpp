// SQL Server's statements, parsed by a real T-SQL grammar: the npm package node-sql-parser with
// its dialect "transactsql", run by parse-tsql.js beside this file (CTest installs the package
// first, through scripts/npm-setup.sh). No SQL Server is needed: the SQL Server writer, its
// statement builder, the SQL script writer, the SQL Server catalogue, its table creator and the
// database browser build their statements as text, here for a destination whose names need
// quoting. Every statement must parse as one statement of the expected type, the tables the grammar finds in it must be the destination, and
// the destination's names and the values given must be among the names and text literals it
// finds: a name that closed its brackets early, or a value that left its quotes, shows up as a
// parse error or as a name or a value that is missing.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "access/UConnection.h"
#include "access/UUniScript.h"
#include "app/UQuillmarrow.h"
#include "catalogue/UDBHelper.h"
#include "catalogue/UMsSqlDBDictionary.h"
#include "catalogue/UMsSqlTableCreator.h"
#include "connection/UDBObjectFactory.h"
#include "destination/UDatabaseBrowser.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"
#include "platform/UTextCodec.h"
#include "typing/UTableStruct.h"
#include "writing/UMsSqlWriter.h"
#include "writing/USqlCreator.h"
#include "writing/USqlWriter.h"

namespace {

const QString GrammarFolder = QStringLiteral(QUILLMARROW_SOURCE_DIR "/tests/sqlgrammar");

// Statements the grammar does not know, with the reason. The name in such a statement is checked
// instead by the grammar as the table of "select * from " + that name.
const struct {
  const char* Start;
  const char* Reason;
} NotInGrammar[] = {
    {"SET IDENTITY_INSERT ", "the grammar's SET assigns variables only (SET @v = ...); it has no session options"},
};

// The destination: a schema and a table whose names hold "]", and columns with "]" and a blank,
// non-ASCII letters, a quote, and the placeholder of another column.
const QString Schema = QStringLiteral("sales]eu");
const QString Table = QStringLiteral("O'Brien's [Order Details]");
const QStringList Fields = {QStringLiteral("id"),      QStringLiteral("a]b c"),       QString::fromUtf8("Größe"),
                            QStringLiteral("created"), QStringLiteral("note:p_id_0"), QStringLiteral("it's")};

// What the grammar made of one statement.
struct TParsed {
  bool Ok = false;
  QString Error;
  QString Parsed;  // the statement as the grammar was given it, when it failed
  QStringList Types;
  QList<QStringList> Tables;  // schema (empty when none), table
  QStringList Columns;
  QStringList Objects;  // index and constraint names
  QStringList Strings;
};

// One statement and what must hold for it.
struct TStatement {
  QString What;  // where it comes from, for messages
  QString Sql;
  QString Type;                  // the statement type the grammar must find
  bool NamesDestination = true;  // every table the grammar finds is the destination
  QStringList Columns;           // among the column names the grammar finds
  QStringList Strings;           // among the text literals the grammar finds
  QStringList Objects = {};      // the index and constraint names the grammar finds, exactly
};

QStringList Texts(const QJsonValue& value) {
  QStringList texts;
  for (const QJsonValue& item : value.toArray()) texts.append(item.toString());
  return texts;
}

// Runs the grammar once over all statements. Fails the test (and returns nothing) when node or
// the package cannot be run.
QList<TParsed> ParseTSql(const QStringList& statements) {
  QJsonArray input;
  for (qsizetype i = 0; i < statements.size(); ++i)
    input.append(QJsonObject{{QStringLiteral("id"), QString::number(i)}, {QStringLiteral("sql"), statements[i]}});
  const QString inputFile = MakeTestFolder(QStringLiteral("tsql")) + QStringLiteral("/statements.json");
  WriteBytes(inputFile, QJsonDocument(input).toJson(QJsonDocument::Compact));

  const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
  if (node.isEmpty()) {
    ADD_FAILURE() << "node is not on the PATH; the T-SQL grammar runs on Node.js";
    return {};
  }
  QProcess process;
  process.start(node, {GrammarFolder + QStringLiteral("/parse-tsql.js"), inputFile});
  // A guard against a hung process, not a measure of speed: one parse takes milliseconds.
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    ADD_FAILURE() << "parse-tsql.js failed (are its packages installed? scripts/npm-setup.sh tests/sqlgrammar): "
                  << process.readAllStandardError().toStdString();
    return {};
  }
  QList<TParsed> results;
  for (const QJsonValue& value : QJsonDocument::fromJson(process.readAllStandardOutput()).array()) {
    const QJsonObject entry = value.toObject();
    TParsed parsed;
    parsed.Ok = entry.value(QStringLiteral("ok")).toBool();
    parsed.Error = entry.value(QStringLiteral("error")).toString();
    parsed.Parsed = entry.value(QStringLiteral("parsed")).toString();
    parsed.Types = Texts(entry.value(QStringLiteral("types")));
    for (const QJsonValue& table : entry.value(QStringLiteral("tables")).toArray()) parsed.Tables.append(Texts(table));
    parsed.Columns = Texts(entry.value(QStringLiteral("columns")));
    parsed.Objects = Texts(entry.value(QStringLiteral("objects")));
    parsed.Strings = Texts(entry.value(QStringLiteral("strings")));
    results.append(parsed);
  }
  EXPECT_EQ(results.size(), statements.size());
  return results;
}

const char* NotInGrammarReason(const QString& sql) {
  for (const auto& entry : NotInGrammar)
    if (sql.startsWith(QLatin1String(entry.Start))) return entry.Reason;
  return nullptr;
}

// Parses every statement and checks what must hold for it. A statement the grammar does not know
// must still fail to parse (else it comes off the list), and its name, the text between the listed
// start and the last word, must parse as the destination table.
void ExpectTSql(const QList<TStatement>& statements) {
  QStringList texts;
  for (const TStatement& statement : statements) {
    texts.append(statement.Sql);
    if (NotInGrammarReason(statement.Sql)) {
      const QString name = statement.Sql.section(u' ', 2, -2);
      texts.append(QStringLiteral("select * from ") + name);
    }
  }
  const QList<TParsed> results = ParseTSql(texts);
  if (results.size() != texts.size()) return;
  qsizetype next = 0;
  for (const TStatement& statement : statements) {
    SCOPED_TRACE(statement.What.toStdString() + ": " + statement.Sql.toStdString());
    TParsed parsed = results[next++];
    if (const char* reason = NotInGrammarReason(statement.Sql)) {
      EXPECT_FALSE(parsed.Ok) << "the grammar knows it now; take it off the list (" << reason << ")";
      EXPECT_TRUE(statement.Sql.endsWith(QLatin1String(" ON")) || statement.Sql.endsWith(QLatin1String(" OFF")));
      parsed = results[next++];
      EXPECT_EQ(parsed.Types, QStringList{QStringLiteral("select")}) << parsed.Error.toStdString();
      EXPECT_EQ(parsed.Tables, QList<QStringList>{QStringList({Schema, Table})});
      continue;
    }
    if (!parsed.Ok) {
      ADD_FAILURE() << "does not parse: " << parsed.Error.toStdString() << "\nas given: " << parsed.Parsed.toStdString();
      continue;
    }
    EXPECT_EQ(parsed.Types, QStringList{statement.Type});
    if (statement.NamesDestination) {
      EXPECT_FALSE(parsed.Tables.isEmpty());
      for (const QStringList& table : parsed.Tables) EXPECT_EQ(table, QStringList({Schema, Table}));
    }
    for (const QString& column : statement.Columns) EXPECT_TRUE(parsed.Columns.contains(column)) << column.toStdString();
    for (const QString& text : statement.Strings) EXPECT_TRUE(parsed.Strings.contains(text)) << text.toStdString();
    if (parsed.Types == QStringList{QStringLiteral("create")}) {
      EXPECT_EQ(parsed.Objects, statement.Objects);
    }
  }
}

QString StatementType(const QString& loadType) {
  if (loadType == QStringLiteral("Update")) return QStringLiteral("update");
  if (loadType == QStringLiteral("Upsert")) return QStringLiteral("if");
  return QStringLiteral("insert");
}

class TSqlGrammarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
  }
  void TearDown() override {
    TLog::Finalize();
    TRttiUtil::Reset();
  }

  // The destination as SQL Server's catalogue describes it; id is the update key.
  std::unique_ptr<TDBTableStruct> Destination(const QString& loadType) {
    auto table = std::make_unique<TDBTableStruct>();
    table->SetDBType("MsSql");
    table->Schema = Schema;
    table->TableName = Table;
    table->LoadType = loadType;
    table->UpdateKey = "id";
    table->FieldNames = Fields;
    const char* const dbTypes[] = {"int", "nvarchar(50)", "decimal(10,2)", "datetime", "nvarchar(MAX)", "nvarchar(20)"};
    const TFieldType types[] = {ftInteger, ftWideString, ftBCD, ftDateTime, ftWideMemo, ftWideString};
    for (int i = 0; i < Fields.size(); ++i) {
      table->FieldDBTypes.AddPair(Fields[i], dbTypes[i]);
      table->FieldTypes.Set(Fields[i], types[i]);
    }
    return table;
  }
};

}  // namespace

TEST_F(TSqlGrammarTest, TheSqlServerWritersStatementsForEveryLoadType) {
  QList<TStatement> statements;
  for (const QString loadType : {"Append", "Replace", "Update", "Upsert"}) {
    auto table = Destination(loadType);
    TMsSqlWriter writer;
    writer.SetTableStruct(table.get());
    // The statement the executor prepares and runs once per record.
    statements.append({loadType, writer.SqlCreator()->CreateSql(), StatementType(loadType), true, Fields, {}});
    if (loadType != QStringLiteral("Replace")) continue;
    statements.append({"truncate", writer.SqlCreator()->TruncateSql(), "truncate", true, {}, {}});
    statements.append({"delete", writer.SqlCreator()->DeleteSql(), "delete", true, {}, {}});
    statements.append({"identity insert on", writer.IdentityInsertSql(true), {}, true, {}, {}});
    statements.append({"identity insert off", writer.IdentityInsertSql(false), {}, true, {}, {}});
    statements.append({"identity columns", writer.IdentityColumnsSql(), "select", false, {}, {Schema, Table}});
    statements.append({"identity property", writer.IdentityPropertySql(), "select", false, {}, {Schema, Table}});
    statements.append({"transaction state", TMsSqlWriter::TransactionStateSql(), "select", false, {}, {}});
  }
  ExpectTSql(statements);
}

TEST_F(TSqlGrammarTest, TheSqlScriptWritersStatementsWithTheirValues) {
  // Texts that would end a literal or a name, or that hold another field's placeholder.
  const QString breaking = QStringLiteral("Bob's ]; drop table x; --");
  const QString placeholder = QStringLiteral(":p_id_0 [x]]");
  const QList<QStringList> rows = {{"1", breaking, "12.5", "2020-01-31 10:11:12", placeholder, "it's"},
                                   {"2", "null", "", "", "", "N/A"}};
  const QString folder = MakeTestFolder("script");
  QList<TStatement> statements;
  for (const QString loadType : {"Append", "Replace", "Update", "Upsert"}) {
    auto table = Destination(loadType);
    TSqlWriter writer;
    writer.SetFileName(folder + "/" + loadType + ".sql");
    writer.SetTableStruct(table.get());
    writer.BeforeWork();
    for (const QStringList& row : rows) {
      writer.StartRecord();
      for (int i = 0; i < row.size(); ++i) writer.SetValue(i, row[i]);
      writer.Write();
    }
    writer.AfterWork();
    // Split as the program runs a script on SQL Server.
    const QString script = TTextCodec::Decode(ReadBytes(writer.ExpandedFileName()), TTextEncoding::Utf16LE);
    QStringList parts = TUniScript::SplitStatements(script, true, true);
    if (loadType == QStringLiteral("Replace"))
      statements.append({"script delete", parts.takeFirst(), "delete", true, {}, {}});
    ASSERT_EQ(parts.size(), rows.size()) << script.toStdString();
    const QString type = StatementType(loadType);
    statements.append({"script " + loadType, parts[0], type, true, Fields, {breaking, placeholder, "it's"}});
    statements.append({"script " + loadType + " with nulls", parts[1], type, true, Fields, {"N/A"}});
  }
  ExpectTSql(statements);
}

TEST_F(TSqlGrammarTest, TheSqlServerCataloguesStatements) {
  TConnection connection("SQL Server");
  TMsSqlDBDictionary dictionary;
  dictionary.SetConnection(&connection);
  const TDBHelper& helper = *dictionary.Helper();
  const QStringList names = {Schema, Table};
  ExpectTSql({
      {"schemas", dictionary.SchemasSql(), "select", false, {}, {"db_"}},
      {"field types", dictionary.FieldTypesSql(Schema, Table), "select", false, {}, names},
      {"columns", dictionary.ColumnsSql(Schema, Table), "select", false, {}, names},
      {"indexes", dictionary.IndexesSql(Schema, Table), "select", false, {}, names},
      {"identity", dictionary.IdentitySql(Schema, Table), "select", false, {}, names},
      {"server version", TUniDBDictionary::ServerVersionSql(), "select", false, {}, {}},
      {"databases", TUniDBDictionary::DatabasesSql(), "select", false, {}, {}},
      // The field names of a table are read from an empty result.
      {"field names", dictionary.GetSelectAllSql(Schema, Table) + " where 1=0", "select", true, {}, {}},
      {"count", dictionary.GetCountSql(Schema, Table), "select", true, {}, {}},
      {"drop", dictionary.GetDropTableSql(Schema, Table), "drop", true, {}, {}},
      {"first rows", helper.LimitRows(dictionary.GetSelectAllSql(Schema, Table), 10), "select", true, {}, {}},
      {"connection test", helper.GetTestSql(), "select", false, {}, {}},
  });
}

TEST_F(TSqlGrammarTest, TheDatabaseBrowsersStatements) {
  TDBObjectFactory factory("MsSql");
  TDatabaseBrowser browser;
  browser.SetFactory(&factory);
  ExpectTSql({
      {"browser select", browser.SelectSql(Schema, Table), "select", true, {}, {}},
      {"browser first rows", browser.FirstRowsSql(Schema, Table), "select", true, {}, {}},
      {"browser count", browser.CountSql(Schema, Table), "select", true, {}, {}},
      {"browser drop", browser.DropTableSql(Schema, Table), "drop", true, {}, {}},
  });
}

TEST_F(TSqlGrammarTest, TheSqlServerTableCreatorsStatements) {
  // Defaults and index names that would end a literal or a name, or start a new statement.
  const QString breaking = QStringLiteral("Bob's ]; drop table x; --");
  const QStringList types = {"int", "nvarchar(50)", "decimal(18, 2)", "datetime", "nvarchar(MAX)", "varchar(255)"};
  TTableInfo info(Schema, Table);
  info.FieldNames = Fields;
  for (int i = 0; i < Fields.size(); ++i) {
    info.FieldTypes.AddPair(Fields[i], types[i]);
    info.PrimaryKeys.AddPair(Fields[i], i < 2 ? "-1" : "0");
    info.DefaultValues.AddPair(Fields[i], i == 5 ? breaking : QString());
  }
  info.AutoIncs.AddPair("id", "-1");
  const struct {
    const char* Name;
    QString Columns;
    bool Unique;
  } indexes[] = {{"ix_created", Fields[3], false},
                 {"x]; drop table y; --", Fields[2] + "," + Fields[5], true},
                 {"order", Fields[4], false}};
  for (const auto& index : indexes) {
    info.IndexColumns.AddPair(index.Name, index.Columns);
    info.IndexTypes.AddPair(index.Name, index.Unique ? "UNIQUE" : "NON_UNIQUE");
  }
  TMsSqlTableCreator creator;
  creator.SetTableInfo(&info);
  creator.BuildSql();
  ASSERT_EQ(creator.IndexSqls().size(), 3);
  // The names as SQL Server reads them: blanks removed, and bracketed where they need it.
  const QString constraint = "pk_O'Brien's[OrderDetails]";
  ExpectTSql({{"create table", creator.CreateSql(), "create", true, Fields, {breaking}, {constraint}},
              {"create index", creator.IndexSqls()[0], "create", true, {Fields[3]}, {}, {"ix_created"}},
              {"create unique index", creator.IndexSqls()[1], "create", true, {Fields[2], Fields[5]}, {},
               {"x];droptabley;--"}},
              {"create index on a reserved word", creator.IndexSqls()[2], "create", true, {Fields[4]}, {}, {"order"}}});

  // A table without a key: no constraint, the last column line without its comma.
  info.PrimaryKeys.Clear();
  info.AutoIncs.Clear();
  creator.BuildSql();
  ExpectTSql({{"create table without key", creator.CreateSql(), "create", true, Fields, {breaking}, {}}});
}
