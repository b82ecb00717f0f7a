// Names that would end a quoted name or a literal, start a comment or a new statement, break a
// line, or run long, through the real executable into SQLite and PostgreSQL: as the table, its
// schema, its columns (the members of the records) and the source file's name. A table made from
// the data takes the names (cleaned where a session could not name them again), a second run maps
// onto it, an existing table whose columns carry the names exactly is upserted on a key named so,
// with a refused record in the bad-rows file beside the source; the log never gets a line the
// program did not write. Where a name cannot be kept by a session file, the run says so instead of
// loading something else.

#include <QJsonDocument>
#include <QJsonArray>

#include "CommandLineFixture.h"

namespace {

QString Quoted(const QString& name) { return '"' + QString(name).replace("\"", "\"\"") + '"'; }

struct THostileNames {
  const char* Label;
  QString Table, Schema, File;
  QStringList Columns;      // the key, a text and a number (a key name PostgreSQL keeps whole)
  const char* AgainError;   // of a second run into the table the first one made; null: none
  const char* ExistingError;  // of the run into a table named exactly; null: none
};

const QList<THostileNames>& Cases() {
  static const QList<THostileNames> cases = {
      {"quotes", "O'Brien \"orders\"", "it's \"q\"", "it's \"x\" $(id) `id`.jsonl", {"it's", "say \"hi\"", "a''b"}},
      {"statement syntax",
       "t]; drop table victim; --",
       "s[x]; --",
       "a;b [c] -- d.jsonl",
       {"k]; --", "/* x */ y", "a;b"},
       nullptr,
       "cannot hold \"|\" or \"*\""},
      {"control characters", "tab\tname\a", "s\tt", "tab\tx\a.jsonl", {"k\t1", "bell\a", "esc\x1b[31m"}},
      {"line breaks",
       "lines",
       "lines",
       "lines.jsonl",
       {"k", "line\nbreak", "cr\rx"},
       "cannot hold \"|\" or a line break",
       "cannot hold \"|\" or a line break"},
      {"non-ASCII", "Größe 日本", "schéma", "Ünïcødé 日本 😀.jsonl", {"Schlüssel", "名前", "emoji😀"}},
      {"very long",
       QString(30, QChar(0xE9)),
       QString(31, QChar(0xDF)),
       QString(200, 'f') + ".jsonl",
       {QString(63, 'k'), QString(100, QChar(0xE9)) + 'x', QString(70, 'n')}},
  };
  return cases;
}

class HostileNamesTest : public CommandLineTest, public ::testing::WithParamInterface<bool> {
 protected:
  // JSON Lines with the members in the order given (a QJsonObject would sort them).
  static QByteArray Records(const QStringList& columns, const QList<QStringList>& rows) {
    const auto json = [](const QString& text) {
      const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
      return array.mid(1, array.size() - 2);
    };
    QByteArray text;
    for (const QStringList& row : rows)
      text += '{' + json(columns[0]) + ':' + row[0].toUtf8() + ',' + json(columns[1]) + ':' + json(row[1]) + ',' +
              json(columns[2]) + ':' + row[2].toUtf8() + "}\n";
    return text;
  }

  // Every line of the log is a message of its own ("[" and its time) or the further line of one
  // (a TAB first): a name cannot add a message the program did not log.
  void ExpectNoForgedLogLine() {
    for (const QString& line : QString::fromUtf8(ReadBytes(Log)).split("\r\n", Qt::SkipEmptyParts))
      EXPECT_TRUE(line.startsWith('[') || line.startsWith('\t')) << line.toStdString();
  }
};

}  // namespace

TEST_P(HostileNamesTest, NamesStayNamesInEveryStatementPathAndLogLine) {
  const bool postgres = GetParam();
  if (postgres) REQUIRE_PG_TEST_SERVER();
  const auto db = Destination(postgres);
  for (const THostileNames& c : Cases()) {
    SCOPED_TRACE(c.Label);
    QStringList target;
    QString qualified = Quoted(c.Table);
    if (postgres) {
      db->Exec("create schema " + Quoted(c.Schema));
      target.append("schema=" + c.Schema);
      qualified = Quoted(c.Schema) + '.' + qualified;
    }
    const QString folder = "in 'q' \"d\" ;$x " + QString(c.Label);
    const QString source = Write(folder + '/' + c.File, Records(c.Columns, {{"1", "a'b\"c;--", "2.5"}, {"2", "x", "3.25"}}));
    Log = Folder + '/' + folder + "/run '" + c.Label + "\".log";

    // A table made from the data, and a second run into it.
    TProcessResult result = Run(QStringList{"source=" + source, "table=" + c.Table} + target + db->Logon);
    EXPECT_EQ(result.ExitCode, 0) << LogLines().join('\n').toStdString();
    ExpectNoForgedLogLine();
    const QString select = "select * from " + qualified + " order by 1";
    EXPECT_EQ(ReadRows(db->Connection.get(), select), (QStringList{"1|a'b\"c;--|2.5", "2|x|3.25"}));
    QFile::remove(Log);
    result = Run(QStringList{"source=" + source, "table=" + c.Table} + target + db->Logon);
    const QString again = LogLines().join('\n');
    ExpectNoForgedLogLine();
    if (c.AgainError) {
      EXPECT_EQ(result.ExitCode, 2) << again.toStdString();
      EXPECT_TRUE(again.contains(c.AgainError)) << again.toStdString();
      EXPECT_EQ(ReadRows(db->Connection.get(), select).size(), 2);
    } else {
      EXPECT_EQ(result.ExitCode, 0) << again.toStdString();
      EXPECT_FALSE(again.contains("Not imported")) << again.toStdString();
      EXPECT_EQ(ReadRows(db->Connection.get(), select),
                (QStringList{"1|a'b\"c;--|2.5", "1|a'b\"c;--|2.5", "2|x|3.25", "2|x|3.25"}));
    }

    // A table whose columns carry the names exactly, upserted on the key; a CHECK refuses one record.
    const QString exact = c.Table + " 2";
    const QString exactQualified = postgres ? Quoted(c.Schema) + '.' + Quoted(exact) : Quoted(exact);
    db->Exec("create table " + exactQualified + " (" + Quoted(c.Columns[0]) + " integer primary key, " +
             Quoted(c.Columns[1]) + " varchar(40), " + Quoted(c.Columns[2]) + (postgres ? " double precision" : " real") +
             " check (" + Quoted(c.Columns[2]) + " >= 0))");
    db->Exec("insert into " + exactQualified + " values (1, 'old', 1)");
    const QString upserted = Write(folder + "/2 " + c.File, Records(c.Columns, {{"1", "new", "2.5"}, {"2", "x", "3.25"}, {"3", "refused", "-1"}}));
    QFile::remove(Log);
    result = Run(QStringList{"source=" + upserted, "table=" + exact, "loadtype=upsert", "updatekey=" + c.Columns[0]} +
                 target + db->Logon);
    const QString existing = LogLines().join('\n');
    ExpectNoForgedLogLine();
    const QString exactSelect = "select * from " + exactQualified + " order by 1";
    if (c.ExistingError) {
      EXPECT_EQ(result.ExitCode, 2) << existing.toStdString();
      EXPECT_TRUE(existing.contains(c.ExistingError)) << existing.toStdString();
      EXPECT_EQ(ReadRows(db->Connection.get(), exactSelect), QStringList{"1|old|1"});
    } else {
      EXPECT_EQ(result.ExitCode, 1) << existing.toStdString();
      EXPECT_EQ(ReadRows(db->Connection.get(), exactSelect), (QStringList{"1|new|2.5", "2|x|3.25"}));
      const QString bad = QFileInfo(upserted).path() + '/' + QFileInfo(upserted).completeBaseName() + "_bad.txt";
      const QString badText = QString::fromUtf8(ReadBytes(bad));
      EXPECT_EQ(badText.count("\r\n"), 1) << bad.toStdString();
      EXPECT_TRUE(badText.contains("refused")) << badText.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostileNamesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });
