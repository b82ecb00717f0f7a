// The texts of a column map as a session file keeps them: the destination field list
// ("DestFields", or the older "Fields"), the selected source columns by number ("Columns") and by
// name ("SelectedColumnNames"). The input's first three lines are these texts; the fourth, when
// there is one, is "Fields". They are read by the table destination and the JSON source, the
// column map is loaded from them over a small source whose column names hold the separators,
// checked, saved, and the source read through the selection.
//
// Exceptions (Parse Fields Error, a column number that is no integer, a name with a separator on
// saving) are the refusals; anything else escaping, a sanitizer report, or one of these broken is
// a finding:
// - a field list or a selection read and saved without a refusal reads back the same;
// - the map keeps at most one grid row per source column, and reading through the selection
//   gives every record the selection's number of columns.

#include <QFile>
#include <QString>
#include <cstdint>

#include "FuzzSupport.h"
#include "destination/UTableDestOptions.h"
#include "json/UJsonSourceOptions.h"
#include "mapping/UTableFieldMapController.h"
#include "platform/UException.h"
#include "platform/UIniFile.h"
#include "reading/UDataReader.h"

namespace {

using fuzz::Check;
using fuzz::HomeFile;

const QString Section = QStringLiteral("Load");


// Names a JSON export may well have: letter case twins, the separators of both lists, an empty
// key, "=" that the field list's name-value form splits at.
const QByteArray Records = R"({"id":1,"Name":"a","name":"b","a|b":2,"a*b":3,"":4,"x=y":5,"a,b":6,"när":"2024-01-02"})"
                           "\n"
                           R"({"id":2,"Name":"c","a|b":7,"x=y":8})"
                           "\n";

// Saved into a file of its own and read back into a fresh object of the same class.
template <typename TModel>
void CheckRoundTrip(const TModel& model, const char* property) {
  const QString fileName = HomeFile(QStringLiteral("roundtrip.ini"));
  QFile::remove(fileName);
  {
    TIniFile ini(fileName);
    try {
      model.SaveToIni(ini, Section);
    } catch (const Exception&) {
      return;
    }
    ini.UpdateFile();
  }
  TModel back;
  try {
    back.LoadFromIni(TIniFile(fileName), Section);
  } catch (const Exception&) {
    Check(false, property);
  }
  Check(back.IsSameAs(model), property);
}

void ReadThroughSelection(TJsonSourceOptions& source) {
  TDataReader* reader = source.DataReader();
  const int expected = source.SelectsAllColumnsInOrder() ? source.OriginColumnCount() : source.SelectedColumnCount();
  reader->Open();
  for (int row = 0; row < 10 && reader->HasNext(); ++row) {
    Check(reader->ColumnCount() == expected, "a record read through the selection has the selection's columns");
    for (int column = 0; column < reader->ColumnCount(); ++column) {
      reader->ColumnName(column);
      reader->ColumnValue(column);
    }
    reader->Next();
  }
  reader->Close();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartProcess(argc, argv);
  fuzz::WriteFile(HomeFile(QStringLiteral("records.jsonl")), Records);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const QStringList texts = fuzz::SplitInput(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)), 4);
  const QString fileName = HomeFile(QStringLiteral("map.jif"));
  {
    QFile::remove(fileName);
    TIniFile ini(fileName);
    ini.WriteString(Section, QStringLiteral("DestFields"), texts.at(0));
    ini.WriteString(Section, QStringLiteral("Columns"), texts.at(1));
    ini.WriteString(Section, QStringLiteral("SelectedColumnNames"), texts.at(2));
    ini.WriteString(Section, QStringLiteral("Fields"), texts.at(3));
    ini.WriteBool(Section, QStringLiteral("MapColumns"), true);
    ini.UpdateFile();
  }
  const TIniFile ini(fileName);

  TTableDestOptions dest;
  try {
    dest.LoadFromIni(ini, Section);
  } catch (const Exception&) {
    return 0;
  }
  CheckRoundTrip(dest, "a field list saved reads back the same");
  for (int i = -1; i <= dest.FieldCount(); ++i) {
    dest.GetFieldName(i);
    dest.GetFormat(i);
    dest.GetNullIf(i);
  }

  TJsonSourceOptions source;
  try {
    source.LoadFromIni(ini, Section);
  } catch (const Exception&) {
    return 0;
  }
  CheckRoundTrip(source, "a column selection saved reads back the same");

  source.SetSourceFile(HomeFile(QStringLiteral("records.jsonl")));
  source.SetDataItem(QStringLiteral("[]"));
  try {
    source.Prepare();
  } catch (const Exception&) {
    return 0;
  }
  source.SelectedSampleRows();
  TMemoryTableFieldMapView view;
  TTableFieldMapController map;
  map.SetSourceOptions(&source);
  map.SetDestOptions(&dest);
  map.SetView(&view);
  map.LoadMap();
  Check(view.RowCount() <= source.OriginColumnCount(), "the map has a row per source column");
  if (map.Validate()) {
    map.SaveMap();
    CheckRoundTrip(dest, "a field list the map saved reads back the same");
  }
  ReadThroughSelection(source);
  return 0;
}
