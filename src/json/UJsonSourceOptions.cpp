/*
 * Stores the JSON source settings in an ini section, compares them, and hands them to a
 * TJsonReader before a run. A data-item path also proposes the destination table's name.
 * ConfigDataReader is where the options reach the reader; ReadProblem and ValidateSelection then
 * read back what that reader found. AutoDataItem opens its own reader on a file's head to pick a
 * starting path.
 */
#include "json/UJsonSourceOptions.h"

#include "json/UJsonReader.h"
#include "platform/UException.h"
#include "platform/UIniFile.h"
#include "platform/UStringUtils.h"

namespace {

const QString DataItemKey = QStringLiteral("DataItem");
const QString SublevelKey = QStringLiteral("Sublevel");
const QString ChildArraysKey = QStringLiteral("ChildArrays");
const QString ParentKeyKey = QStringLiteral("ParentKey");

// Only bare markers count here: "{}^0" is no marker.
bool IsMarker(const QString& text) { return text == u"{}" || text == u"[]"; }

}  // namespace

TJsonReader* TJsonSourceOptions::JsonReader() const { return static_cast<TJsonReader*>(Reader()); }

std::unique_ptr<TDataReader> TJsonSourceOptions::CreateDataReader() const { return std::make_unique<TJsonReader>(); }

void TJsonSourceOptions::SaveToIni(TIniFile& ini, const QString& section) const {
  TFileSourceOptions::SaveToIni(ini, section);
  ini.WriteString(section, DataItemKey, DataItem);
  ini.WriteInteger(section, SublevelKey, Sublevel);
  // Only when set: a session without child tables is written as it always was.
  if (!ChildArrays.isEmpty()) ini.WriteString(section, ChildArraysKey, ChildArrays);
  if (!ParentKey.isEmpty()) ini.WriteString(section, ParentKeyKey, ParentKey);
}

void TJsonSourceOptions::LoadFromIni(const TIniFile& ini, const QString& section) {
  TFileSourceOptions::LoadFromIni(ini, section);
  SetDataItem(ini.ReadString(section, DataItemKey));
  // A missing key or a text that is no integer gives 1, the member's default.
  Sublevel = ini.ReadInteger(section, SublevelKey, 1);
  // Spaces around the stored texts are dropped, so IsSameAs compares the trimmed texts.
  ChildArrays = ini.ReadString(section, ChildArraysKey).trimmed();
  ParentKey = ini.ReadString(section, ParentKeyKey).trimmed();
}

bool TJsonSourceOptions::IsSameAs(const TDataConvertModel& other) const {
  const auto* options = dynamic_cast<const TJsonSourceOptions*>(&other);
  return options && DataItem == options->DataItem && Sublevel == options->Sublevel &&
         ChildArrays == options->ChildArrays && ParentKey == options->ParentKey &&
         TFileSourceOptions::IsSameAs(other);
}

void TJsonSourceOptions::ConfigDataReader() {
  TFileSourceOptions::ConfigDataReader();
  TJsonReader* reader = JsonReader();
  reader->SetFileName(SourceFile);
  QString item = DataItem;
  // In an N-to-N set each file may hold its records under another path. When the session's data
  // item names no column in this file, the file's first child name stands in for it, but only in
  // the reader: DataItem itself is left unchanged.
  if (SetType == SetTypeNToN && !reader->TryDataItem(DataItem)) item = reader->FirstChildName();
  reader->DataItem = item;
  reader->Sublevel = Sublevel;
  reader->ChildArrays = ChildArrays;
  reader->ParentKey = ParentKey;
  // Columns the user selected, else the named columns, are read from every record, even those that
  // first appear further down the file.
  reader->RequiredColumns = SelectedColumnNames.isEmpty() ? NamedColumns : SelectedColumnNames;
  // This is proposed from the path actually given to the reader, so a substituted first child also
  // names the destination.
  const QString proposed = ProposedName(item);
  if (!proposed.isEmpty()) SuggestedDestName = proposed;
}

QString TJsonSourceOptions::ReadProblem() const {
  // A reader never opened still holds its initial true here, so no problem is reported for it.
  if (JsonReader()->DataItemFound()) return QString();
  return QStringLiteral("The data item %1 is not in the file \"%2\"").arg(JsonReader()->DataItem, SourceFile);
}

void TJsonSourceOptions::ValidateSelection() {
  if (const QString problem = ReadProblem(); !problem.isEmpty()) throw Exception(problem);
  TFileSourceOptions::ValidateSelection();
}

void TJsonSourceOptions::SetDataItem(const QString& path) {
  DataItem = path;
  const QString proposed = ProposedName(path);
  if (!proposed.isEmpty()) SuggestedDestName = proposed;
}

QString TJsonSourceOptions::ItemNameOfDataItem(const QString& path) {
  QString name = path.contains(u'|') ? TextAfterLast(path, u'|') : path;
  if (!name.contains(u'^')) return name;
  name = TextBefore(name, QStringLiteral("^"));
  // The "ies" test must come before the "s" test; otherwise "Categories" would lose only its final
  // s and give "Categorie".
  if (name.endsWith(QStringLiteral("ies"), Qt::CaseInsensitive)) return name.chopped(3).toLower() + u'y';
  if (name.endsWith(u's', Qt::CaseInsensitive)) return name.chopped(1);
  return name;
}

QString TJsonSourceOptions::ProposedName(const QString& path) {
  // The check is made on the whole path and again on the item name: "[]^0" is no marker itself,
  // but its item name "[]" is.
  if (IsMarker(path)) return QString();
  const QString name = ItemNameOfDataItem(path);
  return IsMarker(name) ? QString() : name;
}

QString TJsonSourceOptions::AutoDataItem(const QString& fileName) {
  TJsonReader reader;
  reader.SetFileName(fileName);
  reader.DataItem = QStringLiteral("{}");
  reader.PreviewHead = true;  // only the top's kind and its member names count here
  reader.Open();
  // This covers a line layout or a top-level array: the records themselves are the rows.
  if (reader.RecordsAtRoot()) return QStringLiteral("[]");
  // An object with a single member, such as {"data": ...}, gives "{}|data". With no members or
  // several, the top value itself is selected.
  if (reader.ChildNames().size() == 1) return QStringLiteral("{}|") + reader.ChildNames().first();
  return QStringLiteral("{}");
}
