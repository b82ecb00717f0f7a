// Parse throughput of TdwsJSONValue::ParseString against RapidJSON's DOM parser, in one run.
//
// Two shapes of input: one pretty-printed array of order records (a whole document of ~50 MB) and
// the same records one per line (a JSON Lines file, parsed record by record, where the cost per
// parse counts). MB/s are megabytes of UTF-8 input per second for every row, so the rows compare
// directly; ParseString itself reads UTF-16 text, so its rows come in two kinds: "ParseString"
// with the text decoded beforehand (what a caller with text in hand pays) and "DecodeAndParse"
// with QString::fromUtf8 inside the timing (what reading a UTF-8 file costs end to end).
//
// Data: with QUILLMARROW_BENCH_DATA naming a folder written by bench/gen_orders.py, its orders.json
// (orders-100k.json when orders.json is over 128 MB, as with the default 1,000,000 records) and
// the first 100,000 lines of orders.jsonl; otherwise 150,000 records of the same shape generated
// here, the same on every run.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "json/UdwsJSON.h"

#ifdef QUILLMARROW_HAVE_RAPIDJSON
#include <rapidjson/document.h>
#endif

namespace {

constexpr int GeneratedRecords = 150000;
constexpr int LineRecords = 100000;
constexpr qint64 MaxDocumentBytes = qint64(128) << 20;

// Deterministic order records in the shape of gen_orders.py: non-ASCII names and cities, escapes
// in notes, numbers, booleans, null, a nested object and an array.
class TOrderGenerator {
 public:
  QByteArray Pretty(int count) {
    QByteArray out("[\n");
    for (int i = 1; i <= count; ++i) {
      if (i > 1) out += ",\n";
      Record(i, out, true);
    }
    out += "\n]\n";
    return out;
  }

  QByteArray Lines(int count) {
    QByteArray out;
    for (int i = 1; i <= count; ++i) {
      Record(i, out, false);
      out += '\n';
    }
    return out;
  }

 private:
  quint64 FState = 20240131;

  int Next(int range) {
    FState = FState * 6364136223846793005ULL + 1442695040888963407ULL;
    return int((FState >> 33) % quint64(range));
  }

  template <size_t N>
  const char* Pick(const char* const (&list)[N]) { return list[Next(int(N))]; }

  void Record(int id, QByteArray& out, bool pretty) {
    static const char* const first[] = {"Anna", "José", "Zoë", "Łukasz", "Søren", "Chloé", "Mehmet", "Ingrid",
                                        "Dmitri", "Björn", "Renée", "Nguyễn", "François", "Jürgen", "Yuki"};
    static const char* const last[] = {"Müller", "García", "Nowak", "Dubois", "O'Brien", "Smith", "Østergaard",
                                       "Schäfer", "Yılmaz", "Fernández", "Lefèvre", "Tanaka", "Łapiński"};
    static const char* const cities[] = {"São Paulo", "München", "Kraków", "Zürich", "Malmö", "Reykjavík",
                                         "Québec", "Łódź", "New York", "İstanbul", "Århus", "Köln"};
    static const char* const notes[] = {"Leave at the door", "Fragile: handle with care",
                                        "Customer asked for \\\"express\\\"", "Use the back entrance\\tgate 4411",
                                        "Path C:\\\\orders\\\\archive", "Zahlung per Überweisung",
                                        "Livraison prévue à l'entrepôt", "Rush order — priority"};
    static const char* const tags[] = {"priority", "gift", "wholesale", "repeat", "export", "fragile", "promo", "vip"};
    char buffer[64];
    const char* nl = pretty ? "\n" : "";
    const char* in = pretty ? "    " : "";
    const char* in2 = pretty ? "      " : "";
    const char* sep = pretty ? ": " : ":";
    auto member = [&](const char* name, const QByteArray& value, bool more = true) {
      out += in;
      out += '"';
      out += name;
      out += '"';
      out += sep;
      out += value;
      if (more) out += ',';
      out += nl;
    };
    out += pretty ? "  {\n" : "{";
    member("id", QByteArray::number(id));
    member("customer", QByteArray("\"") + Pick(first) + ' ' + Pick(last) + '"');
    std::snprintf(buffer, sizeof buffer, "%d.%02d", 1 + Next(9999), Next(100));
    member("amount", buffer);
    member("qty", QByteArray::number(1 + Next(20)));
    member("paid", Next(10) < 7 ? "true" : "false");
    std::snprintf(buffer, sizeof buffer, "\"20%02d-%02d-%02d %02d:%02d:%02d\"", 19 + Next(5), 1 + Next(12),
                  1 + Next(28), Next(24), Next(60), Next(60));
    member("created", buffer);
    std::snprintf(buffer, sizeof buffer, "\"%02d/%02d/20%02d\"", 1 + Next(28), 1 + Next(12), 19 + Next(5));
    member("ship_date", buffer);
    member("note", Next(4) == 0 ? QByteArray("null") : QByteArray("\"") + Pick(notes) + '"');
    std::snprintf(buffer, sizeof buffer, "\"%05d\"", Next(100000));
    member("addr", QByteArray("{") + nl + in2 + "\"city\"" + sep + '"' + Pick(cities) + "\"," + nl + in2 +
                       "\"zip\"" + sep + buffer + nl + (pretty ? "    }" : "}"));
    QByteArray list("[");
    const int tagCount = Next(4);
    for (int t = 0; t < tagCount; ++t) {
      list += t ? "," : "";
      list += nl;
      list += in2;
      list += QByteArray("\"") + Pick(tags) + '"';
    }
    list += tagCount && pretty ? "\n    ]" : "]";
    member("tags", list, false);
    out += pretty ? "  }" : "}";
  }
};

QByteArray ReadFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

struct TBenchData {
  QByteArray Document;        // UTF-8
  QString DocumentText;       // the same, decoded
  QList<QByteArray> Lines;    // one record each, UTF-8
  QList<QString> LineTexts;
  qint64 LineBytes = 0;
};

const TBenchData& Data() {
  static const TBenchData data = [] {
    TBenchData d;
    const QString folder = qEnvironmentVariable("QUILLMARROW_BENCH_DATA");
    QByteArray lines;
    if (!folder.isEmpty()) {
      const QString document = folder + QStringLiteral("/orders.json");
      const bool huge = QFileInfo(document).size() > MaxDocumentBytes;
      d.Document = ReadFile(huge ? folder + QStringLiteral("/orders-100k.json") : document);
      lines = ReadFile(folder + QStringLiteral("/orders-100k.jsonl"));
    }
    if (d.Document.isEmpty() || lines.isEmpty()) {
      TOrderGenerator pretty, compact;
      d.Document = pretty.Pretty(GeneratedRecords);
      lines = compact.Lines(LineRecords);
    }
    d.DocumentText = QString::fromUtf8(d.Document);
    for (const QByteArray& line : lines.split('\n')) {
      if (line.isEmpty()) continue;
      if (d.Lines.size() == LineRecords) break;
      d.Lines << line;
      d.LineTexts << QString::fromUtf8(line);
      d.LineBytes += line.size();
    }
    return d;
  }();
  return data;
}

void ReportDocument(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * Data().Document.size());
  state.counters["MB"] = double(Data().Document.size()) / 1e6;
}

void ReportLines(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * Data().LineBytes);
  state.SetItemsProcessed(state.iterations() * Data().Lines.size());
}

void BM_Document_ParseString(benchmark::State& state) {
  const QString& text = Data().DocumentText;
  for (auto _ : state) {
    auto root = TdwsJSONValue::ParseString(text);
    benchmark::DoNotOptimize(root.get());
  }
  ReportDocument(state);
}

void BM_Document_DecodeAndParse(benchmark::State& state) {
  const QByteArray& bytes = Data().Document;
  for (auto _ : state) {
    auto root = TdwsJSONValue::ParseString(QString::fromUtf8(bytes));
    benchmark::DoNotOptimize(root.get());
  }
  ReportDocument(state);
}

void BM_Lines_ParseString(benchmark::State& state) {
  const QList<QString>& lines = Data().LineTexts;
  for (auto _ : state) {
    for (const QString& line : lines) {
      auto root = TdwsJSONValue::ParseString(line);
      benchmark::DoNotOptimize(root.get());
    }
  }
  ReportLines(state);
}

void BM_Lines_DecodeAndParse(benchmark::State& state) {
  const QList<QByteArray>& lines = Data().Lines;
  for (auto _ : state) {
    for (const QByteArray& line : lines) {
      auto root = TdwsJSONValue::ParseString(QString::fromUtf8(line));
      benchmark::DoNotOptimize(root.get());
    }
  }
  ReportLines(state);
}

// What a consumer pays on top of the parse: every value of every record as text, objects and arrays
// as compact JSON.
void BM_Lines_ParseAndReadValues(benchmark::State& state) {
  const QList<QString>& lines = Data().LineTexts;
  for (auto _ : state) {
    for (const QString& line : lines) {
      auto root = TdwsJSONValue::ParseString(line);
      for (int i = 0; i < root->ElementCount(); ++i) {
        const TdwsJSONValue* value = root->Values(i);
        QString text = value->IsContainer() ? value->ToString() : value->AsString();
        benchmark::DoNotOptimize(text.data());
      }
    }
  }
  ReportLines(state);
}

BENCHMARK(BM_Document_ParseString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Document_DecodeAndParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lines_ParseString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lines_DecodeAndParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lines_ParseAndReadValues)->Unit(benchmark::kMillisecond);

#ifdef QUILLMARROW_HAVE_RAPIDJSON
// RapidJSON's DOM with its default pool allocator, parsing the UTF-8 bytes (not in place).
void BM_Document_RapidJSON(benchmark::State& state) {
  const QByteArray& bytes = Data().Document;
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse(bytes.constData(), size_t(bytes.size()));
    if (document.HasParseError()) state.SkipWithError("RapidJSON parse error");
    benchmark::DoNotOptimize(&document);
  }
  ReportDocument(state);
}

void BM_Lines_RapidJSON(benchmark::State& state) {
  const QList<QByteArray>& lines = Data().Lines;
  for (auto _ : state) {
    for (const QByteArray& line : lines) {
      rapidjson::Document document;
      document.Parse(line.constData(), size_t(line.size()));
      benchmark::DoNotOptimize(&document);
    }
  }
  ReportLines(state);
}

BENCHMARK(BM_Document_RapidJSON)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lines_RapidJSON)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
