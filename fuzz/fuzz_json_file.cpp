// Layout detection and record reading of a whole file: the bytes become a data file, which the
// JSON reader opens with each data-item path of a small set (every record, the first value,
// element and member steps, and the path the import at once proposes for the file) at each
// sub-level from 0 to 3, and reads through, every value. Whatever the layout (JSON Lines, one
// document, several documents, JSONP) is the detector's to decide from the bytes; the seeds hold
// one file of each.
// Parse errors, file checks and bad paths are expected (they are Exceptions); anything else, or a
// sanitizer report, is a finding. So is a document whose array, read element by element from the
// file, gives other rows than its whole parse, when that parse succeeds and every row is read.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "json/UJsonArrayStream.h"
#include "json/UJsonNodeCache.h"
#include "json/UJsonReader.h"
#include "json/UJsonSourceOptions.h"
#include "platform/UException.h"
#include "reading/UBlockTextReader.h"

namespace {

QString DataFile() {
  static const QString name = QDir::tempPath() + QStringLiteral("/fuzz_json_file_%1.json").arg(QCoreApplication::applicationPid());
  return name;
}

void ReadAll(const QString& fileName, const QString& dataItem, int sublevel) {
  TJsonReader reader;
  try {
    reader.SetFileName(fileName);
    reader.DataItem = dataItem;
    reader.Sublevel = sublevel;
    reader.Open();
    // Bounded so a file of many empty lines cannot make one input run for long.
    for (int row = 0; row < 50 && reader.HasNext(); ++row) {
      for (int column = 0; column < reader.ColumnCount(); ++column) {
        reader.ColumnName(column);
        reader.ColumnValue(column);
      }
      try {
        reader.Next();
      } catch (const Exception&) {
      }
    }
  } catch (const Exception&) {
  }
}

// Every row's values, or its error; nothing when the file does not open.
std::optional<QStringList> Rows(const QString& fileName, const QString& dataItem, bool stream) {
  TJsonArrayStream::SetEnabled(stream);
  TJsonNodeCache::Clear();
  QStringList rows;
  try {
    TJsonReader reader;
    reader.SetFileName(fileName);
    reader.DataItem = dataItem;
    reader.Open();
    if (reader.RowCount() > 0) reader.GotoIndex(1);
    for (int row = 0; row < 200 && reader.HasNext(); ++row, reader.Next()) {
      try {
        reader.CheckRecord();
      } catch (const Exception& error) {
        rows.append(QStringLiteral("error: ") + error.Message());
        continue;
      }
      QStringList values = reader.ColumnNames();
      for (int column = 0; column < reader.ColumnCount(); ++column) values.append(reader.FilteredValue(column));
      rows.append(values.join(QChar(0)) + QChar(1) + reader.RecordText(reader.CopyRecord()));
    }
  } catch (const Exception&) {
    TJsonArrayStream::SetEnabled(true);
    return std::nullopt;
  }
  TJsonArrayStream::SetEnabled(true);
  return rows;
}

void CompareStreamedAndParsed(const QString& fileName, const QString& dataItem) {
  const std::optional<QStringList> parsed = Rows(fileName, dataItem, false);
  const std::optional<QStringList> stream = Rows(fileName, dataItem, true);
  if (!parsed || !stream) return;
  for (const QString& row : *stream)
    if (row.startsWith(QStringLiteral("error: "))) return;
  if (*parsed != *stream) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString fileName = DataFile();
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
  file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  file.close();
  // Every input is a new file version even within the same second and size.
  TJsonNodeCache::Clear();
  TFileLineCountCache::Clear();
  QString proposed;
  try {
    proposed = TJsonSourceOptions::AutoDataItem(fileName);
  } catch (const Exception&) {
  }
  const QString paths[] = {QString(), QStringLiteral("[]"), QStringLiteral("{}"), QStringLiteral("[]^1|a"),
                           QStringLiteral("{}|data^0|a^1^0"), proposed};
  for (const QString& path : paths)
    for (int sublevel = 0; sublevel <= 3; ++sublevel) ReadAll(fileName, path, sublevel);
  CompareStreamedAndParsed(fileName, QStringLiteral("[]"));
  CompareStreamedAndParsed(fileName, QStringLiteral("{}|data"));
  CompareStreamedAndParsed(fileName, QStringLiteral("[]^1|a"));
  CompareStreamedAndParsed(fileName, QStringLiteral("{}|data^2|a^0"));
  return 0;
}
