/*
 * Tests for the tolerant JSON parser, which reads text into a tree of TdwsJSONValue nodes through
 * ParseString, ParseRecord or ParseFile and writes it back in compact form with ToString. Most
 * tests parse a text and compare the result in one of three ways: the compact text, the parse
 * error message with its position, or pointers into the tree. The tests cover navigation helpers,
 * line counting, string sharing in large texts and file decoding. Parse and ParseErrorOf wrap the
 * static parser, so each table row needs only its input and the expected output or message.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "json/UdwsJSON.h"
#include "platform/UTextCodec.h"

namespace {

// Folder of prepared data files, built at compile time by joining the source-directory macro to
// the relative path; the shell-export test reads its file from here.
const QString ParseData = QStringLiteral(QUILLMARROW_SOURCE_DIR "/tests/json/data/parse/");

// Defaults to jdoOverwrite, which the duplicate tests show keeps only the last member of a
// repeated name. The caller owns the result, which is nullptr when the text holds no value.
std::unique_ptr<TdwsJSONValue> Parse(const QString& text, TdwsJSONDuplicatesOptions duplicates = jdoOverwrite) {
  return TdwsJSONValue::ParseString(text, duplicates);
}

// The message of the parse error, or "no error".
QString ParseErrorOf(const QString& text) {
  // The parsed tree is thrown away; only EdwsJSONParseError is caught, so any other exception
  // escapes and fails the calling test.
  try {
    Parse(text);
  } catch (const EdwsJSONParseError& error) {
    return error.Message();
  }
  return QStringLiteral("no error");
}

// Returns count copies of piece joined together, for example Repeat("[", 3) gives "[[[", which the
// nesting tests use to build deep texts.
QString Repeat(const QString& piece, int count) { return piece.repeated(count); }

}  // namespace

// Each row: the text, and the compact text of what it parses to. The compact text shows kinds
// too: numbers bare, strings (shell literals included) quoted.
TEST(JsonParse, AcceptsTheTolerantGrammar) {
  // Each row holds raw input bytes and the expected compact output, both decoded as UTF-8 before
  // use so rows can carry non-ASCII characters.
  const struct {
    const char* Text;
    const char* Compact;
  } cases[] = {
      // numbers keep the characters as written, checked no further
      {R"({"v":1.50})", R"({"v":1.50})"},
      {R"({"v":-0})", R"({"v":-0})"},
      {"[007,1e3,1E+3,1.2.3,1-2,-]", "[007,1e3,1E+3,1.2.3,1-2,-]"},
      {"42", "42"},
      // shell literals are strings, as written
      {R"j({"id":ObjectId("5f1a"),"n":NumberLong(42)})j", R"j({"id":"ObjectId(\"5f1a\")","n":"NumberLong(42)"})j"},
      {"[ NumberLong(1), NumberLong(2) ]", R"j(["NumberLong(1)","NumberLong(2)"])j"},
      {"{\n  \"n\" : NumberLong(42)\n}", R"j({"n":"NumberLong(42)"})j"},
      {"{\"d\":ISODate(\"2020-01-31T10:11:12Z\") \r\n}", R"j({"d":"ISODate(\"2020-01-31T10:11:12Z\")"})j"},
      {R"j({"a":[NumberInt(1)],"b":ObjectId("x"]"))})j", R"j({"a":["NumberInt(1)"],"b":"ObjectId(\"x\"]\"))"})j"},
      {"NaN", R"("NaN")"},
      // trailing comma in arrays only, empty containers
      {"[1,2,]", "[1,2]"},
      {"[ ]", "[]"},
      {"{ }", "{}"},
      {R"({"a":{},"b":[[]]})", R"({"a":{},"b":[[]]})"},
      // comments where a value may start, before a name, after the last member or element
      {"// head\n{\"a\":1}", R"({"a":1})"},
      {"// head\r\n[1]", "[1]"},
      {"/* a * b **/ [1]", "[1]"},
      {"{ /* c */ \"a\" : /* d */ 1 // e\n }", R"({"a":1})"},
      {"[1, 2 /* tail */ ]", "[1,2]"},
      {"/x[1]", "[1]"},            // a "/" before any other character is skipped with it
      // escapes; control characters inside strings are kept
      {R"({"s":"caf\u00e9"})", "{\"s\":\"caf\xC3\xA9\"}"},
      {R"(["a\/b\'c\"d\\e"])", R"(["a\/b'c\"d\\e"])"},
      {R"(["\b\f\n\r\t\u0041\u00E9\uD83D\ude00"])", "[\"\\b\\f\\n\\r\\tA\xC3\xA9\\uD83D\\uDE00\"]"},
      {"[\"tab\there\"]", R"(["tab\there"])"},
      // the first value only
      {"{} followed by anything {", "{}"},
      {"[1]]", "[1]"},
      {"true false", "true"},
      {"[true,false,null]", "[true,false,null]"},
  };
  // ASSERT_NO_THROW ends the test at the first row that throws, and the streamed text names that
  // row in the failure.
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.Text);
    std::unique_ptr<TdwsJSONValue> root;
    ASSERT_NO_THROW(root = Parse(text)) << c.Text;
    ASSERT_TRUE(root) << c.Text;
    // The compact form has no white space, so every row's expected text is written without spaces
    // except inside strings and shell literals.
    EXPECT_EQ(root->ToString(), QString::fromUtf8(c.Compact)) << c.Text;
  }
}

// Text with no value gives nullptr instead of an error. This includes text that opens with a
// closing bracket, as in "]" and "} rest".
TEST(JsonParse, NothingButWhiteSpaceAndCommentsIsNoValue) {
  for (const char* text : {"", " \t\r\n\v\f", "// only a comment", "/* block */\n// line\n", "/* never closed",
                           "]", "} rest"})
    EXPECT_EQ(Parse(QString::fromUtf8(text)), nullptr) << text;
  // A null QString is treated like empty text.
  EXPECT_EQ(Parse(QString()), nullptr);
}

// Columns are 1-based, and the offset is added only once a line feed has been passed. For example,
// in "[,1]" the comma is the second character, so it is col 2. At the end of the text the
// character is reported as "0", as in {"a":1 at col 7.
TEST(JsonParse, ErrorsNameTheFaultAndItsPosition) {
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      {R"({"name":x})", R"(Invalid value start character "x", at line 1, col 9)"},
      {"[,1]", R"(Invalid value start character ",", at line 1, col 2)"},
      {"[1,,2]", R"(Invalid value start character ",", at line 1, col 4)"},
      {"[\x01]", R"(Invalid value start character "1", at line 1, col 2)"},
      {"[\x7F]", "Invalid value start character \"\x7F\", at line 1, col 2"},
      {"[\xC3\xA9]", R"(Invalid value start character "U+00E9", at line 1, col 2)"},
      {"[\xE2\x82\xAC]", R"(Invalid value start character "U+20AC", at line 1, col 2)"},
      {R"({"a":1,})", R"(Invalid object pair name start character "}", at line 1, col 8)"},
      {R"({"a":1, b:2})", R"(Invalid object pair name start character "b", at line 1, col 9)"},
      {"{a:1}", R"(Invalid object termination character "a", at line 1, col 2)"},
      {R"({"a"})", R"(Invalid object pair name separator character "}", at line 1, col 5)"},
      {R"({"a" /* c */ : 1})", R"(Invalid object pair name separator character "/", at line 1, col 6)"},
      {R"({"a":})", "Missing element value, at line 1, col 6"},
      {R"({"a":)", "Missing element value, at line 1, col 6"},
      {R"({"a":1 "b":2})", R"(Invalid object termination character """, at line 1, col 8)"},
      {R"({"a":1)", R"(Invalid object termination character "0", at line 1, col 7)"},
      // a comment ends the elements: no "," may follow it
      {"[1 // one\n, 2]", R"(Invalid array termination character ",", at line 2, col 1 (offset 11))"},
      {"[1 2]", R"(Invalid array termination character "2", at line 1, col 4)"},
      {"[1", R"(Invalid array termination character "0", at line 1, col 3)"},
      {"[}", R"(Invalid array termination character "}", at line 1, col 2)"},
      {R"({"a":tru})", "Invalid immediate value, at line 1, col 9"},
      {"nul", "Invalid immediate value, at line 1, col 4"},
      {"folse", "Invalid immediate value, at line 1, col 2"},
      {R"("ab\x")", R"(Invalid character "x" after escape, at line 1, col 5)"},
      {R"("\u12G4")", R"(Invalid unicode hex character "G", at line 1, col 6)"},
      {R"("abc)", "Unterminated UnicodeString, at line 1, col 5"},
      {R"("abc\)", "Unterminated UnicodeString, at line 1, col 6"},
      {R"("\u12)", "Unterminated UnicodeString, at line 1, col 6"},
      // after a line feed: line, column within the line, offset from the start
      {"{\n  \"a\": 1,\n  \"b\": @\n}", R"(Invalid value start character "@", at line 3, col 8 (offset 20))"},
      {"[\"two\nlines\", x]", R"(Invalid value start character "x", at line 2, col 9 (offset 15))"},
      {"/* one\ntwo */ x", R"(Invalid value start character "x", at line 2, col 8 (offset 15))"},
      {"[ObjectId(\n\"a\"), x]", R"(Invalid value start character "x", at line 2, col 7 (offset 18))"},
  };
  // ParseErrorOf returns "no error" when nothing throws, so a text that wrongly parses shows up as
  // a message mismatch rather than a crash.
  for (const auto& c : cases)
    EXPECT_EQ(ParseErrorOf(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Message)) << c.Text;
}

// The limit counts containers of either kind. Each "{\"a\":[" opens two levels, so 500 repeats
// give exactly 1000.
TEST(JsonParse, NestingIsLimitedToOneThousandLevels) {
  // 1000 levels, objects and arrays mixed: parsed, serialised and freed without trouble.
  const QString deepest = Repeat(QStringLiteral("{\"a\":["), 500) + Repeat(QStringLiteral("]}"), 500);
  auto root = Parse(deepest);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->ToString(), deepest);
  // Values(0) steps to the first child, and JsonElementCount stops the walk at the innermost empty
  // array, which has no elements.
  const TdwsJSONValue* innermost = root.get();
  while (JsonElementCount(innermost)) innermost = innermost->Values(0);
  EXPECT_EQ(innermost->ValueType(), jvtArray);
  int depth = 0;
  // Owner leads from each node to its parent and is null at the root, so this counts the innermost
  // node plus all its ancestors.
  for (const TdwsJSONValue* value = innermost; value; value = value->Owner()) ++depth;
  EXPECT_EQ(depth, 1000);
  // The deep tree is freed here explicitly, so its destruction is checked as part of the test.
  root.reset();

  // The 1001st "[" is at col 1001 and raises the error. The 100000-bracket text gives the same
  // message, so parsing stops at the limit instead of reading on.
  const QString tooDeep = QStringLiteral("Nesting deeper than 1000 levels, at line 1, col 1001");
  EXPECT_EQ(ParseErrorOf(Repeat(QStringLiteral("["), 1001)), tooDeep);
  EXPECT_EQ(ParseErrorOf(Repeat(QStringLiteral("["), 100000)), tooDeep);
  // Each "{\"\":" is 4 characters, so the 1001st object opens at col 4 × 1000 + 1 = 4001.
  EXPECT_EQ(ParseErrorOf(Repeat(QStringLiteral("{\"\":"), 100000)),
            QStringLiteral("Nesting deeper than 1000 levels, at line 1, col 4001"));
  EXPECT_EQ(ParseErrorOf(QStringLiteral("\n") + Repeat(QStringLiteral("["), 1001)),
            QStringLiteral("Nesting deeper than 1000 levels, at line 2, col 1001 (offset 1002)"));
}

// With the default option, a repeated name keeps its last value at the position of its last
// occurrence. In the second row, "a" moves behind "b". Names are compared by case, so "A" survives
// next to "a".
TEST(JsonParse, TheLastOfDuplicateNamesStaysAtItsPosition) {
  const struct {
    const char* Text;
    const char* Compact;
  } cases[] = {
      {R"({"a":1,"a":2,"b":3})", R"({"a":2,"b":3})"},
      {R"({"a":1,"b":3,"a":2})", R"({"b":3,"a":2})"},
      {R"({"a":1,"a":{"x":1,"x":2},"a":3,"A":4})", R"({"a":3,"A":4})"},
      {R"([{"k":1,"k":2},{"k":3}])", R"([{"k":2},{"k":3}])"},
      {R"({"":1,"":2})", R"({"":2})"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(QString::fromUtf8(c.Text))->ToString(), QString::fromUtf8(c.Compact));

  // jdoAccept keeps both members, and Items returns the first one found, whose value is "1".
  auto accepted = Parse(QStringLiteral(R"({"a":1,"a":2})"), jdoAccept);
  EXPECT_EQ(accepted->ElementCount(), 2);
  EXPECT_EQ(accepted->Items(QStringLiteral("a"))->AsString(), QStringLiteral("1"));
}

// The 5202 pairs merge to 5001 names: "" plus k0..k4999. Because each survivor stands where it
// last occurred, k100..k4999 fill indices 0..4899, k0..k99 fill 4900..4999, and "" ends at 5000.
TEST(JsonParse, DuplicatesInALargeObjectAreMergedInOrder) {
  // 5000 distinct names, then the first 100 again: past the size where pairs are compared.
  QStringList members{QStringLiteral("\"\":\"first\"")};
  for (int i = 0; i < 5000; ++i) members << QStringLiteral("\"k%1\":%1").arg(i);
  for (int i = 0; i < 100; ++i) members << QStringLiteral("\"k%1\":\"again\"").arg(i);
  members << QStringLiteral("\"\":\"last\"");
  auto root = Parse(u'{' + members.join(u',') + u'}');
  ASSERT_EQ(root->ElementCount(), 5001);
  EXPECT_EQ(root->Names(5000), QString());
  EXPECT_EQ(root->Items(QString())->AsString(), QStringLiteral("last"));
  EXPECT_EQ(root->Names(0), QStringLiteral("k100"));
  EXPECT_EQ(root->Names(4899), QStringLiteral("k4999"));
  EXPECT_EQ(root->Names(4900), QStringLiteral("k0"));
  EXPECT_EQ(root->Items(QStringLiteral("k99"))->AsString(), QStringLiteral("again"));
  EXPECT_EQ(root->Items(QStringLiteral("k100"))->AsString(), QStringLiteral("100"));
}

// Each row gives a member's name, its kind, its AsString text and its element count. Containers
// answer "undefined" to AsString.
TEST(JsonParse, NavigationAnswersByKindAndIsSafeOnNoValue) {
  auto root = Parse(QStringLiteral(R"({"s":"text","n":1.50,"t":true,"f":false,"z":null,"o":{"x":1},"a":[10,20]})"));
  const struct {
    const char* Name;
    TdwsJSONValueType Type;
    const char* Text;
    int Count;
  } members[] = {
      {"s", jvtString, "text", 0},  {"n", jvtNumber, "1.50", 0},    {"t", jvtBoolean, "true", 0},
      {"f", jvtBoolean, "false", 0}, {"z", jvtNull, "null", 0},     {"o", jvtObject, "undefined", 1},
      {"a", jvtArray, "undefined", 2},
  };
  ASSERT_EQ(root->ElementCount(), 7);
  for (int i = 0; i < 7; ++i) {
    const auto& m = members[i];
    const TdwsJSONValue* value = root->Items(QString::fromLatin1(m.Name));
    ASSERT_TRUE(value) << m.Name;
    EXPECT_EQ(root->Names(i), QString::fromLatin1(m.Name));
    EXPECT_EQ(root->Values(i), value);
    EXPECT_EQ(value->Owner(), root.get());
    EXPECT_EQ(value->ValueType(), m.Type) << m.Name;
    EXPECT_EQ(value->AsString(), QString::fromLatin1(m.Text)) << m.Name;
    EXPECT_EQ(value->AsStringView(), QString::fromLatin1(m.Text)) << m.Name;
    EXPECT_EQ(value->ElementCount(), m.Count) << m.Name;
    // The non-empty container rows are the only ones with a count above zero, so this ties
    // IsJsonContainer to the kind for these rows.
    EXPECT_EQ(IsJsonContainer(value), m.Count > 0) << m.Name;
  }
  // Out-of-range indices, including -1, give an empty name or nullptr instead of throwing.
  // Elements answers only for arrays.
  EXPECT_EQ(root->Owner(), nullptr);
  EXPECT_EQ(root->AsString(), QStringLiteral("undefined"));
  EXPECT_EQ(root->Items(QStringLiteral("S")), nullptr);  // letter case counts
  EXPECT_EQ(root->Names(7), QString());
  EXPECT_EQ(root->Names(-1), QString());
  EXPECT_EQ(root->Values(7), nullptr);
  EXPECT_EQ(root->Elements(0), nullptr);  // an object has no elements

  const TdwsJSONValue* array = root->Items(QStringLiteral("a"));
  EXPECT_EQ(array->Elements(1)->AsString(), QStringLiteral("20"));
  // On an array, Values and Elements index the same children, while name-based Items and Names
  // have nothing to return.
  EXPECT_EQ(array->Values(0), array->Elements(0));
  EXPECT_EQ(array->Elements(2), nullptr);
  EXPECT_EQ(array->Items(QStringLiteral("0")), nullptr);
  EXPECT_EQ(array->Names(0), QString());
  // The static_cast relies on the rows above having shown these two members to be jvtBoolean.
  EXPECT_TRUE(static_cast<const TdwsJSONImmediate*>(root->Items(QStringLiteral("t")))->AsBoolean());
  EXPECT_FALSE(static_cast<const TdwsJSONImmediate*>(root->Items(QStringLiteral("f")))->AsBoolean());

  // The free Json* functions accept nullptr and return neutral results, so lookups can be chained
  // without checks, as in the two calls below.
  EXPECT_EQ(JsonValueType(nullptr), jvtUndefined);
  EXPECT_EQ(JsonElementCount(nullptr), 0);
  EXPECT_EQ(JsonItems(nullptr, QStringLiteral("a")), nullptr);
  EXPECT_EQ(JsonElements(nullptr, 0), nullptr);
  EXPECT_EQ(JsonToString(nullptr), QString());
  EXPECT_FALSE(IsJsonContainer(nullptr));
  EXPECT_EQ(JsonToString(JsonItems(JsonItems(root.get(), QStringLiteral("o")), QStringLiteral("x"))),
            QStringLiteral("1"));
  EXPECT_EQ(JsonElements(JsonItems(root.get(), QStringLiteral("missing")), 0), nullptr);
}

TEST(JsonParse, SerialisationEscapesAllButLatin1Text) {
  const struct {
    QString Value;
    const char* Compact;
  } cases[] = {
      {QStringLiteral("a/b"), R"("a\/b")"},
      {QStringLiteral("q\"b\\s"), R"("q\"b\\s")"},
      {QStringLiteral("\b\t\n\f\r"), R"("\b\t\n\f\r")"},
      {QString(QChar(0)) + QChar(0x1F) + QChar(0x0B), R"("\u0000\u001F\u000B")"},
      {QString(QChar(0x7F)) + QChar(0xE9) + QChar(0xFF), "\"\x7F\xC3\xA9\xC3\xBF\""},  // 127..255 as themselves
      {QString(QChar(0x100)) + QChar(0x20AC) + QChar(0xD83D) + QChar(0xDE00), R"("\u0100\u20AC\uD83D\uDE00")"},
  };
  for (const auto& c : cases) {
    const QString compact = QString::fromUtf8(c.Compact);
    // A round trip: the compact form is parsed back to the expected string, then serialised again
    // to the exact same text.
    auto root = Parse(u'[' + compact + u']');
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Elements(0)->AsString(), c.Value) << c.Compact;
    EXPECT_EQ(root->Elements(0)->ToString(), compact);
  }
  EXPECT_EQ(Parse(QStringLiteral(R"({"url":"a/b","n":1.50})"))->ToString(),
            QStringLiteral(R"({"url":"a\/b","n":1.50})"));
  // Names are escaped by the same rules, and lower-case hex in the input comes out upper-case.
  EXPECT_EQ(Parse(QStringLiteral(R"({"a\/b":"\u20ac"})"))->ToString(), QStringLiteral(R"({"a\/b":"\u20AC"})"));
}

// LineCount counts the line feeds passed while reading up to the end of the first value, so
// trailing ones are not counted. For example, "\n\n{}\n\n" gives 2, and the two-object row gives
// the 3 inside its first object.
TEST(JsonParse, LineCountStopsAtTheEndOfTheFirstValue) {
  const struct {
    const char* Text;
    int Lines;
  } cases[] = {
      {"{}", 0},
      {"{}\n", 0},
      {"\n\n{}\n\n", 2},
      {"{\n\"a\":\n1\n}\n{\n}", 3},
      {"[\"a\nb\"]", 1},                     // line feeds inside strings count too
      {"// c\n/*\n*/ [1]\n", 2},
      {"{\"n\":NumberLong(1)\n}", 1},        // the one after the literal
      {"NumberLong(1)\n\n", 0},              // not part of the literal, not passed
      {"\r\n[1,\r\n2]\r\n", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(QString::fromUtf8(c.Text))->LineCount(), c.Lines) << c.Text;
  // Only the root keeps the count, so a nested object that spans a line feed reports 0.
  EXPECT_EQ(Parse(QStringLiteral("{\"a\":{\n}}"))->Items(QStringLiteral("a"))->LineCount(), 0);  // a root's only
}

// String sharing switches on by total text length. Padding after the value changes nothing else,
// so the two calls bracket the threshold at 10485760 characters.
TEST(JsonParse, LargeTextsShareEqualStrings) {
  // Padding after the first value changes only the text length.
  const QString value = QStringLiteral(R"([{"k":"v","w":"k"},{"k":"v"}])");
  // Equal utf16() pointers mean the views refer to one stored string. The three comparisons cover
  // a name against a name, a value against a value, and a name against a value.
  const auto sharing = [&](qsizetype length) {
    auto root = Parse(value + QString(length - value.size(), u' '));
    const TdwsJSONValue* first = root->Elements(0);
    const TdwsJSONValue* second = root->Elements(1);
    const bool names = first->NameView(0).utf16() == second->NameView(0).utf16();
    const bool values = first->Values(0)->AsStringView().utf16() == second->Values(0)->AsStringView().utf16();
    const bool nameAndValue = first->NameView(0).utf16() == first->Values(1)->AsStringView().utf16();
    // Names and values are shared together or not at all, and text shared between a name and a
    // value is treated the same way.
    EXPECT_EQ(names, values);
    EXPECT_EQ(names, nameAndValue);
    return names;
  };
  EXPECT_FALSE(sharing(10485759));
  EXPECT_TRUE(sharing(10485760));

  // Many distinct texts (the sharing table grows several times): each keeps its own content, and
  // equal ones still share.
  QStringList elements;
  // 20000 objects draw names from n0..n6 and values from v0..v9999, so element i and element i +
  // 10000 carry the same value text.
  for (int i = 0; i < 20000; ++i) elements << QStringLiteral("{\"n%1\":\"v%2\"}").arg(i % 7).arg(i % 10000);
  const QString many = u'[' + elements.join(u',') + u']';
  // Padding to exactly the threshold turns sharing on for this document.
  auto root = Parse(many + QString(10485760 - many.size(), u' '));
  ASSERT_EQ(root->ElementCount(), 20000);
  for (int i = 0; i < 10000; ++i) {
    const TdwsJSONValue* value = root->Elements(i)->Values(0);
    ASSERT_EQ(value->AsString(), QStringLiteral("v%1").arg(i));
    // The pointer check runs after the content check, so each shared string must also still hold
    // its own text.
    ASSERT_EQ(root->Elements(i + 10000)->Values(0)->AsStringView().utf16(), value->AsStringView().utf16());
  }
  EXPECT_EQ(root->Elements(19999)->Names(0), QStringLiteral("n%1").arg(19999 % 7));
}

// ParseRecord hands on strings of at least SharedTextLength characters that need no unescaping as
// pieces of the record's own QString, with no copy. Shorter strings (here length - 1) and escaped
// ones get their own storage.
TEST(JsonParse, LongStringsOfARecordAreHandedOnWithoutACopy) {
  const qsizetype length = TdwsJSONValue::SharedTextLength;
  const QString plain(length, u'p');
  const QString escaped = QString(length, u'e') + QStringLiteral("\\n");
  const QString number = QString(length, u'7');
  QString record = QStringLiteral(R"({"short":"%1","plain":"%2","esc":"%3","num":%4,"obj":{"deep":"%2"}})")
                       .arg(QString(length - 1, u's'), plain, escaped, number);
  // Start of the record's characters, used by inRecord to test whether a result points into the
  // record.
  const char16_t* begin = reinterpret_cast<const char16_t*>(record.constData());
  const auto inRecord = [&](const QString& text) {
    const char16_t* at = reinterpret_cast<const char16_t*>(text.constData());
    return at >= begin && at < begin + record.size();
  };
  QString plainValue, escapedValue, numberValue, deepValue, shortValue;
  {
    std::unique_ptr<TdwsJSONValue> root = TdwsJSONValue::ParseRecord(record);
    shortValue = root->Items("short")->AsSharedString();
    plainValue = root->Items("plain")->AsSharedString();
    escapedValue = root->Items("esc")->AsSharedString();
    numberValue = root->Items("num")->AsSharedString();
    deepValue = root->Items("obj")->Items("deep")->AsSharedString();
    // A long escaped string has a string of its own in the document, handed on again and again.
    EXPECT_EQ(root->Items("esc")->AsSharedString().constData(), escapedValue.constData());
    // AsStringView of a long plain string points at the same characters that AsSharedString hands
    // on.
    EXPECT_EQ(root->Items("plain")->AsStringView().utf16(), reinterpret_cast<const char16_t*>(plainValue.constData()));
  }
  EXPECT_FALSE(inRecord(shortValue));
  EXPECT_TRUE(inRecord(plainValue));
  EXPECT_TRUE(inRecord(numberValue));
  EXPECT_TRUE(inRecord(deepValue));
  EXPECT_FALSE(inRecord(escapedValue));

  // The pieces outlive their root, and the record's text its owner; changing either copies.
  record = QString();
  EXPECT_EQ(plainValue, plain);
  EXPECT_EQ(deepValue, plain);
  EXPECT_EQ(numberValue, number);
  EXPECT_EQ(escapedValue, QString(length, u'e') + u'\n');
  EXPECT_EQ(shortValue, QString(length - 1, u's'));
  // Writing to a copy detaches it, and the original piece keeps the record's content.
  QString changed = plainValue;
  changed[0] = u'x';
  changed += u'!';
  EXPECT_EQ(plainValue, plain);
  EXPECT_EQ(changed, u'x' + plain.mid(1) + u'!');

  // Parsed from a view, or as a whole document, nothing points into the text.
  const QString again = QStringLiteral(R"({"plain":"%1"})").arg(plain);
  const auto copied = [&](const std::unique_ptr<TdwsJSONValue>& root) {
    const QString value = root->Items("plain")->AsSharedString();
    EXPECT_EQ(value, plain);
    return !(value.constData() >= again.constData() && value.constData() < again.constData() + again.size());
  };
  EXPECT_TRUE(copied(TdwsJSONValue::ParseRecord(QStringView(again))));
  EXPECT_TRUE(copied(TdwsJSONValue::ParseString(again)));
}

// ParseFile picks the encoding from a byte order mark. Without one, it reads valid UTF-8 as UTF-8
// and anything else with the legacy code page. Duplicate names are merged here as in ParseString,
// so "a" ends with value 2.
TEST(JsonParse, ParseFileDecodesByByteOrderMarkOrAsAnsi) {
  const QString folder = MakeTestFolder(QStringLiteral("parse-file"));
  const QString text = QString::fromUtf8("{\"city\":\"K\xC3\xB6ln\",\"sign\":\"\xE2\x82\xAC\",\"a\":1,\"a\":2}");
  const QString compact = QString::fromUtf8("{\"city\":\"K\xC3\xB6ln\",\"sign\":\"\\u20AC\",\"a\":2}");
  const struct {
    const char* Name;
    QByteArray Bytes;
    QString Compact;
  } cases[] = {
      {"utf8-bom.json", TTextCodec::Encode(text, TTextEncoding::Utf8, true), compact},
      {"utf16le-bom.json", TTextCodec::Encode(text, TTextEncoding::Utf16LE, true), compact},
      {"utf16be-bom.json", TTextCodec::Encode(text, TTextEncoding::Utf16BE, true), compact},
      {"utf8.json", text.toUtf8(), compact},
      // not UTF-8: the legacy code page (windows-1252 under a UTF-8 locale), no replacement characters
      {"windows-1252.json", QByteArray("{\"city\":\"K\xF6ln\",\"sign\":\"\x80\"}"),
       QString::fromUtf8("{\"city\":\"K\xC3\xB6ln\",\"sign\":\"\\u20AC\"}")},
  };
  // Each case writes its bytes to a fresh file in the test folder and parses it back.
  for (const auto& c : cases) {
    const QString fileName = folder + u'/' + QString::fromLatin1(c.Name);
    WriteBytes(fileName, c.Bytes);
    auto root = TdwsJSONValue::ParseFile(fileName);
    ASSERT_TRUE(root) << c.Name;
    EXPECT_EQ(root->ToString(), c.Compact) << c.Name;
  }

  // A truncated file raises the same parse error type as a truncated string.
  WriteBytes(folder + QStringLiteral("/bad.json"), "[1,\n2");
  EXPECT_THROW(TdwsJSONValue::ParseFile(folder + QStringLiteral("/bad.json")), EdwsJSONParseError);
  // A file that cannot be read raises EInOutError, whose message names the file. ADD_FAILURE
  // catches the case where no exception comes.
  try {
    TdwsJSONValue::ParseFile(folder + QStringLiteral("/missing.json"));
    ADD_FAILURE() << "no error for a missing file";
  } catch (const EInOutError& error) {
    EXPECT_TRUE(error.Message().contains(QStringLiteral("missing.json"))) << error.Message().toStdString();
  }
}

// The expected line count of 15 is the number of line feeds the data file has up to the end of its
// top-level array.
TEST(JsonParse, ShellExportWithLineCommentsAndLiterals) {
  // A pretty-printed shell export with LF line ends: // comments end at the LF, literals in arrays
  // end at "]", literals before a line break keep no white space.
  auto root = TdwsJSONValue::ParseFile(ParseData + QStringLiteral("shell-export-lf.json"));
  ASSERT_TRUE(root);
  ASSERT_EQ(root->ElementCount(), 2);
  const TdwsJSONValue* first = root->Elements(0);
  EXPECT_EQ(first->Items(QStringLiteral("_id"))->AsString(), QStringLiteral("ObjectId(\"5f1a2b3c4d5e6f7081920a1b\")"));
  EXPECT_EQ(first->Items(QStringLiteral("total"))->AsString(), QStringLiteral("NumberLong(42)"));
  EXPECT_EQ(JsonItems(first, QStringLiteral("lines"))->ToString(),
            QStringLiteral(R"j(["NumberInt(1)","NumberInt(2)"])j"));
  EXPECT_EQ(root->Elements(1)->Items(QStringLiteral("at"))->AsString(),
            QStringLiteral("ISODate(\"2020-01-31T10:11:12Z\")"));
  EXPECT_EQ(root->LineCount(), 15);
}
