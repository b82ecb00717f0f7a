/*
 * Tests the session file by filling a TModelSession with fixed settings, saving it as INI text and
 * loading it again. The tests check the exact saved text, round trips, the backup copy and the
 * recent list, in-place updates over an existing file, write failures, malformed input, value
 * length limits, file types known by extension, and that factory-loaded sessions save and load
 * again as the same convert type. The helpers write a small JSON orders file, build a session with
 * the file setting that matches its convert type, fill every model, and turn a thrown Exception
 * into its message so an error can be compared as a string. Each test works in its own folder from
 * MakeTestFolder, so the files of different tests never collide.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "TestSessionSupport.h"
#include "TestSupport.h"
#include "platform/UException.h"
#include "platform/UIniFile.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/URecentList.h"
#include "session/USessionFileTypes.h"

namespace {

// Two orders under data.orders, each with id, city and total, so the source sees three columns in
// that order. The tests rely on id and city being the first two (indexes 0 and 1) and on the array
// being named orders, which becomes the suggested destination name.
const QString OrdersJson = QStringLiteral(R"({"data":{"orders":[{"id":1,"city":"Oslo","total":"9.5"},{"id":2,"city":"Rome","total":"3"}]}})");

// Writes the JSON as UTF-8 and returns the full path, which the tests put into SourceFile and
// compare against the saved text.
QString WriteOrders(const QString& folder) {
  const QString fileName = folder + "/orders.json";
  WriteBytes(fileName, OrdersJson.toUtf8());
  return fileName;
}

// Only "JsonToTable" gets the JsonToTable file setting; any other type string, not just
// "JsonSetToTable", gets the set setting, which decides the section, extension and recent list the
// session uses.
std::unique_ptr<TModelSession> NewSession(const QString& type = QStringLiteral("JsonToTable")) {
  auto session = std::make_unique<TModelSession>(type);
  session->SetFileSetting(type == u"JsonToTable" ? TSessionFileSetting::JsonToTable() : TSessionFileSetting::JsonSetToTable());
  return session;
}

// Gives every model a value, so every key shows up in the saved text: two selected columns at
// indexes 0 and 1, the data item path down to orders, a Part window of 100 rows after skipping 5,
// and a log file.
void FillOrdersSession(TModelSession& session, const QString& dataFile) {
  session.Type->SourceStoreType = QStringLiteral("File");
  session.Source.SetSourceFile(dataFile);
  session.Source.SetDataItem(QStringLiteral("{}|data|orders"));
  session.Source.AddSelectedColumn(0, QStringLiteral("id"));
  session.Source.AddSelectedColumn(1, QStringLiteral("city"));
  session.Rows.SetFromView(QStringLiteral("Part"), 100, 5);
  session.Misc.LogFile = QStringLiteral("/var/log/run.log");
}

// Returns the message of a thrown Exception, or the literal "no error" when nothing is thrown, so
// one EXPECT_EQ covers both outcomes; exceptions of other types are not caught and fail the test.
QString MessageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Exception& error) {
    return error.Message();
  }
  return QStringLiteral("no error");
}

}  // namespace

// Compares the whole file text, so any change of key order, spelling or default value breaks this
// test. The keys follow TModelSession's model order: type, source, rows, misc.
TEST(SessionFile, IsPlainIniTextWithTheKeysInTheirDocumentedOrder) {
  const QString folder = MakeTestFolder("session-text");
  const QString dataFile = WriteOrders(folder);
  auto session = NewSession();
  FillOrdersSession(*session, dataFile);
  session->SaveToFile(folder + "/orders.jif");

  // Columns holds the selected indexes plus one (0 and 1 are written as 1|2), while
  // SelectedColumnNames holds the names. %1 becomes the real data file path, which differs from
  // run to run.
  const QString expected = QStringLiteral(
                               "[Load]\n"
                               "ConvertType=JsonToTable\n"
                               "SourceType=Json\n"
                               "DestType=Table\n"
                               "SourceStoreType=File\n"
                               "Columns=1|2\n"
                               "SelectedColumnNames=id|city\n"
                               "MapColumns=0\n"
                               "SourceFile=%1\n"
                               "SourceUrl=\n"
                               "DataItem={}|data|orders\n"
                               "Sublevel=1\n"
                               "LoadRowsType=Part\n"
                               "LoadRows=100\n"
                               "SkipRows=5\n"
                               "ErrorsToAllow=50\n"
                               "LogFile=/var/log/run.log\n")
                               .arg(dataFile);
  EXPECT_EQ(QString::fromUtf8(ReadBytes(folder + "/orders.jif")), expected);
  EXPECT_FALSE(QFile::exists(folder + "/orders.jif.bak"));  // nothing to back up the first time
}

// Moves three settings away from their defaults (true, 2 and 0) before saving, so a loader that
// skipped one of these keys and kept the default would fail IsSameAs.
TEST(SessionFile, RoundTripsThroughSaveAndLoadAndComparesEqual) {
  const QString folder = MakeTestFolder("session-roundtrip");
  const QString dataFile = WriteOrders(folder);
  auto saved = NewSession();
  FillOrdersSession(*saved, dataFile);
  saved->Source.MapColumns = true;
  saved->Source.Sublevel = 2;
  // Zero must come back as 0, not as the default of 50.
  saved->Misc.ErrorsToAllow = 0;
  saved->SaveToFile(folder + "/a.jif");

  auto loaded = NewSession();
  loaded->LoadFromFile(folder + "/a.jif");
  // Checked in both directions, so a comparison that only looks at one side's fields is caught.
  EXPECT_TRUE(loaded->IsSameAs(*saved));
  EXPECT_TRUE(saved->IsSameAs(*loaded));
  EXPECT_EQ(loaded->FileName, folder + "/a.jif");
  // Columns=1|2 in the file becomes the zero-based indexes 0 and 1 again.
  EXPECT_EQ(loaded->Source.SelectedIndexes, (QList<int>{0, 1}));
  EXPECT_EQ(loaded->Source.OriginColumns, (QStringList{"id", "city", "total"}));  // prepared after loading
  // The suggested name is the last part of the data item path {}|data|orders.
  EXPECT_EQ(loaded->Source.SuggestedDestName, "orders");
  EXPECT_EQ(loaded->Misc.ErrorsToAllow, 0);
  // Right after a load the session matches its file, so it is not modified; changing one row
  // setting below flips both checks.
  EXPECT_FALSE(loaded->IsModified());

  // A difference in any one model, down to a single setting, is a different session.
  loaded->Rows.SkipRows = 6;
  EXPECT_FALSE(loaded->IsSameAs(*saved));
  EXPECT_TRUE(loaded->IsModified());
}

// Three saves to one name. The first has nothing to back up, the second copies the first file to
// .bak, and the third replaces .bak with the second version, so .bak holds the save before the
// last one.
TEST(SessionFile, SavingBacksUpThePreviousFileAndListsItFirstInTheRecentList) {
  const QString folder = MakeTestFolder("session-backup");
  const QString dataFile = WriteOrders(folder);
  const QString fileName = folder + "/b.jif";
  auto session = NewSession();
  FillOrdersSession(*session, dataFile);
  session->SaveToFile(fileName);
  const QByteArray first = ReadBytes(fileName);
  session->Rows.SkipRows = 7;
  session->SaveToFile(fileName);
  EXPECT_EQ(ReadBytes(fileName + ".bak"), first);
  session->Rows.SkipRows = 8;
  session->SaveToFile(fileName);
  EXPECT_TRUE(ReadBytes(fileName + ".bak").contains("SkipRows=7"));  // always the version before the last save

  // Opening the list under the 1To1SessionList key shows the saved file in position 0.
  TRecentList list;
  list.SetKey("Software\\Varnholt\\Quillmarrow\\1To1SessionList");
  EXPECT_EQ(list.Items().value(0), fileName);
  // Writing the copy of a run touches neither the backup nor the recent list.
  session->WriteToFile(folder + "/recent.jif");
  // WriteToFile only writes the models; TModelSession::SaveToFile calls the base SaveToFile, which
  // handles the backup and the recent list, before WriteToFile.
  EXPECT_FALSE(QFile::exists(folder + "/recent.jif.bak"));
  EXPECT_EQ(list.Items().value(0), fileName);
}

// The file starts with a comment line, then another section, then keys this session never writes.
// The test expects WriteToFile to replace only its own keys, keep everything else, and leave
// existing keys in their places.
TEST(SessionFile, SavingOverAnotherSessionUpdatesKeysInPlaceAndKeepsTheRest) {
  const QString folder = MakeTestFolder("session-over");
  const QString fileName = folder + "/c.jif";
  WriteBytes(fileName,
             "; made by hand\n"
             "[TargetDB]\n"
             "Server=db1\n"
             "[Load]\n"
             "ConvertType=JsonSetToTable\n"
             "DataFolder=/data/in\n"
             "Recursive=1\n"
             "ErrorsToAllow=3\n");
  auto session = NewSession();
  // 9 must replace the file's 3 on the same line.
  session->Misc.ErrorsToAllow = 9;
  // The source points at a file that does not exist, so writing must not need a readable source.
  session->Source.SetSourceFile(folder + "/none.json");
  session->WriteToFile(fileName);

  const TIniFile ini(fileName);
  EXPECT_EQ(ini.ReadString("TargetDB", "Server"), "db1");
  EXPECT_EQ(ini.ReadString("Load", "DataFolder"), "/data/in");  // keys this session does not write stay
  // The written ConvertType replaces the file's JsonSetToTable, even though the DataFolder and
  // Recursive keys kept alongside it are set settings.
  EXPECT_EQ(ini.ReadString("Load", "ConvertType"), "JsonToTable");
  // The first four keys keep the file's order; the keys the file did not have come after them.
  EXPECT_EQ(ini.ReadSection("Load").mid(0, 4), (QStringList{"ConvertType", "DataFolder", "Recursive", "ErrorsToAllow"}));
  EXPECT_EQ(ini.ReadString("Load", "ErrorsToAllow"), "9");
  EXPECT_TRUE(ReadBytes(fileName).startsWith("; made by hand\n[TargetDB]\nServer=db1\n[Load]\n"));
}

// A path inside a regular file cannot be created, so SaveToFile must throw with that path in its
// message.
TEST(SessionFile, SavingToAPlaceThatCannotBeWrittenRaisesAndLeavesTheOldFile) {
  const QString folder = MakeTestFolder("session-unwritable");
  WriteBytes(folder + "/plainfile", "not a folder");
  auto session = NewSession();
  const QString blocked = folder + "/plainfile/s.jif";
  EXPECT_EQ(MessageOf([&] { session->SaveToFile(blocked); }), "Unable to write to " + blocked);

  // A write that fails half-way (here: the file-size limit, as a full disk would) leaves the old
  // file whole and no temporary file behind.
  const QString fileName = folder + "/big.jif";
  // The first save creates big.jif, so the failing save has an old file to keep.
  auto small = NewSession();
  small->SaveToFile(fileName);
  const QByteArray before = ReadBytes(fileName);
  // A 200000-character log path makes the file larger than the 65536-byte limit set below, so the
  // write stops part way.
  small->Misc.LogFile = QString(200000, u'x');
  QString message;
  WithFileSizeLimit(65536, [&] { message = MessageOf([&] { small->SaveToFile(fileName); }); });
  EXPECT_EQ(message, "Unable to write to " + fileName);
  EXPECT_EQ(ReadBytes(fileName), before);
  // Exactly three entries may remain. The .bak comes from the failing save's backup step, since
  // the first save had nothing to back up, and a leftover temporary file would show up as a fourth
  // name.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"big.jif", "big.jif.bak", "plainfile"}));
}

// The three models load each case straight from the file, with no session, and each must end up at
// its defaults: 0 rows, 0 skipped, 50 errors allowed, sublevel 1, no column map and no selected
// columns.
TEST(SessionFile, BadFilesGiveDefaultsOrTheirErrorNeverACrash) {
  const QString folder = MakeTestFolder("session-bad");
  // Each case carries a name for SCOPED_TRACE, so a failure shows which input caused it.
  const struct {
    const char* Name;
    QByteArray Text;
  } cases[] = {
      {"no section", "[Other]\nErrorsToAllow=1\n"},
      {"garbage values", "[Load]\nErrorsToAllow=abc\nLoadRows=1e3\nSkipRows=99999999999\nSublevel=x\nMapColumns=yes\n"},
      {"no key lines", "[Load]\n=\n==\n[\n]]]\nErrorsToAllow\n"},
      {"binary", QByteArray("\0\xff\xfe[Load\0]\n\x01=\x02", 14)},
  };
  // The same file name is rewritten for each case and new models are built each time, so one
  // case's values cannot leak into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString fileName = folder + "/bad.jif";
    WriteBytes(fileName, c.Text);
    TConvertRowsSelectOptions rows;
    TConvertMiscOptions misc;
    TJsonSourceOptions source;
    rows.LoadFromFile(fileName, "Load");
    misc.LoadFromFile(fileName, "Load");
    source.LoadFromFile(fileName, "Load");
    // LoadRows=1e3, SkipRows=99999999999 (beyond int) and abc all count as not set: the field
    // stays 0 rather than being partly parsed or wrapped.
    EXPECT_EQ(rows.LoadRows, 0);
    EXPECT_EQ(rows.SkipRows, 0);
    EXPECT_EQ(misc.ErrorsToAllow, 50);
    EXPECT_EQ(source.Sublevel, 1);
    // MapColumns=yes does not count as true.
    EXPECT_FALSE(source.MapColumns);
    EXPECT_TRUE(source.SelectedIndexes.isEmpty());
  }

  // A path that is a folder, or does not exist, reads as an empty file.
  TConvertMiscOptions misc;
  // The value 7 shows that an unreadable path resets the field to its default instead of leaving
  // it untouched.
  misc.ErrorsToAllow = 7;
  misc.LoadFromFile(folder, "Load");
  EXPECT_EQ(misc.ErrorsToAllow, 50);
  misc.LoadFromFile(folder + "/missing/x.jif", "Load");
  EXPECT_EQ(misc.ErrorsToAllow, 50);
  // With no readable file there are no types at all, so the result is null rather than default
  // options.
  EXPECT_EQ(TConvertTypeOptions::LoadConvertTypeOptions(folder), nullptr);

  // The session loads the defaults, then the source reports what it cannot prepare.
  auto session = NewSession();
  // The expected text ends after "file: " with no path, because the defaults loaded from the
  // missing file hold no source file name.
  EXPECT_EQ(MessageOf([&] { session->LoadFromFile(folder + "/missing.jif"); }), "Can not find file: ");
}

// A selected-columns value of about 5000 characters must read back whole, while a 1 MB log path is
// cut to TIniFile::MaxValueLength.
TEST(SessionFile, LongValuesReadBackWholeUpToTheLimitAndCutBeyondIt) {
  const QString folder = MakeTestFolder("session-long");
  const QString fileName = folder + "/long.jif";
  QStringList names;
  // Appends column_0, column_1 and so on, stopping at the first count whose joined text reaches
  // 5000 characters.
  for (int i = 0; names.join('|').size() < 5000; ++i) names.append(QStringLiteral("column_%1").arg(i));
  auto session = NewSession();
  session->Source.SelectedColumnNames = names;
  session->Misc.LogFile = QString(1024 * 1024, u'l');
  session->WriteToFile(fileName);

  TJsonSourceOptions source;
  source.LoadFromFile(fileName, "Load");
  EXPECT_EQ(source.SelectedColumnNames, names);
  TConvertMiscOptions misc;
  misc.LoadFromFile(fileName, "Load");
  // Only the length is checked: the value is cut to exactly the limit.
  EXPECT_EQ(misc.LogFile.size(), TIniFile::MaxValueLength);

  // A 1 MB column list is cut too; here the cut leaves an empty last piece: the number error.
  QByteArray columns;
  while (columns.size() < 1024 * 1024) columns += "1|";
  WriteBytes(fileName, "[Load]\nColumns=" + columns + "2\n");
  // The source object from above is reused; the throw comes from converting the empty last piece
  // to an integer, and the message quotes that empty text.
  EXPECT_EQ(MessageOf([&] { source.LoadFromFile(fileName, "Load"); }), "'' is not a valid integer value");
}

// Only the exact lowercase .jif and .jin endings count as session files: an upper-case extension,
// another extension or the bare word jif does not.
TEST(SessionFile, FileTypesAreKnownByTheirExactExtension) {
  TSessionFileTypes types;
  types.RegisterJsonSessionTypes();
  EXPECT_TRUE(types.IsSessionFile("/x/a.jif"));
  EXPECT_TRUE(types.IsSessionFile("a.jin"));
  EXPECT_FALSE(types.IsSessionFile("a.JIF"));
  EXPECT_FALSE(types.IsSessionFile("a.json"));
  EXPECT_FALSE(types.IsSessionFile("jif"));
  EXPECT_EQ(types.GetFileSetting("JsonSetToTable").SessionListName, "NTo1SessionList");
  EXPECT_EQ(types.GetFileSetting("JsonSetToTable").FileFilter, "N To 1 Json Import Session (*.jin)|*.jin");
  // An unknown type gives a setting with an empty section name instead of throwing.
  EXPECT_EQ(types.GetFileSetting("Unknown").SectionName, "");

  const QString folder = MakeTestFolder("session-types");
  const struct {
    const char* File;
    QByteArray Text;
    const char* ConvertType;
    const char* SourceType;
  } cases[] = {
      {"full.jin", "[Load]\nConvertType=JsonSetToTable\nSourceType=JsonSet\nDestType=Table\n", "JsonSetToTable", "JsonSet"},
      {"nokind.jin", "[Load]\nSourceType=JsonSet\nDestType=Table\n", "JsonSetToTable", "JsonSet"},
      {"notypes.jin", "[Load]\nDataFolder=/in\n", "JsonSetToTable", "JsonSet"},
      {"nosection.jif", "", "JsonToTable", "Json"},
      // The types of another section name the shape; the extension does not override them.
      {"settypes.jif", "[Unload]\nSourceType=JsonSet\nDestType=Table\n", "JsonSetToTable", "JsonSet"},
      {"unknown.txt", "", "", ""},
  };
  // The convert type is taken from ConvertType when it is present. Otherwise it comes from
  // SourceType and DestType, even in another section, and otherwise from the extension (.jin for a
  // set, .jif for a single item). An unknown extension still gives options, with empty types.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    WriteBytes(folder + '/' + c.File, c.Text);
    const auto options = types.ConvertTypeOptionsOfFile(folder + '/' + c.File);
    // ASSERT ends this case before a null result is dereferenced.
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->ConvertType, c.ConvertType);
    EXPECT_EQ(options->SourceType, c.SourceType);
  }
}

// Adding twelve names keeps the ten newest, newest first. Adding a name that is already listed
// moves it to the front instead of adding a copy, and Remove drops one entry.
TEST(RecentList, KeepsTenNamesMostRecentFirstWithoutDuplicates) {
  TRecentList list;
  list.SetKey("Software\\Varnholt\\Quillmarrow\\TestNList");
  for (int i = 1; i <= 12; ++i) list.Add(QStringLiteral("/s/%1.jin").arg(i));
  QStringList items = list.Items();
  ASSERT_EQ(items.size(), 10);
  EXPECT_EQ(items.first(), "/s/12.jin");
  EXPECT_EQ(items.last(), "/s/3.jin");
  list.Add("/s/7.jin");
  items = list.Items();
  EXPECT_EQ(items.size(), 10);
  // 7 moves to the front; the others keep their order behind it.
  EXPECT_EQ(items.mid(0, 3), (QStringList{"/s/7.jin", "/s/12.jin", "/s/11.jin"}));
  EXPECT_EQ(items.count("/s/7.jin"), 1);
  list.Add("/s/7.JIN");  // names compare exactly
  EXPECT_EQ(list.Items().mid(0, 2), (QStringList{"/s/7.JIN", "/s/7.jin"}));
  list.Remove("/s/7.JIN");
  EXPECT_EQ(list.Items().first(), "/s/7.jin");
  // The removed entry is not replaced, so nine names remain.
  EXPECT_EQ(list.Items().size(), 9);

  // A second key gives a separate list: adding to it leaves the first list at nine.
  TRecentList other;
  other.SetKey("Software\\Varnholt\\Quillmarrow\\Test1List");
  other.Add("/s/one.jif");
  EXPECT_EQ(other.Items(), QStringList{"/s/one.jif"});  // each session type has its own list
  EXPECT_EQ(list.Items().size(), 9);
}

// IsModified is measured against the saved file. A session that was never saved counts as
// modified, a save clears it, any model change sets it again, and the next save clears it once
// more.
TEST(TaskSession, IsModifiedComparesWithTheSavedFile) {
  const QString folder = MakeTestFolder("session-modified");
  const QString dataFile = WriteOrders(folder);
  auto session = NewSession();
  EXPECT_TRUE(session->IsModified());  // never saved
  EXPECT_TRUE(session->IsBlank());
  // Before any save there is no file name, so the display name is the summary, here with an empty
  // source location.
  EXPECT_EQ(session->GetDisplayName(), "From : \r\nTo : test");
  FillOrdersSession(*session, dataFile);
  session->SaveToFile(folder + "/m.jif");
  EXPECT_FALSE(session->IsModified());
  // Once the session is saved, its file name is shown instead of the summary.
  EXPECT_EQ(session->GetDisplayName(), folder + "/m.jif");
  session->Misc.LogFile = "/other.log";
  EXPECT_TRUE(session->IsModified());
  session->SaveToFile(folder + "/m.jif");
  EXPECT_FALSE(session->IsModified());

  // When the saved copy cannot even be loaded (its data file is gone), the session counts as
  // modified, so closing still offers to save it.
  QFile::remove(dataFile);
  EXPECT_TRUE(session->IsModified());
}

// Each file is loaded through the factory and saved with WriteToFile; loading that copy must raise
// no error and give the same convert type, and the copy must pass IsSameAs against the first
// session.
TEST(SessionFile, ASessionIsSavedAsTheShapeItWasMadeInAndLoadsAgainTheSame) {
  // Found by fuzzing: the types named in another section than the session's, and types named
  // by halves, made a session of one shape that was saved as another, which then did not load.
  const QString folder = MakeTestFolder("session-shapes");
  TJsonToDBSessionObjectFactory factory;
  const struct {
    const char* File;
    QByteArray Text;
    const char* ConvertType;
  } cases[] = {
      {"other-section.jif", "[Unload]\nSourceType=JsonSet\nDestType=Table\n", "JsonSetToTable"},
      {"half-named.jin", "[Load]\nConvertType=JsonSetToTable\nDestType=Table\bx\n", "JsonSetToTable"},
      {"named.jif", "[Load]\nConvertType=JsonToTable\nSourceType=Json\nDestType=Table\nSourceFile=" + WriteOrders(folder).toUtf8() + "\n",
       "JsonToTable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    WriteBytes(folder + '/' + c.File, c.Text);
    const std::unique_ptr<TConvertSession> session = factory.LoadSession(folder + '/' + c.File);
    EXPECT_EQ(session->ConvertTypeOptions().ConvertType, c.ConvertType);
    const QString saved = folder + "/saved-" + c.File;
    // Writing over an existing copy would update it in place, so any copy from an earlier run is
    // removed first and the write starts from an empty file.
    QFile::remove(saved);
    session->WriteToFile(saved);
    std::unique_ptr<TConvertSession> again;
    EXPECT_EQ(MessageOf([&] { again = factory.LoadSession(saved); }), "no error");
    // ASSERT rather than EXPECT, because the next line dereferences again.
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ConvertTypeOptions().ConvertType, c.ConvertType);
    EXPECT_TRUE(again->IsSameAs(*session));
  }
}
