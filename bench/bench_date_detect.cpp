// What naming a date format costs with the pattern table compiled once per process (JIT where
// available), against compiling each pattern anew for every match. Detection stops at the first
// matching pattern, and the commonest forms (ISO dates) sit late in the table, so a value that is
// no date at all tries all 88 patterns. Sample typing detects up to 10 values per column.
//
// The values have the shapes of the orders of ../shared/bench/gen_orders.py (created
// "2020-01-31 10:11:12", ship_date "31/01/2020" day-first, amounts, counts, names, null notes) plus
// ISO timestamps and times.

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <QStringList>
#include <benchmark/benchmark.h>

#include "typing/UDateFormatDetector.h"
#include "typing/UDateFormatParser.h"

namespace {

// One row per column kind, ten values each: a sample column of the source options.
const QList<QStringList>& Columns() {
  static const QList<QStringList> columns = [] {
    QList<QStringList> result(9);
    for (int i = 0; i < 10; ++i) {
      const int day = 1 + (i * 7) % 28;
      const int hour = (i * 5) % 24;
      result[0].append(QString::asprintf("2020-01-%02d %02d:11:12", day, hour));            // created
      result[1].append(QString::asprintf("%02d/02/2020", 13 + (i * 7) % 16));              // ship_date
      result[2].append(QString::asprintf("2020-03-%02dT%02d:11:12.%03dZ", day, hour, i));  // ISO timestamp
      result[3].append(QString::asprintf("2020-03-%02d", day));                            // ISO date
      result[4].append(QString::asprintf("%02d:%02d:12", hour, (i * 13) % 60));            // time
      result[5].append(QString::asprintf("%d.%02d", 1000 + i * 37, i * 9));                // amount
      result[6].append(QString::number(1 + i % 9));                                        // qty
      result[7].append(i % 2 ? QStringLiteral("Zoë Ångström") : QStringLiteral("Jürgen Müller"));  // customer
      result[8].append(i % 3 ? QStringLiteral("null") : QStringLiteral("leave at the door"));        // note
    }
    return result;
  }();
  return columns;
}

QStringList Values() {
  QStringList values;
  for (const QStringList& column : Columns()) values += column;
  return values;
}

TSampleRows SampleRows() {
  TSampleRows rows(10);
  for (const QStringList& column : Columns())
    for (int row = 0; row < 10; ++row) rows[row].append(column[row]);
  return rows;
}

bool MatchesCompiledAnew(const QString& pattern, const QString& text) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code_16* code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern.utf16()), PCRE2_SIZE(pattern.size()), 0,
                                         &error, &offset, nullptr);
  pcre2_match_data_16* data = pcre2_match_data_create_from_pattern_16(code, nullptr);
  static const char16_t empty[1] = {0};
  const auto* subject = text.isEmpty() ? reinterpret_cast<PCRE2_SPTR16>(empty) : reinterpret_cast<PCRE2_SPTR16>(text.utf16());
  const int rc = pcre2_match_16(code, subject, PCRE2_SIZE(text.size()), 0, 0, data, nullptr);
  pcre2_match_data_free_16(data);
  pcre2_code_free_16(code);
  return rc > 0;
}

// The same detection with every pattern compiled for the match it is used in.
QString DetectCompilingAnew(const QString& value) {
  const QString prepared = TDateFormatDetector::PrepareValue(value);
  for (const TDateFormatEntry& entry : TDateFormatDetector::Entries())
    if (MatchesCompiledAnew(entry.Pattern, prepared)) return entry.Format;
  for (const TDateFormatEntry& entry : TDateFormatDetector::ExcelEntries())
    if (MatchesCompiledAnew(entry.Pattern, value)) return entry.Format;
  return TDateFormatDetector::CannotDetect;
}

QString DetectColumnCompilingAnew(const TSampleRows& samples, int column) {
  QString answer = QStringLiteral("CANNOT DETECT");
  for (const QStringList& row : samples)
    if (!row.at(column).isEmpty()) answer = DetectCompilingAnew(row.at(column));
  return answer;
}

}  // namespace

static void BM_DetectFormat_CompiledOnce(benchmark::State& state) {
  const TDateFormatDetector detector;
  const QStringList values = Values();
  for (auto _ : state)
    for (const QString& value : values) benchmark::DoNotOptimize(detector.DetectFormat(value));
  state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_DetectFormat_CompiledOnce);

static void BM_DetectFormat_CompilePerMatch(benchmark::State& state) {
  const QStringList values = Values();
  for (auto _ : state)
    for (const QString& value : values) benchmark::DoNotOptimize(DetectCompilingAnew(value));
  state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(BM_DetectFormat_CompilePerMatch);

static void BM_DetectColumnFormat_CompiledOnce(benchmark::State& state) {
  const TDateFormatParser parser;
  const TSampleRows samples = SampleRows();
  const int columns = int(samples.first().size());
  for (auto _ : state)
    for (int column = 0; column < columns; ++column) benchmark::DoNotOptimize(parser.DetectColumnFormat(samples, column));
  state.SetItemsProcessed(state.iterations() * columns);
}
BENCHMARK(BM_DetectColumnFormat_CompiledOnce);

static void BM_DetectColumnFormat_CompilePerMatch(benchmark::State& state) {
  const TSampleRows samples = SampleRows();
  const int columns = int(samples.first().size());
  for (auto _ : state)
    for (int column = 0; column < columns; ++column)
      benchmark::DoNotOptimize(DetectColumnCompilingAnew(samples, column));
  state.SetItemsProcessed(state.iterations() * columns);
}
BENCHMARK(BM_DetectColumnFormat_CompilePerMatch);

// Both routes must name the same formats, or the comparison means nothing.
static void CheckSameAnswers() {
  const TDateFormatDetector detector;
  for (const QString& value : Values())
    if (detector.DetectFormat(value) != DetectCompilingAnew(value)) {
      fprintf(stderr, "routes disagree on %s\n", qPrintable(value));
      std::abort();
    }
}

int main(int argc, char** argv) {
  CheckSameAnswers();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
