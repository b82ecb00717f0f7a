#include "model/USourceOptions.h"

#include <algorithm>
#include <limits>

#include "platform/UException.h"
#include "platform/UIniFile.h"
#include "platform/UStringUtils.h"
#include "typing/UTableStruct.h"

namespace {

const QString ColumnsKey = QStringLiteral("Columns");
const QString SelectedColumnNamesKey = QStringLiteral("SelectedColumnNames");
const QString MapColumnsKey = QStringLiteral("MapColumns");
const QString Separator = QStringLiteral("|");
// The sample is kept for the whole run, and what it is for (types, date forms, previews) is told
// by the start of a value: a row keeps at most SampleRowLength characters, a value at most
// SampleValueLength of them, and at least SampleValueStart once the row's share is spent (more
// than the long-text limit of the types, and than any date or number).
constexpr qsizetype SampleRowLength = qsizetype(1) << 20;
constexpr qsizetype SampleValueLength = qsizetype(64) << 10;
constexpr qsizetype SampleValueStart = 1024;
// Longer values may share the memory of their whole record (a megabyte JSON line), which a sample
// value must not keep alive: those are copied.
constexpr qsizetype SampleCopyLength = 4096;

// Names one per line, each ended by CR LF, as a list's text is compared.
QString LinesText(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  return text;
}

// An empty value is no list at all: split, it would be one empty name.
QStringList SplitValue(const QString& value) {
  return value.trimmed().isEmpty() ? QStringList() : SplitString(value, Separator);
}

}  // namespace

TSourceOptions::TSourceOptions() = default;

TSourceOptions::~TSourceOptions() = default;

TTableStruct* TSourceOptions::TableStruct() const {
  if (!FTableStruct) FTableStruct = CreateTableStruct();
  return FTableStruct.get();
}

TDataReader* TSourceOptions::Reader() const {
  if (!FReader) FReader = CreateDataReader();
  return FReader.get();
}

std::unique_ptr<TTableStruct> TSourceOptions::CreateTableStruct() const { return std::make_unique<TTableStruct>(); }

void TSourceOptions::SaveToIni(TIniFile& ini, const QString& section) const {
  // Such a name would come back split in two or under another name, and every later column of
  // the selection with it.
  for (const QString& name : SelectedColumnNames)
    if (name.contains(Separator) || name.contains(u'\n') || name.contains(u'\r'))
      throw Exception(QStringLiteral("SourceOptions.SaveToFile: a selected column name cannot hold \"|\" or a line "
                                     "break: ") +
                      EscapeControlChars(name));
  QStringList columns;
  for (int index : SelectedIndexes) columns.append(QString::number(qint64(index) + 1));
  ini.WriteString(section, ColumnsKey, columns.join(Separator));
  ini.WriteString(section, SelectedColumnNamesKey, SelectedColumnNames.join(Separator));
  ini.WriteBool(section, MapColumnsKey, MapColumns);
}

void TSourceOptions::LoadFromIni(const TIniFile& ini, const QString& section) {
  SelectedIndexes.clear();
  for (const QString& piece : SplitValue(ini.ReadString(section, ColumnsKey))) {
    const int number = StrToInt(piece);
    SelectedIndexes.append(number == std::numeric_limits<int>::min() ? -1 : number - 1);
  }
  SelectedColumnNames = SplitValue(ini.ReadString(section, SelectedColumnNamesKey));
  MapColumns = ini.ReadBool(section, MapColumnsKey, false);
}

bool TSourceOptions::IsSameAs(const TDataConvertModel& other) const {
  const auto* options = dynamic_cast<const TSourceOptions*>(&other);
  return options && SelectedIndexes == options->SelectedIndexes &&
         SelectedColumnNames == options->SelectedColumnNames && MapColumns == options->MapColumns;
}

void TSourceOptions::Prepare() {
  OriginColumns.clear();
  SampleRows.clear();
  TableStruct()->Clear();
  PrepareDataReader();
  TDataReader* reader = Reader();
  reader->OpenFirst(SampleRowCount);
  try {
    for (int column = 0; column < reader->ColumnCount(); ++column) OriginColumns.append(reader->ColumnName(column));
    const int rows = std::min(SampleRowCount, reader->RowCount());
    for (int row = 0; row < rows; ++row) {
      if (row > 0) reader->Next();
      QStringList values;
      qsizetype rowLeft = SampleRowLength;
      for (int column = 0; column < OriginColumns.size(); ++column) {
        QString value = reader->ColumnValue(column);
        if (value.size() >= SampleCopyLength) {
          const qsizetype keep = std::clamp(rowLeft, SampleValueStart, SampleValueLength);
          value = QStringView(value).left(keep).toString();
        }
        rowLeft -= value.size();
        values.append(value);
      }
      SampleRows.append(values);
    }
  } catch (...) {
    reader->Close();
    throw;
  }
  reader->Close();
}

QString TSourceOptions::GetDescription() const {
  return TDataConvertModel::GetDescription() + QStringLiteral("\r\nSource:") + GetLocation();
}

void TSourceOptions::PrepareConvert() {
  BeforePrepareConvert();
  Prepare();
  ValidateSelection();
  if (SelectedIndexes.isEmpty()) SelectAllColumns();
  ApplySelection();
  ConfigDataReader();
}

bool TSourceOptions::SelectsAllColumnsInOrder() const {
  if (SelectsByName() && !SelectedColumnNames.isEmpty())
    return LinesText(SelectedColumnNames).trimmed() == LinesText(OriginColumns).trimmed();
  // By number the columns must also be in source order: [2, 0, 1] of three columns is no plain read.
  if (SelectedColumnCount() != OriginColumnCount()) return false;
  for (int i = 0; i < SelectedColumnCount(); ++i)
    if (SelectedIndexes.at(i) != i) return false;
  return true;
}

TDataReader* TSourceOptions::DataReader() {
  if (SelectsAllColumnsInOrder()) return Reader();
  if (!SelectedColumnNames.isEmpty()) {
    SelectedIndexes.clear();
    for (const QString& name : std::as_const(SelectedColumnNames)) SelectedIndexes.append(IndexOfColumn(name));
  }
  FColumnMap.clear();
  // A number from the session file may lie outside this source's columns: it reads as an empty
  // column like a missing name, rather than past the end of the reader's column list.
  for (int index : std::as_const(SelectedIndexes))
    FColumnMap.append(QString::number(index >= 0 && index < OriginColumnCount() ? index : -1));
  return FColumnAdapter.CreateReader(Reader(), &FColumnMap);
}

// The sample rows as the writer's fields see them: destination field i is fed by selected source
// column i, so the sample's columns are taken in the order of the selection. Handing the rows of
// all source columns would detect a date field's format in whatever column happens to stand at
// its position.
QList<QStringList> TSourceOptions::SelectedSampleRows() const {
  const QList<int>& selected = SelectedIndexes;
  if (selected.isEmpty()) return SampleRows;
  QList<QStringList> rows;
  for (const QStringList& row : std::as_const(SampleRows)) {
    QStringList values;
    for (const int index : selected) values.append(index >= 0 && index < row.size() ? row.at(index) : QString());
    rows.append(values);
  }
  return rows;
}

void TSourceOptions::ApplySelection() { TableStruct()->SetFieldNames(SelectedColumnNames); }

void TSourceOptions::ValidateSelection() {
  for (int index : std::as_const(SelectedIndexes))
    if (index > OriginColumnCount() - 1) {
      SelectedIndexes.clear();
      return;
    }
}

int TSourceOptions::IndexOfColumn(const QString& name) const {
  // The exact name first: with columns "Name" and "name", "name" must find its own column.
  const qsizetype exact = OriginColumns.indexOf(name);
  if (exact >= 0) return int(exact);
  for (int i = 0; i < OriginColumnCount(); ++i)
    if (OriginColumns.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void TSourceOptions::SetParameter(const QString& name, const QString& value) {
  Q_UNUSED(name);
  Q_UNUSED(value);
}

QString TSourceOptions::GetParameter(const QString& name) const {
  Q_UNUSED(name);
  return QString();
}

void TSourceOptions::ClearSelection() {
  SelectedIndexes.clear();
  SelectedColumnNames.clear();
}

void TSourceOptions::AddSelectedColumn(int index, const QString& name) {
  SelectedIndexes.append(index);
  SelectedColumnNames.append(name);
}

void TSourceOptions::SelectAllColumns() {
  SelectedIndexes.clear();
  for (int i = 0; i < OriginColumnCount(); ++i) SelectedIndexes.append(i);
  SelectedColumnNames = OriginColumns;
}
