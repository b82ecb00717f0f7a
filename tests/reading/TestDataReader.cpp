/*
 * Tests the reader wrappers: a row window over an inner reader, a column subset driven by a list
 * of index strings, and how stacked filters pass descriptions and debug info through. A small
 * in-memory reader sits under each wrapper. Its values are built from the record and column
 * numbers, so each expected string traces back to one inner record and column.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/UException.h"
#include "reading/UDataReader.h"

namespace {

// Records 1..Count; column c of record r holds "r<r>c<c>".
class TNumberedReader : public TDataReader {
 public:
  explicit TNumberedReader(int count) : Count(count) {}
  // Records are numbered from 1. GotoIndex sets the counter directly, so a wrapper's index mapping
  // shows up in RecordIndex and in every value.
  void Open() override { FRecordCounter = 1; }
  void Close() override {}
  void GotoIndex(int recordNo) override { FRecordCounter = recordNo; }
  // True while the counter is at most Count, so it turns false after Next on the last record.
  bool HasNext() const override { return FRecordCounter <= Count; }
  void Next() override { ++FRecordCounter; }
  QString ColumnName(int index) const override { return QStringLiteral("col%1").arg(index); }
  QString ColumnValue(int index) const override { return QStringLiteral("r%1c%2").arg(FRecordCounter).arg(index); }
  // The trailing "!" lets a test tell a filtered value from a raw one.
  QString FilteredValue(int index) const override { return ColumnValue(index) + "!"; }
  int RowCount() const override { return Count; }
  int ColumnCount() const override { return 3; }
  // Reports an unknown count, so the window's known count at the end of the first test comes from
  // the window itself.
  bool IsRowCountUnknown() const override { return true; }
  QString Description() const override { return "From File: /data/in.json"; }
  QString BadFileName() const override { return "/data/in_bad.txt"; }
  int Count;
};

}  // namespace

TEST(DataReader, RowWindowCountsAndPositions) {
  const struct {
    int Inner, First, Max, RowCount;
  } cases[] = {{100, 11, 50, 50}, {100, 11, 500, 90}, {100, 101, 50, 0}, {5, 20, 50, 0}, {100, 1, 0, 0}};
  for (const auto& c : cases) {
    TNumberedReader inner(c.Inner);
    TPartRowDataReader window(&inner, c.First, c.Max);
    EXPECT_EQ(window.RowCount(), c.RowCount) << c.Inner << " " << c.First << " " << c.Max;
  }

  TNumberedReader inner(100);
  TPartRowDataReader window(&inner, 11, 50);
  window.Open();
  // Window index 1 maps to inner record First, here 11.
  window.GotoIndex(1);
  EXPECT_EQ(inner.RecordIndex(), 11);
  EXPECT_EQ(window.RecordIndex(), 1);
  EXPECT_EQ(window.PositionText(), " Row 11");
  EXPECT_EQ(window.FilteredValue(2), "r11c2!");
  int rows = 0;
  // Ends either when the inner reader runs out or when the window reaches its row count. Here that
  // is after 50 rows, leaving the inner reader at 11 + 50 = 61.
  while (window.HasNext() && window.RecordIndex() <= window.RowCount()) {
    ++rows;
    window.Next();
  }
  EXPECT_EQ(rows, 50);
  EXPECT_EQ(inner.RecordIndex(), 61);
  EXPECT_FALSE(window.IsRowCountUnknown());
}

TEST(DataReader, ColumnSubsetShowsMappedColumnsAndEmptyOnesForMinusOne) {
  TNumberedReader inner(3);
  // Column 0 shows inner column 2, "-1" makes column 1 an empty column, and column 2 shows inner
  // column 0.
  QStringList map{"2", "-1", "0"};
  TPartColumnDataReaderAdapter adapter;
  TDataReader* columns = adapter.CreateReader(&inner, &map);
  columns->Open();
  EXPECT_EQ(columns->ColumnCount(), 3);
  EXPECT_EQ(columns->ColumnName(0), "col2");
  EXPECT_EQ(columns->ColumnName(1), "");
  // The empty column stays empty on every record, for raw and filtered values alike.
  for (int record = 0; record < 3; ++record, columns->Next()) {
    EXPECT_EQ(columns->ColumnValue(1), "");
    EXPECT_EQ(columns->FilteredValue(1), "");
  }
  columns->GotoIndex(2);
  EXPECT_EQ(columns->ColumnValue(0), "r2c2");
  // A filtered value goes through the mapped inner column's own filter.
  EXPECT_EQ(columns->FilteredValue(2), "r2c0!");

  // The map is read on every call: a change by its owner shows at once.
  map[0] = "1";
  EXPECT_EQ(columns->ColumnValue(0), "r2c1");
  map[0] = "x";
  // A bad map entry fails only when the column is read, not when the reader is made.
  try {
    columns->ColumnValue(0);
    FAIL() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_EQ(error.Message(), "'x' is not a valid integer value");
  }
}

TEST(DataReader, FiltersForwardDescriptionsAndStackTheirDebugInfo) {
  TNumberedReader inner(3);
  const QStringList map{"0"};
  TPartColumnDataReader columns(&inner, &map);
  TPartRowDataReader rows(&columns, 1, 10);
  EXPECT_EQ(rows.Description(), "From File: /data/in.json");
  EXPECT_EQ(rows.BadFileName(), "/data/in_bad.txt");
  // Lists each layer from outer to inner, then the innermost description.
  EXPECT_EQ(rows.DebugInfo(),
            "FilterDataReader class TPartRowDataReader\r\n"
            " FilterDataReader class TPartColumnDataReader\r\n"
            " DataReader class TNumberedReader\r\n"
            " Desc: From File: /data/in.json");
}
