/*
 * These tests cover how TAppSettings loads config.ini values and the start option, falls back to
 * each declared default when a value is missing, malformed or out of range, and checks and saves
 * values in one write. Each fixture test writes config text with WriteConfig, calls
 * TAppSettings::Load and then inspects TAppSettings::Current(). Load also applies the ANSI code
 * page to TTextCodec. The README helpers turn the markdown table of config.ini keys into
 * TReadmeSetting rows. One test matches those rows against ConfigIniSettings by a "[Section] Key"
 * name, in both directions.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <functional>
#include <vector>

#include "TestSupport.h"
#include "platform/UAppSettings.h"
#include "platform/UException.h"
#include "platform/UIniFile.h"
#include "platform/ULogger.h"
#include "platform/URegistryStore.h"
#include "platform/UTextCodec.h"

namespace {

class AppSettingsTest : public ::testing::Test {
 protected:
  // Current() is assigned a fresh TAppSettings so values loaded by one test don't reach the next.
  // The code page is cleared because Load sets it on TTextCodec globally.
  void TearDown() override {
    TAppSettings::Current() = TAppSettings();
    TTextCodec::SetAnsiCodePage(QString());
    TLog::Finalize();
  }
  // The whole file is replaced, so each case in a loop sees only its own text and nothing left by
  // the case before.
  static void WriteConfig(const QByteArray& text) { WriteBytes(TAppSettings::ConfigFileName(), text); }
};

// One setting of the README's table of config.ini keys, its cells as a reader would take them:
// "(empty...)" is no default, and code quotes are dropped.
struct TReadmeSetting {
  QString Section;
  QString Key;
  QString Default;
  QString Values;
  // The 1-based README line the row came from, used only in failure messages.
  int Line = 0;
};

// Returns the message of an Exception thrown by call, or an empty string when call returns
// normally, so an empty result means the call succeeded. Exceptions of other types pass through.
QString MessageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Exception& error) {
    return error.Message();
  }
  return QString();
}

// Key for both hash maps in the table test: section "ODBC" and key "LoginTimeout" give "[ODBC]
// LoginTimeout".
QString Name(const QString& section, const QString& key) { return QStringLiteral("[%1] %2").arg(section, key); }

// Splits a table row on '|' and drops the first and last pieces, the empty text before the leading
// bar and after the trailing one. "| a | b |" splits into "", " a ", " b ", "" and yields "a",
// "b".
QStringList Cells(const QString& line) {
  QStringList cells = line.trimmed().split(u'|');
  cells = cells.mid(1, cells.size() - 2);
  for (QString& cell : cells) cell = cell.trimmed();
  return cells;
}

// Any cell starting "(empty" reads as no default. A cell wrapped in backticks loses them, so
// "`50`" gives "50". A lone backtick stays as it is because at least two characters are needed.
QString Unquoted(const QString& cell) {
  if (cell.startsWith(QStringLiteral("(empty"))) return QString();
  return cell.size() >= 2 && cell.startsWith(u'`') && cell.endsWith(u'`') ? cell.mid(1, cell.size() - 2) : cell;
}

// The table after the line "`config.ini` keys"; its columns are found by their headings. A key
// cell may list several keys that share the other cells.
std::vector<TReadmeSetting> ReadmeSettings() {
  QFile file(QStringLiteral(QUILLMARROW_SOURCE_DIR "/README.md"));
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
    return {};
  }
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
  // at walks forward twice: first to the line starting "`config.ini` keys", then to the first line
  // after it that starts with '|', the heading row. If either is missing, at reaches the end and
  // the check below reports it.
  qsizetype at = 0;
  while (at < lines.size() && !lines[at].startsWith(QStringLiteral("`config.ini` keys"))) ++at;
  while (at < lines.size() && !lines[at].startsWith(u'|')) ++at;
  if (at >= lines.size()) {
    ADD_FAILURE() << "README.md has no table after \"`config.ini` keys\"";
    return {};
  }
  const QStringList headings = Cells(lines[at]);
  // Columns are found by heading text, so the README may reorder them; indexOf gives -1 for any
  // heading that is absent.
  const qsizetype section = headings.indexOf(QStringLiteral("Section")), key = headings.indexOf(QStringLiteral("Key")),
                  byDefault = headings.indexOf(QStringLiteral("Default")),
                  values = headings.indexOf(QStringLiteral("Values"));
  if (section < 0 || key < 0 || byDefault < 0 || values < 0) {
    ADD_FAILURE() << "README.md line " << at + 1 << ": the table needs the columns Section, Key, Default and Values";
    return {};
  }
  std::vector<TReadmeSetting> settings;
  // Adding 2 skips the heading row and the separator row under it. The table ends at the first
  // line that does not start with '|'.
  for (at += 2; at < lines.size() && lines[at].startsWith(u'|'); ++at) {
    const QStringList cells = Cells(lines[at]);
    // A row with the wrong number of cells is reported and skipped, and the remaining rows are
    // still checked.
    if (cells.size() != headings.size()) {
      ADD_FAILURE() << "README.md line " << at + 1 << ": " << cells.size() << " cells, not " << headings.size();
      continue;
    }
    // A key cell "A, B" yields two settings that share the other cells. SkipEmptyParts drops the
    // empty piece a trailing comma would leave.
    for (const QString& oneKey : cells[key].split(u',', Qt::SkipEmptyParts))
      settings.push_back({cells[section], oneKey.trimmed(), Unquoted(cells[byDefault]), cells[values], int(at + 1)});
  }
  return settings;
}

// How the README's Values column spells what a declaration accepts.
QString ValuesText(const TSettingDeclaration& setting) {
  // IntegerRange with Minimum 1 and Maximum 600 gives "1..600", the exact text expected in the
  // Values column.
  switch (setting.Values) {
    case TSettingValues::AnyText:
      return QStringLiteral("any text");
    case TSettingValues::NonEmptyText:
      return QStringLiteral("not empty");
    case TSettingValues::IntegerRange:
      return QStringLiteral("%1..%2").arg(setting.Minimum).arg(setting.Maximum);
  }
  // Reached only when Values holds none of the three enumerators; the empty text then fails the
  // comparison with the README.
  return QString();
}

}  // namespace

// With no config file and no stored start option, Load keeps the defaults and creates the
// NotShowLaunch value, empty, in the registry store.
TEST_F(AppSettingsTest, WithoutConfigAndRegistryTheDefaultsHoldAndNotShowLaunchIsCreatedEmpty) {
  TAppSettings::Load();
  EXPECT_EQ(TAppSettings::Current().DefaultFieldType, "");
  EXPECT_EQ(TAppSettings::Current().ReadBuffer, 50);
  EXPECT_TRUE(TAppSettings::Current().ShowLaunch);
  TRegistryStore registry;
  ASSERT_TRUE(registry.OpenKey("Software\\Varnholt\\Quillmarrow", false));
  EXPECT_TRUE(registry.ValueExists("NotShowLaunch"));
  EXPECT_EQ(registry.ReadString("NotShowLaunch"), "");
}

// A [DBRead] value equal to the default 50 counts as unset, so [Unload] applies: the second case
// gives 300, while the first keeps 200. Values outside 1..65535 or not a number give 50 when there
// is no [Unload] value.
TEST_F(AppSettingsTest, ReadBufferFallsBackToUnloadAndStaysWithinRange) {
  const struct {
    QByteArray Config;
    int Expected;
  } cases[] = {
      {"[DBRead]\nReadBuffer=200\n[Unload]\nReadBuffer=300\n", 200},
      {"[DBRead]\nReadBuffer=50\n[Unload]\nReadBuffer=300\n", 300},
      {"[Unload]\nReadBuffer=300\n", 300},
      {"[DBRead]\nReadBuffer=0\n", 50},
      {"[DBRead]\nReadBuffer=65536\n", 50},
      {"[DBRead]\nReadBuffer=65535\n", 65535},
      {"[DBRead]\nReadBuffer=lots\n", 50},
  };
  for (const auto& c : cases) {
    WriteConfig(c.Config);
    TAppSettings::Load();
    EXPECT_EQ(TAppSettings::Current().ReadBuffer, c.Expected) << c.Config.toStdString();
  }
}

// The start option lives in the registry as NotShowLaunch, so SaveShowLaunch(false) reads back as
// ShowLaunch false.
TEST_F(AppSettingsTest, ConfigValuesAndTheStartOptionAreReadAndSaved) {
  WriteConfig("[DBImport]\nDefaultFieldType=nvarchar(max)\n[Encoding]\nAnsiCodePage=windows-1251\n");
  TAppSettings::SaveShowLaunch(false);
  TAppSettings::Load();
  EXPECT_EQ(TAppSettings::Current().DefaultFieldType, "nvarchar(max)");
  EXPECT_FALSE(TAppSettings::Current().ShowLaunch);
  EXPECT_EQ(TTextCodec::AnsiCodePage(), "windows-1251");

  // Saving one value rewrites config.ini; the check on the last line shows that [Encoding]
  // AnsiCodePage, which was not saved here, survives.
  TAppSettings::SaveDefaultFieldType("varchar(255)");
  TAppSettings::SaveShowLaunch(true);
  TAppSettings::Load();
  EXPECT_EQ(TAppSettings::Current().DefaultFieldType, "varchar(255)");
  EXPECT_TRUE(TAppSettings::Current().ShowLaunch);
  EXPECT_EQ(TIniFile(TAppSettings::ConfigFileName()).ReadString("Encoding", "AnsiCodePage"), "windows-1251");
}

TEST_F(AppSettingsTest, EachSettingIsReadFromItsOwnKeyAndAValueItDoesNotAcceptGivesTheDefault) {
  const struct {
    QByteArray Config;
    // A pointer to member lets one loop compare different QString fields of Current().
    QString TAppSettings::*Field;
    QString Expected;
  } texts[] = {
      {"[ODBC]\nMsSqlDriver=ODBC Driver 18 for SQL Server\n", &TAppSettings::MsSqlDriver, "ODBC Driver 18 for SQL Server"},
      {"[ODBC]\nMsSqlDriver=\n", &TAppSettings::MsSqlDriver, "FreeTDS"},
      {"[DBImport]\nMsSqlDriver=Other\n", &TAppSettings::MsSqlDriver, "FreeTDS"},
      {"[ODBC]\nPostgresDriver=\n", &TAppSettings::PostgresDriver, "native"},
      {"[ODBC]\nSqliteDriver=SQLite\n", &TAppSettings::SqliteDriver, "SQLite"},
      {"[ODBC]\nSqliteDriverOptions=BigInt=1;\n", &TAppSettings::SqliteDriverOptions, "BigInt=1;"},
      {"[ODBC]\nSqliteDriverOptions=BigInt=1;\n", &TAppSettings::PostgresDriverOptions, ""},
      {"[ODBC]\nPostgresDriverOptions=UseServerSidePrepare=1;\n", &TAppSettings::PostgresDriverOptions,
       "UseServerSidePrepare=1;"},
      {"[ODBC]\nMsSqlDriverOptions=TrustServerCertificate=yes;\n", &TAppSettings::MsSqlDriverOptions,
       "TrustServerCertificate=yes;"},
  };
  // Each case replaces the whole file. A key under the wrong section is ignored, an empty driver
  // name gives the driver's default, and an options value lands only in its own field.
  for (const auto& c : texts) {
    WriteConfig(c.Config);
    TAppSettings::Load();
    EXPECT_EQ(TAppSettings::Current().*c.Field, c.Expected) << c.Config.toStdString();
  }

  const struct {
    QByteArray Config;
    int Expected;
  } timeouts[] = {
      {"[ODBC]\nLoginTimeout=30\n", 30}, {"[ODBC]\nLoginTimeout=600\n", 600}, {"[ODBC]\nLoginTimeout=1\n", 1},
      {"[ODBC]\nLoginTimeout=601\n", 15}, {"[ODBC]\nLoginTimeout=0\n", 15},  {"[ODBC]\nLoginTimeout=soon\n", 15},
      {"[DBRead]\nLoginTimeout=30\n", 15},
  };
  // LoginTimeout accepts 1 through 600 inclusive. 0, 601, text, or the key under [DBRead] give the
  // default 15.
  for (const auto& c : timeouts) {
    WriteConfig(c.Config);
    TAppSettings::Load();
    EXPECT_EQ(TAppSettings::Current().LoginTimeout, c.Expected) << c.Config.toStdString();
  }
}

// Checks in both directions: each declaration needs a README row with an equal default and values
// text, each row must name a declaration, and no name may appear twice.
TEST(ConfigIniSettings, TheReadmeTableListsEveryDeclaredSettingWithItsSectionDefaultAndValues) {
  const std::vector<TReadmeSetting> readme = ReadmeSettings();
  ASSERT_FALSE(readme.empty());
  QHash<QString, const TReadmeSetting*> byName;
  for (const TReadmeSetting& row : readme) {
    const QString name = Name(row.Section, row.Key);
    EXPECT_FALSE(byName.contains(name)) << "README.md line " << row.Line << ": " << name.toStdString() << " twice";
    // The pointers point into readme, which is neither changed nor destroyed while byName is used.
    byName.insert(name, &row);
  }

  QHash<QString, const TSettingDeclaration*> declared;
  for (const TSettingDeclaration& setting : ConfigIniSettings) {
    const QString name = Name(setting.Section.toString(), setting.Key.toString());
    declared.insert(name, &setting);
    // value() gives a null pointer for a name not in the table.
    const TReadmeSetting* row = byName.value(name);
    if (!row) {
      ADD_FAILURE() << name.toStdString() << " is declared but not in the README's table";
      continue;
    }
    // row->Default went through Unquoted, so an "(empty...)" cell matches an empty declared
    // default.
    EXPECT_EQ(row->Default, setting.Default.toString())
        << name.toStdString() << ": the default in README.md line " << row->Line << " differs from the declaration";
    EXPECT_EQ(row->Values, ValuesText(setting))
        << name.toStdString() << ": the values in README.md line " << row->Line << " differ from the declaration";
  }
  for (const TReadmeSetting& row : readme) {
    const QString name = Name(row.Section, row.Key);
    EXPECT_TRUE(declared.contains(name)) << "README.md line " << row.Line << ": " << name.toStdString()
                                         << " is no declared setting";
  }
}

TEST_F(AppSettingsTest, TheOptionsDialogReadsEachSettingAsTheProgramTakesIt) {
  WriteConfig(
      "[DBImport]\nDefaultFieldType=nvarchar(max)\n[DBRead]\nReadBuffer=200\n[ODBC]\nLoginTimeout=0\nMsSqlDriver=\n"
      "PostgresDriver=PostgreSQL ANSI\n");
  // One string per ConfigIniSettings entry, indexed by the int value of TConfigKey, so the enum
  // order must follow the declaration array.
  const QStringList values = TAppSettings::ReadConfigValues();
  ASSERT_EQ(values.size(), qsizetype(std::size(ConfigIniSettings)));
  const auto value = [&](TConfigKey key) { return values[static_cast<int>(key)]; };
  EXPECT_EQ(value(TConfigKey::DefaultFieldType), "nvarchar(max)");
  EXPECT_EQ(value(TConfigKey::ReadBuffer), "200");
  EXPECT_EQ(value(TConfigKey::UnloadReadBuffer), "50");  // each key by itself, no fallback
  EXPECT_EQ(value(TConfigKey::LoginTimeout), "15");      // out of range: the default
  EXPECT_EQ(value(TConfigKey::MsSqlDriver), "FreeTDS");  // empty is no driver
  EXPECT_EQ(value(TConfigKey::PostgresDriver), "PostgreSQL ANSI");
  EXPECT_EQ(value(TConfigKey::AnsiCodePage), "");
}

// CheckValue returns an empty string for an accepted value; otherwise it returns a message that
// starts with the setting's label.
TEST_F(AppSettingsTest, AValueIsCheckedByItsDeclarationAndTheMessageNamesTheSettingsLabel) {
  const struct {
    TConfigKey Key;
    QString Text;
    QString Message;
  } cases[] = {
      {TConfigKey::LoginTimeout, "600", ""},
      {TConfigKey::LoginTimeout, "1", ""},
      {TConfigKey::LoginTimeout, "0", "Login time-out (seconds): a whole number from 1 to 600 is expected, not \"0\"."},
      {TConfigKey::LoginTimeout, "soon", "Login time-out (seconds): a whole number from 1 to 600 is expected, not \"soon\"."},
      {TConfigKey::ReadBuffer, "65536", "Read buffer (rows): a whole number from 1 to 65535 is expected, not \"65536\"."},
      {TConfigKey::MsSqlDriver, " ", "SQL Server driver: a value is expected."},
      {TConfigKey::Passphrase, "", "Passphrase: a value is expected."},
      {TConfigKey::MsSqlDriverOptions, "", ""},
      {TConfigKey::DefaultFieldType, "", ""},
      {TConfigKey::AnsiCodePage, "", ""},
      {TConfigKey::AnsiCodePage, "windows-1251", ""},
      {TConfigKey::AnsiCodePage, "klingon-7",
       "Code page: \"klingon-7\" is no code page this system knows (for example windows-1251 or ISO-8859-2)."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TAppSettings::CheckValue(c.Key, c.Text), c.Message) << c.Text.toStdString();
}

// Values are trimmed (" 30 " is stored as 30). A new key goes after the last key of its existing
// section. Sections that are missing are appended in the order the values were given. Comments and
// unrelated sections stay. Current() and the code page change without another Load.
TEST_F(AppSettingsTest, SavedValuesGoToTheFileInOneWriteKeepTheRestAndApplyAtOnce) {
  WriteConfig("; kept as written\n[ODBC]\nMsSqlDriver=FreeTDS\n[Other]\nX=1\n");
  TAppSettings::Load();
  TAppSettings::SaveConfigValues({{TConfigKey::LoginTimeout, " 30 "},
                                  {TConfigKey::AnsiCodePage, "windows-1251"},
                                  {TConfigKey::DefaultFieldType, "nvarchar(100)"}});
  EXPECT_EQ(TAppSettings::Current().LoginTimeout, 30);
  EXPECT_EQ(TAppSettings::Current().DefaultFieldType, "nvarchar(100)");
  EXPECT_EQ(TTextCodec::AnsiCodePage(), "windows-1251");
  EXPECT_EQ(QString::fromUtf8(ReadBytes(TAppSettings::ConfigFileName())),
            "; kept as written\n[ODBC]\nMsSqlDriver=FreeTDS\nLoginTimeout=30\n[Other]\nX=1\n"
            "[Encoding]\nAnsiCodePage=windows-1251\n[DBImport]\nDefaultFieldType=nvarchar(100)\n");

  // One refused value: nothing is written, nothing changes.
  const QByteArray before = ReadBytes(TAppSettings::ConfigFileName());
  // Every value is checked before anything is written. The valid 45 is not applied because the
  // empty SqliteDriver is refused, so the file bytes and LoginTimeout 30 stay.
  EXPECT_EQ(MessageOf([] {
              TAppSettings::SaveConfigValues({{TConfigKey::LoginTimeout, "45"}, {TConfigKey::SqliteDriver, ""}});
            }),
            "SQLite driver: a value is expected.");
  EXPECT_EQ(ReadBytes(TAppSettings::ConfigFileName()), before);
  EXPECT_EQ(TAppSettings::Current().LoginTimeout, 30);
}

TEST_F(AppSettingsTest, AConfigFileThatCannotBeWrittenChangesNothing) {
  TAppSettings::Load();
  // A folder where config.ini should be: it can neither be read nor replaced (root may write anywhere).
  const QString fileName = TAppSettings::ConfigFileName();
  // A folder at the config path makes both reading and replacing the file fail.
  ASSERT_TRUE(QDir().mkpath(fileName + "/inside"));
  EXPECT_EQ(MessageOf([] { TAppSettings::SaveConfigValues({{TConfigKey::LoginTimeout, "30"}}); }),
            "Unable to write to " + fileName);
  // The failed save leaves the loaded default 15, and the folder is still there afterwards.
  EXPECT_EQ(TAppSettings::Current().LoginTimeout, 15);
  EXPECT_TRUE(QDir(fileName + "/inside").exists());
  // Removed so later tests can write config.ini again.
  QDir(fileName).removeRecursively();
}
