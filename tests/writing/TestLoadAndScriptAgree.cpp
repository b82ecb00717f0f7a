// A value gives the same result whether it is loaded into a table or written into a SQL script
// that is then run: each value goes through a real load and through the script writer into a
// script that the same database runs into a twin table. Both tables must hold the same value, or
// both writers must refuse the value with the same reason, or the server must refuse both.
// SQLite's results are also checked against what each value must become; PostgreSQL, which binds
// dates as timestamps and refuses NUL characters, is checked for agreement.

#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "WriterTestSupport.h"
#include "access/UUniQuery.h"
#include "access/UUniScript.h"
#include "app/UQuillmarrow.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"
#include "writing/USqlWriter.h"

namespace {

struct TCase {
  QString Column;
  QString Value;
  // What SQLite's table holds, as its quote() writes it (a NUL character as <NUL>), or "!" + the
  // start of the reason both writers refuse the value with.
  QString Expected;
};

const QString Nul = QString("a") + QChar(0) + "b";

const QList<TCase> Cases = {
    // Texts that mean NULL, by column type.
    {"i", "null", "NULL"},
    {"i", "(null)", "NULL"},
    {"i", "", "NULL"},
    {"i", " - ", "NULL"},
    {"d", "n/a", "NULL"},
    {"f", "NA", "!'NA' is not a valid floating point value"},
    {"f", "nan", "!'nan' is not a valid floating point value"},
    {"d", "NULL", "!'NULL' is not a valid floating point value"},
    {"b", "null", "NULL"},
    {"b", "N/A", "NULL"},
    {"b", "", "NULL"},
    {"b", "0", "NULL"},  // its NULLIF value
    {"dt", "", "NULL"},
    {"dt", "(null)", "NULL"},
    {"dt", "1900-01-01", "NULL"},
    {"dt", "N/A", "NULL"},
    {"dt", "NULL", "!'NULL' is not a valid date and time"},
    {"t", "(null)", "NULL"},
    {"t", "NONE", "NULL"},  // its NULLIF value, letter case ignored
    {"t", "NULL", "'NULL'"},
    {"t", "", "''"},
    {"memo", "null", "NULL"},
    {"memo", "(null)", "NULL"},
    // Numbers: brackets, regional forms, the column's kind of number.
    {"d", "(12.50)", "-12.5"},
    {"d", "-(12.50)", "-12.5"},
    {"d", "(-12.50)", "-12.5"},
    {"d", "-(-12.50)", "!'-(-12.50)' carries a sign both before and inside its brackets"},
    {"i", "NumberLong(42)", "42"},
    {"d", "1.234,56", "1234.56"},
    {"d", "12,5-", "-12.5"},
    {"f", "0,125", "0.125"},
    {"f", "1e3", "1000.0"},
    {"f", ".5", "0.5"},
    {"f", "1.", "1.0"},
    {"f", "-0.25", "-0.25"},
    {"f", "1.2.3", "!'1.2.3' is not a valid floating point value"},
    {"d", "12345678901234567.5", "12345678901234568"},  // more digits than a double keeps
    {"i", " 007 ", "7"},
    {"i", "12345678901", "12345678901"},
    {"i", "1.5", "!'1.5' is not a valid integer value"},
    {"i", "1234567890x", "!'1234567890x' is not a valid integer value"},
    {"i", "abc", "!'abc' is not a valid integer value"},
    {"big", "9007199254740993", "9007199254740993"},
    {"big", "1.5", "1.5"},
    // Truth values in their forms.
    {"b", "true", "1"},
    {"b", " Yes ", "1"},
    {"b", "n", "0"},
    {"b", "是", "1"},
    {"b", "否", "0"},
    {"b", "-1", "1"},
    {"b", "maybe", "!'maybe' is not a valid boolean value"},
    // Dates in a few formats, each read in the form detected for it.
    {"dt", "2020-01-31 10:11:12", "'2020-01-31 10:11:12'"},
    {"dt", " 31/01/2020 ", "'2020-01-31 00:00:00'"},
    {"dt", "2020-01-31T10:11:12.250Z", "'2020-01-31 10:11:12.250'"},
    {"dt", "05 Jan 2020", "'2020-01-05 00:00:00'"},
    {"dt", "44000.5", "'2020-06-18 12:00:00'"},
    {"dt", "not a date", "!'not a date' is not a valid date and time"},
    // Texts as they are: quotes, "'&", line breaks, NUL characters, placeholders.
    {"t", "Bob's \"note\"", "'Bob''s \"note\"'"},
    {"t", "a'&b", "'a''&b'"},
    {"t", "line\r\nbreak", "'line\r\nbreak'"},
    {"t", ":p_t_0 :p_id_0", "':p_t_0 :p_id_0'"},
    {"t", "Zoë 名前", "'Zoë 名前'"},
    {"t", Nul, "'a<NUL>b'"},
    {"memo", Nul, "'a<NUL>b'"},
    {"memo", "it's", "'it''s'"},
    {"t", QString("x") + QChar(0xD800), "!The text holds an unpaired UTF-16 surrogate (U+D800) at character 2"},
    // SQLite's driver reports a blob column as ftBytes, which takes the text; PostgreSQL's bytea
    // is a large object, written as the text's bytes.
    {"bin", "abc", "'abc'"},
    {"bin", "a\\b'c", "'a\\b''c'"},
};

// The reason of a writer's refusal: the message after its first line, "<class>.SetValue <field>".
QString Reason(const QString& message) { return message.mid(message.indexOf(QStringLiteral("\r\n")) + 2); }

class LoadAndScriptTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
    if (IsPostgres()) {
      REQUIRE_PG_TEST_SERVER();
    }
    Db = std::make_unique<TWriterDestination>(GetParam());
    const QString columns = QString(" (id integer primary key, i integer, big bigint, f real, d numeric(12,2), b boolean, ") +
                            (IsPostgres() ? "dt timestamp" : "dt datetime") + ", t varchar(50), memo text, " +
                            (IsPostgres() ? "bin bytea)" : "bin blob)");
    Db->Exec("create table " + Db->Table("loaded") + columns);
    Db->Exec("create table " + Db->Table("scripted") + columns);
  }
  void TearDown() override {
    Db.reset();
    TLog::Finalize();
    TRttiUtil::Reset();
  }

  bool IsPostgres() const { return QString(GetParam()) == "Postgres"; }

  // The structure of the table with the fields id and column, and the NULLIF values of b and t.
  std::unique_ptr<TDBTableStruct> Structure(const QString& table, const QString& column) {
    auto structure = Db->Structure(table, "Append", QString(), {"id", column});
    structure->NullIfs.AddPair("b", "0");
    structure->NullIfs.AddPair("t", "none");
    return structure;
  }

  // The column of the row: SQLite's quote() form (texts rendered here from their bytes, since both
  // quote() and the driver end a text at a NUL character), its storage class and its bytes;
  // PostgreSQL's text form.
  QStringList Stored(const QString& table, int id, const QString& column) {
    const QString c = "\"" + column + "\"";
    TUniQuery query(&Db->Connection());
    query.SetSQL("select " + (IsPostgres() ? c + "::text" : "quote(" + c + "), typeof(" + c + "), hex(" + c + ")") +
                 " from " + Db->Table(table) + " where id = " + QString::number(id));
    query.Open();
    if (query.Eof()) return {};
    if (IsPostgres()) return {query.Fields(0).IsNull() ? QStringLiteral("<null>") : query.Fields(0).AsString()};
    const QString type = query.Fields(1).AsString();
    const QString hex = query.Fields(2).AsString();
    const QString text = QString::fromUtf8(QByteArray::fromHex(hex.toLatin1())).replace(u'\'', "''").replace(QChar(0), "<NUL>");
    return {type == "text" ? u'\'' + text + u'\'' : query.Fields(0).AsString(), type, hex};
  }

  std::unique_ptr<TWriterDestination> Db;
};

}  // namespace

TEST_P(LoadAndScriptTest, AValueIsStoredAlikeByALoadAndByItsScript) {
  const QString folder = MakeTestFolder("scripts");
  for (qsizetype n = 0; n < Cases.size(); ++n) {
    const TCase& c = Cases[n];
    SCOPED_TRACE(QString("case %1: %2 = \"%3\"").arg(n).arg(c.Column, c.Value).toStdString());
    const QList<QStringList> rows = {{QString::number(n), c.Value}};

    auto loadedTable = Structure("loaded", c.Column);
    auto writer = Db->Writer(*loadedTable);
    const TLoadResult load = LoadRows(*writer, rows);

    auto scriptedTable = Structure("scripted", c.Column);
    TSqlWriter script;
    script.SetFileName(folder + "/" + QString::number(n) + ".sql");
    script.SetEncoding("UTF-8");
    script.SetTableStruct(scriptedTable.get());
    const TLoadResult written = LoadRows(script, rows);

    const QString loadFailure = load.Failures.value(0);
    const bool refused = loadFailure.startsWith("TOneByOneExecutor.SetValue " + c.Column + "\r\n");
    if (!IsPostgres()) {
      EXPECT_EQ(refused, c.Expected.startsWith('!')) << loadFailure.toStdString();
    }
    if (refused || written.Failures.contains(0)) {
      ASSERT_TRUE(refused) << loadFailure.toStdString();
      ASSERT_TRUE(written.Failures.contains(0));
      EXPECT_TRUE(written.Failures[0].startsWith("TSqlWriter.SetValue " + c.Column + "\r\n")) << written.Failures[0].toStdString();
      EXPECT_EQ(Reason(written.Failures[0]), Reason(loadFailure));
      if (!IsPostgres()) {
        EXPECT_TRUE(Reason(loadFailure).startsWith(c.Expected.mid(1))) << loadFailure.toStdString();
      }
      continue;
    }
    TUniScript run(&Db->Connection());
    run.SetSQL(QString::fromUtf8(ReadBytes(script.ExpandedFileName())));
    QString runFailure;
    try {
      run.Execute();
    } catch (const std::exception& error) {
      runFailure = ExceptionMessage(error);
    }
    if (!loadFailure.isEmpty()) {
      // The server refused the value: it refuses the script's literal as well.
      EXPECT_FALSE(runFailure.isEmpty()) << loadFailure.toStdString();
      continue;
    }
    ASSERT_EQ(runFailure, "") << run.SQL().toStdString();
    const QStringList stored = Stored("loaded", int(n), c.Column);
    ASSERT_FALSE(stored.isEmpty());
    if (!IsPostgres()) {
      EXPECT_EQ(stored[0], c.Expected);
    }
    EXPECT_EQ(Stored("scripted", int(n), c.Column), stored) << run.SQL().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LoadAndScriptTest, ::testing::Values("Sqlite", "Postgres"),
                         [](const auto& info) { return std::string(info.param); });
