// Column typing from sample rows, date formats and number columns for the statement builder,
// re-detection of "auto detect" formats, and the date format matchers.

#include <QLocale>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <typeinfo>

#include "TestSupport.h"
#include "platform/UException.h"
#include "platform/URegionalSettings.h"
#include "platform/URttiUtil.h"
#include "typing/UDateFormatMatcher.h"
#include "typing/UMsSqlDateFormatParser.h"
#include "typing/UTableStruct.h"

namespace {

// Switches the current regional settings for one test, which the float and date typing read, and
// restores the defaults when it goes out of scope.
struct TRegionalGuard {
  explicit TRegionalGuard(const char* locale) {
    TRegionalSettings::SetCurrent(TRegionalSettings::FromLocale(QLocale(QString::fromLatin1(locale))));
  }
  ~TRegionalGuard() { TRegionalSettings::ResetCurrent(); }
};

// One column per case: its sample values top to bottom and the type it must get.
struct TColumnCase {
  QStringList Values;
  TFieldType Type;
};

// Sample rows with one column per case, shorter columns padded with empty values.
TSampleRows Rows(const QList<QStringList>& columns) {
  // The row count is the longest column's length. For example, columns of 3, 2 and 1 values give
  // three rows, and the missing cells become empty strings so every row has one cell per column.
  qsizetype height = 0;
  for (const QStringList& column : columns) height = std::max(height, column.size());
  TSampleRows rows(height);
  for (const QStringList& column : columns)
    for (qsizetype row = 0; row < height; ++row) rows[row].append(row < column.size() ? column[row] : QString());
  return rows;
}

// Generates c0, c1, and so on, so column i of the samples is looked up as "c<i>" in FieldTypes.
QStringList Names(qsizetype count) {
  QStringList names;
  for (qsizetype i = 0; i < count; ++i) names.append(QStringLiteral("c%1").arg(i));
  return names;
}

// Types all cases in one table, each column beside the others, and reads each result back by its
// generated name.
void CheckTypes(const QList<TColumnCase>& cases) {
  QList<QStringList> columns;
  for (const TColumnCase& c : cases) columns.append(c.Values);
  TTableStruct table;
  table.SetFieldNames(Names(cases.size()));
  table.ReadSourceSampleForFieldTypes(Rows(columns));
  for (qsizetype i = 0; i < cases.size(); ++i) {
    // Labels failures with the first 60 characters of the column's values joined by '|'.
    SCOPED_TRACE(cases[i].Values.join(u'|').left(60).toStdString());
    // Compares names instead of enum values so a mismatch prints readably.
    EXPECT_EQ(FieldTypeName(table.FieldTypes.Value(QStringLiteral("c%1").arg(i))), FieldTypeName(cases[i].Type));
  }
}

// Passes only when the call throws an Exception with exactly this message. A normal return is a
// failure, and an exception of another type escapes to the test.
void ExpectMessage(const std::function<void()>& call, const QString& message) {
  try {
    call();
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), message);
  }
}

}  // namespace

TEST(TableStruct, TypesColumnsFromSamples) {
  TRegionalGuard us("en_US");
  // Empty, "n/a" and "null" values do not decide a type, so a column with nothing else stays
  // ftString. Numbers beyond the 32-bit range are ftFloat, for example 3000000000 or 0x1FFFFFFFF.
  // A value over 255 characters makes the column ftMemo, even among dates or numbers.
  CheckTypes({
      {{"1", "2", ""}, ftInteger},
      {{"1", "2.5"}, ftFloat},
      {{"1", "abc"}, ftString},
      {{"N/A", ""}, ftString},
      {{"n/a", "7"}, ftInteger},
      // JSON's null is no value of any type: the column keeps the type of its values.
      {{"null", "7", "8"}, ftInteger},
      {{"null", "2020-01-31"}, ftDateTime},
      {{"null", "null"}, ftString},
      {{"true", "false", "null"}, ftBoolean},
      {{"true", "yes"}, ftString},
      // Amounts the writer converts are numbers on any system; a text with a comma is not.
      {{"1.234,50", "89,90", "12,5-"}, ftFloat},
      {{"Smith, John"}, ftString},
      {{"2020-01-31", "2020-02-01"}, ftDateTime},
      {{"2020-01-31", "2020-01-31 10:00:00.123"}, ftTimeStamp},
      {{"2020-01-31T10:11:12.123456Z"}, ftTimeStamp},
      {{"2020-01-31 10:00:00.5"}, ftDateTime},
      {{"20200131"}, ftDateTime},
      // Formats that are plain numbers go to the number tests.
      {{"202001"}, ftInteger},
      {{"100000"}, ftInteger},
      {{"44000.5"}, ftFloat},
      // A date column whose last value is no date is no date column.
      {{"2020-01-31", "abc"}, ftString},
      {{"3000000000"}, ftFloat},
      {{"2147483647", "-2147483648"}, ftInteger},
      {{"$FF", "0x1F"}, ftInteger},
      {{"0x1FFFFFFFF"}, ftFloat},
      {{"1e5"}, ftFloat},
      {{"1,234.5"}, ftString},
      {{"2020-01-31", QString(300, u'x')}, ftMemo},
      {{QString(256, u'x'), "1"}, ftMemo},
      {{QString(255, u'x')}, ftString},
  });
}

TEST(TableStruct, FloatTestUsesTheRegionalDecimalSeparator) {
  TRegionalGuard german("de_DE");
  // Under de_DE "2,5" is a float and "2.5" is text, while "3000000000", too large for an integer,
  // is still a float.
  CheckTypes({
      {{"1", "2,5"}, ftFloat},
      {{"1", "2.5"}, ftString},
      {{"3000000000"}, ftFloat},
  });
}

TEST(TableStruct, FieldTypeListFollowsFieldNames) {
  TTableStruct table;
  table.SetFieldNames({"id", "Price", "when"});
  table.ReadSourceSampleForFieldTypes(Rows({{"1"}, {"2.5"}, {"2020-01-31"}}));
  // Lines come out as name=type in field name order.
  EXPECT_EQ(table.GetFieldTypeList().Lines(), (QStringList{"id=ftInteger", "Price=ftFloat", "when=ftDateTime"}));
  // The name is matched without regard to case, and an unknown name gives false.
  EXPECT_TRUE(table.IsDateTimeField("WHEN"));
  EXPECT_FALSE(table.IsDateTimeField("price"));
  EXPECT_FALSE(table.IsDateTimeField("missing"));

  // An empty sample resets every field to ftString.
  table.ReadSourceSampleForFieldTypes({});
  EXPECT_EQ(table.GetFieldTypeList().Lines(), (QStringList{"id=ftString", "Price=ftString", "when=ftString"}));
}

// Each reader refuses a field whose index lies past the last sample column. For example, field c
// at index 2 with two columns is reported with "Source Column Count: 2 - 1".
TEST(TableStruct, MoreNamesThanSampleColumnsFail) {
  TTableStruct table;
  table.SetFieldNames({"a", "b", "c"});
  const TSampleRows samples = Rows({{"1"}, {"2"}});
  ExpectMessage([&] { table.ReadSourceSampleForFieldTypes(samples); },
                "TTableStruct.ReadSourceSampleForFieldTypes, FieldName: c FieldIndex: 2 >  Source Column Count: 2 - 1");
  ExpectMessage([&] { table.ReadSourceSampleForToFile(samples); },
                "TTableStruct.ReadSourceSampleForToFile, FieldName: c FieldIndex: 2 >  Source Column Count: 2 - 1");
  // ReadSourceSample checks only the fields whose format reads "auto detect" in any case, so it
  // fails only once c has one.
  table.DateFormats.Add("c=Auto Detect");
  ExpectMessage([&] { table.ReadSourceSample(samples); },
                "TTableStruct.ReadSourceSample, FieldName: c FieldIndex: 2 >  Source Column Count: 2 - 1");
  // "x" is no field name, so it is reported with index -1.
  table.DateFormats.SetText("x=auto detect");
  ExpectMessage([&] { table.ReadSourceSample(samples); },
                "TTableStruct.ReadSourceSample, FieldName: x FieldIndex: -1 >  Source Column Count: 2 - 1");
}

TEST(TableStruct, DateFormatsAndNumberColumnsForTheStatementBuilder) {
  // SetDBType looks up its date parser class by this registered name, so registration must come
  // first.
  TRttiUtil::RegisterClass<TMsSqlDateFormatParser>("UMsSqlDateFormatParser.TMsSqlDateFormatParser");
  TRegionalGuard german("de_DE");
  TDBTableStruct table;
  table.SetDBType("MsSql");
  table.SetFieldNames({"stamp", "day", "amount", "count", "comma", "text", "month", "serial"});
  table.DateFormats.Add("old=yyyy-mm-dd");
  table.NumberColumns.append("old");
  // Only stamp and day get formats, in the MsSql parser's notation. Amount, count, month and
  // serial become number columns, while "2,5" does not, even under de_DE. The earlier "old"
  // entries are gone from both lists afterwards.
  table.ReadSourceSampleForToFile(Rows({{"2020-01-31 10:00:00.123"},
                                        {"31.01.2020"},
                                        {"1.5"},
                                        {"", "N/A", "3"},
                                        {"2,5"},
                                        {"abc"},
                                        {"202001"},
                                        {"44000.5"}}));
  EXPECT_EQ(table.DateFormats.Lines(), (QStringList{"stamp=yyyy-mm-dd hh:mi:ss.nnn", "day=dd.mm.yyyy"}));
  EXPECT_EQ(table.NumberColumns, (QStringList{"amount", "count", "month", "serial"}));

  // No samples: nothing changes.
  table.ReadSourceSampleForToFile({});
  EXPECT_EQ(table.DateFormats.Count(), 2);
}

TEST(TableStruct, AutoDetectFormatsAreDetectedFromTheSamples) {
  TTableStruct table;
  table.SetFieldNames({"a", "b", "c"});
  // Only the auto-detect entries are replaced, in place, keeping the name as written ("B"). The
  // other entries keep their formats, and c, whose only value is "N/A", gets "yyyy-mm-dd
  // hh24:mi:ss".
  table.DateFormats.SetText("B=AUTO DETECT\r\na=dd/mm/yyyy\r\nc=auto detect");
  EXPECT_TRUE(table.HasAutoDetectFormats());
  table.ReadSourceSample(Rows({{"x"}, {"31.01.2020"}, {"N/A"}}));
  EXPECT_EQ(table.DateFormats.Lines(), (QStringList{"B=dd.mm.yyyy", "a=dd/mm/yyyy", "c=yyyy-mm-dd hh24:mi:ss"}));
  EXPECT_FALSE(table.HasAutoDetectFormats());
}

// A destination's date columns without a format take the one all their sample values fit: the
// first value alone (11/08/2020) would make "late" month-first and its 15/01/2019 unreadable.
TEST(TableStruct, DateFieldsWithoutFormatTakeTheirSampleColumnsFormat) {
  TTableStruct table;
  table.SetFieldNames({"early", "late", "chosen", "text", "none", "iso"});
  // Only fields typed as dates without a format are filled. Text is skipped, chosen keeps its own
  // format, and the new formats follow it in field order.
  for (const char* name : {"early", "late", "chosen", "none", "iso"}) table.FieldTypes.Set(name, ftDateTime);
  table.FieldTypes.Set("text", ftString);
  table.DateFormats.Add("chosen=mm/dd/yyyy");
  EXPECT_TRUE(table.HasDateFieldsWithoutFormat());
  table.ReadSourceSampleForDateFields(Rows({{"15/01/2019", "11/08/2020", "25/08/2020"},
                                            {"11/08/2020", "null", "15/01/2019"},
                                            {"11/08/2020", "12/08/2020", "01/09/2020"},
                                            {"15/01/2019", "x", "y"},
                                            {"abc", "", "N/A"},
                                            {"2020-01-31", "2020-02-01", "2020-02-02"}}));
  EXPECT_EQ(table.DateFormats.Lines(),
            (QStringList{"chosen=mm/dd/yyyy", "early=dd/mm/yyyy", "late=dd/mm/yyyy", "iso=yyyy-mm-dd"}));
  EXPECT_TRUE(table.HasDateFieldsWithoutFormat());  // "none": its first value will tell

  // Without samples, and for fields beyond the sample columns, nothing changes.
  table.ReadSourceSampleForDateFields({});
  table.SetFieldNames({"none", "far"});
  table.FieldTypes.Set("far", ftDateTime);
  table.ReadSourceSampleForDateFields(Rows({{"abc"}}));
  EXPECT_EQ(table.DateFormats.Count(), 4);
}

TEST(TableStruct, DatabaseKindChoosesTheDateParser) {
  TRttiUtil::RegisterClass<TMsSqlDateFormatParser>("UMsSqlDateFormatParser.TMsSqlDateFormatParser");
  TTableStruct table;
  EXPECT_EQ(table.DBType(), "");
  // A new table has an empty type and the base TDateFormatParser.
  EXPECT_EQ(typeid(*table.DateParser()), typeid(TDateFormatParser));
  table.SetDBType("MsSql");
  TDateFormatParser* parser = table.DateParser();
  EXPECT_NE(dynamic_cast<TMsSqlDateFormatParser*>(parser), nullptr);
  table.SetDBType("MsSql");
  // Setting the same type again keeps the existing parser object.
  EXPECT_EQ(table.DateParser(), parser);

  // An unregistered parser class throws and leaves both the type and the parser unchanged.
  ExpectMessage([&] { table.SetDBType("Oracle"); },
                "Can not find class type: UOracleDateFormatParser.TOracleDateFormatParser");
  EXPECT_EQ(table.DBType(), "MsSql");
  EXPECT_EQ(table.DateParser(), parser);

  table.Schema = "dbo";
  table.LoadType = "Append";
  table.FieldNames = {"a"};
  table.FieldTypes.Set("a", ftInteger);
  // Clear empties the schema, names and types and sets LoadType back to "Replace", but keeps the
  // database type and its parser.
  table.Clear();
  EXPECT_TRUE(table.Schema.isEmpty());
  EXPECT_TRUE(table.FieldNames.isEmpty());
  EXPECT_EQ(table.FieldTypes.Count(), 0);
  EXPECT_EQ(table.LoadType, "Replace");
  EXPECT_EQ(table.DBType(), "MsSql");

  // An empty type returns to the base parser.
  table.SetDBType("");
  EXPECT_EQ(typeid(*table.DateParser()), typeid(TDateFormatParser));
}

TEST(DateFormatMatcher, SuggestsFormatsForDateFieldsOnly) {
  TRttiUtil::RegisterClass<TMsSqlDateFormatParser>("UMsSqlDateFormatParser.TMsSqlDateFormatParser");
  TDBTableStruct table;
  table.SetDBType("MsSql");
  table.FieldTypes.Set("stamp", ftDateTime);
  table.FieldTypes.Set("id", ftInteger);
  const TSampleRows samples = Rows({{"2020-01-31 10:00:00.123"}, {"abc"}, {"202001"}, {"44000.5"}});

  // The table matcher answers only for fields typed as dates, finds the name without regard to
  // case, and says "Cannot Detect" for a date field whose column holds no date.
  const TTableDateFormatMatcher tableMatcher(&table);
  EXPECT_EQ(tableMatcher.SuggestFormat("STAMP", 0, samples), "yyyy-mm-dd hh:mi:ss.nnn");
  EXPECT_EQ(tableMatcher.SuggestFormat("stamp", 1, samples), "Cannot Detect");
  EXPECT_EQ(tableMatcher.SuggestFormat("id", 0, samples), "");
  EXPECT_EQ(tableMatcher.FormatChoices().size(), 88);

  TMsSqlDateFormatParser parser;
  // The file matcher answers for any name but gives an empty text when the column holds no date,
  // including plain numbers such as "202001" and "44000.5".
  const TFileDateFormatMatcher fileMatcher(&parser);
  EXPECT_EQ(fileMatcher.SuggestFormat("any", 0, samples), "yyyy-mm-dd hh:mi:ss.nnn");
  EXPECT_EQ(fileMatcher.SuggestFormat("any", 1, samples), "");
  EXPECT_EQ(fileMatcher.SuggestFormat("any", 2, samples), "");
  EXPECT_EQ(fileMatcher.SuggestFormat("any", 3, samples), "");

  // The base matcher suggests nothing for this date column yet offers the same 88 choices, while a
  // file matcher without a parser offers none.
  const TDateFormatMatcher disabled(&parser);
  EXPECT_EQ(disabled.SuggestFormat("any", 0, samples), "");
  EXPECT_EQ(disabled.FormatChoices().size(), 88);
  const TFileDateFormatMatcher withoutParser;
  EXPECT_EQ(withoutParser.SuggestFormat("any", 0, samples), "");
  EXPECT_TRUE(withoutParser.FormatChoices().isEmpty());
}
