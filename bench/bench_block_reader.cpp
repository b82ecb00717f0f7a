// Line reading of JSON Lines files, the hot path of a one-object-per-line import: TBlockTextReader
// against a plain QFile::readLine + QString::fromUtf8 loop in the same run, and the line counter.
// rss_growth_MB is the largest growth of the resident set while one pass reads the file: it should
// stay near one block (4 MiB) whatever the file size.
//
// Data: python3 bench/gen_orders.py /tmp/bench-data 1000000 (or set QM_BENCH_DATA to its folder).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "reading/UBlockTextReader.h"

namespace {

// Returns QM_BENCH_DATA, decoded from the local 8-bit encoding, when it is set and non-empty;
// otherwise it returns /tmp/bench-data.
QString DataFolder() {
  const QByteArray folder = qgetenv("QM_BENCH_DATA");
  return folder.isEmpty() ? QStringLiteral("/tmp/bench-data") : QString::fromLocal8Bit(folder);
}

// Returns the resident set in MiB: the second field of /proc/self/statm counts resident pages, and
// it is multiplied by the page size. For example, 25600 pages of 4096 bytes give 100 MiB. An
// unreadable file gives 0.
double ResidentMB() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    // If fewer than two fields parse, the result is zeroed so that a half-read line never counts.
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// When the file is absent, the run is marked skipped with the generator command, and callers
// return before their timing loop.
bool FileThere(benchmark::State& state, const QString& fileName) {
  if (QFile::exists(fileName)) return true;
  state.SkipWithError(("missing " + fileName.toStdString() +
                       ": run python3 bench/gen_orders.py /tmp/bench-data 1000000").c_str());
  return false;
}

// Samples the resident set every this many lines.
constexpr qint64 RssSampleLines = 65536;

// Lines and bytes are summed over every iteration, so the framework reports them per second.
// rss_growth_MB is the largest growth seen in any pass, not an average.
void ReportLines(benchmark::State& state, qint64 lines, qint64 bytes, double rssGrowth) {
  state.SetItemsProcessed(lines);
  state.SetBytesProcessed(bytes);
  state.counters["rss_growth_MB"] = rssGrowth;
}

// An empty encoding leaves the reader on its default, which is registered as the Ansi case. Each
// iteration builds a fresh reader from position 0, so no buffer carries over between passes.
void BlockTextReaderReadLine(benchmark::State& state, const QString& fileName, const QString& encoding) {
  if (!FileThere(state, fileName)) return;
  qint64 lines = 0;
  qint64 bytes = 0;
  double rssGrowth = 0;
  for (auto _ : state) {
    // The baseline is taken per pass, so the growth counts only what this pass holds.
    const double rssBefore = ResidentMB();
    TBlockTextReader reader;
    reader.Open(fileName);
    reader.SetEncodingName(encoding);
    reader.SetStartPosition(0);
    qint64 characters = 0;
    while (reader.HasMoreLines()) {
      characters += reader.ReadLine().size();
      // The reader samples the resident set only when LinesRead is a multiple of 65536, which
      // keeps the /proc read out of almost every line.
      if (reader.LinesRead() % RssSampleLines == 0) rssGrowth = std::max(rssGrowth, ResidentMB() - rssBefore);
    }
    // Keeps the decoded sizes observable so the decoding cannot be optimised away.
    benchmark::DoNotOptimize(characters);
    lines += reader.LinesRead();
    bytes += reader.FileSize();
  }
  ReportLines(state, lines, bytes, rssGrowth);
}

// The same pass as the reader benchmark, but with Qt alone: raw lines are decoded as UTF-8, with
// the same sampling and counters, so the two rates compare directly.
void QFileReadLineBaseline(benchmark::State& state, const QString& fileName) {
  if (!FileThere(state, fileName)) return;
  qint64 lines = 0;
  qint64 bytes = 0;
  double rssGrowth = 0;
  for (auto _ : state) {
    const double rssBefore = ResidentMB();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
      // Marks the benchmark skipped. The return leaves the state loop at once.
      state.SkipWithError("cannot open");
      return;
    }
    qint64 characters = 0;
    qint64 read = 0;
    while (!file.atEnd()) {
      QByteArray line = file.readLine();
      // Drops a trailing "\r\n" or "\n" so that the decoded text matches a line without its
      // terminator. A last line with no newline is kept whole.
      if (line.endsWith('\n')) line.chop(line.endsWith("\r\n") ? 2 : 1);
      characters += QString::fromUtf8(line).size();
      if (++read % RssSampleLines == 0) rssGrowth = std::max(rssGrowth, ResidentMB() - rssBefore);
    }
    benchmark::DoNotOptimize(characters);
    lines += read;
    bytes += file.size();
  }
  ReportLines(state, lines, bytes, rssGrowth);
}

void CountLines(benchmark::State& state, const QString& fileName) {
  if (!FileThere(state, fileName)) return;
  qint64 bytes = 0;
  qint64 lines = 0;
  for (auto _ : state) {
    // A fresh counter per iteration, so each pass counts from the start of the file.
    lines += TTxtFileLineCounter(fileName).CountLines();
    bytes += QFile(fileName).size();
  }
  state.SetItemsProcessed(lines);
  state.SetBytesProcessed(bytes);
}

// Every line carries a windows-1252 byte, so each one takes the legacy code page path.
QString WriteLegacyFile(const QTemporaryDir& folder) {
  // The file lives in the temporary folder and is deleted with it when main's legacyFolder is
  // destroyed.
  const QString fileName = folder.filePath(QStringLiteral("legacy-1252.jsonl"));
  QFile file(fileName);
  // On failure the name is empty, QFile::exists fails on it, and the legacy benchmark skips.
  if (!file.open(QIODevice::WriteOnly)) return QString();
  QByteArray line = "{\"id\":1,\"customer\":\"J\xFCrgen Sch\xE4" "fer GmbH\",\"city\":\"K\xF6ln\",\"note\":\"";
  while (line.size() < 235) line += "Zahlung per \xDC" "berweisung ";
  // The loop pads the note until the line holds at least 235 bytes. With the closing quote, brace
  // and newline, 200,000 copies make a file of more than 47 MB.
  line += "\"}\n";
  for (int i = 0; i < 200000; ++i) file.write(line);
  return fileName;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const QString folder = DataFolder();
  // This object must outlive RunSpecifiedBenchmarks, because the legacy file lives inside it.
  QTemporaryDir legacyFolder;
  const QString legacy = WriteLegacyFile(legacyFolder);
  // Each data file gets four benchmarks whose names end in "/file". A file that is absent only
  // skips its own four.
  for (const QString& name : {QStringLiteral("orders-100k.jsonl"), QStringLiteral("orders.jsonl")}) {
    const QString fileName = folder + u'/' + name;
    const std::string suffix = "/" + name.toStdString();
    benchmark::RegisterBenchmark(("BlockTextReader_ReadLine_Ansi" + suffix).c_str(), BlockTextReaderReadLine,
                                 fileName, QString())->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("BlockTextReader_ReadLine_Utf8" + suffix).c_str(), BlockTextReaderReadLine,
                                 fileName, QStringLiteral("UTF-8"))->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("Baseline_QFileReadLine_FromUtf8" + suffix).c_str(), QFileReadLineBaseline,
                                 fileName)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(("TxtFileLineCounter_CountLines" + suffix).c_str(), CountLines, fileName)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  // The legacy file runs through the default encoding only.
  benchmark::RegisterBenchmark("BlockTextReader_ReadLine_Ansi/legacy-1252-200k", BlockTextReaderReadLine, legacy,
                               QString())->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
