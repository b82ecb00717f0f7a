/*
 * Checks a registry-like key/value store kept as an INI file under the test home's config folder.
 * One instance creates a key and writes values. A second instance opens the same key path with
 * other case and extra backslashes, and reads the values back. This shows that key paths and value
 * names match without regard to case, and that the data live in the shared file rather than in
 * either instance. The last test builds a small key tree to check sub-key listing and deletion of
 * a key with everything under it.
 */
#include <QFile>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/URegistryStore.h"

TEST(RegistryStore, LivesInTheUsersConfigFolder) {
  EXPECT_EQ(TRegistryStore::StoreFileName(), TestHome() + "/config/Varnholt/registry.ini");
}

TEST(RegistryStore, KeysAreCreatedOnOpenAndValuesPersistAcrossInstances) {
  TRegistryStore writer;
  // Without the create flag, opening a key that does not exist yet fails. Only the second call,
  // with create set, makes the key and the store file.
  EXPECT_FALSE(writer.OpenKey("Software\\Varnholt\\Quillmarrow", false));
  ASSERT_TRUE(writer.OpenKey("Software\\Varnholt\\Quillmarrow", true));
  EXPECT_TRUE(QFile::exists(TRegistryStore::StoreFileName()));
  writer.WriteString("NotShowLaunch", "-1");
  writer.WriteInteger("Width", 640);

  TRegistryStore reader;
  ASSERT_TRUE(reader.OpenKey("\\software\\varnholt\\quillmarrow\\", false));
  EXPECT_EQ(reader.ReadString("notshowlaunch"), "-1");
  EXPECT_EQ(reader.ReadInteger("Width"), 640);
  EXPECT_EQ(reader.ReadInteger("Missing", 5), 5);
  EXPECT_EQ(reader.ReadString("Missing"), "");
  // Value names come back with the case they were written in, not the case used to read them.
  EXPECT_EQ(reader.GetValueNames(), (QStringList{"NotShowLaunch", "Width"}));
  EXPECT_TRUE(reader.DeleteValue("Width"));
  // A deletion made through the reader is visible to the writer at once.
  EXPECT_FALSE(writer.ValueExists("Width"));
}

TEST(RegistryStore, SubKeysAreListedOnceAndDeletedWithTheirKey) {
  TRegistryStore registry;
  for (const QString key : {"Software\\Varnholt\\Quillmarrow\\1To1SessionList",
                            "Software\\Varnholt\\Quillmarrow\\NTo1SessionList",
                            "Software\\Varnholt\\Quillmarrow\\NTo1SessionList\\Deeper",
                            "Software\\Varnholt\\QuillmarrowOther"})
    registry.OpenKey(key, true);
  registry.OpenKey("Software\\Varnholt\\Quillmarrow", true);
  // Only direct children are listed. Deeper lies one level further down, and the sibling key
  // merely shares the parent's name as a prefix, so neither appears.
  EXPECT_EQ(registry.GetKeyNames(), (QStringList{"1To1SessionList", "NTo1SessionList"}));
  EXPECT_TRUE(registry.DeleteKey("Software\\Varnholt\\Quillmarrow\\NTo1SessionList"));
  EXPECT_FALSE(registry.KeyExists("Software\\Varnholt\\Quillmarrow\\NTo1SessionList\\Deeper"));
  EXPECT_TRUE(registry.KeyExists("Software\\Varnholt\\QuillmarrowOther"));
  EXPECT_EQ(registry.GetKeyNames(), QStringList{"1To1SessionList"});
}
