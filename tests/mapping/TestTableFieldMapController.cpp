// The column map rules over an in-memory grid: proposals, the user's checks, and storing and
// loading the map through a session file. Sources are real JSON files; the destination table is a
// real SQLite table read through the catalogue.

#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "access/UConnection.h"
#include "app/UQuillmarrow.h"
#include "connection/UDBObjectFactory.h"
#include "destination/UTableDestOptions.h"
#include "json/UJsonNodeCache.h"
#include "json/UJsonSourceOptions.h"
#include "mapping/UTableFieldMapController.h"
#include "model/UDestTableOptions.h"
#include "platform/UIniFile.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"
#include "reading/UBlockTextReader.h"

namespace {

class TMemoryFieldMapView : public TTableFieldMapView {
 public:
  int RowCount() const override { return static_cast<int>(Rows.size()); }
  TFieldMapRow Row(int i) const override { return Rows.at(i); }
  void SetRow(int i, const TFieldMapRow& row) override { Rows[i] = row; }
  void SetRows(const QList<TFieldMapRow>& rows) override { Rows = rows; }
  void ShowMessage(const QString& text) override { Messages.append(text); }
  void FocusGrid() override { GridFocused = true; }
  void SelectRow(int i) override { SelectedRow = i; }
  void SetTableFieldChoices(const QStringList& names) override { TableChoices = names; }
  void SetFormatChoices(const QStringList& formats) override { FormatChoices = formats; }

  QStringList Column(QString TFieldMapRow::*member) const {
    QStringList values;
    for (const TFieldMapRow& row : Rows) values.append(row.*member);
    return values;
  }
  QList<bool> Included() const {
    QList<bool> values;
    for (const TFieldMapRow& row : Rows) values.append(row.Include);
    return values;
  }

  QList<TFieldMapRow> Rows;
  QStringList TableChoices;
  QStringList FormatChoices;
  QStringList Messages;
  bool GridFocused = false;
  int SelectedRow = -1;
};

class FieldMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
    Folder = MakeTestFolder("field-map");
    Factory = std::make_unique<TDBObjectFactory>("Sqlite");
    Factory->GetConnection()->SetDatabase(Folder + "/dest.db");
    Factory->GetConnection()->Connect();
    Convert.SetConnection(Factory->GetConnection());
  }
  void TearDown() override {
    Controllers.clear();
    Dests.clear();
    Sources.clear();
    Factory.reset();
    TJsonNodeCache::Clear();
    TFileLineCountCache::Clear();
    TLog::Finalize();
    TRttiUtil::Reset();
  }

  void Sql(const QString& statement) { Factory->GetConnection()->ExecSQL(statement); }

  // Source options over a JSON file of the given records (nested objects opened one level).
  TJsonSourceOptions& Source(const QString& name, const QByteArray& records) {
    WriteBytes(Folder + u'/' + name, "{\"rows\":[" + records + "]}");
    auto source = std::make_unique<TJsonSourceOptions>();
    source->SetSourceFile(Folder + u'/' + name);
    source->SetDataItem("{}|rows");
    source->Sublevel = 2;
    source->Prepare();
    Sources.push_back(std::move(source));
    return *Sources.back();
  }
  TTableDestOptions& Dest(const QString& table) {
    Dests.push_back(std::make_unique<TTableDestOptions>(Factory.get(), &Convert));
    Dests.back()->TableOptions().DestTable = table;
    return *Dests.back();
  }
  TTableFieldMapController& Controller(TSourceOptions& source, TTableDestOptions& dest) {
    Controllers.push_back(std::make_unique<TTableFieldMapController>());
    TTableFieldMapController& controller = *Controllers.back();
    controller.SetSourceOptions(&source);
    controller.SetDestOptions(&dest);
    controller.SetView(&View);
    return controller;
  }

  QString Folder;
  std::unique_ptr<TDBObjectFactory> Factory;
  TDBConvertObjectFactory Convert;
  std::vector<std::unique_ptr<TJsonSourceOptions>> Sources;
  std::vector<std::unique_ptr<TTableDestOptions>> Dests;
  std::vector<std::unique_ptr<TTableFieldMapController>> Controllers;
  TMemoryFieldMapView View;
};

TFieldMapRow MapRow(const char* table, bool include = true) { return {include, "col", table, "", "NULL"}; }

}  // namespace

TEST_F(FieldMapTest, AutoMatchByNameByFlattenedNameAndByPosition) {
  Sql("create table people (ID int, name text, address_city text)");
  Sql("create table four (w int, x int, y int, z int)");
  Sql("create table five (v int, w int, x int, y int, z int)");
  const struct {
    const char* Table;
    QByteArray Record;
    QStringList Fields;
  } cases[] = {
      {"people", R"({"id":1,"Name":"Ann","address":{"city":"Oslo"}})", {"ID", "name", "address_city"}},
      // trimmed names; "extra" matches no name and takes the column at its position
      {"people", R"({" name ":"Ann","id":1,"extra":2})", {"name", "ID", "address_city"}},
      {"four", R"({"a":1,"b":2,"c":3,"d":4})", {"w", "x", "y", "z"}},          // same count: by position
      {"five", R"({"a":1,"b":2,"c":3,"d":4})", {"", "", "", ""}},              // 4 against 5: none
      {"five", R"({"x":1,"b":2,"c":3,"d":4})", {"x", "", "", ""}},
  };
  int file = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Table + (" " + c.Record.toStdString()));
    TTableFieldMapController& controller = Controller(Source(QString("m%1.json").arg(++file), c.Record), Dest(c.Table));
    controller.RefreshForTable();
    EXPECT_EQ(View.Column(&TFieldMapRow::TableField), c.Fields);
    EXPECT_EQ(View.Column(&TFieldMapRow::NullIf), QStringList(c.Fields.size(), "NULL"));
    EXPECT_EQ(View.Column(&TFieldMapRow::Format), QStringList(c.Fields.size(), ""));
    EXPECT_EQ(View.Included(), QList<bool>(c.Fields.size(), true));  // a row without match stays included
  }
  // Leaving the step with an unmatched included row names the first one.
  EXPECT_FALSE(Controllers.back()->Validate());
  EXPECT_EQ(View.Messages, QStringList({"please config field #2"}));
  EXPECT_EQ(View.SelectedRow, 1);
}

TEST_F(FieldMapTest, ChoicesFormatsAndTheUsersChoiceOfAField) {
  Sql("create table events (id int, happened datetime, note text)");
  TJsonSourceOptions& source = Source("e.json", R"({"id":1,"happened":"2020-01-31","note":"2020-02-01"},)"
                                                R"({"id":2,"happened":"2021-12-24","note":"later"})");
  TTableFieldMapController& controller = Controller(source, Dest("events"));
  controller.RefreshForTable();
  EXPECT_EQ(View.TableChoices, QStringList({"id", "happened", "note"}));
  ASSERT_FALSE(View.FormatChoices.isEmpty());
  EXPECT_EQ(View.FormatChoices.first(), "Auto Detect");
  const QString isoDate = View.Rows[1].Format;
  EXPECT_TRUE(View.FormatChoices.contains(isoDate)) << isoDate.toStdString();
  EXPECT_EQ(View.Column(&TFieldMapRow::Format), QStringList({"", isoDate, ""}));

  // The user maps the note column onto the date field: its last sample value is no date.
  View.Rows[2].TableField = "happened";
  controller.TableFieldChosen(2);
  EXPECT_EQ(View.Rows[2].Format, "Cannot Detect");
  View.Rows[1].TableField = "note";  // a text field has no format
  controller.TableFieldChosen(1);
  EXPECT_EQ(View.Rows[1].Format, "");
  EXPECT_EQ(controller.ProposeFormat("happened", 1), isoDate);
  EXPECT_EQ(controller.ProposeFormat("id", 1), "");

  // Another source re-proposes the map against the same table.
  controller.SetSourceOptions(&Source("e2.json", R"({"Note":"x","ID":5})"));
  controller.RefreshForSource();
  EXPECT_EQ(View.Column(&TFieldMapRow::FileColumn), QStringList({"Note", "ID"}));
  EXPECT_EQ(View.Column(&TFieldMapRow::TableField), QStringList({"note", "id"}));
}

TEST_F(FieldMapTest, ValidationMessagesInOrder) {
  Sql("create table t (id int, a int, b int)");
  TTableDestOptions& dest = Dest("t");
  TTableFieldMapController& controller = Controller(Source("v.json", R"({"x":1})"), dest);
  const struct {
    const char* Name;
    QList<TFieldMapRow> Rows;
    const char* LoadType;
    const char* Message;  // empty: valid
    int Selected;
  } cases[] = {
      {"nothing included", {MapRow("a", false), MapRow("", false)}, "Append", "please select table fields.", -1},
      {"no field", {MapRow("a"), MapRow("b", false), MapRow(" ")}, "Append", "please config field #3", 2},
      {"duplicates 2 and 5",
       {MapRow("id"), MapRow("a"), MapRow("b"), MapRow("x"), MapRow("a"), MapRow("a")},
       "Append",
       "field #5 should not same as field #2 please change it.",
       4},
      {"excluded duplicate and other case", {MapRow("a"), MapRow("a", false), MapRow("A")}, "Append", "", -1},
      {"update key missing", {MapRow("a"), MapRow("id", false)}, "Update", "Please check Update Key: id", -1},
      {"update key case differs", {MapRow("ID")}, "Upsert", "Please check Update Key: id", -1},
      {"upsert with key", {MapRow("a"), MapRow("id")}, "Upsert", "", -1},
      {"key ignored for append", {MapRow("a")}, "Append", "", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    View.Rows = c.Rows;
    View.Messages.clear();
    View.SelectedRow = -1;
    View.GridFocused = false;
    dest.TableOptions().LoadType = c.LoadType;
    dest.TableOptions().UpdateKey = "id";
    const QString message = c.Message;
    EXPECT_EQ(controller.Validate(), message.isEmpty());
    EXPECT_EQ(View.Messages, message.isEmpty() ? QStringList() : QStringList({message}));
    EXPECT_EQ(View.SelectedRow, c.Selected);
    EXPECT_EQ(View.GridFocused, message == "please select table fields.");
  }
}

TEST_F(FieldMapTest, SavedMapComesBackFromTheSessionFile) {
  Sql("create table orders (id int, note text, created datetime, code varchar(9))");
  TJsonSourceOptions& source = Source("o.json", R"({"id":1,"note":"n","created":"2020-01-31 10:11:12","code":"c"})");
  TTableDestOptions& dest = Dest("orders");
  TTableFieldMapController& controller = Controller(source, dest);
  controller.RefreshForTable();
  const QString created = View.Rows[2].Format;
  ASSERT_FALSE(created.isEmpty());
  View.Rows[1].Include = false;  // row 2 of 4 left out
  View.Rows[0].Format = "typed by hand";  // not a date field: not stored
  View.Rows[3].NullIf = "";
  ASSERT_TRUE(controller.Validate());
  controller.SaveMap();
  EXPECT_TRUE(source.MapColumns);
  EXPECT_EQ(source.SelectedIndexes, QList<int>({0, 2, 3}));
  EXPECT_EQ(source.SelectedColumnNames, QStringList({"id", "created", "code"}));
  EXPECT_EQ(dest.FieldNames, QStringList({"id", "created", "code"}));
  EXPECT_EQ(dest.Formats.Lines(), QStringList({"created=" + created}));
  EXPECT_EQ(dest.NullIfs.Lines(), QStringList({"id=NULL", "created=NULL"}));

  const QString file = Folder + "/map.jif";
  SaveModelsToFile({&source, &dest}, file, "Load");
  auto sourceBack = std::make_unique<TJsonSourceOptions>();
  TTableDestOptions& destBack = Dest("");
  LoadModelsFromFile({sourceBack.get(), &destBack}, file, "Load");
  TMemoryFieldMapView fresh;
  TTableFieldMapController loader;
  loader.SetSourceOptions(sourceBack.get());
  loader.SetDestOptions(&destBack);
  loader.SetView(&fresh);
  loader.LoadMap();
  EXPECT_EQ(fresh.Included(), QList<bool>({true, false, true, true}));
  EXPECT_EQ(fresh.Column(&TFieldMapRow::TableField), QStringList({"id", "", "created", "code"}));
  EXPECT_EQ(fresh.Column(&TFieldMapRow::Format), QStringList({"", "", created, ""}));
  EXPECT_EQ(fresh.Column(&TFieldMapRow::NullIf), QStringList({"NULL", "NULL", "NULL", ""}));
  EXPECT_EQ(fresh.TableChoices, QStringList({"id", "note", "created", "code"}));
}

TEST_F(FieldMapTest, LoadedMapFollowsTheColumnsByNameInAnotherFile) {
  Sql("create table t (id int, code text, gone text)");
  TTableDestOptions& dest = Dest("t");
  dest.Prepare();
  // Stored for a file with the columns id, gone, code; the current file has code, other, id.
  TJsonSourceOptions& source = Source("n.json", R"({"code":"c","other":1,"id":7})");
  source.MapColumns = true;
  source.SelectedIndexes = {0, 1, 2};
  source.SelectedColumnNames = {"id", "gone", "code"};
  dest.AddDestItem({"id", "", "x", false});
  dest.AddDestItem({"gone", "", "", false});
  dest.AddDestItem({"code", "", "y", false});
  Controller(source, dest).LoadMap();
  EXPECT_EQ(source.SelectedIndexes, QList<int>({2, -1, 0}));
  EXPECT_EQ(View.Included(), QList<bool>({true, false, true}));
  EXPECT_EQ(View.Column(&TFieldMapRow::TableField), QStringList({"code", "", "id"}));
  EXPECT_EQ(View.Column(&TFieldMapRow::NullIf), QStringList({"y", "NULL", "x"}));
}

TEST_F(FieldMapTest, LoadWithoutMapColumnsOrWithoutSelection) {
  Sql("create table t (a int, b int, c int)");
  TTableDestOptions& dest = Dest("t");
  dest.Prepare();
  TJsonSourceOptions& source = Source("s.json", R"({"p":1,"q":2,"r":3})");
  dest.AddDestItem({"c", "", "0", false});
  dest.AddDestItem({"a", "", "", false});
  TTableFieldMapController& controller = Controller(source, dest);
  View.Rows = {MapRow("untouched")};
  controller.LoadMap();  // MapColumns not set: nothing is loaded
  EXPECT_EQ(View.Column(&TFieldMapRow::TableField), QStringList({"untouched"}));

  // Every column read: the rows take the stored fields in order, as far as there are fields.
  source.MapColumns = true;
  controller.LoadMap();
  EXPECT_EQ(View.Included(), QList<bool>({true, true, true}));
  EXPECT_EQ(View.Column(&TFieldMapRow::TableField), QStringList({"c", "a", ""}));
  EXPECT_EQ(View.Column(&TFieldMapRow::NullIf), QStringList({"0", "", "NULL"}));
}
