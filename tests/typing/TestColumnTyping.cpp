// From a JSON file through the JSON reader's sample rows to column types and date formats, the
// way the source options and the database writer use them.

#include <QLocale>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "json/UJsonNodeCache.h"
#include "json/UJsonReader.h"
#include "platform/URegionalSettings.h"
#include "platform/URttiUtil.h"
#include "reading/UBlockTextReader.h"
#include "typing/UMsSqlDateFormatParser.h"
#include "typing/UTableStruct.h"

namespace {

class ColumnTypingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TRegionalSettings::SetCurrent(TRegionalSettings::FromLocale(QLocale(QStringLiteral("en_US"))));
  }
  void TearDown() override {
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
    TRegionalSettings::ResetCurrent();
  }

  // Column names and at most 10 sample rows, read the way the source options read them.
  static TSampleRows ReadSamples(const QString& fileName, QStringList* names) {
    TJsonReader reader;
    reader.SetFileName(fileName);
    reader.DataItem = QStringLiteral("[]");
    reader.Sublevel = 1;
    reader.Open();
    for (int column = 0; column < reader.ColumnCount(); ++column) names->append(reader.ColumnName(column));
    TSampleRows samples;
    while (reader.HasNext() && samples.size() < 10) {
      QStringList row;
      for (int column = 0; column < reader.ColumnCount(); ++column) row.append(reader.ColumnValue(column));
      samples.append(row);
      reader.Next();
    }
    reader.Close();
    return samples;
  }
};

}  // namespace

TEST_F(ColumnTypingTest, JsonSampleRowsGiveFieldTypesAndDateFormats) {
  // Twelve orders; only the first ten are samples, so the text in the eleventh "qty" and the
  // twelfth "created" never reach the typing.
  QByteArray json;
  for (int i = 1; i <= 12; ++i) {
    const QByteArray qty = i == 11 ? "\"many\"" : QByteArray::number(i % 4 + 1);
    const QByteArray created = i == 12 ? "soon" : QStringLiteral("2020-01-%1 10:11:12").arg(i, 2, 10, QChar(u'0')).toUtf8();
    json += "{\"id\":" + QByteArray::number(i) + ",\"customer\":\"Zoë " + QByteArray::number(i) +
            "\",\"amount\":" + QByteArray::number(1000 + i) + ".5,\"qty\":" + qty + ",\"created\":\"" + created +
            "\",\"ship_date\":\"" + QByteArray::number(12 + i) + "/02/2020\",\"stamp\":\"2020-02-0" +
            QByteArray::number(i % 9 + 1) + "T10:11:12.123Z\",\"period\":\"2020" +
            QByteArray::number(10 + i % 3) + "\",\"big\":3000000000,\"note\":\"" +
            QByteArray(i == 3 ? 300 : 5, 'x') + "\",\"when\":\"" + (i % 2 ? "05 Jan 2020" : "") + "\"}\n";
  }
  const QString fileName = MakeTestFolder("typing") + QStringLiteral("/orders.jsonl");
  WriteBytes(fileName, json);

  QStringList names;
  const TSampleRows samples = ReadSamples(fileName, &names);
  ASSERT_EQ(samples.size(), 10);
  ASSERT_EQ(names, (QStringList{"id", "customer", "amount", "qty", "created", "ship_date", "stamp", "period", "big",
                                "note", "when"}));

  TTableStruct source;
  source.SetFieldNames(names);
  source.ReadSourceSampleForFieldTypes(samples);
  EXPECT_EQ(source.GetFieldTypeList().Lines(),
            (QStringList{"id=ftInteger", "customer=ftString", "amount=ftFloat", "qty=ftInteger", "created=ftDateTime",
                         "ship_date=ftDateTime", "stamp=ftTimeStamp", "period=ftInteger", "big=ftFloat", "note=ftMemo",
                         "when=ftDateTime"}));

  source.ReadSourceSampleForToFile(samples);
  EXPECT_EQ(source.DateFormats.Lines(),
            (QStringList{"created=yyyy-mm-dd hh24:mi:ss", "ship_date=dd/mm/yyyy", "stamp=yyyy-mm-ddThh24:mi:ss.fffZ",
                         "when=dd mon yyyy"}));
  EXPECT_EQ(source.NumberColumns, (QStringList{"id", "amount", "qty", "period", "big"}));

  // The destination side re-detects "auto detect" formats, normalised for SQL Server, and its
  // parser turns the sample values into texts SQL Server reads.
  TRttiUtil::RegisterClass<TMsSqlDateFormatParser>("UMsSqlDateFormatParser.TMsSqlDateFormatParser");
  TDBTableStruct destination;
  destination.SetDBType("MsSql");
  destination.SetFieldNames(names);
  destination.DateFormats.SetText("stamp=Auto Detect\r\nship_date=auto detect\r\ncreated=yyyy-mm-dd hh:mi:ss");
  destination.ReadSourceSample(samples);
  EXPECT_EQ(destination.DateFormats.Lines(), (QStringList{"stamp=yyyy-mm-ddThh:mi:ss.nnnZ", "ship_date=dd/mm/yyyy",
                                                          "created=yyyy-mm-dd hh:mi:ss"}));
  TDateFormatParser& parser = *destination.DateParser();
  EXPECT_EQ(parser.ConvertValue(samples[0][5], destination.DateFormats.Value("ship_date")), "2020-02-13");
  EXPECT_EQ(parser.ConvertValue(samples[0][10], "dd mon yyyy"), "2020-1-05");
  EXPECT_EQ(parser.ParseDate(samples[1][6], destination.DateFormats.Value("stamp")),
            QDateTime(QDate(2020, 2, 3), QTime(10, 11, 12, 123), Qt::UTC));
}
