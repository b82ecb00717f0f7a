// The table creators of the three kinds. SQL Server's statements are compared as text (there is
// no SQL Server here); SQLite's and PostgreSQL's run on the real databases, and the tables they
// made are read back through the kind's catalogue.

#include <QRegularExpression>
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "access/UConnection.h"
#include "access/UUniQuery.h"
#include "access/UUniSqlExecutor.h"
#include "app/UQuillmarrow.h"
#include "catalogue/UDBHelper.h"
#include "catalogue/UMsSqlTableCreator.h"
#include "catalogue/UPostgresDBDictionary.h"
#include "catalogue/UPostgresTableCreator.h"
#include "catalogue/USqliteDBDictionary.h"
#include "catalogue/USqliteTableCreator.h"
#include "connection/UDBObjectFactory.h"
#include "platform/UAppSettings.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"
#include "writing/UDataWriter.h"

namespace {

// One column of a description; Flags holds N (not null), P (primary key), A (auto-increment).
struct TColumn {
  // Name is kept as entered; it may hold blanks, quotes or a duplicate, which the creators clean
  // or rename.
  QString Name;
  QString Type;
  // Letters are found with contains, so their order does not matter and any other letter is
  // ignored.
  QString Flags;
  // An empty Default produces no DEFAULT clause in any of the statements checked below.
  QString Default;
};

struct TIndex {
  QString Name;
  // Columns is a comma list as the dialog gives it, with blanks after commas allowed; the creators
  // write each column quoted and drop the blanks.
  QString Columns;
  bool Unique = false;
};

// The description as the create-table dialog hands it over: every flag of every column, "-1" or "0".
std::unique_ptr<TTableInfo> Describe(const QString& schema, const QString& table, const QList<TColumn>& columns,
                                     const QList<TIndex>& indexes = {}) {
  // Each column goes into every list, duplicates included, so a later lookup by a renamed column's
  // new name finds nothing.
  auto info = std::make_unique<TTableInfo>(schema, table);
  // "-1" and "0" are also the strings the dictionaries read back for flags, so a description and a
  // read-back compare line by line.
  const auto flag = [](const TColumn& column, QChar letter) {
    return column.Flags.contains(letter) ? QStringLiteral("-1") : QStringLiteral("0");
  };
  for (const TColumn& column : columns) {
    info->FieldNames.append(column.Name);
    info->FieldTypes.AddPair(column.Name, column.Type);
    info->NotNulls.AddPair(column.Name, flag(column, u'N'));
    info->PrimaryKeys.AddPair(column.Name, flag(column, u'P'));
    info->AutoIncs.AddPair(column.Name, flag(column, u'A'));
    info->DefaultValues.AddPair(column.Name, column.Default);
  }
  for (const TIndex& index : indexes) {
    info->IndexColumns.AddPair(index.Name, index.Columns);
    // UNIQUE and NON_UNIQUE are the same words the dictionaries put into IndexTypes.
    info->IndexTypes.AddPair(index.Name, index.Unique ? QStringLiteral("UNIQUE") : QStringLiteral("NON_UNIQUE"));
  }
  return info;
}

// Opens the statement and collects column 0 of each row as a string until Eof; an empty result
// gives an empty list.
QStringList FirstColumn(TConnection* connection, const QString& sql) {
  TUniQuery query(connection);
  query.SetSQL(sql);
  query.Open();
  QStringList values;
  for (; !query.Eof(); query.Next()) values.append(query.Fields(0).AsString());
  return values;
}

class TableCreatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
  }
  void TearDown() override {
    // Dropping the test's schema with cascade removes every table it made, even when an ASSERT
    // ended the test early; tests that never call ConnectPostgres leave Postgres null and skip
    // this.
    if (Postgres && !Schema.isEmpty()) Postgres->ExecSQL("drop schema " + Schema + " cascade");
    // Settings go back to their defaults so a config written by one test, such as
    // DefaultFieldType, does not reach the next.
    TAppSettings::Current() = TAppSettings();
    TLog::Finalize();
    TRttiUtil::Reset();
  }

  // The kind's creator as the program makes it, with an executor on the connection.
  std::unique_ptr<TTableCreator> Creator(const QString& kind, TConnection* connection = nullptr) {
    // These tests use two spellings of each kind, such as "SQL Server" and "MsSql"; the statements
    // expected from "MsSql" are SQL Server's.
    auto creator = TDBObjectFactory::CreateTableCreator(kind);
    // Without a connection the creator can only build statements; Execute needs the executor set
    // here.
    if (connection) {
      // Executor is a single fixture member, so each call with a connection re-points it, and
      // every creator in a test shares it.
      Executor.SetConnection(connection);
      creator->SetExecutor(&Executor);
    }
    return creator;
  }

  // A new SQLite file for the test.
  std::unique_ptr<TConnection> Sqlite() { return ConnectSqliteFile(MakeTestFolder("creator") + "/c.db"); }
  // The PostgreSQL test server with a schema of the test's own.
  void ConnectPostgres() {
    // ConnectPostgres sets both Postgres and Schema, and TearDown needs both to drop the schema.
    Postgres = ConnectPgTestServer();
    Schema = UniqueName("creator");
    Postgres->ExecSQL("create schema " + Schema);
  }

  TUniSqlExecutor Executor;
  std::unique_ptr<TConnection> Postgres;
  QString Schema;
};

// The lines of a create statement are separated by CR LF, and GetSql ends each statement with it.
const QString CrLf = "\r\n";

}  // namespace

// ---------------------------------------------------------------------------------------------
// The classes and their lists

TEST_F(TableCreatorTest, TheFactoryMakesEachKindsCreatorReadyToUse) {
  const struct {
    const char* Kind;
    const char* ClassName;
    const char* DefaultType;
    QStringList TypeModes;
    int MaxTable;
    int MaxField;
  } kinds[] = {
      {"SQL Server", "TMsSqlTableCreator", "nvarchar(255)", {"nvarchar(255)", "[n]text, [n]varchar(max)"}, 255, 128},
      {"SQLite", "TSqliteTableCreator", "TEXT", {"text"}, 255, 255},
      {"PostgreSQL", "TPostgresTableCreator", "varchar(255)", {"varchar(255)", "text"}, 63, 63},
  };
  for (const auto& c : kinds) {
    SCOPED_TRACE(c.Kind);
    const auto creator = TDBObjectFactory::CreateTableCreator(c.Kind);
    // typeid on a reference to the polymorphic base gives the dynamic type, so the check names the
    // class the factory really built.
    const TTableCreator& real = *creator;
    EXPECT_EQ(TRttiUtil::ClassName(typeid(real)), c.ClassName);
    EXPECT_NE(creator->DBHelper(), nullptr);
    // The default type is always one of the offered types; only SQLite's mode choice "text"
    // differs from its default "TEXT" in case.
    EXPECT_EQ(creator->DefaultType(), c.DefaultType);
    EXPECT_TRUE(creator->FieldTypeList().contains(c.DefaultType));
    EXPECT_EQ(creator->TypeModeChoices(), c.TypeModes);
    // SQL Server allows 255 characters for tables and 128 for fields; PostgreSQL allows 63 for
    // both, counted in UTF-8 bytes as the validation test shows.
    EXPECT_EQ(creator->GetMaxTableNameLength(), c.MaxTable);
    EXPECT_EQ(creator->GetMaxFieldNameLength(), c.MaxField);
    EXPECT_TRUE(creator->SupportsAutoInc());
    EXPECT_TRUE(creator->SupportsDefaultValue());
    EXPECT_TRUE(creator->SupportsNotNull());
    EXPECT_TRUE(creator->SupportsIndexes());
    EXPECT_EQ(creator->QuoteChars(), QStringList({"\"", "[", "]"}));
    // Invalid characters are removed from names, and replaceable ones become "_"; the Validate
    // methods report both kinds, but not quote characters or the full-width parentheses.
    EXPECT_EQ(creator->InvalidChars(), QStringList({"(", ")", "'", "#", "$"}));
    EXPECT_EQ(creator->ReplaceChars(),
              QStringList({" ", "\t", "|", "/", ".", ",", ";", ":", "-", "+", "<br/>", "<br>"}));
    EXPECT_EQ(creator->WideReplaceChars(), QStringList({QString::fromUtf8("（"), QString::fromUtf8("）")}));
  }
  // CreateObjectAs makes the class by its unit-qualified name and then casts it; a table creator
  // is no TDBWriter, so the call throws, naming the real type.
  try {
    TRttiUtil::CreateObjectAs<TDBWriter>("UMsSqlTableCreator.TMsSqlTableCreator");
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Cast Error: TObject to TDBWriter, Real type: TMsSqlTableCreator");
  }
}

TEST_F(TableCreatorTest, SqlServerOffersTheDesignsTypesAndKeepsLargeObjectsOutOfKeys) {
  const auto creator = Creator("MsSql");
  // The list is compared whole and in order, so adding or moving a type breaks this check.
  EXPECT_EQ(creator->FieldTypeList(),
            QStringList({"bigint", "binary(50)", "bit", "char(255)", "datetime", "decimal(18, 2)", "float", "image",
                         "int", "money", "nchar(255)", "ntext", "numeric(18, 2)", "nvarchar(255)", "nvarchar(MAX)",
                         "real", "smalldatetime", "smallint", "smallmoney", "sql_variant", "text", "timestamp",
                         "tinyint", "uniqueidentifier", "varbinary(50)", "varbinary(MAX)", "varchar(255)",
                         "varchar(MAX)", "xml"}));
  // NoKeyTypes mixes bare names such as binary with full ones such as varchar(MAX).
  EXPECT_EQ(creator->NoKeyTypes(), QStringList({"binary", "image", "sql_variant", "text", "ntext", "varbinary", "xml",
                                                "varchar(MAX)", "nvarchar(MAX)"}));
  const struct {
    const char* Type;
    bool NoKey;
  } types[] = {{"varchar(MAX)", true}, {"VARCHAR(max)", true}, {"NText", true},       {"binary", true},
               {"binary(50)", false},  {"varbinary(50)", false}, {"nvarchar(255)", false}, {"int", false}};
  // Matching ignores case (VARCHAR(max), NText) but takes the whole type, so binary(50) and
  // varbinary(50) are not matched by binary or varbinary.
  for (const auto& t : types) EXPECT_EQ(creator->IsNoKeyType(t.Type), t.NoKey) << t.Type;
}

TEST_F(TableCreatorTest, TheDefaultFieldTypeOfConfigIniReplacesTheDefaultTypeButNotTheTypeModes) {
  // DefaultFieldType in the [DBImport] section is written and loaded before the creator is made;
  // TearDown restores the default settings.
  WriteBytes(TAppSettings::ConfigFileName(), "[DBImport]\r\nDefaultFieldType=nvarchar(100)\r\n");
  TAppSettings::Load();
  const auto creator = Creator("MsSql");
  EXPECT_EQ(creator->DefaultType(), "nvarchar(100)");
  EXPECT_EQ(creator->TypeModeChoices(), QStringList({"nvarchar(255)", "[n]text, [n]varchar(max)"}));
  // A column with an empty type takes DefaultType, here nvarchar(100), not the first type mode.
  const auto info = Describe("dbo", "t", {{"a", "", "", ""}});
  creator->SetTableInfo(info.get());
  creator->BuildSql();
  EXPECT_EQ(creator->CreateSql(), "create table [dbo].[t] (\r\n[a] nvarchar(100)\r\n)");
}

// ---------------------------------------------------------------------------------------------
// Names: cleaning and checks

TEST_F(TableCreatorTest, ProposedNamesAreCleanedAndCutToTheKindsLimit) {
  const auto msSql = Creator("MsSql");
  const auto postgres = Creator("Postgres");
  const QString e31 = QString(31, QChar(0xE9));  // "é": two bytes of UTF-8 each
  const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
  const struct {
    const TTableCreator* Creator;
    bool Table;
    QString Name;
    QString Normalized;
  } cases[] = {
      {msSql.get(), true, "my data (2019).json", "my_data_2019_json"},
      {msSql.get(), true, " \"[Sales]\" ", "Sales"},
      {msSql.get(), false, "it's #1 $ ", "its_1_"},
      {msSql.get(), false, "a\tb|c/d,e;f:g-h+i", "a_b_c_d_e_f_g_h_i"},
      {msSql.get(), false, QString::fromUtf8("Menge（kg）"), "Menge_kg_"},
      {msSql.get(), false, "x<br>y", "x_y"},
      // "/" is replaced before "<br/>" is looked for.
      {msSql.get(), false, "x<br/>y", "x<br_>y"},
      {msSql.get(), true, QString(300, 'T'), QString(255, 'T')},
      {msSql.get(), false, QString(200, 'f'), QString(128, 'f')},
      // A character of two code units is never cut in half.
      {msSql.get(), false, QString(127, 'f') + smiley, QString(127, 'f')},
      {postgres.get(), true, QString(40, QChar(0xE9)), e31},
      {postgres.get(), false, QString(62, 'f') + QChar(0xE9), QString(62, 'f')},
      {postgres.get(), false, smiley.repeated(16), smiley.repeated(15)},
      {postgres.get(), false, QString(63, 'f'), QString(63, 'f')},
  };
  // Names are trimmed first, then invalid characters dropped, then replaceable ones turned into
  // "_": "it's #1 $ " loses its last blank, then ' # and $, leaving "its 1 " and so its_1_; "
  // \"[Sales]\" " loses its outer blanks before they could become "_".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    // PostgreSQL cuts by bytes: 40 é are 80 bytes and become 31 é, 62 bytes, because a 32nd would
    // make 64; 62 f plus é would be 64 bytes, so the é goes; 63 f fit exactly.
    EXPECT_EQ(c.Table ? c.Creator->NormalizeTableName(c.Name) : c.Creator->NormalizeFieldName(c.Name), c.Normalized);
  }
}

// SQL Server counts characters and PostgreSQL counts UTF-8 bytes: 32 é are 64 bytes and rejected,
// while 31 é plus x are 63 and pass.
TEST_F(TableCreatorTest, EnteredNamesAreCheckedForLengthAndCharacters) {
  const auto msSql = Creator("MsSql");
  const auto postgres = Creator("Postgres");
  const struct {
    const TTableCreator* Creator;
    char What;  // T table, F field, I index
    QString Name;
    QString Message;
  } cases[] = {
      {msSql.get(), 'F', QString(129, 'f'), "Field Name length can not > 128."},
      {msSql.get(), 'F', QString(128, 'f'), ""},
      {msSql.get(), 'I', QString(129, 'i'), "Index Name length can not > 128."},
      {msSql.get(), 'T', QString(256, 't'), "Table Name length can not > 255."},
      {msSql.get(), 'T', QString(255, 't'), ""},
      // Every character found, each followed by a blank, invalid ones first, then one more blank.
      {msSql.get(), 'T', "a-b (c)", "Table Name can not contain char \" ( )   -  \"."},
      {msSql.get(), 'F', "it's", "Field Name can not contain char \" '  \"."},
      {msSql.get(), 'I', "ix;x", "Index Name can not contain char \" ;  \"."},
      // Quote characters and full-width parentheses are cleaned away, not reported.
      {msSql.get(), 'I', QString::fromUtf8("[ix]\"（）"), ""},
      {postgres.get(), 'F', QString(32, QChar(0xE9)), "Field Name length can not > 63."},
      {postgres.get(), 'F', QString(31, QChar(0xE9)) + "x", ""},
      {postgres.get(), 'T', QString(64, 't'), "Table Name length can not > 63."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    const QString message = c.What == 'T'   ? c.Creator->ValidateTableName(c.Name)
                            : c.What == 'F' ? c.Creator->ValidateFieldName(c.Name)
                                            : c.Creator->ValidateIndexName(c.Name);
    // An empty message means the name passes.
    EXPECT_EQ(message, c.Message);
  }
}

// ---------------------------------------------------------------------------------------------
// SQL Server: the statements as text

TEST_F(TableCreatorTest, SqlServerWritesTheWorkedExampleExactly) {
  const auto creator = Creator("MsSql");
  const auto info = Describe("dbo", "orders",
                             {{"id", "int", "PA", ""},
                              {"name", "nvarchar(255)", "", ""},
                              {"note", "varchar(MAX)", "", "x"}});
  creator->SetTableInfo(info.get());
  creator->BuildSql();
  // id with P and A gets "not null", two blanks and IDENTITY; the key becomes the named constraint
  // pk_orders after the columns; a default is quoted and followed by a blank before the comma.
  EXPECT_EQ(creator->CreateSql(),
            "create table [dbo].[orders] (\r\n"
            "[id] int not null  IDENTITY,\r\n"
            "[name] nvarchar(255),\r\n"
            "[note] varchar(MAX) DEFAULT 'x' ,\r\n"
            "CONSTRAINT pk_orders PRIMARY KEY([id])\r\n"
            ")");
  // With no index the statement list is empty, and GetSql is the create statement plus one CR LF.
  EXPECT_TRUE(creator->IndexSqls().isEmpty());
  EXPECT_EQ(creator->GetSql(), creator->CreateSql() + CrLf);
}

TEST_F(TableCreatorTest, SqlServerWritesNotNullOnlyForKeysAndSingleColumnUniqueIndexes) {
  const auto creator = Creator("MsSql");
  // a is marked not null but is no key; c and d are unique only together; b is unique alone.
  const auto info = Describe("dbo", "t",
                             {{"a", "int", "N", ""}, {"c", "int", "", ""}, {"d", "int", "", ""}, {"e", "", "", "it's"},
                              {"b", "nvarchar(20)", "", ""}},
                             {{"ux_b", "b", true}, {"ux_cd", "c,d", true}, {"ix e.f", "e", false}});
  creator->SetTableInfo(info.get());
  creator->BuildSql();
  // BuildSql rewrites the NotNulls of the description it was handed: a loses its N, b gains not
  // null as the only column of a unique index, and only b=-1 remains.
  EXPECT_EQ(info->NotNulls.Lines(), QStringList({"b=-1"}));
  // No key: no constraint, and the last line loses its comma (its trailing blank stays).
  EXPECT_EQ(creator->CreateSql(),
            "create table [dbo].[t] (\r\n"
            "[a] int,\r\n"
            "[c] int,\r\n"
            "[d] int,\r\n"
            "[e] nvarchar(255) DEFAULT 'it''s' ,\r\n"
            "[b] nvarchar(20) not null \r\n"
            ")");
  // Each unique index is its own statement, even over two columns; "ix e.f" loses its blank and
  // turns its dot into "_", giving ixe_f. e, with no type, got nvarchar(255) and a default with
  // its quote doubled.
  EXPECT_EQ(creator->IndexSqls(), QStringList({"create unique index ux_b on [dbo].[t] ([b])",
                                               "create unique index ux_cd on [dbo].[t] ([c],[d])",
                                               "create index ixe_f on [dbo].[t] ([e])"}));
  // Indexes follow the create statement, each ended by CR LF.
  EXPECT_EQ(creator->GetSql(), creator->CreateSql() + CrLf + creator->IndexSqls().join(CrLf) + CrLf);
}

TEST_F(TableCreatorTest, SqlServerIndexNamesAreCleanedMadeUniqueAndBracketedWhenIrregular) {
  const auto creator = Creator("MsSql");
  const QString longName = QString(130, 'i');
  const auto info = Describe("dbo", "t", {{"id", "int", "P", ""}, {"a", "int", "", ""}, {"b", "int", "", ""}},
                             {{"ux_id", "id", true},
                              {"ix_mixed", "a, id", false},
                              {"ix dup", "a", false},
                              {"ixdup", "b", false},
                              {"a b", "a", false},
                              {"ab", "b", false},
                              {"x]; drop table t; --", "a, b", false},
                              {"order", "b", false},
                              {QString::fromUtf8("índice_1"), "a", false},
                              {"ix$x$", "a", false},
                              {longName, "b", false}});
  creator->SetTableInfo(info.get());
  creator->BuildSql();
  const QStringList& sqls = creator->IndexSqls();
  // Eleven indexes are described and two are left out (ux_id over id, and ix_mixed, which includes
  // id), so nine statements remain.
  ASSERT_EQ(sqls.size(), 9);
  // Indexes over a key column are left out.
  EXPECT_EQ(sqls[0], "create index ixdup on [dbo].[t] ([a])");
  // A clash loses three characters for "_" and a number below 100.
  const QRegularExpression renamed("^create index ix_\\d{1,2} on \\[dbo\\]\\.\\[t\\] \\(\\[b\\]\\)$");
  EXPECT_TRUE(renamed.match(sqls[1]).hasMatch()) << sqls[1].toStdString();
  // Names of three characters or fewer keep their clash.
  EXPECT_EQ(sqls[2], "create index ab on [dbo].[t] ([a])");
  EXPECT_EQ(sqls[3], "create index ab on [dbo].[t] ([b])");
  // Index names lose their blanks and are bracketed when they are not plain names, with "]"
  // doubled; ";" and "-" stay.
  EXPECT_EQ(sqls[4], "create index [x]];droptablet;--] on [dbo].[t] ([a],[b])");
  // order is bracketed although it has only letters, índice_1 is not, and ix$x$ keeps its "$"
  // inside brackets.
  EXPECT_EQ(sqls[5], "create index [order] on [dbo].[t] ([b])");
  EXPECT_EQ(sqls[6], QString::fromUtf8("create index índice_1 on [dbo].[t] ([a])"));
  EXPECT_EQ(sqls[7], "create index [ix$x$] on [dbo].[t] ([a])");
  // 130 i are cut to SQL Server's 128.
  EXPECT_EQ(sqls[8], "create index " + QString(128, 'i') + " on [dbo].[t] ([b])");
}

TEST_F(TableCreatorTest, SqlServerColumnNamesAreCutAndDeduplicated) {
  const auto creator = Creator("MsSql");
  const QString c128 = QString(128, 'c');
  const auto info = Describe("dbo", "t",
                             {{"id", "int", "P", "1"}, {"id", "bigint", "NP", "2"}, {"ID", "bigint", "", ""},
                              {c128, "int", "", ""}, {c128 + "x", "bigint", "", ""}});
  creator->SetTableInfo(info.get());
  creator->BuildSql();
  const QString c126_2 = QString(126, 'c') + "_2";
  // The second id becomes id_2 and ID, which clashes regardless of case, becomes ID_3 with its own
  // case; c128 plus x is cut to 128 c, clashes with c128, and gives up two characters for "_2" to
  // stay at 128.
  EXPECT_EQ(creator->FinalFieldNames(), QStringList({"id", "id_2", "ID_3", c128, c126_2}));
  // A renamed column finds nothing of its own in the description: the default type, no flags.
  EXPECT_EQ(creator->CreateSql(),
            "create table [dbo].[t] (\r\n"
            "[id] int DEFAULT '1'  not null ,\r\n"
            "[id_2] nvarchar(255),\r\n"
            "[ID_3] nvarchar(255),\r\n"
            "[" + c128 + "] int,\r\n"
            "[" + c126_2 + "] nvarchar(255),\r\n"
            "CONSTRAINT pk_t PRIMARY KEY([id])\r\n"
            ")");
}

// The constraint is pk_ plus the cleaned table name: "order-items 2020" drops the blank and turns
// "-" into "_"; a name that is not plain is bracketed with "]" doubled and "--" made "__"; 200 t
// become 125, so the constraint name is 128 characters.
TEST_F(TableCreatorTest, SqlServerPrimaryKeyConstraintNames) {
  const struct {
    QString Table;
    QString Constraint;
  } cases[] = {
      {"orders", "pk_orders"},
      {"order-items 2020", "pk_order_items2020"},
      {"Größe", QString::fromUtf8("pk_Größe")},
      {"t]; drop table x; --", "[pk_t]];droptablex;__]"},
      {QString(200, 't'), "pk_" + QString(125, 't')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Table.toStdString());
    const auto creator = Creator("MsSql");
    const auto info = Describe("dbo", c.Table, {{"k1", "int", "P", ""}, {"k2", "nvarchar(20)", "P", ""}});
    creator->SetTableInfo(info.get());
    creator->BuildSql();
    // Two key columns always use the constraint, listed in description order and bracketed.
    EXPECT_TRUE(creator->CreateSql().endsWith(",\r\nCONSTRAINT " + c.Constraint + " PRIMARY KEY([k1],[k2])\r\n)"))
        << creator->CreateSql().toStdString();
  }
}

TEST_F(TableCreatorTest, NamesAndDefaultsThatLookLikeSqlDoNotSuppressTheKeyConstraint) {
  const auto creator = Creator("MsSql");
  const auto info = Describe("dbo", "primary key", {{"PRIMARY KEY", "int", "P", "primary key"}});
  creator->SetTableInfo(info.get());
  creator->BuildSql();
  // "primary key" in the table name, column name or default is not taken as a key clause; the
  // constraint name drops the blank, giving pk_primarykey.
  EXPECT_EQ(creator->CreateSql(),
            "create table [dbo].[primary key] (\r\n"
            "[PRIMARY KEY] int DEFAULT 'primary key'  not null ,\r\n"
            "CONSTRAINT pk_primarykey PRIMARY KEY([PRIMARY KEY])\r\n"
            ")");
  // A type the user wrote with its own key clause keeps the statement to one primary key.
  const auto typed = Describe("dbo", "t", {{"id", "int primary key", "P", ""}});
  // The same creator is given a new description; BuildSql rebuilds its statements from it.
  creator->SetTableInfo(typed.get());
  creator->BuildSql();
  // A type that already says "primary key" leaves out the constraint line, and the last column
  // loses its comma but keeps "not null ".
  EXPECT_EQ(creator->CreateSql(), "create table [dbo].[t] (\r\n[id] int primary key not null \r\n)");
}

// ---------------------------------------------------------------------------------------------
// SQLite: created in a real file and read back

TEST_F(TableCreatorTest, SqliteTablesAreCreatedAsDescribed) {
  const auto connection = Sqlite();
  TSqliteDBDictionary dictionary;
  dictionary.SetConnection(connection.get());

  auto creator = Creator("Sqlite", connection.get());
  const auto orders = Describe("main", "orders",
                               {{"id", "int", "PA", ""}, {"name", "TEXT", "", ""}, {"note", "TEXT", "", "it's"},
                                {"code", "TEXT", "", ""}, {"created", "DATETIME", "N", ""}},
                               {{"ux_code", "code", true}, {"ix name", "name, note", false}, {"ux_id", "id", true}});
  creator->SetTableInfo(orders.get());
  // Execute builds the statements and runs them through the executor set by Creator; ASSERT ends
  // the test if it returns false.
  ASSERT_TRUE(creator->Execute());
  // id becomes INTEGER primary key inline, since SQLite's AUTOINCREMENT takes only an INTEGER
  // PRIMARY KEY; code gets not null from its single-column unique index, created's N is dropped,
  // and SQLite defaults have no trailing blank.
  EXPECT_EQ(creator->CreateSql(),
            "create table \"orders\" (\r\n"
            "\"id\" INTEGER not null  primary key autoincrement,\r\n"
            "\"name\" TEXT,\r\n"
            "\"note\" TEXT default 'it''s',\r\n"
            "\"code\" TEXT not null ,\r\n"
            "\"created\" DATETIME\r\n"
            ")");
  // ux_id over the key is left out; the other names lose their blanks and get "_orders" appended,
  // and their columns are quoted with backticks.
  EXPECT_EQ(creator->IndexSqls(), QStringList({"create unique index \"ux_code_orders\" on \"orders\" (`code`)",
                                               "create index \"ixname_orders\" on \"orders\" (`name`,`note`)"}));
  const auto info = dictionary.GetTableInfo("", "orders");
  // The dictionary reads the types back in lower case.
  EXPECT_EQ(info->FieldTypes.Lines(),
            QStringList({"id=integer", "name=text", "note=text", "code=text", "created=datetime"}));
  EXPECT_EQ(info->NotNulls.Lines(), QStringList({"id=-1", "name=0", "note=0", "code=-1", "created=0"}));
  EXPECT_EQ(info->PrimaryKeys.Lines(), QStringList({"id=-1"}));
  EXPECT_EQ(info->AutoIncs.Lines(), QStringList({"id=-1"}));
  EXPECT_EQ(info->IndexColumns.Lines(), QStringList({"ixname_orders=name,note", "ux_code_orders=code"}));
  EXPECT_EQ(info->IndexTypes.Lines(), QStringList({"ixname_orders=NON_UNIQUE", "ux_code_orders=UNIQUE"}));
  // AUTOINCREMENT: numbers come from sqlite_sequence and are never handed out twice.
  connection->ExecSQL("insert into orders (code) values ('a')");
  connection->ExecSQL("delete from orders");
  connection->ExecSQL("insert into orders (code) values ('b')");
  EXPECT_EQ(FirstColumn(connection.get(), "select id || '/' || note from orders"), QStringList({"2/it's"}));

  // A key of two columns gets a named constraint; the table name needs quoting.
  creator = Creator("Sqlite", connection.get());
  // An empty schema writes the table name alone. With two key columns the key becomes a quoted
  // named constraint, ux_line over the key column line is left out, and sku's empty type becomes
  // TEXT, read back as text.
  const auto items = Describe("", "order-items 2020",
                              {{"order_id", "INTEGER", "P", ""}, {"line", "INTEGER", "P", ""}, {"sku", "", "", ""}},
                              {{"ux_line", "line", true}});
  creator->SetTableInfo(items.get());
  ASSERT_TRUE(creator->Execute());
  EXPECT_TRUE(
      creator->CreateSql().endsWith("CONSTRAINT \"pk_order_items2020\" PRIMARY KEY(\"order_id\",\"line\")\r\n)"));
  EXPECT_TRUE(creator->IndexSqls().isEmpty());
  const auto itemsInfo = dictionary.GetTableInfo("", "order-items 2020");
  EXPECT_EQ(itemsInfo->FieldTypes.Lines(), QStringList({"order_id=integer", "line=integer", "sku=text"}));
  EXPECT_EQ(itemsInfo->PrimaryKeys.Lines(), QStringList({"order_id=-1", "line=-1"}));
  EXPECT_TRUE(itemsInfo->AutoIncs.IsEmpty());

  // Two columns named id.
  creator = Creator("Sqlite", connection.get());
  // The second id is renamed id_2 and, found nowhere in the description under that name, takes the
  // default TEXT instead of REAL.
  const auto twice = Describe("", "twice", {{"id", "INTEGER", "", ""}, {"id", "REAL", "", ""}});
  creator->SetTableInfo(twice.get());
  ASSERT_TRUE(creator->Execute());
  EXPECT_EQ(dictionary.GetTableInfo("", "twice")->FieldTypes.Lines(), QStringList({"id=integer", "id_2=text"}));
}

TEST_F(TableCreatorTest, SqliteNamesAndDefaultsFromUserInputStayNamesAndTexts) {
  const auto connection = Sqlite();
  // victim must still be listed by GetTables after Execute.
  connection->ExecSQL("create table victim (x int)");
  // Table, column and index names hold a double quote, a backtick, ":p" and a backslash, and the
  // value holds a quote and parenthesis that would close a literal; each must reach the file as
  // one name or one text.
  const QString table = "x\"; drop table victim; --";
  const QString column = "a\"b` :p";
  const QString value = "'); drop table victim; -- :p \\'";
  auto creator = Creator("Sqlite", connection.get());
  const auto info = Describe("", table, {{column, "TEXT", "", value}, {"k", "INTEGER", "P", ""}},
                             {{"i\"x; drop table victim", column, false}});
  creator->SetTableInfo(info.get());
  ASSERT_TRUE(creator->Execute());
  TSqliteDBDictionary dictionary;
  dictionary.SetConnection(connection.get());
  EXPECT_EQ(dictionary.GetTables(""), QStringList({"victim", table}));
  const auto readBack = dictionary.GetTableInfo("", table);
  EXPECT_EQ(readBack->FieldNames, QStringList({column, "k"}));
  // The index name loses its blanks and gets "_" plus the table name without blanks, as for
  // ixname_orders.
  const QString index = "i\"x;droptablevictim_" + QString(table).remove(' ');
  EXPECT_EQ(readBack->IndexColumns.Lines(), QStringList({index + "=" + column}));
  // QuoteName reaches the unusual names; the inserted row takes the default, which must come back
  // character for character.
  connection->ExecSQL("insert into " + creator->DBHelper()->QuoteName(table) + " (k) values (1)");
  EXPECT_EQ(FirstColumn(connection.get(), "select " + creator->DBHelper()->QuoteName(column) + " from " +
                                              creator->DBHelper()->QuoteName(table)),
            QStringList({value}));
}

// SQLite lists no NoKeyTypes, so every offered type is made a key column of one table, and the key
// becomes a constraint over all of them.
TEST_F(TableCreatorTest, SqliteTakesEveryOfferedTypeAsKey) {
  const auto connection = Sqlite();
  auto creator = Creator("Sqlite", connection.get());
  EXPECT_TRUE(creator->NoKeyTypes().isEmpty());
  QList<TColumn> columns;
  QStringList expected;
  for (const QString& type : creator->FieldTypeList()) {
    columns.append({"c_" + type, type, "P", ""});
    expected.append("c_" + type + "=" + type.toLower());
  }
  const auto info = Describe("", "every_type", columns);
  creator->SetTableInfo(info.get());
  ASSERT_TRUE(creator->Execute());
  TSqliteDBDictionary dictionary;
  dictionary.SetConnection(connection.get());
  const auto readBack = dictionary.GetTableInfo("", "every_type");
  // Each type is read back as written, in lower case, and every column is a key.
  EXPECT_EQ(readBack->FieldTypes.Lines(), expected);
  EXPECT_EQ(readBack->PrimaryKeys.Count(), columns.size());
}

TEST_F(TableCreatorTest, SqliteAutoIncrementsOnlyTheWholePrimaryKey) {
  // No connection is needed: BuildSql alone raises the error.
  const auto creator = Creator("Sqlite");
  // The cases are A without P, A on one column of a two-column key, and A beside a key on another
  // column; each error names id.
  const QList<QList<TColumn>> cases = {
      {{"id", "INTEGER", "A", ""}, {"name", "TEXT", "", ""}},
      {{"id", "INTEGER", "PA", ""}, {"line", "INTEGER", "P", ""}},
      {{"id", "INTEGER", "A", ""}, {"code", "TEXT", "P", ""}},
  };
  for (const QList<TColumn>& columns : cases) {
    const auto info = Describe("", "t", columns);
    creator->SetTableInfo(info.get());
    try {
      creator->BuildSql();
      // ADD_FAILURE does not stop the loop, so every case is checked.
      ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), "SQLite auto-increments only a column that alone forms the primary key: id");
    }
  }
}

TEST_F(TableCreatorTest, AFailingCreateStatementMakesNoIndexAndAFailingIndexLeavesTheTable) {
  const auto connection = Sqlite();
  connection->ExecSQL("create table taken (x int)");
  // Counts every index in the file, so an index made for taken would show up.
  const auto countIndexes = [&] {
    return FirstColumn(connection.get(), "select count(*) from sqlite_master where type = 'index'").value(0);
  };
  auto creator = Creator("Sqlite", connection.get());
  const auto taken = Describe("", "taken", {{"x", "INTEGER", "", ""}}, {{"ix_x", "x", false}});
  creator->SetTableInfo(taken.get());
  // taken already exists, so the create statement fails and Execute throws before any index
  // statement runs.
  EXPECT_THROW(creator->Execute(), Exception);
  EXPECT_EQ(countIndexes(), "0");

  // The second index names a column the table does not have; the first was made.
  const auto broken = Describe("", "fresh", {{"x", "INTEGER", "", ""}}, {{"ix_x", "x", false}, {"ix_y", "y", false}});
  creator->SetTableInfo(broken.get());
  // Statements run in order and nothing is undone: fresh and ix_x_fresh stay after ix_y fails.
  EXPECT_THROW(creator->Execute(), Exception);
  EXPECT_EQ(FirstColumn(connection.get(), "select name from sqlite_master where name like '%fresh' order by name"),
            QStringList({"fresh", "ix_x_fresh"}));
}

// ---------------------------------------------------------------------------------------------
// PostgreSQL: created on the test server and read back

TEST_F(TableCreatorTest, PostgresTablesAreCreatedAsDescribed) {
  REQUIRE_PG_TEST_SERVER();
  ConnectPostgres();
  TPostgresDBDictionary dictionary;
  dictionary.SetConnection(Postgres.get());

  auto creator = Creator("Postgres", Postgres.get());
  const auto orders = Describe(Schema, "orders",
                               {{"id", "integer", "PA", ""},
                                {"name", "varchar(255)", "N", ""},
                                {"note", "text", "", "it's \\ here"},
                                {"code", "varchar(20)", "", ""},
                                {"amount", "numeric(18, 2)", "", "0"}},
                               {{"ux_code", "code", true}, {"ix name", "name", false}, {"ux_id", "id", true}});
  creator->SetTableInfo(orders.get());
  ASSERT_TRUE(creator->Execute());
  EXPECT_EQ(creator->CreateSql(),
            "create table \"" + Schema + "\".\"orders\" (\r\n"
            "\"id\" integer not null  generated by default as identity,\r\n"
            "\"name\" varchar(255),\r\n"
            "\"note\" text default E'it''s \\\\ here',\r\n"
            "\"code\" varchar(20) not null ,\r\n"
            "\"amount\" numeric(18, 2) default '0',\r\n"
            "CONSTRAINT \"pk_orders\" PRIMARY KEY(\"id\")\r\n"
            ")");
  const auto info = dictionary.GetTableInfo(Schema, "orders");
  // The server reads numeric(18, 2) back without the blank.
  EXPECT_EQ(info->FieldTypes.Lines(), QStringList({"id=integer", "name=varchar(255)", "note=text", "code=varchar(20)",
                                                   "amount=numeric(18,2)"}));
  EXPECT_EQ(info->NotNulls.Lines(), QStringList({"id=-1", "name=0", "note=0", "code=-1", "amount=0"}));
  EXPECT_EQ(info->PrimaryKeys.Lines(), QStringList({"id=-1"}));
  EXPECT_EQ(info->AutoIncs.Lines(), QStringList({"id=-1"}));
  EXPECT_EQ(info->IndexColumns.Lines(), QStringList({"ixname_orders=name", "ux_code_orders=code"}));
  EXPECT_EQ(info->IndexTypes.Lines(), QStringList({"ixname_orders=NON_UNIQUE", "ux_code_orders=UNIQUE"}));
  EXPECT_EQ(FirstColumn(Postgres.get(), "select conname from pg_constraint where contype = 'p' and conrelid = '" +
                                            Schema + ".orders'::regclass"),
            QStringList({"pk_orders"}));
  // By default: rows may bring their own numbers.
  Postgres->ExecSQL("insert into " + Schema + ".orders (id, code) values (10, 'a')");
  Postgres->ExecSQL("insert into " + Schema + ".orders (code) values ('b')");
  // note and amount took their defaults; amount shows 0.00 because of its scale of 2.
  EXPECT_EQ(FirstColumn(Postgres.get(),
                        "select id || '/' || note || '/' || amount from " + Schema + ".orders order by id"),
            QStringList({"1/it's \\ here/0.00", "10/it's \\ here/0.00"}));

  // Index names share the schema's name space: the same index name on a second table.
  creator = Creator("Postgres", Postgres.get());
  const auto items = Describe(Schema, "order-items 2020",
                              {{"order_id", "integer", "P", ""}, {"line", "integer", "P", ""}, {"code", "", "", ""}},
                              {{"ux_code", "code", true}});
  creator->SetTableInfo(items.get());
  ASSERT_TRUE(creator->Execute());
  const auto itemsInfo = dictionary.GetTableInfo(Schema, "order-items 2020");
  EXPECT_EQ(itemsInfo->PrimaryKeys.Lines(), QStringList({"order_id=-1", "line=-1"}));
  // ux_code on the second table becomes ux_code_order-items2020: the blank goes and "-" stays,
  // while the key constraint's name turns "-" into "_".
  EXPECT_EQ(itemsInfo->IndexColumns.Lines(), QStringList({"ux_code_order-items2020=code"}));
  // code, with no type, takes PostgreSQL's default varchar(255).
  EXPECT_EQ(itemsInfo->FieldTypes.Value("code"), "varchar(255)");
  EXPECT_EQ(FirstColumn(Postgres.get(), "select conname from pg_constraint where contype = 'p' and conrelid = '" +
                                            Schema + ".\"order-items 2020\"'::regclass"),
            QStringList({"pk_order_items2020"}));
}

TEST_F(TableCreatorTest, PostgresNamesAndDefaultsFromUserInputStayNamesAndTexts) {
  REQUIRE_PG_TEST_SERVER();
  ConnectPostgres();
  Postgres->ExecSQL("create table " + Schema + ".victim (x int)");
  // A schema, table, column and index name and a default that would each end their quotes.
  const QString schema = Schema + "\"; drop table " + Schema + ".victim; --";
  // The test creates the odd schema itself, doubling its quote inside the quoted identifier; the
  // creator must quote it the same way.
  Postgres->ExecSQL("create schema \"" + QString(schema).replace("\"", "\"\"") + "\"");
  const QString table = "x\"; drop table victim; -- \u00e9";
  const QString column = "a\"b` :p $1 \\";
  const QString value = "'); drop table victim; -- :p $1 \\'";
  auto creator = Creator("Postgres", Postgres.get());
  const auto info = Describe(schema, table, {{column, "text", "", value}, {"k", "integer", "P", ""}},
                             {{"i\"x; drop table victim", column, false}});
  creator->SetTableInfo(info.get());
  ASSERT_TRUE(creator->Execute());
  TPostgresDBDictionary dictionary;
  dictionary.SetConnection(Postgres.get());
  // Both listings show victim still in place and the new table alone in the odd schema.
  EXPECT_EQ(dictionary.GetTables(Schema), QStringList({"victim"}));
  EXPECT_EQ(dictionary.GetTables(schema), QStringList({table}));
  const auto readBack = dictionary.GetTableInfo(schema, table);
  EXPECT_EQ(readBack->FieldNames, QStringList({column, "k"}));
  ASSERT_EQ(readBack->IndexColumns.Count(), 1);
  // Only the index's column is checked here, not its name.
  EXPECT_EQ(readBack->IndexColumns.ValueFromIndex(0), column);
  const QString qualified = creator->DBHelper()->GetExactQualifiedName(schema, table);
  Postgres->ExecSQL("insert into " + qualified + " (k) values (1)");
  EXPECT_EQ(FirstColumn(Postgres.get(), "select " + creator->DBHelper()->QuoteName(column) + " from " + qualified),
            QStringList({value}));
  // This schema is not Schema, so TearDown does not drop it and the test drops it itself.
  Postgres->ExecSQL("drop schema " + creator->DBHelper()->QuoteName(schema) + " cascade");
}

TEST_F(TableCreatorTest, PostgresNamesAreCutAtCharacterBoundariesWithin63Bytes) {
  REQUIRE_PG_TEST_SERVER();
  ConnectPostgres();
  // Both names are longer than the server allows and start with the same 62 bytes; the server
  // would cut both to the same name.
  const QString e40 = QString(40, QChar(0xE9));
  const QString table = QString(62, 't');
  auto creator = Creator("Postgres", Postgres.get());
  const auto info = Describe(Schema, table,
                             {{e40, "text", "", ""}, {e40 + "x", "text", "", ""}, {"k", "integer", "P", ""}},
                             {{"ix_" + e40, e40, false}});
  creator->SetTableInfo(info.get());
  ASSERT_TRUE(creator->Execute());
  const QString e31 = QString(31, QChar(0xE9));
  // Each e40 is 80 bytes; both columns are cut to 31 é, 62 bytes, and the second then clashes and
  // becomes 30 é plus _2, also 62 bytes.
  EXPECT_EQ(creator->FinalFieldNames(), QStringList({e31, QString(30, QChar(0xE9)) + "_2", "k"}));
  TPostgresDBDictionary dictionary;
  dictionary.SetConnection(Postgres.get());
  const auto readBack = dictionary.GetTableInfo(Schema, table);
  EXPECT_EQ(readBack->FieldNames, creator->FinalFieldNames());
  // ix_ plus 30 é is 3 + 60 = 63 bytes; a 31st é would make 65.
  EXPECT_EQ(readBack->IndexColumns.Lines(), QStringList({"ix_" + QString(30, QChar(0xE9)) + "=" + e31}));
  // pk_ plus 60 t is 63 bytes; the table's own 62 t fit uncut.
  EXPECT_EQ(FirstColumn(Postgres.get(), "select conname from pg_constraint where contype = 'p' and conrelid = '" +
                                            Schema + "." + table + "'::regclass"),
            QStringList({"pk_" + QString(60, 't')}));
}

TEST_F(TableCreatorTest, PostgresRefusesExactlyTheNoKeyTypesAsKeys) {
  REQUIRE_PG_TEST_SERVER();
  ConnectPostgres();
  auto creator = Creator("Postgres", Postgres.get());
  QStringList types = creator->FieldTypeList();
  for (const QString& type : creator->NoKeyTypes())
    if (!types.contains(type)) types.append(type);
  QStringList expectedTypes;
  for (qsizetype i = 0; i < types.size(); ++i) {
    const QString& type = types[i];
    SCOPED_TRACE(type.toStdString());
    // Each type is the only key column of its own table k<i>, so one failure leaves the other
    // cases unaffected.
    const auto info = Describe(Schema, "k" + QString::number(i), {{"k", type, "P", ""}});
    creator->SetTableInfo(info.get());
    bool created = false;
    // A throwing Execute must mean a no-key type and a success must mean any other type; continue
    // skips the success checks after a throw.
    try {
      created = creator->Execute();
    } catch (const Exception& error) {
      EXPECT_TRUE(creator->IsNoKeyType(type)) << error.Message().toStdString();
      continue;
    }
    EXPECT_TRUE(created);
    EXPECT_FALSE(creator->IsNoKeyType(type));
  }
  // Every offered type is read back as written (but the blank after the comma).
  QList<TColumn> columns;
  for (const QString& type : creator->FieldTypeList()) {
    columns.append({"c" + QString::number(columns.size()), type, "", ""});
    // The server reads each type back without blanks, except double precision.
    const QString readType = QString(type).remove(' ').replace("doubleprecision", "double precision");
    expectedTypes.append(columns.back().Name + "=" + readType);
  }
  const auto every = Describe(Schema, "every_type", columns);
  creator->SetTableInfo(every.get());
  ASSERT_TRUE(creator->Execute());
  TPostgresDBDictionary dictionary;
  dictionary.SetConnection(Postgres.get());
  EXPECT_EQ(dictionary.GetTableInfo(Schema, "every_type")->FieldTypes.Lines(), expectedTypes);
}

TEST_F(TableCreatorTest, PostgresDefaultsMeanTheSameWhateverStandardConformingStringsSays) {
  REQUIRE_PG_TEST_SERVER();
  ConnectPostgres();
  const QString value = "a\\'b'); drop schema " + Schema + " cascade; --";
  // With standard_conforming_strings off, backslashes in plain '...' literals are escapes; an E''
  // literal reads them as escapes under both settings, so the stored default must equal value each
  // time.
  for (const char* setting : {"on", "off"}) {
    SCOPED_TRACE(setting);
    Postgres->ExecSQL(QString("set standard_conforming_strings = ") + setting);
    const QString table = QString("t_") + setting;
    auto creator = Creator("Postgres", Postgres.get());
    const auto info = Describe(Schema, table, {{"k", "integer", "PA", ""}, {"v", "text", "", value}});
    creator->SetTableInfo(info.get());
    ASSERT_TRUE(creator->Execute());
    Postgres->ExecSQL("insert into " + Schema + "." + table + " default values");
    EXPECT_EQ(FirstColumn(Postgres.get(), "select v from " + Schema + "." + table), QStringList({value}));
  }
  // The setting is restored on this connection before TearDown uses it to drop the schema.
  Postgres->ExecSQL("set standard_conforming_strings = on");
}
