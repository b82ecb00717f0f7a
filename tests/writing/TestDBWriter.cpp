// The database writers of SQLite and PostgreSQL, run for real and checked by reading the tables
// back: load types, value conversions, identity columns, rejected records and transactions.

#include <QRegularExpression>
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "WriterTestSupport.h"
#include "access/UUniQuery.h"
#include "app/UQuillmarrow.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"
#include "writing/UOneByOneExecutor.h"
#include "writing/UPostgresWriter.h"
#include "writing/USqliteWriter.h"
#include "writing/UUniDBWriter.h"

namespace {

// Log appender that keeps every text it is given, in order, so a test can filter the lines a run
// logged and compare them exactly with what it expects.
class TRecordingAppender : public TLogAppender {
 public:
  void Append(const QString& text) override { Texts.append(text); }
  QStringList Texts;
};

// Fixture run once for each destination kind named by the parameter. Each test gets a freshly
// reset registry, a recording log and its own TWriterDestination, and the kind decides the column
// types, qualified names and read-back forms the test expects.
class DBWriterTest : public ::testing::TestWithParam<const char*> {
 protected:
  // Reset and registration come first so every test starts from the same registry. The appender is
  // attached before the destination is built, so log lines written while the destination and its
  // writers are created land in Log. PostgreSQL kinds pass REQUIRE_PG_TEST_SERVER before any
  // connection is made.
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
    TLog::GetLogger().AddAppender(&Log);
    if (IsPostgres()) {
      REQUIRE_PG_TEST_SERVER();
    }
    Destination = std::make_unique<TWriterDestination>(GetParam());
  }
  void TearDown() override {
    // Teardown runs in the reverse order of SetUp: the destination goes first, while the logger
    // and the registry it may still use are alive.
    Destination.reset();
    TLog::Finalize();
    TRttiUtil::Reset();
  }

  // Both "Postgres" and "PostgresOdbc" count as PostgreSQL, so one expectation covers both of its
  // drivers; "Sqlite" and "SqliteOdbc" take the other branch.
  bool IsPostgres() const { return QString(GetParam()).startsWith("Postgres"); }
  // The column type of the kind: SQLite's first, PostgreSQL's second.
  QString Type(const char* sqlite, const char* postgres) const { return IsPostgres() ? postgres : sqlite; }
  // The same expectation where the kinds read a value back differently.
  QString Either(const QString& sqlite, const QString& postgres) const { return IsPostgres() ? postgres : sqlite; }
  // A timestamp column as text: SQLite keeps the text the writer stored, PostgreSQL's timestamp
  // is read back in the same form, to the microsecond (".fff" for whole milliseconds).
  QString DateText(const QString& column) const {
    // Concatenating the empty string makes SQLite return the column as the text the writer stored.
    if (!IsPostgres()) return column + " || ''";
    // extract(microseconds) counts the whole seconds too, so the remainder keeps only the
    // fraction. For 10:11:12.500 that is 12500000 % 1000000 = 500000. This is divisible by 1000,
    // so '.MS' appends ".500". For 12.000001 the remainder is 1, and '.US' appends ".000001". A
    // zero fraction appends nothing.
    const QString micro = "(extract(microseconds from " + column + ")::bigint % 1000000)";
    return "to_char(" + column + ", 'YYYY-MM-DD HH24:MI:SS') || case when " + micro + " = 0 then '' when " + micro +
           " % 1000 = 0 then to_char(" + column + ", '.MS') else to_char(" + column + ", '.US') end";
  }
  // A dynamic_cast to a reference throws std::bad_cast when the writer is not a TUniDBWriter, so a
  // test that uses Uni() also checks that the destination built that kind of writer.
  TUniDBWriter& Uni(TDBWriter& writer) { return dynamic_cast<TUniDBWriter&>(writer); }

  std::unique_ptr<TWriterDestination> Destination;
  TRecordingAppender Log;
};

QString Repeat(const QString& piece, int count) { return piece.repeated(count); }

// The kind's writer with the write strategy forced, for the strategies no writer picks itself.
template <class TKindWriter>
class TForcedStrategyWriter : public TKindWriter {
 public:
  explicit TForcedStrategyWriter(QString strategy) : FForced(std::move(strategy)) {}

 protected:
  // The strategy named at construction replaces the one the kind's writer would pick, so
  // Strategy() afterwards reports exactly that name.
  void WriteStrategy() override { this->FStrategy = FForced; }

 private:
  QString FForced;
};

}  // namespace

TEST_P(DBWriterTest, ValuesOfEveryKindAreConvertedAndReadBack) {
  TWriterDestination& db = *Destination;
  db.Exec("create table " + db.Table("kinds") + " (id integer primary key, big bigint, amount numeric(12,2), ratio " +
          Type("real", "double precision") + ", flag boolean, created " + Type("datetime", "timestamp") +
          ", note text, code varchar(10))");
  auto table = db.Structure("kinds");
  // Only "0" is a null marker for code. In row 4, code "0" reads back as <null>, while "-" in row
  // 3 and "N/A" in row 5 stay as text.
  table->NullIfs.AddPair("code", "0");
  auto writer = db.Writer(*table);
  EXPECT_EQ(writer->Description(), Either("To Table: \"kinds\"", "To Table: \"" + db.Schema() + "\".\"kinds\""));

  // A 5000-character value checks that text longer than any varchar arrives in a text column
  // whole.
  const QString longText = Repeat("0123456789", 500);
  // Traced from the rows read back: "(42)" becomes -42, "12,5-" becomes -12.5, "(7,25)" becomes
  // -7.25 and "1.234,56" becomes 1234.56. "N/A", "-", "", "null" and "(null)" become NULL in typed
  // columns. In the note column, "NULL" stays literal and "" stays empty, while "(null)" becomes
  // NULL.
  const TLoadResult result = LoadRows(
      *writer, {{"1", "9007199254740993", "1.234,56", "0,125", "true", "2020-01-31 10:11:12", "Bob's \"note\"", "abc"},
                {"2", "(42)", "12,5-", "2,5", "no", "null", "NULL", "null"},
                {"3", "N/A", "(7,25)", "", "Y", "", longText, "-"},
                {"4", "-", "", "3", "0", "2020-01-31T10:11:12.123Z", "", "0"},
                {"5", "12345678901", "1", "1", "", "(null)", "(null)", "N/A"}});
  EXPECT_TRUE(result.Failures.isEmpty()) << result.Failures.first().toStdString();
  EXPECT_EQ(result.AfterWorkError, "");

  const QStringList rows = db.Rows("select id, big, amount, ratio, flag, " + DateText("created") +
                                   ", note, code from " + db.Table("kinds") + " order by id");
  // Rows joins the columns with "|" and shows NULL as "<null>". The assert stops the test before
  // the indexing below when the count is off.
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[0], "1|9007199254740993|" + Either("1234.56", "1234.56") + "|0.125|True|2020-01-31 10:11:12|Bob's "
                     "\"note\"|abc");
  // Numeric read-back differs by kind: PostgreSQL keeps the column's two decimals ("-12.50"),
  // SQLite drops the trailing zeros.
  EXPECT_EQ(rows[1], "2|-42|" + Either("-12.5", "-12.50") + "|2.5|False|<null>|NULL|<null>");
  EXPECT_EQ(rows[2], "3|<null>|" + Either("-7.25", "-7.25") + "|<null>|True|<null>|" + longText + "|-");
  // The ISO value with a "T" and a trailing "Z" is stored to the millisecond, and DateText shows
  // it as ".123".
  EXPECT_EQ(rows[3], "4|<null>|<null>|3|False|2020-01-31 10:11:12.123||<null>");
  EXPECT_EQ(rows[4], "5|12345678901|" + Either("1", "1.00") + "|1|<null>|<null>|<null>|N/A");
}

TEST_P(DBWriterTest, ValuesAreBoundByTheColumnsTypeAndWideWithUseUnicode) {
  TWriterDestination& db = *Destination;
  db.Exec("create table " + db.Table("bound") + " (n integer, title varchar(20), d " + Type("datetime", "timestamp") + ")");
  const struct {
    const char* Unicode;
    TFieldType Text;
  } cases[] = {{"", ftString}, {"False", ftString}, {"True", ftWideString}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Unicode);
    db.Connection().SpecificOptions().SetValue("UseUnicode", c.Unicode);
    // The structure and writer are rebuilt on each pass, so each one reads the option as it is set
    // for that case.
    auto table = db.Structure("bound");
    auto writer = db.Writer(*table);
    // SetValue is checked without Write: the executor's bound parameters already show the chosen
    // data type after StartRecord and SetValue.
    writer->BeforeWork();
    writer->StartRecord();
    writer->SetValue(0, "12345678901");  // longer than 9 digits: the server reads it, not the client
    writer->SetValue(1, "Zoë");
    writer->SetValue(2, "31/01/2020");
    const auto& executor = dynamic_cast<const TOneByOneExecutor&>(*Uni(*writer).Executor());
    EXPECT_EQ(executor.Value(0).DataType(), ftString);
    EXPECT_EQ(executor.Value(0).Value().toString(), "12345678901");
    EXPECT_EQ(executor.Value(1).DataType(), c.Text);
    // PostgreSQL takes a timestamp, SQLite the ISO text.
    EXPECT_EQ(executor.Value(2).DataType(), IsPostgres() ? ftDateTime : ftString);
    // The same column is bound again with a short value, which now gets ftLargeint. The type is
    // chosen per value, not once per column.
    writer->SetValue(0, "42");
    EXPECT_EQ(executor.Value(0).DataType(), ftLargeint);
    writer->AfterWork();
  }
  // The option is removed after the loop so the connection does not keep the last case's setting.
  db.Connection().SpecificOptions().Remove("UseUnicode");
}

TEST_P(DBWriterTest, DatesOfEveryDetectedFamilyReachTheTableAsTheMomentTheyName) {
  TWriterDestination& db = *Destination;
  const QString stamp = Type("datetime", "timestamp");
  db.Exec("create table " + db.Table("dates") + " (id integer, d " + stamp + ", dmy " + stamp + ")");
  auto table = db.Structure("dates");
  // No format chosen for d: the first value's (year, month, day) is kept for the run; a value of
  // another form is read in its own when that writes the month before the day too, or has one
  // reading only, and refused when it has only the day-first reading (31/01/2020). dmy has a
  // chosen day-first format, and its one value of another form is read in its own.
  table->DateFormats.AddPair("dmy", "dd/mm/yyyy");
  const struct {
    const char* Value;
    const char* Stored;
  } cases[] = {
      {"2020-01-31 10:11:12", "2020-01-31 10:11:12"},
      {"2020-01-31T10:11:12.500Z", "2020-01-31 10:11:12.500"},
      {"31/01/2020", "2020-01-31 00:00:00"},
      {"01/02/2020", "2020-01-02 00:00:00"},
      {"31.01.2020 10:11:12", "2020-01-31 10:11:12"},
      {"05 Jan 2020", "2020-01-05 00:00:00"},
      {"Sun, 05 Jan 2020 10:11:12 +0100", "2020-01-05 10:11:12"},
      {"ISODate(\"2020-01-31T10:11:12+01:00\")", "2020-01-31 10:11:12"},
      {"20200131", "2020-01-31 00:00:00"},
      {"44000.5", "2020-06-18 12:00:00"},
      {"12/31/99", "1999-12-31 00:00:00"},
      {"2020-01-31 10:11:12.1234567", "2020-01-31 10:11:12.123457"},
      {"2020-01-31T10:11:12.000001Z", "2020-01-31 10:11:12.000001"},
      {"Jan 05 2020 10:11PM", "2020-01-05 22:11:00"},
      {"2020:01:31 10:11:12", "2020-01-31 10:11:12"},
  };
  // Indexes 2 and 4 ("31/01/2020" and "31.01.2020 10:11:12") have only the day-first reading, so
  // column d refuses them. The cases that fill d are expected as stored.
  const QList<int> dayFirst{2, 4};
  QList<QStringList> rows;
  QStringList expected;
  for (int i = 0; i < int(std::size(cases)); ++i) {
    // Row 3 gives dmy the ISO value "2020-02-03", its one value not in dd/mm/yyyy; it is read in
    // its own form. Every other row gives dmy "31/01/2020".
    const bool odd = i == 3;
    rows.append({QString::number(i), cases[i].Value, odd ? "2020-02-03" : "31/01/2020"});
    if (!dayFirst.contains(i))
      expected.append(QString::number(i) + "|" + cases[i].Stored + "|" + (odd ? "2020-02-03 00:00:00" : "2020-01-31 00:00:00"));
  }
  // Row index 15 (one past the last case) is not a date at all and fails like the day-first ones.
  rows.append(QStringList{"100", "not a date", "31/01/2020"});
  // "1900-01-01" is stored as NULL, and so is the empty dmy value, so this row reads back
  // "<null>|<null>".
  rows.append(QStringList{"101", "1900-01-01", ""});
  expected.append("101|<null>|<null>");

  auto writer = db.Writer(*table);
  const TLoadResult result = LoadRows(*writer, rows);
  // Failures is keyed by row index, so the expected keys are 2, 4 and 15, in ascending order.
  ASSERT_EQ(result.Failures.keys(), dayFirst + QList<int>({int(std::size(cases))}));
  for (const int row : result.Failures.keys()) {
    const QString failure = result.Failures.value(row);
    // A refused date fails while the value is bound. The message names the executor and the
    // column, then, after a CRLF, the value and the reason.
    EXPECT_TRUE(failure.startsWith("TOneByOneExecutor.SetValue d\r\n")) << failure.toStdString();
    const QString value = row < int(std::size(cases)) ? cases[row].Value : "not a date";
    EXPECT_TRUE(failure.contains("'" + value + "' is not a valid date and time")) << failure.toStdString();
  }
  EXPECT_EQ(db.Rows("select id, " + DateText("d") + ", " + DateText("dmy") + " from " + db.Table("dates") + " order by id"),
            expected);
}

TEST_P(DBWriterTest, ARejectedRecordCostsNothingElseAndKeepsItsNumberForTheNext) {
  TWriterDestination& db = *Destination;
  db.Exec("create table " + db.Table("orders") + " (id integer primary key, title varchar(10) not null, flag boolean)");
  auto table = db.Structure("orders");
  auto writer = db.Writer(*table);
  // The duplicate and NOT NULL rows fail at the server; the "maybe" row fails while its value is
  // bound, before any statement runs.
  const TLoadResult result = LoadRows(*writer, {{"1", "one", "true"},
                                                {"2", "two", "false"},
                                                {"1", "again", "true"},  // duplicate key
                                                {"3", "null", "true"},   // NULL into a NOT NULL column
                                                {"4", "four", "maybe"},  // no truth value
                                                {"5", "five", "1"}});
  ASSERT_EQ(result.Failures.keys(), QList<int>({2, 3, 4}));
  // A server refusal reports the insert statement with its values clause on an indented line of
  // its own, followed by the server's text.
  EXPECT_TRUE(result.Failures[2].startsWith("insert into ")) << result.Failures[2].toStdString();
  EXPECT_TRUE(result.Failures[2].contains("\r\n  values (")) << result.Failures[2].toStdString();
  EXPECT_TRUE(result.Failures[2].contains(Either("UNIQUE constraint failed", "duplicate key value")))
      << result.Failures[2].toStdString();
  // A bound-value failure reports the executor, the column and the value, with no SQL.
  EXPECT_EQ(result.Failures[4], "TOneByOneExecutor.SetValue flag\r\n'maybe' is not a valid boolean value");
  EXPECT_EQ(result.AfterWorkError, "");
  // Three records written, numbered 0 to 2; a batch writer numbers the records it holds before
  // the server's verdict, the two it refused later among them.
  EXPECT_EQ(Uni(*writer).RecordNumber(), Uni(*writer).Strategy() == TUniDBWriter::Bulk ? 5 : 3);
  // Only the refused records are lost; no transaction was rolled back by the failures.
  EXPECT_EQ(Uni(*writer).RolledBackRows(), 0);
  EXPECT_EQ(db.Rows("select id, title from " + db.Table("orders") + " order by id"),
            QStringList({"1|one", "2|two", "5|five"}));
}

TEST_P(DBWriterTest, ATextTooLongForItsColumnIsRefusedWhereTheDatabaseChecksNeverCut) {
  TWriterDestination& db = *Destination;
  db.Exec("create table " + db.Table("texts") + " (id integer, short varchar(5))");
  auto table = db.Structure("texts");
  auto writer = db.Writer(*table);
  // The first row fits varchar(5) exactly; the second is three characters too long.
  const TLoadResult result = LoadRows(*writer, {{"1", "abcde"}, {"2", "abcdefgh"}});
  // PostgreSQL refuses the value (a cast to varchar(5) would have cut it); SQLite keeps it whole.
  EXPECT_EQ(result.Failures.keys(), IsPostgres() ? QList<int>({1}) : QList<int>());
  EXPECT_EQ(db.Rows("select id, short from " + db.Table("texts") + " order by id"),
            IsPostgres() ? QStringList({"1|abcde"}) : QStringList({"1|abcde", "2|abcdefgh"}));
}

TEST_P(DBWriterTest, ReplaceEmptiesTheTableOnceInTheTransactionOfTheFirstRecords) {
  TWriterDestination& db = *Destination;
  db.Exec("create table " + db.Table("parent") + " (id integer primary key, name varchar(20))");
  // The old row with id 2 collides with the loaded record "2", so the load only succeeds if the
  // old rows are gone first.
  db.Exec("insert into " + db.Table("parent") + " values (1, 'old'), (2, 'older')");
  if (IsPostgres())
    // TRUNCATE refuses a table that a foreign key refers to; the rows are deleted instead.
    db.Exec("create table " + db.Table("child") + " (pid integer references " + db.Table("parent") + " (id))");
  // The second argument of Structure is the load type; "Replace" empties the table before the
  // first record is written.
  auto table = db.Structure("parent", "Replace");
  auto writer = db.Writer(*table);
  const TLoadResult result = LoadRows(*writer, {{"2", "new"}, {"3", "newer"}});
  EXPECT_TRUE(result.Failures.isEmpty());
  // Only the loaded rows remain: old row 1 is gone and row 2 carries the new name.
  EXPECT_EQ(db.Rows("select id, name from " + db.Table("parent") + " order by id"), QStringList({"2|new", "3|newer"}));

  // A run that ends before its first record leaves the old rows.
  auto idle = db.Writer(*table);
  // BeforeWork and AfterWork with no record in between: the table is not emptied.
  idle->BeforeWork();
  idle->AfterWork();
  // The two rows of the first load are still there.
  EXPECT_EQ(db.Value("select count(*) from " + db.Table("parent")), "2");

  if (IsPostgres()) {
    // With a row that refers to the table, neither empties it: every record fails, nothing is written.
    db.Exec("insert into " + db.Table("child") + " values (2)");
    auto again = db.Writer(*table);
    const TLoadResult refused = LoadRows(*again, {{"9", "never"}, {"10", "never"}});
    // Both records are reported. The first message begins with the refused delete statement
    // followed by an empty line, and the table keeps its rows.
    EXPECT_EQ(refused.Failures.keys(), QList<int>({0, 1}));
    EXPECT_TRUE(refused.Failures.value(0).startsWith("delete from \"" + db.Schema() + "\".\"parent\"\r\n\r\n"))
        << refused.Failures.value(0).toStdString();
    EXPECT_EQ(db.Value("select count(*) from " + db.Table("parent")), "2");
  }
}

TEST_P(DBWriterTest, UpdateChangesTheRowsOfTheKeyAndNeedsTheKeyAmongTheFields) {
  TWriterDestination& db = *Destination;
  db.Exec("create table " + db.Table("stock") + " (sku varchar(10), qty integer, note varchar(20))");
  db.Exec("insert into " + db.Table("stock") + " values ('a', 1, 'x'), ('b', 2, 'y')");
  // Arguments after the name are the load type, the key and the mapped fields. "UPDATE" and the
  // key "SKU" differ in case from the names used elsewhere and still match the sku column.
  auto table = db.Structure("stock", "UPDATE", "SKU", {"sku", "qty"});
  auto writer = db.Writer(*table);
  // "zz" matches no row: it is not inserted and is not reported as a failure.
  const TLoadResult result = LoadRows(*writer, {{"b", "20"}, {"zz", "5"}});
  EXPECT_TRUE(result.Failures.isEmpty());
  EXPECT_EQ(db.Rows("select sku, qty, note from " + db.Table("stock") + " order by sku"), QStringList({"a|1|x", "b|20|y"}));

  // Without its key an update would overwrite every row with each record.
  auto keyless = db.Structure("stock", "Update", "note", {"sku", "qty"});
  auto refused = db.Writer(*keyless);
  // The refusal is an exception that escapes LoadRows, not a per-record failure.
  try {
    LoadRows(*refused, {{"a", "99"}});
    FAIL() << "update without its key ran";
  } catch (const Exception& error) {
    EXPECT_TRUE(error.Message().startsWith("The update key \"note\" is not among the destination fields"))
        << error.Message().toStdString();
  }
  // The refused run changed nothing: the rows are as the first load left them.
  EXPECT_EQ(db.Rows("select sku, qty from " + db.Table("stock") + " order by sku"), QStringList({"a|1", "b|20"}));
}

TEST_P(DBWriterTest, UpsertWorksWithAndWithoutAUniqueIndexOnTheKey) {
  TWriterDestination& db = *Destination;
  db.Exec("create table " + db.Table("keyed") + " (code varchar(10) primary key, qty integer)");
  db.Exec("create table " + db.Table("loose") + " (code varchar(10), qty integer)");
  for (const char* name : {"keyed", "loose"}) {
    SCOPED_TRACE(name);
    db.Exec("insert into " + db.Table(name) + " values ('a', 1), ('b', 2)");
    auto table = db.Structure(name, "Upsert", "code");
    auto writer = db.Writer(*table);
    // "c" comes twice in one run; the second record updates the first, so "c" ends at 30.
    const TLoadResult result = LoadRows(*writer, {{"b", "20"}, {"c", "3"}, {"c", "30"}});
    EXPECT_TRUE(result.Failures.isEmpty());
    // PostgreSQL's library sends batches whatever the key.
    const QString recordByRecord = QString(name) == "keyed" ? "one_by_one" : "simple_upsert";
    EXPECT_EQ(Uni(*writer).Strategy(), QString(GetParam()) == "Postgres" ? TUniDBWriter::Bulk : recordByRecord);
    EXPECT_EQ(db.Rows("select code, qty from " + db.Table(name) + " order by code"),
              QStringList({"a|1", "b|20", "c|30"}));
  }
}

TEST_P(DBWriterTest, IdentityColumnsTakeMappedValuesAndFillTheirOwnOtherwise) {
  TWriterDestination& db = *Destination;
  // An integer primary key on SQLite and a serial on PostgreSQL both fill the id themselves when
  // no value is given.
  const QString serial = Type("integer primary key", "serial primary key");
  db.Exec("create table " + db.Table("ids") + " (id " + serial + ", name varchar(10))");
  auto mapped = db.Structure("ids");
  auto writer = db.Writer(*mapped);
  EXPECT_TRUE(LoadRows(*writer, {{"10", "ten"}, {"11", "eleven"}}).Failures.isEmpty());
  // An empty key and the name field alone, so id is not mapped and the database fills it.
  auto unmapped = db.Structure("ids", "Append", "", {"name"});
  auto second = db.Writer(*unmapped);
  // The next generated value lies past the values written: no collision with 10 or 11.
  EXPECT_TRUE(LoadRows(*second, {{"auto"}}).Failures.isEmpty());
  EXPECT_EQ(db.Rows("select id, name from " + db.Table("ids") + " order by id"),
            QStringList({"10|ten", "11|eleven", "12|auto"}));

  if (IsPostgres()) {
    // A column generated always refuses plain inserted values, yet the mapped 7 below must be
    // accepted.
    db.Exec("create table " + db.Table("always") + " (id integer generated always as identity, name varchar(10))");
    auto always = db.Structure("always");
    auto third = db.Writer(*always);
    EXPECT_TRUE(LoadRows(*third, {{"7", "seven"}}).Failures.isEmpty());
    auto generated = db.Structure("always", "Append", "", {"name"});
    auto fourth = db.Writer(*generated);
    // The generated value continues after the mapped 7, so the new row gets 8.
    EXPECT_TRUE(LoadRows(*fourth, {{"next"}}).Failures.isEmpty());
    EXPECT_EQ(db.Rows("select id, name from " + db.Table("always") + " order by id"), QStringList({"7|seven", "8|next"}));
  }
}

TEST_P(DBWriterTest, CommitsEveryThousandRecordsAndAtTheEnd) {
  TWriterDestination& db = *Destination;
  db.Exec("create table " + db.Table("many") + " (id integer, name varchar(20))");
  auto table = db.Structure("many");
  auto writer = db.Writer(*table);
  // A second connection sees only committed rows, so its count shows when the writer commits.
  const auto observer = IsPostgres() ? ConnectPgTestServer() : ConnectSqliteFile(db.Connection().Database());
  // Each call runs a fresh count(*) on the observer connection.
  const auto visible = [&] {
    TUniQuery query(observer.get());
    query.SetSQL("select count(*) from " + db.Table("many"));
    query.Open();
    return query.Fields(0).AsInteger();
  };
  writer->BeforeWork();
  QList<int> seen;
  for (int i = 0; i < 2500; ++i) {
    writer->StartRecord();
    writer->SetValue(0, QString::number(i));
    writer->SetValue(1, "row");
    writer->Write();
    // Samples are taken after record indexes 998 and 999, 1998 and 1999, and 2499. The count jumps
    // from 0 to 1000 between the first two, so the commit follows the thousandth record's Write.
    if (i == 998 || i == 999 || i == 1998 || i == 1999 || i == 2499) seen.append(visible());
  }
  writer->AfterWork();
  seen.append(visible());
  // After record 2499 the last 500 records are still uncommitted; AfterWork commits them, which
  // gives the sixth sample of 2500.
  EXPECT_EQ(seen, QList<int>({0, 1000, 1000, 2000, 2000, 2500}));
}

TEST_P(DBWriterTest, RecordsOfATransactionTheServerRolledBackAreWrittenAgain) {
  TWriterDestination& db = *Destination;
  db.Exec("create table " + db.Table("guarded") + " (id integer primary key, note varchar(20))");
  if (!IsPostgres())
    // SQLite ends the whole transaction on RAISE(ROLLBACK) while the driver still counts it open.
    db.Exec("create trigger guard before insert on guarded when new.note = 'boom' begin select raise(rollback, "
            "'boom'); end");
  else
    db.Exec("create function " + db.Schema() + ".boom() returns trigger language plpgsql as $$ begin if new.note = "
            "'boom' then raise exception 'boom'; end if; return new; end $$; create trigger guard before insert on " +
            db.Table("guarded") + " for each row execute function " + db.Schema() + ".boom()");
  QList<QStringList> rows;
  // Record 1200 trips the trigger, after records 1000 to 1199 were written in the same uncommitted
  // transaction. Those earlier records have to be written again.
  for (int i = 0; i < 1500; ++i) rows.append(QStringList{QString::number(i), i == 1200 ? "boom" : "fine"});
  // Row index 1500 repeats id 1199, so it is refused as a duplicate, which makes the second
  // expected failure key.
  rows.append(QStringList{"1199", "dup"});  // a plain rejection after the recovery

  // PostgreSQL: the driver's default undoes only the failed statement; a driver set to roll the
  // transaction back ("Protocol=7.4-1") or to leave it aborted ("7.4-0") must lose nothing either.
  const QStringList driverOptions = IsPostgres() ? QStringList({"", "Protocol=7.4-1;", "Protocol=7.4-0;"}) : QStringList({""});
  for (const QString& options : driverOptions) {
    SCOPED_TRACE(options.toStdString());
    db.Exec("delete from " + db.Table("guarded"));
    // On PostgreSQL, each driver option needs its own connection, set before Connect. SQLite
    // reuses the destination's connection.
    std::unique_ptr<TConnection> own;
    TDBConvertObjectFactory convert;
    if (IsPostgres()) {
      const auto server = PgTestServer();
      own = std::make_unique<TConnection>("PostgreSQL");
      own->SetServer(server->Host);
      own->SetPort(server->Port);
      own->SetUsername(server->User);
      own->SetPassword(server->Password);
      own->SetDatabase(server->Database);
      own->SetDriverOptions(options);
      own->Connect();
      convert.SetConnection(own.get());
    } else {
      convert.SetConnection(&db.Connection());
    }
    auto table = db.Structure("guarded");
    // The factory builds the writer for the connection it was given; the table structure comes
    // from the shared destination.
    auto writer = convert.CreateWriter();
    writer->SetTableStruct(table.get());
    const TLoadResult result = LoadRows(*writer, rows);
    EXPECT_EQ(result.Failures.keys(), QList<int>({1200, 1500}));
    EXPECT_EQ(result.AfterWorkError, "");
    EXPECT_EQ(Uni(*writer).RolledBackRows(), 0);
    // 1500 rows minus the trigger's row gives 1499: every record rolled back with the transaction
    // was written again.
    EXPECT_EQ(db.Value("select count(*) from " + db.Table("guarded")), "1499");
    // Ids 1199 and 1201 sit on either side of the failed record, and 1499 is the last one.
    EXPECT_EQ(db.Value("select count(*) from " + db.Table("guarded") + " where id in (1199, 1201, 1499)"), "3");
  }
}

TEST_P(DBWriterTest, ARecordRefusedOnlyAtCommitIsTheOnlyOneLost) {
  TWriterDestination& db = *Destination;
  if (!IsPostgres()) db.Exec("PRAGMA foreign_keys = ON");
  db.Exec("create table " + db.Table("parent") + " (id integer primary key)");
  db.Exec("insert into " + db.Table("parent") + " values (1), (2)");
  // The reference is checked when the transaction commits, so the commit after record 999 fails.
  db.Exec("create table " + db.Table("child") + " (id integer, pid integer references " + db.Table("parent") +
          " (id) deferrable initially deferred)");
  QList<QStringList> rows;
  // Row 500 refers to parent 99, which does not exist. The refusal waits for the commit after
  // record 999, by which time rows 500 to 999 are all in the failed transaction.
  for (int i = 0; i < 1500; ++i) rows.append(QStringList{QString::number(i), i == 500 ? "99" : "1"});
  auto table = db.Structure("child");
  auto writer = db.Writer(*table);
  const TLoadResult result = LoadRows(*writer, rows);
  // Record 999 itself was written again: its Write succeeds; record 500, passed as written
  // earlier, is handed out as lost, by its number, for the caller to report and file.
  EXPECT_TRUE(result.Failures.isEmpty());
  EXPECT_EQ(Uni(*writer).RolledBackRows(), 1);
  EXPECT_EQ(result.AfterWorkError, "");
  EXPECT_EQ(result.Lost.keys(), QList<int>({500}));
  // 1500 records minus the one lost leaves 1499.
  EXPECT_EQ(db.Value("select count(*) from " + db.Table("child")), "1499");
  EXPECT_EQ(db.Value("select count(*) from " + db.Table("child") + " where id = 500"), "0");
}

TEST_P(DBWriterTest, BatchStrategiesWriteEveryRecordAndLoseOnlyTheRefusedOne) {
  TWriterDestination& db = *Destination;
  db.Exec("create table " + db.Table("batched") + " (id integer primary key, name varchar(20), d " +
          Type("datetime", "timestamp") + ", amount numeric(10,2))");
  QList<QStringList> rows;
  for (int i = 0; i < 2300; ++i)
    rows.append(QStringList{QString::number(i == 1500 ? 100 : i), "n" + QString::number(i), "31/01/2020 10:11", "1,5"});
  // These strategies are forced through TForcedStrategyWriter.
  for (const char* strategy : {"loader", "batch_operate", "values_array"}) {
    SCOPED_TRACE(strategy);
    db.Exec("delete from " + db.Table("batched"));
    auto table = db.Structure("batched");
    std::unique_ptr<TUniDBWriter> writer;
    if (IsPostgres())
      writer = std::make_unique<TForcedStrategyWriter<TPostgresWriter>>(strategy);
    else
      writer = std::make_unique<TForcedStrategyWriter<TSqliteWriter>>(strategy);
    writer->SetConnection(&db.Connection());
    writer->SetTableStruct(table.get());
    const TLoadResult result = LoadRows(*writer, rows);
    EXPECT_EQ(writer->Strategy(), strategy);
    EXPECT_TRUE(result.Failures.isEmpty());
    // Exactly one record is lost, reported by its index 1500 rather than as a per-record failure.
    EXPECT_EQ(writer->RolledBackRows(), 1);
    EXPECT_EQ(result.Lost.keys(), QList<int>({1500}));
    EXPECT_EQ(db.Value("select count(*) from " + db.Table("batched")), "2299");
    // Id 100 keeps the name n100, so the refused record did not overwrite the first one. The date
    // and amount show the conversions applied in batch mode too.
    EXPECT_EQ(db.Rows("select id, name, " + DateText("d") + ", amount from " + db.Table("batched") +
                      " where id in (100, 2299) order by id"),
              QStringList({"100|n100|2020-01-31 10:11:00|" + Either("1.5", "1.50"),
                           "2299|n2299|2020-01-31 10:11:00|" + Either("1.5", "1.50")}));
  }
}

TEST_P(DBWriterTest, AFailedRecordEarlyInARunLogsTheDatesItCarried) {
  TWriterDestination& db = *Destination;
  db.Exec("create table " + db.Table("logged") + " (id integer primary key, d " + Type("datetime", "timestamp") + ")");
  auto table = db.Structure("logged");
  auto writer = db.Writer(*table);
  QList<QStringList> rows;
  for (int i = 0; i < 25; ++i) rows.append({QString::number(i), "2020-01-31"});
  rows[5][0] = "0";   // the sixth record fails as record number 5
  rows[22][0] = "1";  // this one fails as record number 21
  const TLoadResult result = LoadRows(*writer, rows);
  EXPECT_EQ(result.Failures.keys(), QList<int>({5, 22}));
  // Two records failed, yet only one "All Date" line is logged, for the earlier failure. The line
  // gives each date column as name=>"value".
  const QStringList logged = Log.Texts.filter("In TUniDBWriter.Write, All Date: ");
  EXPECT_EQ(logged, QStringList({"[error]\tIn TUniDBWriter.Write, All Date: d=>\"2020-01-31\"    "}));
}

TEST_P(DBWriterTest, FillStructReadsTheColumnsOfTheTableAndLogsEachStep) {
  TWriterDestination& db = *Destination;
  db.Exec("create table " + db.Table("shape") + " (id integer, title varchar(50), price numeric(10,2), d " +
          Type("datetime", "timestamp") + ")");
  auto table = db.Structure("shape");
  // The column names come from the table, in table order, and the database field names equal them.
  EXPECT_EQ(table->FieldNames, QStringList({"id", "title", "price", "d"}));
  EXPECT_EQ(table->DBFieldNames, table->FieldNames);
  // FieldDBTypes holds name=type lines in column order, with each kind's own name for the
  // timestamp type.
  EXPECT_EQ(table->FieldDBTypes.Lines(),
            QStringList({"id=integer", "title=varchar(50)", "price=" + Either("numeric(10,2)", "numeric(10,2)"),
                         "d=" + Either("datetime", "timestamp")}));
  EXPECT_EQ(table->FieldTypes.Value("id"), ftInteger);
  EXPECT_TRUE(IsDateTimeFieldType(table->FieldTypes.Value("d")));
  const QString qualified = Either("\"shape\"", "\"" + db.Schema() + "\".\"shape\"");
  const QStringList lines = Log.Texts.filter("TDBTableStruct.FillStruct");
  // Three info lines are logged in order: the kind, the schema-qualified name used to read the
  // column types, and a query whose "where 1=0" returns no rows but still describes the columns.
  EXPECT_EQ(lines, QStringList({"[info]\tTDBTableStruct.FillStruct, DBType: " + db.Kind(),
                                "[info]\tTDBTableStruct.FillStruct, GetFieldDBTypes: " + db.Schema() + ".shape",
                                "[info]\tTDBTableStruct.FillStruct, FetchFieldNamesAndTypes: select * from " + qualified +
                                    " where 1=0"}));
}

// Every test runs for the four kinds, and the test name is suffixed with the kind.
INSTANTIATE_TEST_SUITE_P(Kinds, DBWriterTest, ::testing::Values("Sqlite", "SqliteOdbc", "Postgres", "PostgresOdbc"),
                         [](const auto& info) { return std::string(info.param); });
