/*
 * Turns a source's selected columns into the description of a table to create. Types are read from
 * the source's sample rows and mapped to the destination kind's SQL types. Names are cleaned or
 * taken from the session and made unique with SuffixedFieldName. The result is a TTableInfo whose
 * primary key is the update-key column.
 */
#include "destination/UTableProposal.h"

#include "catalogue/UDBDictionary.h"
#include "catalogue/UDBHelper.h"
#include "catalogue/UDorvaneFieldTypeMap.h"
#include "catalogue/UTableCreator.h"
#include "connection/UDBObjectFactory.h"
#include "model/USourceOptions.h"
#include "platform/ULogger.h"
#include "typing/UTableStruct.h"

QString SuffixedFieldName(const QString& name, int maxLength) {
  // keep is clamped at 0, so a maxLength of 4 or less keeps nothing and treats the whole name as
  // the cut-off part.
  const int keep = std::max(0, maxLength - 4);
  const QString kept = name.left(keep);
  int number = 1;
  if (name.size() > keep) {
    const QString cut = name.mid(keep);
    bool ok = false;
    // Only a cut-off part of the form "_<digits>" continues its number. With maxLength 10,
    // amount_001 keeps "amount", reads 1 from "_001" and gives amount_002. Any other cut, or a
    // name no longer than keep, starts at 1.
    const int previous = cut.startsWith(u'_') ? cut.mid(1).toInt(&ok) : 0;
    if (ok) number = previous + 1;
  }
  // Padding only widens: 1000 stays four digits.
  return kept + u'_' + QString::number(number).rightJustified(3, u'0');
}

std::unique_ptr<TTableInfo> TTableProposal::Propose(const TSourceOptions& source, const TTableCreator& creator,
                                                    const QString& kind, const QString& schema, const QString& table,
                                                    const QStringList& destNames, const QString& updateKey) {
  // With no selection, every origin column is proposed.
  const QStringList selected = source.SelectedColumnNames.isEmpty() ? source.OriginColumns : source.SelectedColumnNames;
  TTableStruct types;
  types.SetFieldNames(selected);
  types.ReadSourceSampleForFieldTypes(source.SelectedSampleRows());
  TDorvaneFieldTypeMap map;
  map.SelectDBType(kind);
  TNameValueList columns;
  // The session's names are used only when their count matches exactly. Otherwise every name comes
  // from cleaning the source name.
  const bool named = destNames.size() == selected.size();
  for (qsizetype i = 0; i < selected.size(); ++i) {
    // "=" would split the name in the name=value lists of a table description.
    QString name = named ? destNames.at(i) : creator.NormalizeFieldName(selected.at(i)).replace(u'=', u'_');
    if (name.isEmpty()) name = QStringLiteral("Field_") + QString::number(i);
    while (columns.IndexOfName(name) >= 0) name = SuffixedFieldName(name, creator.GetMaxFieldNameLength());
    // A column whose type the samples did not settle becomes a string column.
    columns.Add(name + u'=' + map.GetDBFieldType(FieldTypeName(types.FieldTypes.Value(selected.at(i), ftString))));
  }
  // The helper adjusts the whole list at once, after every name is fixed.
  if (creator.DBHelper()) creator.DBHelper()->AdjustFieldTypes(columns);
  auto info = std::make_unique<TTableInfo>(schema, table);
  for (int i = 0; i < columns.Count(); ++i) {
    info->FieldNames.append(columns.Name(i));
    info->FieldTypes.Add(columns.Name(i) + u'=' + columns.ValueFromIndex(i));
  }
  const QString key = updateKey.trimmed();
  // Case is ignored when matching the update key.
  for (const QString& name : std::as_const(info->FieldNames))
    if (!key.isEmpty() && name.compare(key, Qt::CaseInsensitive) == 0) info->PrimaryKeys.Add(name + QStringLiteral("=-1"));
  TLog::GetLogger().Debug(QStringLiteral("Proposed table ") + table + QStringLiteral(": ") + columns.Lines().join(u' '));
  return info;
}
