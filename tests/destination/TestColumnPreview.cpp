// The column map's preview against a real SQLite table: the first record's value, the value as
// the load's converter writes it (or why it refuses it), and the mark of every row.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "access/UConnection.h"
#include "app/UQuillmarrow.h"
#include "connection/UDBObjectFactory.h"
#include "destination/UColumnPreview.h"
#include "destination/UTableDestOptions.h"
#include "json/UJsonNodeCache.h"
#include "json/UJsonSourceOptions.h"
#include "model/UDestTableOptions.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"
#include "reading/UBlockTextReader.h"

namespace {

class ColumnPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
    Folder = MakeTestFolder("column-preview");
    Factory = std::make_unique<TDBObjectFactory>("Sqlite");
    Factory->GetConnection()->SetDatabase(Folder + "/dest.db");
    Factory->GetConnection()->Connect();
    Convert.SetConnection(Factory->GetConnection());
    WriteBytes(Folder + "/rows.json",
               R"([{"id":"7","amount":"abc","day":"2024-03-05","note":"n/a","flag":"yes"},{"id":"8"}])");
    Source.SetSourceFile(Folder + "/rows.json");
    Source.Prepare();
  }
  void TearDown() override {
    Factory.reset();
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
    TLog::Finalize();
    TRttiUtil::Reset();
  }

  QString Folder;
  std::unique_ptr<TDBObjectFactory> Factory;
  TDBConvertObjectFactory Convert;
  TJsonSourceOptions Source;
};

}  // namespace

TEST_F(ColumnPreviewTest, SampleWrittenValueAndMarkPerRow) {
  Factory->GetConnection()->ExecSQL("create table t (id integer, amount real, day date, note text, flag text)");
  TTableDestOptions dest(Factory.get(), &Convert);
  dest.TableOptions().DestTable = "t";
  dest.AddDestItem({"kept", "", "", false});  // the session's own field list stays as it is

  const QList<TColumnPreviewInput> rows = {
      {true, 0, "id", "", "NULL"},
      {true, 1, "amount", "", "NULL"},    // refused: not a number
      {true, 2, "day", "", "NULL"},       // a date, read with the detected format
      {true, 3, "note", "", "N/A"},       // NULLIF, letter case ignored
      {false, 4, "flag", "", "NULL"},     // left out
      {true, 4, "", "", "NULL"},          // no table field yet
      {true, 0, "id", "", "NULL"},        // a second row into id: previewed like the first
  };
  const QList<TColumnPreviewRow> preview = TColumnPreview::Compute(Source, dest, rows);
  ASSERT_EQ(preview.size(), rows.size());
  EXPECT_EQ(preview[0], (TColumnPreviewRow{TColumnMark::Mapped, "7", "7", false}));
  EXPECT_EQ(preview[1].Mark, TColumnMark::Mapped);
  EXPECT_TRUE(preview[1].Refused);
  EXPECT_TRUE(preview[1].Written.contains("abc")) << preview[1].Written.toStdString();
  EXPECT_EQ(preview[2].Sample, "2024-03-05");
  EXPECT_TRUE(preview[2].Written.startsWith("2024-03-05")) << preview[2].Written.toStdString();
  EXPECT_FALSE(preview[2].Refused);
  EXPECT_EQ(preview[3], (TColumnPreviewRow{TColumnMark::Mapped, "n/a", "NULL", false}));
  EXPECT_EQ(preview[4], (TColumnPreviewRow{TColumnMark::Skipped, "yes", "", false}));
  EXPECT_EQ(preview[5], (TColumnPreviewRow{TColumnMark::Unmapped, "yes", "", false}));
  EXPECT_EQ(preview[6], preview[0]);
  EXPECT_EQ(dest.FieldNames, QStringList({"kept"}));

  // A table that does not exist yet: every included column would be created with it.
  dest.TableOptions().DestTable = "missing";
  const QList<TColumnPreviewRow> created = TColumnPreview::Compute(Source, dest, rows.mid(0, 5));
  EXPECT_EQ(created[0], (TColumnPreviewRow{TColumnMark::Created, "7", "", false}));
  EXPECT_EQ(created[4].Mark, TColumnMark::Skipped);
}
