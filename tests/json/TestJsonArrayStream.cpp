// Whole documents whose data item is an array of objects, read element by element from the file:
// the same rows as from the document's parse, breaks that cost only what follows them, and the
// documents left to the parse.

#include <QFile>
#include <gtest/gtest.h>

#include <random>

#include "TestSupport.h"
#include "json/UJsonArrayStream.h"
#include "json/UJsonNodeCache.h"
#include "json/UJsonReader.h"
#include "json/UdwsJSON.h"
#include "platform/UTextCodec.h"
#include "reading/UBlockTextReader.h"

namespace {

// What a reader shows of a file: per row its values, or the first line of its error; and the
// record text the bad-rows file would get.
struct TReading {
  // Not compared by operator==, so a streamed and a parsed reading can be equal.
  bool Streamed = false;
  int RowCount = 0;
  bool Found = false;
  // Holds the element and its name joined by '/'.
  QString LastElement;  // and its name
  QStringList Columns;
  QStringList Children;
  QStringList Rows;
  // The text each record would give the bad-rows file, taken also for records that do not parse.
  QStringList Texts;
};

// Streamed is left out on purpose to the comparisons: the tests compare what the two ways of
// reading give, and check the way itself apart.
bool operator==(const TReading& a, const TReading& b) {
  return a.RowCount == b.RowCount && a.Found == b.Found && a.LastElement == b.LastElement && a.Columns == b.Columns && a.Children == b.Children && a.Rows == b.Rows &&
         a.Texts == b.Texts;
}

// GoogleTest calls this to print a TReading in the message of a failed EXPECT_EQ.
void PrintTo(const TReading& reading, std::ostream* out) {
  *out << (reading.Streamed ? "streamed" : "parsed") << ", " << reading.RowCount << " rows, columns "
       << reading.Columns.join(',').toStdString() << "\n  rows: " << reading.Rows.join("\n        ").toStdString()
       << "\n  texts: " << reading.Texts.join("\n         ").toStdString();
}

class JsonArrayStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { Folder = MakeTestFolder("stream"); }
  void TearDown() override {
    // Read with stream false disables the stream through a static setting, so it is switched back
    // on for the next test.
    TJsonArrayStream::SetEnabled(true);
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
  }

  QString Write(const QString& name, const QByteArray& content) { return WriteFileIn(Folder, name, content); }

  static TReading Read(const QString& fileName, const QString& path, int sublevel, bool stream = true) {
    // Setting the flag and clearing the node cache before each read keeps a tree parsed by the
    // previous read from serving this one.
    TJsonArrayStream::SetEnabled(stream);
    TJsonNodeCache::Clear();
    TJsonReader reader;
    reader.SetFileName(fileName);
    reader.DataItem = path;
    reader.Sublevel = sublevel;
    reader.Open();
    TReading reading;
    reading.Streamed = reader.IsStreamed();
    reading.RowCount = reader.RowCount();
    reading.Found = reader.DataItemFound();
    reading.LastElement = reader.LastElement() + u'/' + reader.LastElementName();
    reading.Columns = reader.ColumnNames();
    reading.Children = reader.ChildNames();
    // Visited the way the conversion loop visits them, once forward and once more from the start.
    reader.GotoIndex(1);
    for (; reader.HasNext(); reader.Next()) {
      // The text is taken before CheckRecord, so a record that throws still has its text in Texts.
      reading.Texts.append(reader.RecordText(reader.CopyRecord()));
      try {
        reader.CheckRecord();
        QStringList values;
        for (int column = 0; column < reader.ColumnCount(); ++column) values.append(reader.FilteredValue(column));
        reading.Rows.append(values.join(u'|'));
      } catch (const EdwsJSONParseError& error) {
        // Only the first line of the message is kept; later lines name the file.
        reading.Rows.append(error.Message().section(QStringLiteral("\r\n"), 0, 0));
      }
    }
    // Going back to the first record must give the same first value as the forward pass did.
    reader.GotoIndex(1);
    if (reader.ColumnCount() > 0 && !reading.Rows.isEmpty()) {
      EXPECT_EQ(reading.Rows.first().section(u'|', 0, 0), reader.FilteredValue(0).section(u'|', 0, 0));
    }
    return reading;
  }

  // The message the parse of the whole text gives.
  static QString WholeParseError(const QByteArray& content) {
    try {
      // Parses the whole text in memory; its message is the reference the stream's errors are
      // compared with.
      TdwsJSONValue::ParseString(QString::fromUtf8(content));
    } catch (const EdwsJSONParseError& error) {
      return error.Message();
    }
    return "no error";
  }

  QString Folder;
};

}  // namespace

TEST_F(JsonArrayStreamTest, GivesTheRowsColumnsAndTextsOfTheParsedDocument) {
  // Twelve elements where only element 5 and element 12 carry extra members, with a trailing comma
  // after the last element.
  QByteArray twelve = "{\"list\": [\n";
  for (int i = 1; i <= 12; ++i) {
    twelve += "  {\"id\": " + QByteArray::number(i) + ", \"sub\": {\"x\": " + QByteArray::number(i) + "}";
    if (i == 5) twelve += ", \"late5\": [{\"k\": 1}, {\"k2\": 2}]";
    if (i == 12) twelve += ", \"late12\": true";
    twelve += "},\n";
  }
  twelve += "]}\n";
  // The same two records, with non-ASCII text and CRLF line ends, are written below in UTF-16LE
  // and in UTF-8, both with a byte order mark.
  const QString accents = QString::fromUtf8("[{\"name\": \"José 😀\",\r\n \"n\": 1},\r\n{\"name\": \"Zoë\", \"n\": 2}]\r\n");
  const struct {
    const char* Name;
    QByteArray Content;
    const char* Path;
  } cases[] = {
      {"comments-commas-literals.json",
       "// exported by hand\n[\n"
       "  /* first */ {\"id\": 1, \"oid\": ObjectId(\"5f1a\"), \"n\": NumberLong(42), \"tags\": [\"x\", \"y\",],\n"
       "   \"note\": \"a } ] \\\" // no comment\"},\n"
       "  {\"id\": 2, \"n\": NumberLong( 7 ) , \"at\": ISODate(\"2020-01-31T10:11:12Z\")\n  }, // after the second\n"
       "  {\"id\": 3, \"deep\": {\"a\": {\"b\": [NumberInt(1), {\"c\": NaN}]}}, \"url\": \"a/b\", \"id\": 33},\n"
       "]\n// the end\n",
       "[]"},
      {"nested-data-item.json",
       "{\"shop\": {\"name\": \"x\", \"list\": [1, [2]]}, \"skip\": [{\"a\": \"]\"}],\n"
       " \"d\\u0061ta\": {\"count\": 2, \"orders\": [{\"id\": 1, \"items\": [{\"sku\": \"a\"}, {\"sku\": \"b\", \"qty\": 2}]},\n"
       "   {\"id\": 2, \"addr\": {\"city\": \"P\"}}], \"more\": [{\"a\": 1}]},\n \"tail\": \"end\"}",
       "{}|data|orders"},
      {"twelve-elements.json", twelve, "{}|list"},
      {"utf16-crlf.json", TTextCodec::Encode(accents, TTextEncoding::Utf16LE, true), "{}"},
      {"utf8-bom.json", TTextCodec::Encode(accents, TTextEncoding::Utf8, true), ""},
  };
  for (const auto& c : cases) {
    const QString fileName = Write(c.Name, c.Content);
    // Each document is read at sublevel 1 and 3, streamed and parsed, and both must give the same
    // TReading.
    for (const int sublevel : {1, 3}) {
      SCOPED_TRACE(QString("%1 at sublevel %2").arg(c.Name).arg(sublevel).toStdString());
      const TReading streamed = Read(fileName, c.Path, sublevel);
      const TReading parsed = Read(fileName, c.Path, sublevel, false);
      EXPECT_TRUE(streamed.Streamed);
      EXPECT_FALSE(parsed.Streamed);
      EXPECT_EQ(streamed, parsed);
    }
  }
}

namespace {

// Valid documents in the tolerant grammar, drawn at random: comments where the parser takes them,
// shell literals, trailing commas, escapes and brackets inside strings, duplicate names, nesting.
class TDocumentDraw {
 public:
  // A fixed seed draws the same documents on each run, so a failing document can be found again.
  explicit TDocumentDraw(unsigned seed) : FRandom(seed) {}

  QByteArray Document(bool nested) {
    QByteArray array = Space() + "[" + Space();
    const int count = Pick(1, 14);
    for (int i = 0; i < count; ++i) array += (i ? "," + Space() : QByteArray()) + Object(3) + Space();
    // A trailing comma in one array of four (Pick(0, 3) == 0).
    array += (Pick(0, 3) == 0 ? "," : "") + Comment() + "]";
    if (!nested) return Comment() + array + Space() + Comment() + "\n";
    // The array sits under data.orders with members drawn before and after it, so the stream must
    // skip values to find it.
    return "{\"head\": " + Value(2) + ", \"d\\u0061ta\": {" + Comment() + "\"orders\":" + Space() + array + Space() +
           ", \"more\": " + Value(2) + "}, \"tail\": " + Value(2) + "}";
  }

  // An array of at least size bytes, so that the file's blocks end at every kind of place.
  QByteArray LargeArray(qsizetype size) {
    // Each object is followed by a comma, so the array ends with a trailing comma before "]".
    QByteArray array = "[";
    while (array.size() < size) array += Object(3) + "," + Space() + Comment();
    return array + "]";
  }

 private:
  // Both bounds are included: Pick(0, 5) gives one of six values.
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }

  QByteArray Space() {
    // The empty entry is listed twice, so no space is drawn two times in six.
    static const char* const spaces[] = {"", "", " ", "\n", "\r\n  ", "\t"};
    return spaces[Pick(0, 5)];
  }
  QByteArray Comment() {
    // Three of six draws give no comment.
    static const char* const comments[] = {"", "", "", "/* c */ ", "// to the end\n", "/* two\nlines */"};
    return comments[Pick(0, 5)];
  }

  QByteArray Value(int depth) {
    static const char* const scalars[] = {"1", "-12.50", "007", "1e3", "true", "false", "null", "\"plain\"",
                                          "\"a \\\" ] } [ { , : // /* x\"", "\"caf\\u00e9 \\/ \\\\\"", "\"raw\nline\"",
                                          "NumberLong(42)", "NumberLong( 7 ) ", "ObjectId(\"5f1a\")",
                                          "ISODate(\"2020-01-31T10:11:12Z\")", "NaN"};
    // At depth 0 only the 16 scalars, indices 0 to 15, can be drawn; 16 and 17 nest with depth -
    // 1, so the recursion ends.
    const int kind = Pick(0, depth > 0 ? 17 : 15);
    if (kind == 16) return Object(depth - 1);
    if (kind == 17) {
      QByteArray array = "[" + Comment();
      const int count = Pick(0, 4);
      for (int i = 0; i < count; ++i) array += (i ? "," + Space() : QByteArray()) + Value(depth - 1);
      // A non-empty array gets a trailing comma one time in three.
      return array + (count && Pick(0, 2) == 0 ? "," : "") + Space() + "]";
    }
    return scalars[kind];
  }

  QByteArray Object(int depth) {
    // Names are drawn with replacement, so an object can hold the same name twice.
    static const char* const names[] = {"id", "name", "Name", "tags", "a b", "x\\ty", "\\u00e9", "sub"};
    QByteArray object = "{" + Comment();
    // Zero to five members, so empty objects occur.
    const int count = Pick(0, 5);
    for (int i = 0; i < count; ++i) {
      object += (i ? "," + Space() + Comment() : QByteArray()) + "\"" + names[Pick(0, 7)] + "\"" + Space() + ":" +
                Comment() + Space() + Value(depth);
    }
    return object + Space() + Comment() + "}";
  }

  std::mt19937 FRandom;
};

}  // namespace

TEST_F(JsonArrayStreamTest, DrawnDocumentsGiveTheSameRowsStreamedAndParsed) {
  TDocumentDraw draw(20261213);
  int streamedReads = 0;
  const int documents = 300;
  for (int i = 0; i < documents; ++i) {
    // Odd draws put the array under data.orders; even ones leave it at the top.
    const bool nested = i % 2;
    const QByteArray content = draw.Document(nested);
    SCOPED_TRACE(content.toStdString());
    // Every drawn document must parse whole, so the comparison below checks the stream against a
    // valid parse.
    ASSERT_EQ(WholeParseError(content), "no error");
    const QString fileName = Write(QString("drawn%1.json").arg(i), content);
    const QString path = nested ? "{}|data|orders" : "[]";
    for (const int sublevel : {1, 2}) {
      const TReading streamed = Read(fileName, path, sublevel);
      EXPECT_EQ(streamed, Read(fileName, path, sublevel, false));
      streamedReads += streamed.Streamed;
    }
  }
  // The others have lines the layout tests take for records of their own.
  EXPECT_GT(streamedReads, documents);

  // Blocks of the file end inside strings, escapes, comments, literals and line breaks.
  const QByteArray large = draw.LargeArray(3 << 20);
  ASSERT_EQ(WholeParseError(large), "no error");
  for (const TTextEncoding encoding : {TTextEncoding::Utf8, TTextEncoding::Utf16BE}) {
    // Written in UTF-8 and UTF-16BE, both with a byte order mark, under the same name each time.
    const QString fileName = Write("large.json", TTextCodec::Encode(QString::fromUtf8(large), encoding, true));
    const TReading streamed = Read(fileName, "[]", 2);
    EXPECT_TRUE(streamed.Streamed);
    EXPECT_EQ(streamed, Read(fileName, "[]", 2, false));
  }
}

TEST_F(JsonArrayStreamTest, APathThroughAnElementOfAStreamedArrayParsesThatElementAlone) {
  const QString nested = Write("nested.json",
                               "{\"data\": {\"orders\": [{\"id\": 1, \"items\": [{\"sku\": \"a\"}]},\n"
                               "  {\"id\": 2, \"addr\": {\"city\": \"P\"}, \"items\": [{\"sku\": \"b\"}, {\"sku\": \"c\", \"n\": [5, 6]}]},\n"
                               "  {\"id\": 3, \"items\": 7}]}}");
  const QString top = Write("top.json", "[{\"id\": 1}, {\"id\": 2, \"o\": [{\"q\": 1}]}, {\"id\": 3}]");
  const struct {
    QString File;
    const char* Path;
  } cases[] = {
      {nested, "{}|data|orders^1"},         {nested, "{}|data|orders^1|items"}, {nested, "{}|data|orders^1|items^1"},
      {nested, "{}|data|orders^1|items^1|n^1"}, {nested, "{}|data|orders^1|addr"}, {nested, "{}|data|orders^2|items"},
      {nested, "{}|data|orders^9"},         {nested, "{}|data|orders^0|none"},  {top, "[]^1"},
      {top, "{}^1|o"},                      {top, "[]^2|{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    const TReading streamed = Read(c.File, c.Path, 2);
    // Nothing parsed the whole document.
    EXPECT_EQ(TJsonNodeCache::Count(), 0);
    EXPECT_EQ(streamed, Read(c.File, c.Path, 2, false));
  }
  // An element that does not parse fails the path, as it fails the whole document.
  const QString broken = Write("broken.json", "[{\"id\": 1}, {\"id\": x}]");
  TJsonArrayStream::SetEnabled(true);
  TJsonReader reader;
  reader.SetFileName(broken);
  reader.DataItem = "[]^1";
  try {
    reader.Open();
    FAIL() << "no error";
  } catch (const EdwsJSONParseError& error) {
    // The element's error starts with the message the whole document's parse gives, followed by
    // CRLF and more text.
    EXPECT_TRUE(error.Message().startsWith(WholeParseError(ReadBytes(broken)) + "\r\n")) << error.Message().toStdString();
  }
}

// Each case: the document and per row its first value or the first line of its error. Where the
// whole document does not parse, the break's message is the one the parse gives.
TEST_F(JsonArrayStreamTest, ABreakCostsOnlyTheRecordsItTouches) {
  // 100000 nested arrays, opened and closed.
  const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
  const struct {
    const char* Name;
    QByteArray Content;
    const char* Path;
    QStringList Rows;  // "*": the whole document's parse error
  } cases[] = {
      {"cut-in-a-record.json", "[{\"id\":1},\n{\"id\":2},\n{\"id\":3,\"name\":\"cut of", "[]", {"1", "2", "*"}},
      {"cut-between-records.json", "{\"data\": {\"orders\": [\n  {\"id\":1},\n  {\"id\":2},\n", "{}|data|orders",
       {"1", "2", "*"}},
      {"cut-after-a-member.json", "{\"data\": {\"orders\": [{\"id\":1},{\"id\":", "{}|data|orders", {"1", "*"}},
      {"missing-comma.json", "[{\"id\":1}\n{\"id\":2}]", "[]", {"1", "*"}},
      {"junk-after-records.json", "[{\"id\":1},{\"id\":2} junk, {\"id\":3}]", "[]", {"1", "2", "*"}},
      {"bad-value-inside.json", "[{\"id\":1},\n {\"id\":x},\n {\"id\":3}]", "[]", {"1", "*", "3"}},
      {"not-an-object.json", "[{\"id\":1},\n 5,\n {\"id\":3}]", "[]",
       {"1", "Element is not a JSON object, at line 2, col 2 (offset 13)", "3"}},
      {"deep-nesting.json", "[{\"id\":1},\n{\"deep\":" + deep + "},\n{\"id\":3}]", "[]", {"1", "*", "3"}},
      {"deep-nesting-cut.json", "[{\"id\":1},\n{\"deep\":" + QByteArray(100000, '['), "[]", {"1", "*"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString fileName = Write(c.Name, c.Content);
    const TReading reading = Read(fileName, c.Path, 1);
    ASSERT_TRUE(reading.Streamed);
    // RowCount counts the broken record too: "cut-in-a-record" has two complete records and three
    // rows.
    EXPECT_EQ(reading.RowCount, c.Rows.size());
    QStringList expected = c.Rows;
    for (QString& row : expected)
      if (row == u"*") row = WholeParseError(c.Content);
    QStringList firstValues;
    for (const QString& row : reading.Rows) firstValues.append(row.section(u'|', 0, 0));
    EXPECT_EQ(firstValues, expected);
  }
}

TEST_F(JsonArrayStreamTest, ABrokenRecordNamesItsFileAndLineAndKeepsItsTextAsWritten) {
  const QString fileName = Write("broken.json", "[{\"id\": 1},\n  {\"id\": x, \"a\": \"/\"},\n  {\"id\": 3, \"a\": \"/\"}]");
  TJsonReader reader;
  reader.SetFileName(fileName);
  reader.DataItem = "[]";
  reader.Open();
  // Goes straight to the second record, the one with the unquoted x.
  reader.GotoIndex(2);
  try {
    reader.CheckRecord();
    FAIL() << "no error";
  } catch (const EdwsJSONParseError& error) {
    EXPECT_EQ(error.Message(), "Invalid value start character \"x\", at line 2, col 10 (offset 22)\r\n"
                               "Can not parse JSON on line 2 in file \"" + fileName + "\"");
  }
  // Both copies are taken before Next and read after two Next calls.
  const TRecordCopy broken = reader.CopyRecord();
  reader.Next();
  const TRecordCopy good = reader.CopyRecord();
  reader.Next();
  // Copies outlive the records they were taken from: the bad-rows file gets the text as written
  // for a record that does not parse, the compact text of its parse for one that does.
  EXPECT_EQ(reader.RecordText(broken), "{\"id\": x, \"a\": \"/\"}");
  // The parsed record is printed compact, spaces dropped and "/" written as "\/".
  EXPECT_EQ(reader.RecordText(good), "{\"id\":3,\"a\":\"\\/\"}");
}

TEST_F(JsonArrayStreamTest, DocumentsTheStreamCannotReadAsTheirParseAreParsed) {
  const struct {
    const char* Name;
    QByteArray Content;
    const char* Path;
    const char* FirstRow;
  } cases[] = {
      {"element-index.json", "{\"data\":[{\"a\":1},{\"a\":2}]}", "{}|data^1", "2"},
      {"array-of-numbers.json", "{\"data\":[1,2]}", "{}|data", "[1,2]"},
      {"empty-array.json", "{\"data\":[]}", "{}|data", "[]"},
      {"object-item.json", "{\"data\":{\"a\":1}}", "{}|data", "1"},
      {"later-duplicate-wins.json", "{\"data\":[{\"a\":1}],\"data\":[{\"a\":2}]}", "{}|data", "2"},
      {"two-documents.json", "[{\"a\":1}]\n[{\"a\":2}]\n", "[]", "1"},
      {"jsonp-wrapper.json", "data({\"data\":[{\"a\":1}]})", "{}|data", "1"},
      {"windows-1252.json", "[{\"a\":\"caf\xE9\"}]", "[]", "caf\u00e9"},
      {"lines.jsonl", "{\"a\":1}\n{\"a\":2}\n", "[]", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TReading reading = Read(Write(c.Name, c.Content), c.Path, 1);
    EXPECT_FALSE(reading.Streamed);
    EXPECT_EQ(reading.Rows.value(0), QString::fromUtf8(c.FirstRow));
  }
}

// The structure tree and the preview of a large document come from one pass over the file that
// parses only its head: the record-reader cache, which would hold the whole parse, stays empty.
TEST_F(JsonArrayStreamTest, TheTreeAndPreviewOfALargeDocumentComeFromItsHead) {
  const QString fileName = Folder + "/large.json";
  const int records = 200000;
  {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"meta\": {\"n\": 1}, \"data\": [\n");
    QByteArray chunk;
    for (int id = 0; id < records; ++id) {
      // About 185 bytes per record over 200000 records, so the file is far above the head
      // threshold.
      chunk += "{\"id\":" + QByteArray::number(id) + ",\"pad\":\"" + QByteArray(160, 'p') + "\"}";
      chunk += id + 1 < records ? ",\n" : "\n";
      // Writes and empties the buffer once it passes 1 MiB, so the whole file is never held in
      // memory.
      if (chunk.size() > (1 << 20)) file.write(std::exchange(chunk, QByteArray()));
    }
    file.write(chunk + "], \"tail\": [1, 2]}\n");
  }
  // The file must exceed HeadAbove for the head pass to apply.
  ASSERT_GT(FileSize(fileName), TJsonArrayStream::HeadAbove);
  TJsonNodeCache::Clear();
  const auto open = [&](const QString& path) {
    auto reader = std::make_unique<TJsonReader>();
    reader->SetFileName(fileName);
    reader->DataItem = path;
    reader->PreviewHead = true;
    reader->Open();
    return reader;
  };
  const auto top = open("{}");
  EXPECT_FALSE(top->IsStreamed());
  EXPECT_EQ(top->ChildNames(), (QStringList{"meta", "data", "tail"}));
  EXPECT_EQ(top->ColumnNames(), (QStringList{"meta", "data", "tail"}));
  // "tail" comes after the large array, yet its value is read as "[1,2]" without a full parse.
  EXPECT_EQ(top->ColumnValue(2), "[1,2]");
  EXPECT_EQ(open("{}|meta")->ColumnValue(0), "1");
  const auto data = open("{}|data");
  EXPECT_TRUE(data->IsStreamed());
  EXPECT_EQ(data->RowCount(), records);
  EXPECT_EQ(data->ColumnNames(), (QStringList{"id", "pad"}));
  // A path to element 150000 gives that element's id.
  EXPECT_EQ(open("{}|data^150000")->ColumnValue(0), "150000");
  EXPECT_EQ(open("{}|tail")->ColumnValue(0), "[1,2]");
  // No reader here parsed the whole document into the cache.
  EXPECT_EQ(TJsonNodeCache::Count(), 0);
}
