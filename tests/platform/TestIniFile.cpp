/*
 * These tests cover TIniFile, which keeps writes in memory until UpdateFile rewrites the file. The
 * rewrite keeps comments, blank lines, unknown keys, the line ending style, the encoding and the
 * byte order mark. Section and key lookups ignore letter case. Missing or malformed values read as
 * the caller's default, and values longer than MaxValueLength are cut. Line breaks written into a
 * value cannot create new keys or sections. A failed write raises an Exception and leaves whatever
 * is at the path unchanged.
 */
#include <QDir>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/UException.h"
#include "platform/UIniFile.h"

TEST(IniFile, WritingUpdatesKeysInPlaceAndKeepsEverythingElse) {
  const QString fileName = MakeTestFolder("ini") + "/session.jif";
  WriteBytes(fileName,
             "; saved by hand\r\n"
             "[Load]\r\n"
             "ConvertType=JsonToTable\r\n"
             "  DataFile = /old/path.json  \r\n"
             "Unknown=kept\r\n"
             "\r\n"
             "[TargetDB]\r\n"
             "Server=db1\r\n");
  TIniFile ini(fileName);
  // "load" and "DATAFILE" match [Load] DataFile despite case, so that line is replaced in place
  // with its original spelling and without its surrounding spaces.
  ini.WriteString("load", "DATAFILE", "/new/path.json");
  ini.WriteString("Load", "DestTable", "orders");
  ini.WriteBool("Load", "Recursive", true);
  ini.WriteString("Convert", "Extra", "1");
  ini.UpdateFile();

  // New keys follow the section's last key, ahead of its blank line. The new section [Convert]
  // comes at the end, and every line keeps the file's CR LF. WriteBool writes true as 1.
  EXPECT_EQ(ReadBytes(fileName),
            QByteArray("; saved by hand\r\n"
            "[Load]\r\n"
            "ConvertType=JsonToTable\r\n"
            "DataFile=/new/path.json\r\n"
            "Unknown=kept\r\n"
            "DestTable=orders\r\n"
            "Recursive=1\r\n"
            "\r\n"
            "[TargetDB]\r\n"
            "Server=db1\r\n"
            "[Convert]\r\n"
            "Extra=1\r\n"));
  TIniFile again(fileName);
  EXPECT_EQ(again.ReadString("LOAD", "datafile"), "/new/path.json");
  EXPECT_EQ(again.ReadSection("Load"), (QStringList{"ConvertType", "DataFile", "Unknown", "DestTable", "Recursive"}));
  EXPECT_EQ(again.ReadSections(), (QStringList{"Load", "TargetDB", "Convert"}));
}

TEST(IniFile, MissingValuesAndGarbageReadAsDefaults) {
  const QString fileName = MakeTestFolder("ini") + "/garbage.ini";
  WriteBytes(fileName, "[S]\nCount=12x\nFlag=yes\nNumber= 42 \nOn=-1\nnot a key line\n[Empty]\n");
  const TIniFile ini(fileName);
  // "12x" is not a whole number, so the default 7 comes back. " 42 " is trimmed to 42.
  EXPECT_EQ(ini.ReadInteger("S", "Count", 7), 7);
  EXPECT_EQ(ini.ReadInteger("S", "Number", 7), 42);
  EXPECT_EQ(ini.ReadBool("S", "Flag", true), true);
  // -1 reads as true even with a false default, so a nonzero number counts as true.
  EXPECT_EQ(ini.ReadBool("S", "On", false), true);
  EXPECT_EQ(ini.ReadString("S", "Missing", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("Nowhere", "Count", "dflt"), "dflt");
  EXPECT_TRUE(ini.SectionExists("empty"));
  // A line without '=' is no key.
  EXPECT_FALSE(ini.ValueExists("S", "not a key line"));
  const TIniFile missing(TestHome() + "/no/such/file.ini");
  EXPECT_EQ(missing.ReadString("S", "Count", "d"), "d");
}

TEST(IniFile, LongValuesReadBackUpToTheLimitAndAreCutBeyondIt) {
  const QString fileName = MakeTestFolder("ini") + "/long.ini";
  // 5000 characters, which read back unchanged.
  const QString columns = QString("column_name,").repeated(417).left(5000);
  const QString huge = QString(400000, u'x');
  TIniFile ini(fileName);
  ini.WriteString("Load", "DestFields", columns);
  ini.WriteString("Load", "Huge", huge);
  ini.UpdateFile();
  const TIniFile again(fileName);
  EXPECT_EQ(again.ReadString("Load", "DestFields"), columns);
  // 400000 characters read back as exactly MaxValueLength characters.
  EXPECT_EQ(again.ReadString("Load", "Huge").size(), TIniFile::MaxValueLength);
}

TEST(IniFile, LineBreaksInValuesCannotAddKeysOrSections) {
  const QString fileName = MakeTestFolder("ini") + "/inject.ini";
  TIniFile ini(fileName);
  ini.WriteString("Load", "Column", "a\r\n[TargetDB]\nPassword=x");
  ini.UpdateFile();
  const TIniFile again(fileName);
  EXPECT_FALSE(again.SectionExists("TargetDB"));
  // CR LF and the lone LF each became one space, so the text stays a single value under [Load].
  EXPECT_EQ(again.ReadString("Load", "Column"), "a [TargetDB] Password=x");

  // Every line break the writer blanks out ends a line when read, so nothing read is changed by
  // writing it back.
  WriteBytes(fileName, "[Load]\rDataItem=a\rTable=t\r\n[X]\nC=3\n");
  // A lone CR ends a line when read, matching every break the writer replaces.
  const TIniFile mixed(fileName);
  EXPECT_EQ(mixed.ReadString("Load", "DataItem"), "a");
  EXPECT_EQ(mixed.ReadString("Load", "Table"), "t");
  EXPECT_EQ(mixed.ReadString("X", "C"), "3");
}

TEST(IniFile, KeepsTheEncodingAndByteOrderMarkOfTheFile) {
  const QString fileName = MakeTestFolder("ini") + "/utf16.ini";
  WriteBytes(fileName, TTextCodec::Encode(QString::fromUtf8("[Load]\r\nTable=Straße\r\n"), TTextEncoding::Utf16LE, true));
  TIniFile ini(fileName);
  EXPECT_EQ(ini.ReadString("Load", "Table"), QString::fromUtf8("Straße"));
  ini.WriteString("Load", "Schema", QString::fromUtf8("dbo€"));
  ini.UpdateFile();
  // The rewrite keeps UTF-16LE with a byte order mark and the file's CR LF, including for the new
  // Schema line.
  EXPECT_EQ(ReadBytes(fileName),
            TTextCodec::Encode(QString::fromUtf8("[Load]\r\nTable=Straße\r\nSchema=dbo€\r\n"), TTextEncoding::Utf16LE, true));
}

// A config.ini in UTF-8 that names a legacy code page must not be written back in it.
TEST(IniFile, AUtf8FileWithoutByteOrderMarkStaysUtf8WhateverTheCodePage) {
  const QString fileName = MakeTestFolder("ini") + "/config.ini";
  const QByteArray text = "[Security]\nPassphrase=Wört\xef\xbb\xbf\n[Encoding]\nAnsiCodePage=windows-1251\n";
  WriteBytes(fileName, text);
  TTextCodec::SetAnsiCodePage("windows-1251");
  TIniFile ini(fileName);
  ini.WriteString("ODBC", "LoginTimeout", "15");
  ini.UpdateFile();
  TTextCodec::SetAnsiCodePage(QString());
  // The existing bytes come back unchanged with UTF-8 text, and the new section uses the file's LF
  // endings, even though the code page was set when the file was loaded.
  EXPECT_EQ(ReadBytes(fileName), text + "[ODBC]\nLoginTimeout=15\n");
}

TEST(IniFile, AFailedWriteRaisesUnableToWriteAndLeavesTheOldFileAlone) {
  const QString folder = MakeTestFolder("ini");
  WriteBytes(folder + "/plainfile", "not a folder");
  // The parent is a plain file, so no file can be created under it.
  const QString inFile = folder + "/plainfile/session.jif";
  TIniFile ini(inFile);
  ini.WriteString("Load", "A", "1");
  try {
    ini.UpdateFile();
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Unable to write to " + inFile);
  }

  // A path that exists but cannot be read must never be replaced by a file holding only the new keys.
  const QString unreadable = folder + "/a-folder.ini";
  QDir().mkpath(unreadable + "/inside");
  TIniFile blocked(unreadable);
  blocked.WriteString("Load", "A", "1");
  // A folder at the path cannot be read, and UpdateFile throws instead of replacing it with only
  // the new key.
  EXPECT_THROW(blocked.UpdateFile(), Exception);
  EXPECT_TRUE(QDir(unreadable + "/inside").exists());
}
