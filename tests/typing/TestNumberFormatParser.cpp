/*
 * Tests the number format parser under a US or a German regional setting. Each case gives a raw
 * value, the format DetectNumberFormat must report for it, and the text ConvertNumber must give
 * for the "DB" and the "SQL" target. Further tests convert values with a format that does not fit
 * them. They also read bracketed and signed numbers with ReadBracketedNumber and NegateNumberText,
 * where a second negation throws EConvertError.
 */
#include <QLocale>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/UException.h"
#include "platform/URegionalSettings.h"
#include "typing/UNumberFormatParser.h"

namespace {

// Sets the current regional settings from a locale for the life of one test, and resets them on
// destruction so the next test starts from the defaults even when this one returns early.
struct TRegionalGuard {
  explicit TRegionalGuard(const char* locale) { TRegionalSettings::SetCurrent(TRegionalSettings::FromLocale(QLocale(locale))); }
  ~TRegionalGuard() { TRegionalSettings::ResetCurrent(); }
};

// Looks up the name by the enumerator's value, so it assumes the enumerators run from 0 to 7 in
// this order; a mismatch then prints as readable names instead of numbers.
const char* FormatName(TNumberFormat format) {
  static const char* names[] = {"nfUndefined", "nfNethedland", "nfBoolean",    "nfHex",
                                "nfDollar",    "nfNumberInt",  "nfNumberLong", "nfNormal"};
  return names[format];
}

// One expectation row; Regional holds the "SQL" result, which follows the regional decimal
// separator while Database keeps a point.
struct TNumberCase {
  const char* Value;
  TNumberFormat Format;
  const char* Database;
  const char* Regional;
};

// Each value is converted with the format the case expects, not the detected one, so a wrong
// detection fails once and does not hide the conversion results.
void Check(const TNumberCase* cases, size_t count) {
  const TNumberFormatParser parser;
  for (size_t i = 0; i < count; ++i) {
    const TNumberCase& c = cases[i];
    const QString value = QString::fromUtf8(c.Value);
    SCOPED_TRACE(c.Value);
    EXPECT_STREQ(FormatName(parser.DetectNumberFormat(value)), FormatName(c.Format));
    EXPECT_EQ(parser.ConvertNumber(value, c.Format, "DB"), QString::fromUtf8(c.Database));
    EXPECT_EQ(parser.ConvertNumber(value, c.Format, "SQL"), QString::fromUtf8(c.Regional));
  }
}

}  // namespace

TEST(NumberFormatParser, FormsAndConversionsWithADecimalPoint) {
  TRegionalGuard us("en_US");
  const TNumberCase cases[] = {
      {"1234.5", nfNormal, "1234.5", "1234.5"},
      {"1,234", nfNormal, "1234", "1234"},
      {"12,5", nfNethedland, "12.5", "12.5"},
      {"0,125", nfNethedland, "0.125", "0.125"},
      {"1.234,56", nfNethedland, "1234.56", "1234.56"},
      {"5-", nfNethedland, "-5", "-5"},
      {"12,5-", nfNethedland, "-12.5", "-12.5"},
      {"Yes", nfBoolean, "1", "1"},
      {"no", nfBoolean, "0", "0"},
      {"是", nfBoolean, "1", "1"},
      {"否", nfBoolean, "0", "0"},
      {"FF", nfHex, "255", "255"},
      {"ff", nfNormal, "ff", "ff"},
      {"12", nfNormal, "12", "12"},
      {"$5", nfDollar, "5", "5"},
      {"US$12.5", nfDollar, "12.5", "12.5"},
      {"NumberInt(7)", nfNumberInt, "7", "7"},
      {"NumberLong(9007199254740993)", nfNumberLong, "9007199254740993", "9007199254740993"},
      {"NumberLong(\"5\")", nfNumberLong, "5", "5"},
      {"'42'", nfNormal, "42", "42"},
      {" \"42\" ", nfNormal, "\"42\"", "\"42\""},
  };
  Check(cases, std::size(cases));
}

// Under de_DE only the "SQL" text takes the comma: "1234.5" becomes "1234,5" and "12,5-" stays as
// written, while "DB" gives "1234.5" and "-12.5".
TEST(NumberFormatParser, FormsAndConversionsWithADecimalComma) {
  TRegionalGuard german("de_DE");
  const TNumberCase cases[] = {
      {"1,234", nfNethedland, "1.234", "1,234"},
      {"1234.5", nfNormal, "1234.5", "1234,5"},
      {"0,125", nfNethedland, "0.125", "0,125"},
      {"12,5-", nfNethedland, "-12.5", "12,5-"},
  };
  Check(cases, std::size(cases));
}

TEST(NumberFormatParser, MendedFormsKeepTheNumbersValue) {
  TRegionalGuard us("en_US");
  // A point after the comma makes it a thousands separator; scientific notation is not hexadecimal;
  // a dollar amount loses its thousands separators on the way to the database.
  const TNumberCase cases[] = {
      {"1,234.5", nfNormal, "1234.5", "1234.5"},
      {"$1,200.50", nfDollar, "1200.50", "1,200.50"},
      {"1E5", nfNormal, "1E5", "1E5"},
      {"2.5E-3", nfNormal, "2.5E-3", "2.5E-3"},
      {"1E", nfHex, "30", "30"},
  };
  Check(cases, std::size(cases));
}

// ConvertNumber applies the format it is given, even when that format does not fit the value. "42"
// as nfNumberInt gives an empty text, an unknown word as nfBoolean gives "0", and "12.5" as nfHex
// throws EConvertError.
TEST(NumberFormatParser, AValueOutsideItsColumnsFormIsConvertedByThatFormAnyway) {
  TRegionalGuard us("en_US");
  const TNumberFormatParser parser;
  EXPECT_EQ(parser.ConvertNumber("42", nfNumberInt, "DB"), "");
  EXPECT_EQ(parser.ConvertNumber("maybe", nfBoolean, "DB"), "0");
  EXPECT_THROW(parser.ConvertNumber("12.5", nfHex, "DB"), EConvertError);
}

// The text runs from the first "(" to the first ")", or to the end when there is none. For
// example, "((12))" gives "(12". Negate is set only when the whole trimmed value is enclosed, with
// at most a leading minus and no sign of its own inside.
TEST(BracketedNumber, AWholeValueInBracketsIsSignedAndOtherBracketsKeepTheirInside) {
  const struct {
    const char* Value;
    const char* Text;
    bool Negate;
  } cases[] = {
      {"(12.50)", "12.50", true},           // the accounting form of -12.50
      {" ( 12.50 ) ", "12.50", true},
      {"-(12.50)", "12.50", true},          // the sign before the brackets
      {"- (12.50)", "12.50", true},
      {"+(12.50)", "12.50", false},
      {"(-12.50)", "-12.50", false},        // the sign inside is the number's own
      {"(+12.50)", "+12.50", false},
      {"NumberLong(42)", "42", false},      // not a whole value in brackets: the inside, sign unchanged
      {"NumberLong(-42)", "-42", false},
      {"12 (approx)", "approx", false},
      {"(12) (13)", "12", false},
      {"((12))", "(12", false},
      {"(12", "12", false},
      {"12.50", "12.50", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    const TBracketedNumber number = ReadBracketedNumber(c.Value);
    EXPECT_EQ(number.Text, c.Text);
    EXPECT_EQ(number.Negate, c.Negate);
  }
  // A sign before the brackets together with one inside them is refused, whether the two signs
  // agree or not.
  for (const char* twice : {"-(-12.50)", "+(-1)", "-(+1)"}) EXPECT_THROW(ReadBracketedNumber(twice), EConvertError) << twice;
}

// NegateNumberText puts a minus in front or turns a leading plus into one, and throws for text
// that is already negative.
TEST(BracketedNumber, NegationNeverTurnsANumberPositive) {
  EXPECT_EQ(NegateNumberText("12.5"), "-12.5");
  EXPECT_EQ(NegateNumberText("+5"), "-5");
  // "(12,5-)" converts to -12.5 inside brackets that make it negative: refused, not made positive.
  EXPECT_THROW(NegateNumberText("-12.5"), EConvertError);
}
