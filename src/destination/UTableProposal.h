#pragma once
// The destination table proposed for the selected columns of a source, without a dialog: what an
// unattended run creates when its table does not exist yet. Column names are the source's, cleaned
// by the kind's table creator (clashes after cleaning get "_001", "_002", ...), or the destination
// fields the session names, one per selected column; types come from the source's samples
// through the kind's type map; the update key, when it names a column, is the primary key.

#include <QString>
#include <QStringList>
#include <memory>

class TSourceOptions;
class TTableCreator;
class TTableInfo;

// A name that clashes after cleaning, suffixed the way the create-table dialog does: the first
// maxLength - 4 characters, "_" and a number of at least three digits, one more than a number the
// cut-off part ends in ("_001" first). amount gives amount_001; amount_001 gives amount_001_001.
QString SuffixedFieldName(const QString& name, int maxLength);

class TTableProposal {
 public:
  // source: options after PrepareConvert (a selection and sample rows). destNames: the session's
  // destination fields; used as the column names when there is one per selected column.
  static std::unique_ptr<TTableInfo> Propose(const TSourceOptions& source, const TTableCreator& creator,
                                             const QString& kind, const QString& schema, const QString& table,
                                             const QStringList& destNames, const QString& updateKey);
};
