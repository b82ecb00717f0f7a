#include "session/UPreviewController.h"

#include "destination/UColumnPreview.h"
#include "destination/UTableDestOptions.h"
#include "model/UDestOptions.h"
#include "model/USourceOptions.h"

void TGridPreviewController::CreateView() {
  FControls = dynamic_cast<TPreviewControls*>(UIPackage());
  if (FControls) SetView(std::make_unique<TDataConvertView>());
}

void TGridPreviewController::BuildPreview(const TSourceOptions& source, const TDestOptions* dest, QStringList* headers,
                                          QList<QStringList>* rows) {
  QList<int> columns = source.SelectedIndexes;
  if (columns.isEmpty())
    for (int i = 0; i < source.OriginColumnCount(); ++i) columns.append(i);
  headers->clear();
  rows->clear();
  for (int k = 0; k < columns.size(); ++k) {
    const int column = columns[k];
    const QString name = column < source.OriginColumnCount() ? source.OriginColumns[column] : QString();
    const QString field = dest && k < dest->FieldCount() ? dest->GetFieldName(k) : name;
    headers->append(name == field ? name : name + QStringLiteral(" -> ") + field);
  }
  for (const auto& sample : source.SampleRows) {
    QStringList row;
    for (int column : columns) row.append(column >= 0 && column < sample.size() ? sample[column] : QString());
    rows->append(row);
  }

  // Into an existing table the values show as the load will write them (dates and numbers
  // through the loads' converter), like the target step's "Written As". A catalogue that cannot
  // be read leaves the values as read: the preview never stops the wizard.
  const auto* table = dynamic_cast<const TTableDestOptions*>(dest);
  if (!table || rows->isEmpty()) return;
  QList<TColumnPreviewInput> inputs;
  for (int k = 0; k < columns.size(); ++k) {
    const QString field = k < table->FieldCount() ? table->GetFieldName(k) : QString();
    inputs.append({true, k, field, k < table->FieldCount() ? table->GetFormat(k) : QString(),
                   k < table->FieldCount() ? table->GetNullIf(k) : QString()});
  }
  QList<QList<TColumnPreviewRow>> written;
  try {
    written = TColumnPreview::ComputeRows(*rows, *table, inputs);
  } catch (const std::exception&) {
    return;
  }
  for (qsizetype r = 0; r < written.size() && r < rows->size(); ++r)
    for (qsizetype k = 0; k < written[r].size(); ++k) {
      const TColumnPreviewRow& cell = written[r][k];
      if (cell.Mark != TColumnMark::Mapped) continue;
      (*rows)[r][k] = cell.Refused ? QStringLiteral("Refused: ") + cell.Written : cell.Written;
    }
}

void TGridPreviewController::Refresh() {
  if (!FControls || !FSource) return;
  // A source step that did not read its samples yet (a session just opened) reads them here; a
  // source that cannot be read shows an empty preview, and its own step says why.
  if (FSource->OriginColumns.isEmpty()) {
    try {
      FSource->Prepare();
    } catch (const std::exception&) {
    }
  }
  QStringList headers;
  QList<QStringList> rows;
  BuildPreview(*FSource, FDest, &headers, &rows);
  FControls->SetPreview(headers, rows);
}
