/*
 * Tests how run options load from and save to a sectioned settings file, compare with each other,
 * pick a row window and check log file places. Each load test first sets a value that is not the
 * default. The expected number then shows whether the load put the default there, parsed the text,
 * or left the value alone.
 */
#include <QDate>
#include <QFile>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "model/UConvertMiscOptions.h"
#include "model/UConvertRowsSelectOptions.h"

TEST(RunOptions, DefaultsAndTheInvalidIntegerRule) {
  const QString folder = MakeTestFolder("run-options");
  const struct {
    QByteArray Text;
    int ErrorsToAllow;
    int LoadRows;
  } cases[] = {
      {"[Load]\n", 50, 0},
      {"[Load]\nErrorsToAllow=abc\nLoadRows=12x\n", 50, 0},
      {"[Load]\nErrorsToAllow=2147483648\nLoadRows=-2147483648\n", 50, -2147483647 - 1},
      {"[Load]\nErrorsToAllow= -3 \nLoadRows=0\n", -3, 0},
      {"[Load]\nErrorsToAllow=\n", 50, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    WriteBytes(folder + "/r.jif", c.Text);
    TConvertMiscOptions misc;
    misc.ErrorsToAllow = 1;
    misc.LoadFromFile(folder + "/r.jif", "Load");
    EXPECT_EQ(misc.ErrorsToAllow, c.ErrorsToAllow);
    TConvertRowsSelectOptions rows;
    rows.LoadRows = 1;
    rows.LoadFromFile(folder + "/r.jif", "Load");
    EXPECT_EQ(rows.LoadRows, c.LoadRows);
  }
}

TEST(RunOptions, RoundTripAndComparison) {
  const QString folder = MakeTestFolder("run-roundtrip");
  TConvertRowsSelectOptions rows;
  rows.SetFromView("Part", 10, 4);
  TConvertMiscOptions misc;
  misc.ErrorsToAllow = 0;
  misc.LogFile = "/tmp/a.log";
  rows.SaveToFile(folder + "/o.jif", "Load");
  misc.SaveToFile(folder + "/o.jif", "Load");
  // Both objects write to the same section of one file. The single [Load] header shows that the
  // second save adds its keys to the section left by the first.
  EXPECT_EQ(ReadBytes(folder + "/o.jif"), "[Load]\nLoadRowsType=Part\nLoadRows=10\nSkipRows=4\nErrorsToAllow=0\nLogFile=/tmp/a.log\n");

  TConvertRowsSelectOptions rowsBack;
  rowsBack.LoadFromFile(folder + "/o.jif", "Load");
  TConvertMiscOptions miscBack;
  miscBack.LoadFromFile(folder + "/o.jif", "Load");
  EXPECT_TRUE(rowsBack.IsSameAs(rows));
  EXPECT_TRUE(miscBack.IsSameAs(misc));
  // Objects of the two option types never compare as the same.
  EXPECT_FALSE(rowsBack.IsSameAs(misc));
  miscBack.LogFile = "/tmp/A.log";
  EXPECT_FALSE(miscBack.IsSameAs(misc));  // LogFile alone, compared exactly
  rowsBack.LoadRowsType = "part";
  // IsSameAs compares the window type with case, while SelectsRowWindow ignores case.
  EXPECT_FALSE(rowsBack.IsSameAs(rows));
}

TEST(RunOptions, RowWindowChoice) {
  TConvertRowsSelectOptions rows;
  for (const char* type : {"PART", "Part", "part"}) {
    rows.LoadRowsType = type;
    EXPECT_TRUE(rows.SelectsRowWindow()) << type;
  }
  // "Parts" is not taken as a prefix match of "Part".
  for (const char* type : {"All", "", "Parts"}) {
    rows.LoadRowsType = type;
    EXPECT_FALSE(rows.SelectsRowWindow()) << type;
  }
  rows.SetFromView("All", 25, 7);  // "All" stores no window size but keeps the skip count
  EXPECT_EQ(rows.LoadRowsType, "All");
  EXPECT_EQ(rows.LoadRows, 0);
  EXPECT_EQ(rows.SkipRows, 7);
}

TEST(RunOptions, LogFileChecks) {
  const QString folder = MakeTestFolder("run-logfile");
  // The default name is the home data folder plus the date as year, month and day digits with
  // ".log".
  EXPECT_EQ(TConvertMiscOptions::DefaultLogFileName(QDate(2024, 3, 9)), TestHome() + "/data/Quillmarrow/20240309.log");

  WriteBytes(folder + "/kept.log", "earlier run\n");
  // An empty result means writable, and an existing file's text is left as it was.
  EXPECT_EQ(TConvertMiscOptions::CheckLogFileWritable(folder + "/kept.log"), "");
  EXPECT_EQ(ReadBytes(folder + "/kept.log"), "earlier run\n");
  // Checking a new name creates the file.
  EXPECT_EQ(TConvertMiscOptions::CheckLogFileWritable(folder + "/new.log"), "");
  EXPECT_TRUE(QFile::exists(folder + "/new.log"));

  WriteBytes(folder + "/plainfile", "x");
  // A path through a plain file fails, and the system's reason is put into the message.
  EXPECT_EQ(TConvertMiscOptions::CheckLogFileWritable(folder + "/plainfile/run.log"),
            "Can not create log file \"" + folder + "/plainfile/run.log\": Not a directory, please select another file.");
}
