#pragma once
// What the column map will do with the first record, shown beside each row of the map before
// anything runs: the source column's sample value and the value as a load would write it into its
// table column (dates and numbers converted by the one value converter of the loads, or the reason
// the load would refuse the value), and a mark saying whether the column is mapped, skipped, or
// would be created with a new table.
//
// The preview reads the destination table's columns from the catalogue through options of its
// own, so the session's destination options are never changed by it. Catalogue errors propagate.

#include <QList>
#include <QString>
#include <QStringList>

class TSourceOptions;
class TTableDestOptions;

// One row of the map as the preview needs it.
struct TColumnPreviewInput {
  bool Include = true;
  int SourceColumn = -1;  // 0-based column of the source's sample rows
  QString TableField;     // empty for none
  QString Format;
  QString NullIf;
};

enum class TColumnMark : quint8 {
  Mapped,    // included and written into an existing column
  Created,   // included, and the table does not exist yet: a new table would get the column
  Skipped,   // not included
  Unmapped,  // included without a table column (the step cannot be left like this)
};

struct TColumnPreviewRow {
  TColumnMark Mark = TColumnMark::Skipped;
  QString Sample;   // the first sample row's value; empty when there is none
  QString Written;  // the value as it would be written ("NULL" for null); empty when not mapped
  bool Refused = false;  // Written holds the reason the load would refuse the value

  bool operator==(const TColumnPreviewRow&) const = default;
};

class TColumnPreview {
 public:
  // The mark's caption in the map.
  static QString MarkText(TColumnMark mark);

  // One preview row per input row, in order. The source options must have been prepared; the
  // destination options give the destination database, the schema and the table.
  static QList<TColumnPreviewRow> Compute(const TSourceOptions& source, const TTableDestOptions& dest,
                                          const QList<TColumnPreviewInput>& rows);
  // As Compute, once for each of the given rows of values (an input's SourceColumn indexes into
  // them), with one catalogue read.
  static QList<QList<TColumnPreviewRow>> ComputeRows(const QList<QStringList>& samples, const TTableDestOptions& dest,
                                                     const QList<TColumnPreviewInput>& rows);
};
