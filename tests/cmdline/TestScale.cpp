// Scale through the real executable: a folder of ten thousand small files, a record of 100 MB and
// a value of 50 MB, and many records of half a megabyte, into SQLite. Each file and value arrives
// whole; the peak memory of the folder run does not grow with the number of files, and the large
// records' stays within a bounded multiple of their size.

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <limits>

#include "CommandLineFixture.h"

namespace {

// The largest resident set of any program this test process has run and waited for, in KiB.
long PeakChildKiB() {
  rusage usage{};
  return getrusage(RUSAGE_CHILDREN, &usage) == 0 ? usage.ru_maxrss : std::numeric_limits<long>::max();
}

class ScaleTest : public CommandLineTest {
 protected:
  void SetUp() override {
    CommandLineTest::SetUp();
#ifdef QUILLMARROW_SANITIZE
    GTEST_SKIP() << "the peak memory of a sanitized build is the sanitizers'";
#endif
    // Each file is a transaction of its own: on a disk every commit would wait for a sync, which
    // measures the disk and not the program.
    if (QDir("/dev/shm").exists()) Db = "/dev/shm/" + QString(Folder).replace('/', '_') + ".db";
  }
  void TearDown() override {
    QFile::remove(Db);
    CommandLineTest::TearDown();
  }

  QString SmallFiles(const QString& name, int count) {
    const QString folder = Folder + '/' + name;
    QDir().mkpath(folder);
    for (int file = 0; file < count; ++file) {
      QByteArray text;
      for (int record = 0; record < 3; ++record)
        text += "{\"id\":" + QByteArray::number(file * 3 + record) + ",\"file\":" + QByteArray::number(file) +
                ",\"name\":\"n" + QByteArray::number(record) + "\"}\n";
      WriteBytes(folder + QString::asprintf("/part-%05d.jsonl", file), text);
    }
    return folder;
  }
};

}  // namespace

TEST_F(ScaleTest, AFolderOfTenThousandSmallFilesImportsEveryFileOnceInFlatMemory) {
  const QStringList target{"table=parts", "dbtype=SQLite", "database=" + Db, "mask=*.jsonl"};
  TProcessResult result = Run(QStringList{"source=" + SmallFiles("thousand", 1000)} + target);
  ASSERT_EQ(result.ExitCode, 0) << LogLines().join('\n').toStdString();
  const long thousand = PeakChildKiB();
  Exec("delete from parts");

  QFile::remove(Log);
  result = Run(QStringList{"source=" + SmallFiles("ten thousand", 10000)} + target);
  ASSERT_EQ(result.ExitCode, 0) << LogLines().mid(0, 20).join('\n').toStdString();
  EXPECT_EQ(Rows("select count(*), count(distinct id), count(distinct file) from parts"), QStringList{"30000|30000|10000"});
  const QStringList log = LogLines();
  EXPECT_TRUE(log.contains("Converted 10000 files"));
  EXPECT_TRUE(log.contains("Succeeded 10000 files"));
  // Nothing kept per file: ten times the files, the same peak within a few MiB.
  EXPECT_LT(PeakChildKiB(), thousand + 8 * 1024) << "peak resident set in KiB, 1,000 files: " << thousand;
}

TEST_F(ScaleTest, ARecordOf100MBAndAValueOf50MBArriveWholeInBoundedMemory) {
  const QByteArray value(50 << 20, 'v');
  QByteArray big = "{\"id\":1,\"v\":\"a\"}\n{\"id\":2,\"v\":\"" + value + "\"}\n{\"id\":3,\"v\":\"c\"}\n";
  const QString values = Write("value.jsonl", big);
  big.clear();
  TProcessResult result = Run({"source=" + values, "table=big_value", "dbtype=SQLite", "database=" + Db});
  QFile::remove(values);
  ASSERT_EQ(result.ExitCode, 0) << LogLines().join('\n').toStdString();
  const QString expected = QString("replace(hex(zeroblob(%1)), '00', 'v')").arg(value.size());
  EXPECT_EQ(Rows("select id, length(v), v = " + expected + " from big_value order by id"),
            (QStringList{"1|1|0", "2|" + QString::number(value.size()) + "|1", "3|1|0"}));
  const long valuePeak = PeakChildKiB();

  // A thousand members of 100 KB each.
  QByteArray record = "{\"id\":1,\"m0\":\"x\"}\n{\"id\":2";
  const QByteArray member(100 << 10, 'm');
  for (int i = 0; i < 1000; ++i) record += ",\"m" + QByteArray::number(i) + "\":\"" + member + QByteArray::number(i) + '"';
  record += "}\n{\"id\":3}\n";
  const qsizetype recordSize = record.size();
  const QString records = Write("record.jsonl", record);
  record.clear();
  result = Run({"source=" + records, "table=big_record", "dbtype=SQLite", "database=" + Db});
  QFile::remove(records);
  ASSERT_EQ(result.ExitCode, 0) << LogLines().join('\n').toStdString();
  EXPECT_EQ(Rows("select id, length(m0), length(m999), substr(m999, 102400) from big_record order by id"),
            (QStringList{"1|1|NULL|NULL", "2|102401|102403|m999", "3|NULL|NULL|NULL"}));
  // The record is read (UTF-16, two bytes a character), bound as UTF-8 and stored by SQLite, each
  // once; its values are pieces of the text read, not copies, at every stage and for every column,
  // and neither the type sample nor the log keeps a value whole.
  EXPECT_LT(valuePeak, 6 * (value.size() >> 10)) << "peak resident set in KiB";
  EXPECT_LT(PeakChildKiB(), 6 * (recordSize >> 10)) << "peak resident set in KiB";
}

TEST_F(ScaleTest, RecordsOfHalfAMegabyteEachAreNotHeldAThousandAtATime) {
  // 200 records of 512 KB: read ahead, kept for a transaction that may have to be written again,
  // and previewed in the log, each up to a bound in bytes and not in records.
  const QByteArray value(512 << 10, 'h');
  QFile file(Folder + "/half.jsonl");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  for (int id = 1; id <= 200; ++id) file.write("{\"id\":" + QByteArray::number(id) + ",\"v\":\"" + value + "\"}\n");
  const qint64 fileSize = file.size();
  file.close();
  const TProcessResult result = Run({"source=" + file.fileName(), "table=half", "dbtype=SQLite", "database=" + Db});
  ASSERT_EQ(result.ExitCode, 0) << LogLines().join('\n').toStdString();
  EXPECT_EQ(Rows("select count(*), sum(length(v)) from half"), QStringList{"200|" + QString::number(200 * value.size())});
  EXPECT_LT(PeakChildKiB(), 3 * (fileSize >> 10)) << "peak resident set in KiB";
}

TEST_F(ScaleTest, IntoPostgresTheCopyBatchesAndTheRecordStatementHoldNoRecordOfMegabytesTwice) {
  REQUIRE_PG_TEST_SERVER();
  const auto db = Destination(true);
  // 64 records of 1.5 MB go in copy batches, committed by size rather than by a thousand records,
  // each batch's lines sent in pieces without being joined; a CHECK refuses every seventh, so that
  // batches are split and records written one at a time as well.
  db->Exec("create table " + db->Table("big") + " (id integer check (id % 7 <> 0), v text)");
  const QByteArray big(3 << 19, 'h');
  QFile file(Folder + "/big.jsonl");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  for (int id = 1; id <= 64; ++id) file.write("{\"id\":" + QByteArray::number(id) + ",\"v\":\"" + big + "\"}\n");
  const qint64 fileSize = file.size();
  file.close();
  TProcessResult result = Run(QStringList{"source=" + file.fileName(), "table=big", "schema=" + db->Schema} + db->Logon);
  EXPECT_EQ(result.ExitCode, 1) << LogLines().join('\n').toStdString();  // records were refused
  const long bigPeak = PeakChildKiB();
  TUniQuery query(db->Connection.get());
  query.SetSQL("select count(*), sum(length(v)), count(distinct id) from " + db->Table("big"));
  query.Open();
  EXPECT_EQ(query.Fields(0).AsInteger(), 55);
  EXPECT_EQ(query.Fields(1).AsString(), QString::number(55 * big.size()));
  EXPECT_EQ(query.Fields(2).AsInteger(), 55);
  query.Close();
  EXPECT_EQ(BadIds(Folder + "/big_bad.txt"), (QStringList{"7", "14", "21", "28", "35", "42", "49", "56", "63"}));

  // Three records go by the record statement; the big one's copy line is not held meanwhile.
  const QByteArray value(50 << 20, 'v');
  const QString values = Write("value.jsonl", "{\"id\":1,\"v\":\"a\"}\n{\"id\":2,\"v\":\"" + value + "\"}\n{\"id\":3,\"v\":\"c\"}\n");
  result = Run(QStringList{"source=" + values, "table=big_value", "schema=" + db->Schema} + db->Logon);
  QFile::remove(values);
  ASSERT_EQ(result.ExitCode, 0) << LogLines().join('\n').toStdString();
  query.SetSQL("select string_agg(id || '|' || length(v) || '|' || (v = repeat('v', " + QString::number(value.size()) +
               "))::text, ',' order by id) from " + db->Table("big_value"));
  query.Open();
  EXPECT_EQ(query.Fields(0).AsString(), "1|1|false,2|" + QString::number(value.size()) + "|true,3|1|false");
  query.Close();
  EXPECT_LT(bigPeak, 3 * (fileSize >> 10)) << "peak resident set in KiB";
  EXPECT_LT(PeakChildKiB(), 6 * (value.size() >> 10)) << "peak resident set in KiB";
}
