// JSON source options: session keys and defaults, samples and column selection, the reader a
// conversion gets, comparison, and the download of a source named by its URL (from a small HTTP
// server this test runs on 127.0.0.1).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <functional>

#include "TestFeedback.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "json/UJsonNodeCache.h"
#include "json/UJsonReader.h"
#include "json/UJsonSourceOptions.h"
#include "model/UFileDownloader.h"
#include "platform/UException.h"
#include "platform/UIniFile.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"
#include "reading/UBlockTextReader.h"
#include "session/UConvertSessionObjectFactory.h"
#include "typing/UTableStruct.h"

namespace {

// Collects every text the "cmdline" logger passes to it, so the download tests can compare the
// exact log lines written during a load.
class TRecordingAppender : public TLogAppender {
 public:
  // Each text is stored as it arrives, so Texts keeps the order in which the lines were logged.
  void Append(const QString& text) override { Texts.append(text); }
  QStringList Texts;
};


// Twelve orders under data.orders: more than the ten sample rows Prepare keeps, so the sample and
// the full read differ in length. The leading {"data": is exactly 8 bytes, which the garbage test
// relies on when it cuts the document apart.
const QByteArray OrdersJson = R"({"data":{"orders":[
 {"id":1,"city":"Oslo","total":9.5},{"id":2,"city":"Rome","total":3},{"id":3,"city":"Lima","total":4},
 {"id":4,"city":"Kyiv","total":5},{"id":5,"city":"Bern","total":6},{"id":6,"city":"Riga","total":7},
 {"id":7,"city":"Doha","total":8},{"id":8,"city":"Baku","total":9},{"id":9,"city":"Suva","total":1},
 {"id":10,"city":"Apia","total":2},{"id":11,"city":"Male","total":3},{"id":12,"city":"Nuuk","total":4}]}})";

class JsonSourceOptionsTest : public ::testing::Test {
 protected:
  // Each test gets its own folder, and the recording appender is attached to the "cmdline" logger
  // for the whole test.
  void SetUp() override {
    Folder = MakeTestFolder("json-source-options");
    TLog::GetLogger(QStringLiteral("cmdline")).AddAppender(&CmdLog);
  }
  // The appender is detached here because CmdLog is a fixture member and is destroyed after
  // TearDown. The static caches are cleared so that nothing cached for one test's files carries
  // into the next.
  void TearDown() override {
    TLog::GetLogger(QStringLiteral("cmdline")).RemoveAppender(&CmdLog);
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
    TDebugHelper::ClearDebugLog();
  }

  // Returns the path of the written file, which callers splice into session text as SourceFile.
  QString Write(const QString& name, const QByteArray& content) { return WriteFileIn(Folder, name, content); }
  // Source options for the orders file, loaded from a session with the given extra lines.
  void LoadSession(TJsonSourceOptions& options, const QByteArray& lines) {
    // The session names the orders array through DataItem. The extra lines come after it, so a
    // caller can add keys such as Columns, or a second DataItem, without rewriting the rest.
    Write("s.jif", "[Load]\nSourceFile=" + Write("orders.json", OrdersJson).toUtf8() + "\nDataItem={}|data|orders\n" + lines);
    options.LoadFromFile(Folder + "/s.jif", "Load");
  }
  // Only Exception is caught. Any other throw escapes and fails the test, and a call that returns
  // normally yields the text "no error", which expectations compare against directly.
  static QString MessageOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const Exception& error) {
      return error.Message();
    }
    return QStringLiteral("no error");
  }
  // Every row of a reader as "value|value|...".
  static QStringList Rows(TDataReader* reader) {
    QStringList rows;
    reader->Open();
    // Record indexes start at 1 and the loop runs while the index is at most RowCount. For the
    // twelve orders this visits 1..12, so value(11) of the result is the twelfth order.
    reader->GotoIndex(1);
    while (reader->RecordIndex() <= reader->RowCount()) {
      QStringList values;
      // FilteredValue is read for every reader column, so a selecting reader shows only its chosen
      // columns, in its own order.
      for (int i = 0; i < reader->ColumnCount(); ++i) values.append(reader->FilteredValue(i));
      rows.append(values.join(u'|'));
      reader->Next();
    }
    reader->Close();
    return rows;
  }

  QString Folder;
  TRecordingAppender CmdLog;
};

}  // namespace

TEST_F(JsonSourceOptionsTest, KeysDefaultsAndOlderKeys) {
  TJsonSourceOptions options;
  // Uses the older keys: DataFile stands for SourceFile, and the 1-based Columns "1|3" become
  // 0-based indexes {0, 2}.
  Write("old.jif", "[Load]\nDataFile=C:\\d\\a.json\nColumns=1|3\nSelectedColumnNames=id|city\nMapColumns=1\n");
  options.LoadFromFile(Folder + "/old.jif", "Load");
  EXPECT_EQ(options.SourceFile, "C:\\d\\a.json");
  EXPECT_EQ(options.Sublevel, 1);
  EXPECT_EQ(options.SelectedIndexes, (QList<int>{0, 2}));
  EXPECT_EQ(options.SelectedColumnNames, (QStringList{"id", "city"}));
  EXPECT_TRUE(options.MapColumns);

  // When both SourceFile and DataFile are present, SourceFile wins.
  Write("both.jif", "[Load]\nSourceFile=/data/new.json\nDataFile=/data/old.json\nSublevel=3\nColumns=\nSelectedColumnNames=\n");
  options.LoadFromFile(Folder + "/both.jif", "Load");
  EXPECT_EQ(options.SourceFile, "/data/new.json");
  EXPECT_EQ(options.Sublevel, 3);
  EXPECT_TRUE(options.SelectedIndexes.isEmpty());  // an empty value is no selection, not one empty name
  EXPECT_TRUE(options.SelectedColumnNames.isEmpty());
  // MapColumns was true after the previous load, so a missing key resets the option rather than
  // keeping the old value.
  EXPECT_FALSE(options.MapColumns);

  // A piece of Columns that is no integer raises an error naming that piece.
  Write("pieces.jif", "[Load]\nSelectedColumnNames= a||b \nColumns=x|2\n");
  EXPECT_EQ(MessageOf([&] { options.LoadFromFile(Folder + "/pieces.jif", "Load"); }), "'x' is not a valid integer value");
  // Columns is dropped here so the load succeeds. The surrounding spaces disappear, but the empty
  // middle piece stays as an empty name.
  Write("pieces.jif", "[Load]\nSelectedColumnNames= a||b \n");
  options.LoadFromFile(Folder + "/pieces.jif", "Load");
  EXPECT_EQ(options.SelectedColumnNames, (QStringList{"a", "", "b"}));
}

TEST_F(JsonSourceOptionsTest, SavesItsKeysAfterThoseOfItsAncestorsAndRoundTrips) {
  TJsonSourceOptions options;
  options.SetSourceFile("/in/orders.json");
  options.SetDataItem("{}|data|orders^0");
  options.Sublevel = 2;
  options.AddSelectedColumn(0, "id");
  options.AddSelectedColumn(2, "city");
  // The ancestor keys (Columns, SelectedColumnNames, MapColumns) are written first. Columns goes
  // out 1-based, so indexes 0 and 2 are saved as 1|3, and an empty SourceUrl is still written.
  options.SaveToFile(Folder + "/out.jif", "Load");
  EXPECT_EQ(ReadBytes(Folder + "/out.jif"),
            "[Load]\nColumns=1|3\nSelectedColumnNames=id|city\nMapColumns=0\nSourceFile=/in/orders.json\nSourceUrl=\n"
            "DataItem={}|data|orders^0\nSublevel=2\n");

  TJsonSourceOptions loaded;
  loaded.LoadFromFile(Folder + "/out.jif", "Load");
  EXPECT_TRUE(loaded.IsSameAs(options));
  // ItemName comes from the file name without its extension, while SuggestedDestName comes from
  // the data item: "orders^0" names one element, so it is proposed as "order".
  EXPECT_EQ(loaded.ItemName, "orders");
  EXPECT_EQ(loaded.SuggestedDestName, "order");
  EXPECT_EQ(loaded.GetDescription(), "DataConvertModel class TJsonSourceOptions\r\nSource:/in/orders.json");
  EXPECT_EQ(loaded.GetItemDisplayName(), "orders.json");
  // "DataFile" is still accepted as a parameter name and reads SourceFile.
  EXPECT_EQ(loaded.GetParameter("DataFile"), "/in/orders.json");
  // Parameter names ignore letter case: the URL is set as "URL" and read back as "url". Once a URL
  // is set, GetLocation reports it instead of the file.
  loaded.SetParameter("URL", "http://host/o.json");
  EXPECT_EQ(loaded.GetParameter("url"), "http://host/o.json");
  EXPECT_EQ(loaded.GetLocation(), "http://host/o.json");
  loaded.SetParameter("datafile", "/elsewhere.json");  // only "url" can be set
  EXPECT_EQ(loaded.SourceFile, "/in/orders.json");
}

TEST_F(JsonSourceOptionsTest, ItemNamesFromFilesAndDataItems) {
  const struct {
    const char* Path;
    const char* Name;
  } paths[] = {
      {"{}|data|orders^0", "order"}, {"{}|Orders^0", "Order"},       {"{}|Categories^0", "category"},
      {"{}|data|orders", "orders"},  {"{}|BUSES^1^2", "BUSE"},       {"items^0", "item"},
      {"{}|data|person^0", "person"}, {"{}|a|b|CITIES^0", "city"},
  };
  // The last name of the path is used. Behind an ^index it is made singular: "Categories" and
  // "CITIES" lose "ies" for "y" (and come out lower case), while "BUSES" just loses its "s".
  // Without an index, "orders" stays plural.
  for (const auto& p : paths) EXPECT_EQ(TJsonSourceOptions::ItemNameOfDataItem(p.Path), p.Name) << p.Path;

  TJsonSourceOptions options;
  // Only the first ".json" is removed, even though another one ends the name.
  options.SetSourceFile("/in/x.json.2024.json");
  EXPECT_EQ(options.ItemName, "x.2024.json");  // the first occurrence of the extension goes
  options.SetSourceFile("/in/plain");
  EXPECT_EQ(options.ItemName, "plain");
  // Markers and empty paths propose nothing: the file's name stays the proposal.
  for (const char* path : {"{}", "[]", "", "[]^3"}) {
    options.SetDataItem(path);
    EXPECT_EQ(options.SuggestedDestName, "plain") << path;
  }
  // A data item that names something replaces the proposal, while ItemName still follows the file.
  options.SetDataItem("{}|Categories^0");
  EXPECT_EQ(options.SuggestedDestName, "category");
  EXPECT_EQ(options.ItemName, "plain");
}

TEST_F(JsonSourceOptionsTest, PrepareReadsColumnsAndTheFirstTenRows) {
  TJsonSourceOptions options;
  LoadSession(options, "");
  // The columns come from the records, and the values of up to the first ten records are kept as
  // text.
  options.Prepare();
  EXPECT_EQ(options.OriginColumns, (QStringList{"id", "city", "total"}));
  ASSERT_EQ(options.SampleRows.size(), 10);
  EXPECT_EQ(options.SampleRows.first(), (QStringList{"1", "Oslo", "9.5"}));
  EXPECT_EQ(options.SampleRows.last(), (QStringList{"10", "Apia", "2"}));

  // A "FileName" column is appended after the file's own columns.
  options.AddFileNameColumn = true;
  options.FileNameWithoutExt = true;
  // Element indexes are 0-based, so ^1 selects the second order, Rome.
  options.DataItem = "{}|data|orders^1";  // one record: a single sample row
  options.Prepare();
  EXPECT_EQ(options.OriginColumns, (QStringList{"id", "city", "total", "FileName"}));
  ASSERT_EQ(options.SampleRows.size(), 1);
  EXPECT_EQ(options.SampleRows.first().value(1), "Rome");

  // With no selection, detecting types selects every origin column and types each one from the
  // sample values.
  options.DetectFieldTypes();
  EXPECT_EQ(options.SelectedColumnNames, options.OriginColumns);
  EXPECT_EQ(options.TableStruct()->FieldTypes.Value("id"), ftInteger);
  EXPECT_EQ(options.TableStruct()->FieldTypes.Value("city"), ftString);
}

TEST_F(JsonSourceOptionsTest, TheSampleKeepsTheStartOfLongValuesWithinABoundPerRow) {
  // Kept for the whole run: of a record of twenty values of 100,000 characters the sample keeps
  // up to 64 Ki characters of each while the row's 1 Mi lasts, then 1 Ki; short values whole.
  QByteArray record = R"({"id":1,"short":"abc")";
  // Each value m0..m19 is 100,000 copies of its own letter, so a kept prefix can be checked by its
  // letter and its length.
  for (int i = 0; i < 20; ++i) record += ",\"m" + QByteArray::number(i) + "\":\"" + QByteArray(100000, 'a' + char(i)) + '"';
  record += "}\n";
  // A .jsonl file without a data item gives one record per line: the long record, then
  // {"id":2,...}.
  Write("s.jif", "[Load]\nSourceFile=" + Write("long.jsonl", record + R"({"id":2,"short":"d"})" "\n").toUtf8() + "\n");
  TJsonSourceOptions options;
  options.LoadFromFile(Folder + "/s.jif", "Load");
  options.Prepare();
  ASSERT_EQ(options.SampleRows.size(), 2);
  const QStringList& first = options.SampleRows.first();
  // The row has 22 values: id, short and the twenty long values.
  ASSERT_EQ(first.size(), 22);
  EXPECT_EQ(first.mid(0, 2), (QStringList{"1", "abc"}));
  // "1" and "abc" leave the sixteenth value 4 characters less.
  for (int i = 0; i < 20; ++i) {
    // The worked numbers: 15 × 65,536 = 983,040, and 1,048,576 − 983,040 − 4 = 65,532 for m15.
    // After that the row's budget is spent, so m16..m19 keep 1,024 each.
    const qsizetype kept = i < 15 ? 65536 : i == 15 ? 65532 : 1024;
    EXPECT_EQ(first.at(2 + i).size(), kept) << i;
    EXPECT_TRUE(first.at(2 + i) == QString(kept, QChar(u'a' + i))) << i;
  }
  options.DetectFieldTypes();
  // m19 is typed memo even though its sample kept only 1,024 characters.
  EXPECT_EQ(options.TableStruct()->FieldTypes.Value("m19"), ftMemo);
  EXPECT_EQ(options.TableStruct()->FieldTypes.Value("short"), ftString);
}

TEST_F(JsonSourceOptionsTest, TheConversionReadsTheSourceDirectlyOnlyWhenEveryColumnIsSelectedInOrder) {
  TJsonSourceOptions options;
  LoadSession(options, "");
  // With no selection, PrepareConvert selects every column, in file order.
  options.PrepareConvert();  // no selection: every column
  EXPECT_EQ(options.SelectedIndexes, (QList<int>{0, 1, 2}));
  EXPECT_EQ(options.TableStruct()->FieldNames, (QStringList{"id", "city", "total"}));
  // When every column is selected in order, the conversion reads the JSON reader itself, with no
  // reader in between.
  EXPECT_EQ(options.DataReader(), options.Reader());
  EXPECT_EQ(Rows(options.DataReader()).value(11), "12|Nuuk|4");

  const struct {
    const char* Lines;
    const char* FirstRow;
  } selections[] = {
      {"Columns=2|3\nSelectedColumnNames=City|total\n", "Oslo|9.5"},    // names found in any letter case
      {"Columns=1|2\nSelectedColumnNames=id|gone|total\n", "1|null|9.5"},  // a name the file lacks: NULL
      {"Columns=3|1\n", "9.5|1"},                                        // by number, reordered
      {"Columns=1|99|0\n", "1||"},                                       // numbers outside the file: empty
      {"Columns=1|2|3\nSelectedColumnNames=id|city|total\n", "1|Oslo|9.5"},
  };
  for (const auto& s : selections) {
    SCOPED_TRACE(s.Lines);
    TJsonSourceOptions selected;
    LoadSession(selected, s.Lines);
    selected.PrepareConvert();
    TDataReader* reader = selected.DataReader();
    // Only the selection naming every column in file order reads the source directly. Every other
    // case gets a different reader that picks, reorders or fills the values.
    EXPECT_EQ(reader == selected.Reader(), QByteArray(s.FirstRow) == "1|Oslo|9.5");
    EXPECT_EQ(Rows(reader).value(0), s.FirstRow);
  }

  // The base class drops a selection that points past the last column; file sources keep it.
  TJsonSourceOptions kept;
  LoadSession(kept, "Columns=1|99\n");
  kept.PrepareConvert();
  // Column 99 is kept as index 98, past the file's three columns.
  EXPECT_EQ(kept.SelectedIndexes, (QList<int>{0, 98}));
  // Calling the base version explicitly shows the rule it applies: an index past the last column
  // empties the whole selection.
  kept.TSourceOptions::ValidateSelection();
  EXPECT_TRUE(kept.SelectedIndexes.isEmpty());
}

TEST_F(JsonSourceOptionsTest, GarbageDataItemsAndSubLevelsGiveAnErrorOrRowsNeverACrash) {
  // Without a data item the orders document is one record with one column, "data", whose value
  // is the rest of the document as compact JSON.
  const QString document = QString::fromUtf8(OrdersJson.mid(8, OrdersJson.size() - 9)).remove(QStringLiteral("\n "));
  const struct {
    const char* Line;
    const char* Message;  // "no error" when the session reads
    QStringList Rows;
  } cases[] = {
      {"DataItem={}|data|orders^x\n", "'x' is not a valid integer value", {}},
      // A path that leads nowhere is no record: a run would write a row of NULLs.
      {"DataItem={}|nope|deeper^0\n", "The data item {}|nope|deeper^0 is not in the file \"<file>\"", {}},
      {"DataItem=^^^|||\n", "The data item ^^^||| is not in the file \"<file>\"", {}},
      // An element of a root that is no array: the document's record.
      {"DataItem=[]^99\n", "no error", {document}},
      {"Sublevel=-5\n", "no error", {document}},
      {"Sublevel=0\n", "no error", {document}},
      // Every level opened: the first order's members.
      {"Sublevel=2147483647\n", "no error", {"1|Oslo|9.5"}},
      {"Columns=-2147483648|2147483647\n", "no error", {"|"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    // Each case rewrites orders.json and a session with only SourceFile and its own line.
    Write("g.jif", "[Load]\nSourceFile=" + Write("orders.json", OrdersJson).toUtf8() + "\n" + c.Line);
    // What the session reads, then what the session it saves reads again: the same.
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "as written" : "saved and read again");
      TJsonSourceOptions options;
      QStringList rows;
      EXPECT_EQ(MessageOf([&] {
                  options.LoadFromFile(Folder + "/g.jif", "Load");
                  options.PrepareConvert();
                  rows = Rows(options.DataReader());
                }),
                QString(c.Message).replace("<file>", Folder + "/orders.json"));
      EXPECT_EQ(rows, c.Rows);
      // The session is saved even after a failed load, and the next pass reads that saved file.
      // The second pass therefore checks that saving keeps the same bad value and gives the same
      // message or rows.
      options.SaveToFile(Folder + "/g.jif", "Load");
    }
  }
}

TEST_F(JsonSourceOptionsTest, ColumnSelectionOperations) {
  TJsonSourceOptions options;
  // Columns are added out of order. SelectedPosition reports the place within the selection, so
  // column 1, added second, is at position 1, and column 3, never added, gives −1.
  options.AddSelectedColumn(4, "e");
  options.AddSelectedColumn(1, "b");
  EXPECT_TRUE(options.IsColumnSelected(1));
  EXPECT_FALSE(options.IsColumnSelected(0));
  EXPECT_EQ(options.SelectedPosition(1), 1);
  EXPECT_EQ(options.SelectedPosition(3), -1);
  // Clearing empties the names as well as the indexes.
  options.ClearSelection();
  EXPECT_EQ(options.SelectedColumnCount(), 0);
  EXPECT_TRUE(options.SelectedColumnNames.isEmpty());
}

TEST_F(JsonSourceOptionsTest, ComparisonFollowsTheSetTypeAndTheUrl) {
  // The fields are set directly rather than through the setters, so only SourceFile, SourceUrl and
  // DataItem differ between the cases.
  const auto make = [](const char* file, const char* url, const char* item = "{}|a") {
    auto options = std::make_unique<TJsonSourceOptions>();
    options->SourceFile = file;
    options->SourceUrl = url;
    options->DataItem = item;
    return options;
  };
  const struct {
    const char* Name;
    std::unique_ptr<TJsonSourceOptions> Left, Right;
    bool Same;
  } cases[] = {
      {"same file", make("/a.json", ""), make("/a.json", ""), true},
      {"other file", make("/a.json", ""), make("/b.json", ""), false},
      {"same url, other file", make("/a.json", "http://h/x"), make("/b.json", "http://h/x"), true},
      {"other url", make("/a.json", "http://h/x"), make("/a.json", "http://h/y"), false},
      {"url on one side only", make("/a.json", ""), make("/a.json", "http://h/x"), false},
      {"other data item", make("/a.json", "", "{}|a"), make("/a.json", "", "{}|b"), false},
  };
  for (const auto& c : cases) {
    // Each case is checked in both directions, so IsSameAs must give the same answer whichever
    // side calls it.
    EXPECT_EQ(c.Left->IsSameAs(*c.Right), c.Same) << c.Name;
    EXPECT_EQ(c.Right->IsSameAs(*c.Left), c.Same) << c.Name;
  }
  auto left = make("/a.json", "");
  auto right = make("/b.json", "");
  left->SetType = right->SetType = TSourceOptions::SetTypeNTo1;  // files of a folder: only the selection counts
  EXPECT_TRUE(left->IsSameAs(*right));
  // In an N to 1 set the file no longer counts, but MapColumns and Sublevel still do.
  right->MapColumns = true;
  EXPECT_FALSE(left->IsSameAs(*right));
  right->MapColumns = false;
  right->Sublevel = 2;
  EXPECT_FALSE(left->IsSameAs(*right));
}

TEST_F(JsonSourceOptionsTest, PreparingReportsAMissingOrEmptyFileAndTheNToNFallback) {
  TJsonSourceOptions options;
  options.SetSourceFile(Folder + "/none.json");
  // PrepareConvert reports a missing file, and Prepare an empty one, each with the full path.
  EXPECT_EQ(MessageOf([&] { options.PrepareConvert(); }), "Can not find file: " + Folder + "/none.json");
  options.SetSourceFile(Write("empty.json", ""));
  EXPECT_EQ(MessageOf([&] { options.Prepare(); }), "The file is empty: " + Folder + "/empty.json");

  // In an N To N set a data item this file lacks falls back to the file's first child.
  options.SetSourceFile(Write("first.json", R"({"rows":[{"a":1,"b":2}],"meta":{"n":1}})"));
  options.SetType = TSourceOptions::SetTypeNToN;
  // "absent" is not a member of the file, so the N to N fallback applies.
  options.DataItem = "{}|absent";
  options.Prepare();
  // The reader's data item becomes the first child, "rows", and the columns and proposed name
  // follow it.
  EXPECT_EQ(options.JsonReader()->DataItem, "rows");
  EXPECT_EQ(options.OriginColumns, (QStringList{"a", "b"}));
  EXPECT_EQ(options.SuggestedDestName, "rows");
  // A scalar root has no first child, so the fallback fails with a list index error instead of
  // producing rows.
  options.SetSourceFile(Write("scalar.json", "5"));
  EXPECT_EQ(MessageOf([&] { options.Prepare(); }), "List index out of bounds (0)");
}

TEST_F(JsonSourceOptionsTest, ACommandLineLoadDownloadsTheSourceFromItsUrl) {
  // The test server answers "/moved" with a redirect to "/orders.json", which serves OrdersJson.
  TTestHttpServer server(OrdersJson);
  const QString target = Folder + "/downloads/orders.json";  // the folder is made when missing
  Write("url.jif", "[Load]\nSourceFile=" + target.toUtf8() + "\nSourceUrl=" + server.Url("/moved").toUtf8() +
                       "\nDataItem={}|data|orders\n");
  TJsonSourceOptions options;
  // Loading the session is enough to download: no Prepare is needed. The missing downloads folder
  // is created on the way.
  options.LoadFromFile(Folder + "/url.jif", "Load");
  EXPECT_EQ(ReadBytes(target), OrdersJson);
  // The redirect was followed (Qt may repeat a request on a fresh connection, so no exact count).
  EXPECT_EQ(server.Paths.value(0), "/moved");
  EXPECT_EQ(server.Paths.last(), "/orders.json");
  // The four log lines come in this order: start, source URL, target path, end.
  EXPECT_EQ(CmdLog.Texts, (QStringList{"[info]\tStart download", "[info]\tFrom " + server.Url("/moved"),
                                       "[info]\tTo " + target, "[info]\tEnd download"}));
  options.Prepare();
  EXPECT_EQ(options.SampleRows.size(), 10);

  // Outside the window an existing copy is fetched again.
  WriteBytes(target, "stale");
  // The target exists now, but a command-line load fetches it again and replaces "stale".
  options.LoadFromFile(Folder + "/url.jif", "Load");
  EXPECT_EQ(ReadBytes(target), OrdersJson);
}

TEST_F(JsonSourceOptionsTest, AFailedDownloadRaisesAndLeavesTheOldFile) {
  TTestHttpServer server(OrdersJson);
  // The static timeout is shortened so "/stall" fails quickly. It is set back to 60000 at the end,
  // because a static value would otherwise carry into later tests.
  TFileDownloader::TransferTimeoutMs = 500;
  const QString target = Write("kept.json", "previous good data");
  const struct {
    const char* Path;
    const char* MessageStart;
  } failures[] = {
      {"/missing", "Download exception: Error transferring http://127.0.0.1:"},
      {"/cut", "Download exception: Connection closed (http://127.0.0.1:"},
      {"/stall", "Download exception: Transfer timed out: nothing received for 500 ms (http://127.0.0.1:"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.Path);
    CmdLog.Texts.clear();
    TJsonSourceOptions options;
    options.SourceFile = target;
    options.SourceUrl = server.Url(f.Path);
    // DownloadSource is called directly, without loading a session, so only the download itself is
    // under test.
    const QString message = MessageOf([&] { options.DownloadSource(); });
    EXPECT_TRUE(message.startsWith(f.MessageStart)) << message.toStdString();
    EXPECT_NE(message, "no error");
    EXPECT_EQ(CmdLog.Texts.value(3), "[info]\tEnd download");  // logged before the error is raised
    // The failed transfer leaves the earlier content in place.
    EXPECT_EQ(ReadBytes(target), "previous good data");
  }
  EXPECT_EQ(QDir(Folder).entryList(QDir::Files), QStringList{"kept.json"});  // no partial file left
  TFileDownloader::TransferTimeoutMs = 60000;

  TJsonSourceOptions nowhere;
  // The target path runs through a regular file, so the folder for it cannot be made and the file
  // cannot be created.
  nowhere.SourceFile = Write("plainfile", "x") + "/sub/a.json";
  nowhere.SourceUrl = server.Url("/orders.json");
  EXPECT_TRUE(MessageOf([&] { nowhere.DownloadSource(); }).startsWith("Download exception: Can not create file \""));
}

TEST_F(JsonSourceOptionsTest, TheWindowKeepsAnExistingCopyAndFetchesAMissingOne) {
  TTestHttpServer server(OrdersJson);
  const QString kept = Write("kept.json", "local copy");
  const QString missing = Folder + "/missing.json";
  Write("keep.jif", "[Load]\nSourceFile=" + kept.toUtf8() + "\nSourceUrl=" + server.Url("/orders.json").toUtf8() + "\n");
  Write("fetch.jif", "[Load]\nSourceFile=" + missing.toUtf8() + "\nSourceUrl=" + server.Url("/orders.json").toUtf8() + "\n");

  // The window's feedback reaches the options through the session object factory that makes them.
  TRttiUtil::Reset();
  TTestFeedback window(true);
  TJsonToDBSessionObjectFactory factory;
  factory.SetFeedback(&window);
  // The options come from the factory rather than being constructed directly, so they receive the
  // window's feedback.
  const std::unique_ptr<TSourceOptions> options = factory.NewSourceOptions("Json");
  // With a window, an existing copy is kept and not downloaded.
  options->LoadFromFile(Folder + "/keep.jif", "Load");
  // A missing copy is still downloaded.
  options->LoadFromFile(Folder + "/fetch.jif", "Load");
  TRttiUtil::Reset();
  EXPECT_EQ(ReadBytes(kept), "local copy");
  EXPECT_EQ(ReadBytes(missing), OrdersJson);
  EXPECT_FALSE(server.Paths.isEmpty());
  EXPECT_EQ(server.Paths.count("/orders.json"), server.Paths.size());  // only the missing file was fetched
}
