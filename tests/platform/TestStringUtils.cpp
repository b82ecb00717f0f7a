/*
 * Tests text helpers and a list of name=value lines. The string helpers cover these behaviours:
 * splitting, which trims only the whole text and keeps empty pieces; taking text around
 * separators; removing one pair of quotes; escaping control characters for names and for log
 * output; finding unpaired UTF-16 surrogates; and slicing a QString so the slice shares the
 * whole's buffer when it can. The list tests show names matched without case by default, SetValue
 * replacing the first match or appending, names that contain equals signs, and text written with
 * CR LF.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/UNameValueList.h"
#include "platform/UStringUtils.h"

TEST(StringUtils, SplitTrimsTheWholeTextButNotThePiecesAndKeepsEmptyPieces) {
  const struct {
    QString Text, Separator;
    QStringList Pieces;
  } cases[] = {
      {"", ",", {""}},
      {"  a, b ,,c  ", ",", {"a", " b ", "", "c"}},
      {"a", ",", {"a"}},
      {",", ",", {"", ""}},
      {"x->y->z", "->", {"x", "y", "z"}},
  };
  // The case's text is streamed with a failure so the failing case can be told apart. An empty
  // text still yields one empty piece, and a lone separator yields two.
  for (const auto& c : cases) EXPECT_EQ(SplitString(c.Text, c.Separator), c.Pieces) << c.Text.toStdString();
}

TEST(StringUtils, TextAroundSeparators) {
  EXPECT_EQ(TextAfter("key=value=more", "="), "value=more");
  EXPECT_EQ(TextBefore("key=value=more", "="), "key");
  // When the separator is missing, TextAfter and TextBefore both give an empty string.
  // TextAfterLast below gives the whole text in that case.
  EXPECT_EQ(TextAfter("no separator", "="), "");
  EXPECT_EQ(TextBefore("no separator", "="), "");
  EXPECT_EQ(TextAfterLast("Unit.Sub.TClass", u'.'), "TClass");
  EXPECT_EQ(TextAfterLast("TClass", u'.'), "TClass");
  EXPECT_EQ(RemoveTrailingChar("folder/", u'/'), "folder");
  // Only one trailing character is removed per call.
  EXPECT_EQ(RemoveTrailingChar("folder//", u'/'), "folder/");
  EXPECT_EQ(RemoveTrailingChar("folder", u'/'), "folder");
}

TEST(StringUtils, RemoveQuotesTakesOnePairOnly) {
  EXPECT_EQ(RemoveQuotes("\"abc\"", u'"'), "abc");
  // Only the outermost pair goes, and the inner quotes stay.
  EXPECT_EQ(RemoveQuotes("\"\"abc\"\"", u'"'), "\"abc\"");
  EXPECT_EQ(RemoveQuotes("\"abc", u'"'), "\"abc");
  // A single quote character is both first and last but forms no pair, so it stays.
  EXPECT_EQ(RemoveQuotes("\"", u'"'), "\"");
  EXPECT_EQ(RemoveQuotes("'a'", u'"'), "'a'");
  // Two quotes alone are a pair around nothing, which gives an empty string.
  EXPECT_EQ(RemoveQuotes("\"\"", u'"'), "");
}

// In the log form, a CR LF or a lone LF becomes CR LF followed by a tab, unless a tab already
// follows. That indents continuation lines so they cannot pass for new log entries. A lone CR and
// every other control or separator character is escaped exactly as EscapeControlChars does it, and
// a lone surrogate is escaped while a real pair is kept.
TEST(StringUtils, ControlCharactersAreEscapedInNamesAndLogTexts) {
  const struct {
    QString Text;
    QString Escaped;  // EscapeControlChars
    QString Log;      // LogSafeText
  } cases[] = {
      {"plain Zoë.json", "plain Zoë.json", "plain Zoë.json"},
      {"a\r\n[2026-01-01 00:00:00:000] [info]\tfake", "a\\r\\n[2026-01-01 00:00:00:000] [info]\\tfake",
       "a\r\n\t[2026-01-01 00:00:00:000] [info]\tfake"},
      {"a\nb", "a\\nb", "a\r\n\tb"},
      {"a\rb", "a\\rb", "a\\rb"},
      {QString("nul") + QChar(0) + "esc\x1b[31m", "nul\\x00esc\\x1B[31m", "nul\\x00esc\\x1B[31m"},
      {QString("del") + QChar(0x7F) + QChar(0x85) + QChar(0x2028), "del\\x7F\\x85\\u2028", "del\\x7F\\x85\\u2028"},
      {"line 1\r\n\tline 2", "line 1\\r\\n\\tline 2", "line 1\r\n\tline 2"},
      {QString("lone") + QChar(0xD800) + "pair\U0001F600", "lone\\uD800pair\U0001F600", "lone\\uD800pair\U0001F600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    EXPECT_EQ(EscapeControlChars(c.Text), c.Escaped);
    EXPECT_EQ(LogSafeText(c.Text), c.Log);
    // Applying LogSafeText twice changes nothing more. A break already followed by a tab is left
    // as is, and backslashes are never escaped, so earlier escapes survive unchanged.
    EXPECT_EQ(LogSafeText(LogSafeText(c.Text)), c.Log);
  }
}

TEST(StringUtils, UnpairedSurrogatesAreFoundPairsAreNot) {
  const struct {
    std::u16string Text;
    // The index of the first surrogate code unit without its partner, or -1 when every surrogate
    // is paired. In the last case the emoji takes units 0 and 1, so the stray high surrogate is at
    // 2.
    qsizetype Index;
  } cases[] = {
      {u"", -1},
      {u"ab\U0001F600c", -1},       // a pair: one character
      {u"a\xD800", 1},              // a high surrogate at the end
      {u"\xD800" u"b", 0},         // a high surrogate before a letter
      {u"ab\xDC00", 2},             // a low surrogate alone
      {u"\xDE00\xD83D", 0},         // a pair in the wrong order
      {u"\U0001F600\xD83D", 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IndexOfUnpairedSurrogate(QStringView(c.Text)), c.Index) << QString::fromStdU16String(c.Text).toStdString();
}

TEST(StringUtils, ASharedSliceSharesOnlyWhatLiesInsideAStringOfItsOwn) {
  QString whole = QString::fromUtf8("0123456789");  // a literal's text is not owned: a slice of it is copied
  // The view must lie inside whole's own buffer for the slice to share it.
  const QString slice = SharedSlice(whole, QStringView(whole).mid(2, 5));
  EXPECT_EQ(slice, "23456");
  // The same address two units in shows the slice points into whole's data rather than holding a
  // copy.
  EXPECT_EQ(slice.constData(), whole.constData() + 2);
  whole[3] = u'x';  // the writer gets a copy of its own
  EXPECT_EQ(slice, "23456");
  EXPECT_EQ(whole, "012x456789");

  const QString other = QStringLiteral("23456");
  // A view of another string is copied, so the address differs even though the text matches.
  EXPECT_NE(SharedSlice(whole, other).constData(), other.constData());
  EXPECT_EQ(SharedSlice(whole, other), "23456");
  static const char16_t raw[] = u"0123456789";
  // fromRawData gives a QString that does not own its characters, so a slice of it must not point
  // into them.
  const QString unowned = QString::fromRawData(reinterpret_cast<const QChar*>(raw), 10);
  const QString piece = SharedSlice(unowned, QStringView(unowned).mid(1, 3));
  EXPECT_EQ(piece, "123");
  EXPECT_NE(reinterpret_cast<const char16_t*>(piece.constData()), raw + 1);
}

TEST(NameValueList, NamesAreFoundWithoutRegardToCaseUnlessAsked) {
  TNameValueList list(QStringList{"Price=ftFloat", "no equals sign", "=empty name", "price=second", "Note="});
  // Matching ignores case by default and the first matching line wins, so the result is index 0,
  // not 3. A line without an equals sign has an empty name and value, and a line starting with an
  // equals sign has the empty name, which Value("") then finds.
  EXPECT_EQ(list.IndexOfName("PRICE"), 0);
  EXPECT_EQ(list.Value("price"), "ftFloat");
  EXPECT_EQ(list.Name(1), "");
  EXPECT_EQ(list.ValueFromIndex(1), "");
  EXPECT_EQ(list.Value(""), "empty name");
  EXPECT_TRUE(list.Contains("note"));
  EXPECT_EQ(list.Value("note"), "");
  EXPECT_EQ(list.Value("missing"), "");

  // Built from the same lines with Qt::CaseSensitive, only the exact lower-case name at index 3
  // matches.
  TNameValueList exact(list.Lines(), Qt::CaseSensitive);
  EXPECT_EQ(exact.IndexOfName("price"), 3);
  EXPECT_EQ(exact.IndexOfName("PRICE"), -1);
}

TEST(NameValueList, SetValueReplacesTheFirstOrAppendsAndKeepsTheNameAsWritten) {
  TNameValueList list(QStringList{"Id=1", "Name=a", "id=3"});
  // This replaces the value on the first line whose name matches ID without case, keeping that
  // line's own spelling "Id". The value may contain equals signs.
  list.SetValue("ID", "value=with=equals");
  // A name not yet present is appended at the end.
  list.SetValue("City", "Köln");
  EXPECT_EQ(list.Lines(), (QStringList{"Id=value=with=equals", "Name=a", "id=3", "City=Köln"}));
  EXPECT_EQ(list.Value("id"), "value=with=equals");
  // Remove drops only the first match, so the later "id=3" line becomes the one found.
  EXPECT_TRUE(list.Remove("id"));
  EXPECT_EQ(list.Value("id"), "3");
  EXPECT_FALSE(list.Remove("nothing"));
}

// A column may be named "x=y"; its format and NULLIF are kept under that name.
TEST(NameValueList, ANameHoldingEqualsSignsIsFoundAsAWhole) {
  TNameValueList list;
  list.SetValue("x=y", "yyyy-mm-dd");
  // "X=Y" matches the existing "x=y" without case, so the value is replaced and the lower-case
  // name kept.
  list.SetValue("X=Y", "dd/mm/yyyy");
  list.SetValue("z", "plain");
  EXPECT_EQ(list.Lines(), (QStringList{"x=y=dd/mm/yyyy", "z=plain"}));
  EXPECT_EQ(list.Value("x=y"), "dd/mm/yyyy");
  EXPECT_EQ(list.Value("x"), "y=dd/mm/yyyy");  // the text before the first "=" as before
  // Neither the whole name "x=y" nor the text before the first equals sign, "x", equals "x=", so
  // nothing is found.
  EXPECT_EQ(list.Value("x="), "");
  EXPECT_FALSE(list.Contains("x=z"));
}

TEST(NameValueList, TextUsesCrLfAndSetTextAcceptsEveryLineBreak) {
  TNameValueList list;
  // CR LF, LF and a lone CR all end lines, and the final break adds no empty entry.
  list.SetText("a=1\r\nb=2\nc=3\rd=4\r\n");
  EXPECT_EQ(list.Names(), (QStringList{"a", "b", "c", "d"}));
  // Text ends every line with CR LF, the last one included.
  EXPECT_EQ(list.Text(), "a=1\r\nb=2\r\nc=3\r\nd=4\r\n");
  list.SetText("");
  EXPECT_TRUE(list.IsEmpty());
}
