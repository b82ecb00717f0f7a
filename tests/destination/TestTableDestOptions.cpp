// Table destination options: session keys, the destination field list and its older forms,
// comparison, location and description. The options here have no database behind them unless a
// test gives them one; see TestTableDestPrepare.cpp for the runs on real databases.

#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "access/UConnection.h"
#include "app/UQuillmarrow.h"
#include "connection/UDBObjectFactory.h"
#include "destination/UTableDestOptions.h"
#include "model/UDestSchemaOptions.h"
#include "model/UDestTableOptions.h"
#include "platform/UException.h"
#include "platform/ULogger.h"
#include "platform/URttiUtil.h"
#include "typing/UTableStruct.h"
#include "writing/UDataWriter.h"

namespace {

QString SessionFile(const QString& name, const QByteArray& text) {
  const QString file = MakeTestFolder("dest-" + name) + "/s.jif";
  WriteBytes(file, text);
  return file;
}

struct TFieldsSeen {
  QStringList Names;
  QStringList Formats;
  QStringList NullIfs;
};

TFieldsSeen FieldsOf(const TTableDestOptions& options) {
  TFieldsSeen seen;
  for (int i = 0; i < options.FieldCount(); ++i) {
    seen.Names.append(options.GetFieldName(i));
    seen.Formats.append(options.GetFormat(i));
    seen.NullIfs.append(options.GetNullIf(i));
  }
  return seen;
}

TTableDestOptions* Filled(TTableDestOptions* options) {
  options->SchemaOptions().DestSchema = "dbo";
  options->TableOptions().DestTable = "orders";
  options->TableOptions().LoadType = "Upsert";
  options->TableOptions().UpdateKey = "id";
  options->TableOptions().SaveToSqlFile = "/tmp/out_#yyyy#.sql";
  options->TableOptions().SqlToSqlEncoding = "UTF-8";
  options->AddDestItem({"id", "", "0", false});
  options->AddDestItem({"created", "yyyy-mm-dd", "", false});
  options->AddDestItem({"note", "", "NULL", false});
  return options;
}

}  // namespace

TEST(TableDestOptions, SavesEveryKeyInOrder) {
  TTableDestOptions options(nullptr, nullptr);
  const QString file = SessionFile("keys", "");
  Filled(&options)->SaveToFile(file, "Load");
  // Without a prepared structure the SQL types are unknown, so each item's second part is empty.
  EXPECT_EQ(ReadBytes(file),
            "[Load]\nDestSchema=dbo\nDestTable=orders\nLoadType=3\nUpdateKey=id\nSaveToSqlFile=/tmp/out_#yyyy#.sql\n"
            "SqlToSqlEncoding=UTF-8\nDestFields=id***0|created**yyyy-mm-dd*|note***NULL\n");
}

TEST(TableDestOptions, LoadTypeNumbersAndUpdateKey) {
  const struct {
    const char* LoadType;
    const char* Written;  // the LoadType and UpdateKey lines, empty when none
    const char* ReadBack;
  } cases[] = {
      {"", "LoadType=1\n", "Replace"},
      {"Append", "LoadType=0\n", "Append"},
      {"Replace", "LoadType=1\n", "Replace"},
      {"Update", "LoadType=2\nUpdateKey=id\n", "Update"},
      {"Upsert", "LoadType=3\nUpdateKey=id\n", "Upsert"},
      {"upsert", "", "Append"},  // only the exact texts have a number
      {"Struct Only", "", "Append"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.LoadType);
    const QString file = SessionFile("loadtype", "");
    TTableDestOptions options(nullptr, nullptr);
    options.TableOptions().DestTable = "t";
    options.TableOptions().LoadType = c.LoadType;
    options.TableOptions().UpdateKey = "id";
    options.SaveToFile(file, "Load");
    EXPECT_EQ(ReadBytes(file), QByteArray("[Load]\nDestSchema=\nDestTable=t\n") + c.Written +
                                   "SaveToSqlFile=\nSqlToSqlEncoding=\nDestFields=\n");
    TTableDestOptions back(nullptr, nullptr);
    back.LoadFromFile(file, "Load");
    EXPECT_EQ(back.GetLoadType(), c.ReadBack);
  }

  // Saved over an older file, keys this save does not write are removed rather than left to be
  // read back.
  const QString older = SessionFile("loadtype-older", "[Load]\nLoadType=3\nUpdateKey=old\n");
  TTableDestOptions structOnly(nullptr, nullptr);
  structOnly.TableOptions().LoadType = "Struct Only";
  structOnly.SaveToFile(older, "Load");
  EXPECT_EQ(ReadBytes(older), "[Load]\nDestSchema=\nDestTable=\nSaveToSqlFile=\nSqlToSqlEncoding=\nDestFields=\n");

  const struct {
    const char* Lines;
    const char* LoadType;
  } reads[] = {{"", "Append"}, {"LoadType=2\n", "Update"}, {"LoadType=4\n", "Upsert"}, {"LoadType=-1\n", "Upsert"},
               {"LoadType=x\n", "Append"}};
  for (const auto& r : reads) {
    SCOPED_TRACE(r.Lines);
    TTableDestOptions options(nullptr, nullptr);
    options.TableOptions().LoadType = "Upsert";  // a number outside 0..3 leaves it as it was
    options.LoadFromFile(SessionFile("loadtype-read", QByteArray("[Load]\nUpdateKey=code\n") + r.Lines), "Load");
    EXPECT_EQ(options.GetLoadType(), r.LoadType);
    EXPECT_EQ(options.GetUpdateKey(), "code");  // read whatever the load type
  }
}

TEST(TableDestOptions, OlderKeysAreReadWhenTheNewOnesAreEmpty) {
  TTableDestOptions options(nullptr, nullptr);
  options.LoadFromFile(SessionFile("older", "[Load]\nSchema=sales\nTable=orders\nFields=a*int**\n"), "Load");
  EXPECT_EQ(options.GetSchema(), "sales");
  EXPECT_EQ(options.TableOptions().Schema, "sales");  // the table options' copy follows the schema
  EXPECT_EQ(options.GetTable(), "orders");
  EXPECT_EQ(options.FieldNames, QStringList({"a"}));

  options.LoadFromFile(
      SessionFile("newer", "[Load]\nDestSchema=dbo\nSchema=sales\nDestTable=t2\nTable=orders\nDestFields=b*int**\nFields=a*int**\n"),
      "Load");
  EXPECT_EQ(options.GetSchema(), "dbo");
  EXPECT_EQ(options.GetTable(), "t2");
  EXPECT_EQ(options.FieldNames, QStringList({"b"}));

  // Neither key: the field list stays as it was; the schema becomes empty like any missing key.
  options.LoadFromFile(SessionFile("nofields", "[Load]\nDestTable=t3\n"), "Load");
  EXPECT_EQ(options.FieldNames, QStringList({"b"}));
  EXPECT_EQ(options.GetSchema(), "");
}

TEST(TableDestOptions, DestFieldsForms) {
  const struct {
    const char* Text;
    QStringList Names;
    QStringList Formats;
    QStringList NullIfs;
  } cases[] = {
      {"id*int**|created*datetime*yyyy-mm-dd*|note*varchar(MAX)**NULL",
       {"id", "created", "note"},
       {"", "yyyy-mm-dd", ""},
       {"", "", "NULL"}},
      // the older three-part form: name*type*nullif
      {"a*int*NULL|b*varchar(255)*", {"a", "b"}, {"", ""}, {"NULL", ""}},
      // no "*" anywhere: the first of "," and "#" the text holds
      {"a#int##|b#int##", {"a", "b"}, {"", ""}, {"", ""}},
      {"a,int,dd/mm/yyyy,0|b,int,,", {"a", "b"}, {"dd/mm/yyyy", ""}, {"0", ""}},
      {"a,x#y,f,n", {"a"}, {"f"}, {"n"}},  // "," is tried before "#"
      // a "*" anywhere decides, even after other separators
      {"a,b*int*n", {"a,b"}, {""}, {"n"}},
      // parts beyond the fourth are ignored; the whole text is trimmed, each item too
      {"  a*int*f*n*extra | b*int**  ", {"a", "b"}, {"f", ""}, {"n", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TTableDestOptions options(nullptr, nullptr);
    options.AddDestItem({"old", "", "", false});  // a list read from the file replaces this
    options.LoadFromFile(SessionFile("fields", QByteArray("[Load]\nDestFields=") + c.Text + "\n"), "Load");
    const TFieldsSeen seen = FieldsOf(options);
    EXPECT_EQ(seen.Names, c.Names);
    EXPECT_EQ(seen.Formats, c.Formats);
    EXPECT_EQ(seen.NullIfs, c.NullIfs);
    EXPECT_TRUE(options.KeyFields.isEmpty());
  }
}

TEST(TableDestOptions, AMalformedItemStopsLoadingAfterTheItemsBeforeIt) {
  for (const char* text : {"a*int**|b*int", "a*int**|", "a*int**|b", "a*int**||c*int**"}) {
    SCOPED_TRACE(text);
    TTableDestOptions options(nullptr, nullptr);
    try {
      options.LoadFromFile(SessionFile("malformed", QByteArray("[Load]\nDestFields=") + text + "\n"), "Load");
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "TTableDestOptions.LoadFromFile, Parse Fields Error.");
    }
    EXPECT_EQ(options.FieldNames, QStringList({"a"}));
  }
}

TEST(TableDestOptions, RoundTripAndComparison) {
  TTableDestOptions options(nullptr, nullptr);
  Filled(&options);
  const QString file = SessionFile("roundtrip", "");
  options.SaveToFile(file, "Load");
  TTableDestOptions back(nullptr, nullptr);
  back.LoadFromFile(file, "Load");
  EXPECT_TRUE(back.IsSameAs(options));
  EXPECT_TRUE(options.IsSameAs(back));

  using TChange = std::function<void(TTableDestOptions&)>;
  const std::vector<std::pair<const char*, TChange>> changes = {
      {"schema case", [](TTableDestOptions& o) { o.SchemaOptions().DestSchema = "DBO"; }},
      {"table", [](TTableDestOptions& o) { o.TableOptions().DestTable = "Orders"; }},
      {"load type", [](TTableDestOptions& o) { o.TableOptions().LoadType = "Update"; }},
      {"update key", [](TTableDestOptions& o) { o.TableOptions().UpdateKey = "ID"; }},
      {"script file", [](TTableDestOptions& o) { o.TableOptions().SaveToSqlFile.clear(); }},
      {"encoding", [](TTableDestOptions& o) { o.TableOptions().SqlToSqlEncoding = "ANSI"; }},
      {"field name", [](TTableDestOptions& o) { o.FieldNames[2] = "Note"; }},
      {"format", [](TTableDestOptions& o) { o.Formats.SetValue("created", "dd/mm/yyyy"); }},
      {"nullif", [](TTableDestOptions& o) { o.NullIfs.SetValue("note", "null"); }},
      {"one more field", [](TTableDestOptions& o) { o.AddDestItem({"x", "", "", false}); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    TTableDestOptions changed(nullptr, nullptr);
    changed.LoadFromFile(file, "Load");
    change(changed);
    EXPECT_FALSE(changed.IsSameAs(options));
  }

  // A new destination without a load type, saved over the file of the "Upsert" above, is saved as
  // "Replace" without the older update key, and then equals what it reads back.
  TTableDestOptions fresh(nullptr, nullptr);
  fresh.TableOptions().DestTable = "t";
  fresh.SaveToFile(file, "Load");
  TTableDestOptions freshBack(nullptr, nullptr);
  freshBack.LoadFromFile(file, "Load");
  EXPECT_EQ(freshBack.GetLoadType(), "Replace");
  EXPECT_EQ(freshBack.GetUpdateKey(), "");
  EXPECT_TRUE(fresh.IsSameAs(freshBack));
  EXPECT_FALSE(TDestSchemaOptions().IsSameAs(TDestTableOptions()));
}

TEST(TableDestOptions, FieldListsThatReadBackTheSame) {
  const struct {
    const char* Case;
    QByteArray Fields;
    QStringList Formats;
    QStringList NullIfs;
  } cases[] = {
      {"a name holding equals signs", "id*int**|x=y*int*yyyy-mm-dd*N/A", {"", "yyyy-mm-dd"}, {"", "N/A"}},
      // The later field's format and NULLIF are the name's.
      {"two fields of one name", "a*int**|b*int*dd/mm/yyyy*|a*int*yyyy*N/A", {"yyyy", "dd/mm/yyyy", "yyyy"}, {"N/A", "", "N/A"}},
      // Reading trims every item; the blank is kept behind one more part.
      {"NULLIFs of a blank", "a*int** *|b*int** *", {"", ""}, {" ", " "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    const QString file = SessionFile("readback", "[Load]\nDestFields=" + c.Fields + "\n");
    TTableDestOptions options(nullptr, nullptr);
    options.LoadFromFile(file, "Load");
    EXPECT_EQ(FieldsOf(options).Formats, c.Formats);
    EXPECT_EQ(FieldsOf(options).NullIfs, c.NullIfs);
    options.SaveToFile(file, "Load");
    TTableDestOptions back(nullptr, nullptr);
    back.LoadFromFile(file, "Load");
    EXPECT_TRUE(back.IsSameAs(options));
  }
}

TEST(TableDestOptions, AFieldListThatCannotBeReadBackIsNotSaved) {
  for (const TDestItemInfo& item : {TDestItemInfo{"a", "", "*", false}, TDestItemInfo{"a|b", "", "", false},
                                    TDestItemInfo{"a", "dd*mm", "", false}}) {
    SCOPED_TRACE(item.FieldName.toStdString() + " " + item.Format.toStdString() + " " + item.NullIf.toStdString());
    const QString file = SessionFile("separator", "[Load]\nDestTable=kept\n");
    TTableDestOptions options(nullptr, nullptr);
    options.TableOptions().DestTable = "t";
    options.AddDestItem(item);
    try {
      options.SaveToFile(file, "Load");
      ADD_FAILURE() << "saved";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().startsWith("TTableDestOptions.SaveToFile: a field name, format or NULLIF value cannot hold "
                                         "\"|\" or \"*\": "))
          << e.Message().toStdString();
    }
    EXPECT_EQ(ReadBytes(file), "[Load]\nDestTable=kept\n");
  }
}

TEST(TableDestOptions, FieldListAccess) {
  TTableDestOptions options(nullptr, nullptr);
  options.AddDestItem({"a", "f1", "n1", true});
  options.AddDestItem({"b", "", "", false});
  options.AddDestItem({"A", "", "", false});  // a repeated name (letter case ignored) shares a's values
  EXPECT_EQ(options.FieldCount(), 3);
  EXPECT_EQ(options.Formats.Lines(), QStringList({"a=f1"}));
  EXPECT_EQ(options.NullIfs.Lines(), QStringList({"a=n1"}));
  EXPECT_EQ(options.GetFormat(2), "f1");
  EXPECT_TRUE(options.IsKey(0));
  EXPECT_FALSE(options.IsKey(1));
  EXPECT_TRUE(options.IsKey(2));
  for (int outside : {-1, 3}) {
    EXPECT_EQ(options.GetFieldName(outside), "");
    EXPECT_EQ(options.GetFormat(outside), "");
    EXPECT_EQ(options.GetNullIf(outside), "");
    EXPECT_FALSE(options.IsKey(outside));
  }
  // Without a structure no field is a date field, so detection keeps no format.
  options.AddDestItemWithDetect({"d", "auto detect", "x", false});
  EXPECT_EQ(options.GetFormat(3), "");
  EXPECT_EQ(options.GetNullIf(3), "x");
  options.ClearFields();
  EXPECT_EQ(options.FieldCount(), 0);
  EXPECT_TRUE(options.Formats.IsEmpty() && options.NullIfs.IsEmpty() && options.KeyFields.isEmpty());
}

TEST(TableDestOptions, NeedConvertItemNameAndNoDatabase) {
  TTableDestOptions options(nullptr, nullptr);
  options.TableOptions().DestTable = "  orders ";
  EXPECT_EQ(options.GetItemName(), "orders");
  EXPECT_EQ(options.GetLocation(), "DB: , Table: orders");
  for (const char* type : {"", "Append", "Replace", "Update", "Upsert", "struct only"})
    EXPECT_TRUE((options.TableOptions().LoadType = type, options.NeedConvert())) << type;
  options.TableOptions().LoadType = "Struct Only";
  EXPECT_FALSE(options.NeedConvert());

  // Without a destination database there is nothing to read the table from or to write to.
  try {
    options.PrepareConvert();
    ADD_FAILURE() << "prepared";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TTableDestOptions.Prepare: no destination database for table orders");
  }
  options.TableOptions().DestTable = " ";
  options.Prepare();  // no table: the structure stays empty
  try {
    options.SelectWriter();
    ADD_FAILURE() << "selected";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TTableDestOptions.SelectWriter: no destination database writer");
  }
}

class TableDestOptionsMsSqlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TRttiUtil::Reset();
    RegisterProgramClasses();
  }
  void TearDown() override {
    TLog::Finalize();
    TRttiUtil::Reset();
  }
};

TEST_F(TableDestOptionsMsSqlTest, DefaultSchemaWriterAndLocationOfTheDefaultKind) {
  TDBObjectFactory factory("MsSql");
  TDBConvertObjectFactory convertFactory;
  convertFactory.SetConnection(factory.GetConnection());
  factory.GetConnection()->SetServer("dbhost");
  factory.GetConnection()->SetPort(1433);
  factory.GetConnection()->SetDatabase("sales");

  TTableDestOptions options(&factory, &convertFactory);
  EXPECT_EQ(options.GetSchema(), "dbo");
  EXPECT_EQ(options.TableOptions().Schema, "dbo");
  EXPECT_EQ(options.TableStruct()->DBType(), "MsSql");
  options.TableOptions().DestTable = " orders ";
  EXPECT_EQ(options.GetLocation(), "DB: dbhost:1433:sales, Table: dbo.orders");
  options.SchemaOptions().DestSchema = "";
  EXPECT_EQ(options.GetLocation(), "DB: dbhost:1433:sales, Table: orders");

  // The database writer is the kind's; a script file chooses the script writer instead. Neither
  // needs the server until it writes.
  options.SelectWriter();
  ASSERT_NE(options.DataWriter(), nullptr);
  EXPECT_EQ(TRttiUtil::ClassName(typeid(*options.DataWriter())), "TMsSqlWriter");
}
