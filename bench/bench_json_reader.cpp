// The JSON reader over a JSON Lines file, every value of every row read, against the parse alone
// of the same lines: the difference is what layout handling, the data-item walk and the row table
// cost per row.
//
//   bench_json_reader                    Google Benchmark over $QUILLMARROW_BENCH_DATA/orders.jsonl
//                                        (default folder /tmp/bench-data; bench/gen_orders.py writes it)
//   bench_json_reader --rss FILE         one pass over FILE; prints rows, rows/s and peak memory,
//                                        for comparing files of different sizes (scripts/bench.sh)
//   bench_json_reader --rss FILE parsed  the same, a document read from its whole parse instead of
//                                        element by element from the file (gen_orders.py's orders.json)

#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "json/UJsonArrayStream.h"
#include "json/UJsonReader.h"
#include "json/UdwsJSON.h"
#include "reading/UBlockTextReader.h"

namespace {

QString DataFile() {
  const QByteArray folder = qgetenv("QUILLMARROW_BENCH_DATA");
  return (folder.isEmpty() ? QStringLiteral("/tmp/bench-data") : QString::fromLocal8Bit(folder)) +
         QStringLiteral("/orders.jsonl");
}

// Reads every value of every row; returns the rows read and a checksum so nothing is optimised away.
qint64 ReadAllRows(const QString& fileName, qint64* characters) {
  TJsonReader reader;
  reader.SetFileName(fileName);
  reader.DataItem = QStringLiteral("[]");
  reader.Sublevel = 1;
  reader.Open();
  qint64 rows = 0;
  const int columns = reader.ColumnCount();
  if (reader.RowCount() > 0) reader.GotoIndex(1);
  while (reader.HasNext()) {
    for (int column = 0; column < columns; ++column) *characters += reader.FilteredValue(column).size();
    ++rows;
    reader.Next();
  }
  return rows;
}

void BM_JsonReader_AllValues(benchmark::State& state) {
  const QString fileName = DataFile();
  if (!QFileInfo::exists(fileName)) {
    state.SkipWithError("no data: run python3 bench/gen_orders.py /tmp/bench-data");
    return;
  }
  qint64 rows = 0;
  qint64 characters = 0;
  for (auto _ : state) rows += ReadAllRows(fileName, &characters);
  benchmark::DoNotOptimize(characters);
  state.SetItemsProcessed(rows);
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_JsonReader_AllValues)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor: the same lines read and parsed, nothing else.
void BM_ReadLineAndParseOnly(benchmark::State& state) {
  const QString fileName = DataFile();
  if (!QFileInfo::exists(fileName)) {
    state.SkipWithError("no data: run python3 bench/gen_orders.py /tmp/bench-data");
    return;
  }
  qint64 rows = 0;
  for (auto _ : state) {
    TBlockTextReader lines;
    lines.Open(fileName);
    lines.SetEncodingName(QString());
    while (lines.HasMoreLines()) {
      auto root = TdwsJSONValue::ParseString(lines.ReadLine());
      benchmark::DoNotOptimize(root.get());
      ++rows;
    }
  }
  state.SetItemsProcessed(rows);
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadLineAndParseOnly)->Unit(benchmark::kMillisecond)->Iterations(1);

int RssRun(const char* file, bool parsed) {
  const QString fileName = QString::fromLocal8Bit(file);
  TJsonArrayStream::SetEnabled(!parsed);
  const auto start = std::chrono::steady_clock::now();
  qint64 characters = 0;
  const qint64 rows = ReadAllRows(fileName, &characters);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%-40s %-8s %8.1f MB %10lld rows %8.2f s %10.0f rows/s  peak RSS %7.1f MiB\n", file,
              parsed ? "parsed" : "",
              QFileInfo(fileName).size() / 1e6, static_cast<long long>(rows), seconds, rows / seconds,
              usage.ru_maxrss / 1024.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--rss") == 0)
    return RssRun(argv[2], argc == 4 && std::strcmp(argv[3], "parsed") == 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
