/*
 * Builds the column-map preview. For each sample line and each map row it takes the sample value
 * and marks the row by three checks: whether it is included, whether the destination table exists,
 * and whether the table has the field. It then converts the values of mapped rows with a
 * TValueConverter over a SQL creator built for the table's structure. The schema and table are
 * copied into a fresh TTableDestOptions, so adding preview fields leaves the session's options
 * untouched. A conversion error becomes the row's Written text, with Refused set.
 */
#include "destination/UColumnPreview.h"

#include <QPair>
#include <QRegularExpression>

#include "connection/UDBObjectFactory.h"
#include "destination/UTableDestOptions.h"
#include "model/UDestSchemaOptions.h"
#include "model/UDestTableOptions.h"
#include "model/USourceOptions.h"
#include "platform/UException.h"
#include "typing/UTableStruct.h"
#include "writing/USqlCreator.h"
#include "writing/UValueConverter.h"

QString TColumnPreview::MarkText(TColumnMark mark) {
  switch (mark) {
    case TColumnMark::Mapped:
      return QStringLiteral("Mapped");
    case TColumnMark::Created:
      return QStringLiteral("New column");
    case TColumnMark::Skipped:
      return QStringLiteral("Skipped");
    case TColumnMark::Unmapped:
      return QStringLiteral("Not mapped");
  }
  // Reached only for a value outside the enum's listed cases.
  return QString();
}

namespace {

QString ValueText(const TFieldValue& value) {
  switch (value.Kind) {
    case TValueKind::Null:
      return QStringLiteral("NULL");
    case TValueKind::Integer:
      return QString::number(value.Integer);
    case TValueKind::Float:
      // Uses the value's own text when it has one; otherwise prints 17 significant digits, so a
      // double shows in full.
      return value.Text.isEmpty() ? QString::number(value.Float, 'g', 17) : value.Text;
    case TValueKind::Boolean:
      return value.Boolean ? QStringLiteral("true") : QStringLiteral("false");
    case TValueKind::Timestamp:
      return value.Moment.IsoText();
    case TValueKind::Bytes:
      return QStringLiteral("%1 bytes").arg(value.Bytes.size());
    case TValueKind::Number:
    case TValueKind::Text:
      return value.Text;
  }
  return value.Text;
}

}  // namespace

QList<TColumnPreviewRow> TColumnPreview::Compute(const TSourceOptions& source, const TTableDestOptions& dest,
                                                 const QList<TColumnPreviewInput>& rows) {
  // Only the first sample row is previewed. With no sample rows, value(0) gives an empty row, so
  // every Sample is empty and the result still has one line.
  return ComputeRows({source.SampleRows.value(0)}, dest, rows).value(0);
}

QList<QList<TColumnPreviewRow>> TColumnPreview::ComputeRows(const QList<QStringList>& samples, const TTableDestOptions& dest,
                                                            const QList<TColumnPreviewInput>& rows) {
  QList<QList<TColumnPreviewRow>> result;
  for (const QStringList& sample : std::as_const(samples)) {
    QList<TColumnPreviewRow> line;
    line.reserve(rows.size());
    for (const TColumnPreviewInput& input : rows) {
      TColumnPreviewRow row;
      // value() yields an empty string for a SourceColumn of -1 or one past the end of the sample.
      row.Sample = sample.value(input.SourceColumn);
      line.append(row);
    }
    result.append(line);
  }

  // The preview's own options: the session's keep their field list and structure.
  TTableDestOptions preview(dest.Factory(), nullptr);
  preview.SchemaOptions().DestSchema = dest.GetSchema();
  preview.TableOptions().DestTable = dest.GetTable();
  // An empty table name is never looked up in the catalogue and counts as a table still to be
  // created.
  const bool tableExists = !dest.GetTable().trimmed().isEmpty() && preview.TableExists();
  QStringList columns;
  if (tableExists) {
    preview.Prepare();
    columns = preview.GetAllFieldNames();
  }

  // Each table column once, in row order: the one converter call per field needs distinct names.
  // A second row into the same column is previewed with that column's field.
  QList<QPair<int, int>> written;  // (row, field index) of every mapped row
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const TColumnPreviewInput& input = rows.at(i);
    TColumnMark mark = TColumnMark::Mapped;
    if (!input.Include) {
      mark = TColumnMark::Skipped;
    } else if (!tableExists) {
      mark = TColumnMark::Created;
    } else if (!columns.contains(input.TableField)) {
      mark = TColumnMark::Unmapped;
    } else {
      if (!preview.FieldNames.contains(input.TableField))
        preview.AddDestItem({input.TableField, input.Format, input.NullIf, false});
      written.append({int(i), int(preview.FieldNames.indexOf(input.TableField))});
    }
    // The mark depends only on the map row, so every sample line gets the same mark at index i.
    for (auto& line : result) line[i].Mark = mark;
  }
  // With no mapped row there is nothing to convert, and the second Prepare and the builder are
  // skipped.
  if (written.isEmpty()) return result;

  preview.Prepare();
  TDBTableStruct& structure = *preview.TableStruct();
  std::unique_ptr<TSqlCreator> builder = TSqlCreator::CreateForKind(structure.DBType());
  builder->SetTableStruct(&structure);
  builder->PrepareFields();
  TValueConverter converter(*builder, builder->Helper(), false);
  for (auto& line : result) {
    // Rows that are not in written keep an empty Written.
    for (const auto& [i, field] : std::as_const(written)) {
      TColumnPreviewRow& row = line[i];
      try {
        const TFieldValue value = converter.Convert(field, row.Sample);
        row.Written = ValueText(value);
        // A server's date column keeps the day of the moment it is given; SQLite keeps the text.
        static const QRegularExpression moment(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[ T]"));
        // The declared type is found by mapping the field index back to its name through
        // preview.FieldNames. The type name is compared ignoring case. Only text starting with a
        // yyyy-MM-dd date followed by a blank or "T" is cut to its first ten characters.
        if ((value.Kind == TValueKind::Timestamp || value.Kind == TValueKind::Text) && structure.DBType() != u"Sqlite" &&
            structure.FieldDBTypes.Value(preview.FieldNames.value(field)).compare(u"date", Qt::CaseInsensitive) == 0 &&
            moment.match(row.Written).hasMatch())
          row.Written.truncate(10);
      } catch (const std::exception& error) {
        // The error text stands in for the value and the loop goes on, so one refused value does
        // not stop the rest of the preview.
        row.Written = ExceptionMessage(error);
        row.Refused = true;
      }
    }
  }
  return result;
}
