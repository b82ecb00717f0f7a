// Whole documents whose records are the elements of one array, through the real executable: a
// document that breaks off keeps the records before the break, and a large one is read in
// bounded memory. Slow: the second case writes and reads a file of some 300 MB.

#include <sys/resource.h>

#include <functional>
#include <limits>

#include "CommandLineFixture.h"

namespace {

using StreamedDocumentTest = CommandLineTest;

// Writes head, count elements joined by ",\n", and tail, a megabyte at a time.
void WriteArray(const QString& fileName, const QByteArray& head, int count, const std::function<QByteArray(int)>& element,
                const QByteArray& tail) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(head);
  QByteArray chunk;
  for (int id = 1; id <= count; ++id) {
    chunk += element(id);
    chunk += id < count ? ",\n" : "\n";
    if (chunk.size() > (1 << 20)) file.write(std::exchange(chunk, QByteArray()));
  }
  file.write(chunk + tail);
}

// The peak resident set of the largest child this test process waited for: the run. Unknown is
// too much.
long PeakRunKiB() {
  rusage usage{};
  return getrusage(RUSAGE_CHILDREN, &usage) == 0 ? usage.ru_maxrss : std::numeric_limits<long>::max();
}

}  // namespace

TEST_F(StreamedDocumentTest, ADocumentThatBreaksOffKeepsTheRecordsBeforeTheBreak) {
  QByteArray content = "{\"shop\": \"x\", \"data\": {\"orders\": [\n";
  for (int id = 1; id <= 1500; ++id) content += "  {\"id\": " + QByteArray::number(id) + ", \"name\": \"n" + QByteArray::number(id) + "\"},\n";
  content += "  {\"id\": 1501, \"name\": \"cut of";
  const QString data = Write("cut.json", content);
  Exec("create table orders(id integer, name text)");
  const TProcessResult result = Run({"session=" + Session("cut.jif", {{"SourceFile", data}, {"DataItem", "{}|data|orders"}})});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(Rows("select count(*), min(id), max(id) from orders"), QStringList{"1500|1|1500"});
  const QStringList log = LogLines();
  const QString logText = log.join('\n');
  EXPECT_TRUE(log.contains("Total Convert Records: 1500")) << logText.toStdString();
  EXPECT_TRUE(logText.contains("Unterminated UnicodeString, at line 1502, col 31 (offset ")) << logText.toStdString();
  EXPECT_TRUE(logText.contains("Can not parse JSON on line 1502 in file \"" + data + "\"")) << logText.toStdString();
  EXPECT_EQ(ReadBytes(Folder + "/cut_bad.txt"), "\xEF\xBB\xBF{\"id\": 1501, \"name\": \"cut of\r\n");
}

TEST_F(StreamedDocumentTest, ALargeArrayIsReadInBoundedMemory) {
#ifdef QUILLMARROW_SANITIZE
  GTEST_SKIP() << "the peak memory of a sanitized build is the sanitizers'";
#endif
  // Records of about 1 KB, 300,000 of them: some 300 MB, which parsed whole would take well over
  // a gigabyte.
  const int records = 300000;
  const QString data = Folder + "/large.json";
  const QByteArray pad(1000, 'p');
  WriteArray(data, "{\"data\": [\n", records, [&](int id) {
    return "{\"id\":" + QByteArray::number(id) + ",\"name\":\"n" + QByteArray::number(id) + "\",\"pad\":\"" + pad + "\"}";
  }, "]}\n");
  Exec("create table orders(id integer, name text)");
  const TProcessResult result = Run({"session=" + Session("large.jif", {{"SourceFile", data},
                                                                        {"DataItem", "{}|data"},
                                                                        {"Columns", "1|2"},
                                                                        {"SelectedColumnNames", "id|name"},
                                                                        {"DestFields", "id***|name***"}})});
  QFile::remove(data);
  EXPECT_EQ(result.ExitCode, 0) << LogLines().join('\n').toStdString();
  EXPECT_EQ(Rows("select count(*), count(distinct id), max(name) from orders"), QStringList{"300000|300000|n99999"});
  EXPECT_LT(PeakRunKiB(), 100 * 1024) << "peak resident set in KiB";
}

TEST_F(StreamedDocumentTest, AnArrayOfMillionsOfSmallElementsOpensInBoundedMemory) {
#ifdef QUILLMARROW_SANITIZE
  GTEST_SKIP() << "the peak memory of a sanitized build is the sanitizers'";
#endif
  // Nothing kept per element: 3,000,000 of them, of which a row window loads a few.
  const QString data = Folder + "/small.json";
  WriteArray(data, "[\n", 3000000, [](int id) { return "{\"i\":" + QByteArray::number(id) + '}'; }, "]\n");
  Exec("create table orders(i integer)");
  const TProcessResult result = Run({"session=" + Session("small.jif", {{"SourceFile", data},
                                                                        {"LoadRowsType", "Part"},
                                                                        {"SkipRows", "2999990"},
                                                                        {"LoadRows", "5"}})});
  QFile::remove(data);
  EXPECT_EQ(result.ExitCode, 0) << LogLines().join('\n').toStdString();
  EXPECT_EQ(Rows("select min(i), max(i) from orders"), QStringList{"2999991|2999995"});
  EXPECT_LT(PeakRunKiB(), 60 * 1024) << "peak resident set in KiB";
}
