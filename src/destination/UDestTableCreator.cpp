/*
 * Carries a proposed table from field types to the dialog. MapFieldTypes turns field-type names
 * into the kind's SQL types. TCreateTableCommand hands the name and columns to the dialog and
 * shows it. TDestTableCreator wires these together in its constructor and fills the helper from
 * the source in Execute. The dialog's view must be set before the command shows it.
 */
#include "destination/UDestTableCreator.h"

#include "access/UUniSqlExecutor.h"
#include "catalogue/UDBHelper.h"
#include "catalogue/UTableCreator.h"
#include "connection/UDBObjectFactory.h"
#include "model/USourceOptions.h"
#include "platform/ULogger.h"
#include "typing/UTableStruct.h"

namespace {

// The list's text without its final line break, which would leave an empty line in the log file.
QString LogText(const TNameValueList& list) { return list.Lines().join(QStringLiteral("\r\n")); }

}  // namespace

void TTableCreateHelper::MapFieldTypes(const TNameValueList& fieldTypes, const QString& kind) {
  TLogger& log = TLog::GetLogger();
  // The map is switched to the kind before mapping. The helper created for the kind then adjusts
  // the result in place.
  FFieldTypeMap.SelectDBType(kind);
  log.Debug(QStringLiteral("Source DB Type: Query"));
  log.Debug(LogText(fieldTypes));
  FieldTypes = FFieldTypeMap.MapFieldTypes(fieldTypes);
  TDBObjectFactory::CreateDBHelper(kind)->AdjustFieldTypes(FieldTypes);
  log.Debug(QStringLiteral("Dest DB Type: ") + kind);
  log.Debug(LogText(FieldTypes));
}

void TCreateTableCommand::SetTableCreator(TTableCreator* creator) {
  FTableCreator = creator;
  FDialog.SetTableCreator(creator);
}

TNameValueList TCreateTableCommand::ColumnsFromFieldNames() const {
  TNameValueList columns;
  for (qsizetype i = 0; i < FHelper->FieldNames.size(); ++i) {
    QString name = FHelper->FieldNames.at(i);
    // For FieldNames "", "a", "a", "a", the columns are Field_0, a, a_2 and a_3, each with the
    // creator's DefaultType.
    if (name.isEmpty()) name = QStringLiteral("Field_") + QString::number(i);
    if (columns.Contains(name)) {
      int number = 2;
      while (columns.Contains(name + u'_' + QString::number(number))) ++number;
      name += u'_' + QString::number(number);
    }
    columns.AddPair(name, FTableCreator->DefaultType());
  }
  return columns;
}

bool TCreateTableCommand::ShowForFieldTypes() {
  Q_ASSERT(FHelper && FTableCreator && FDialog.View());
  FDialog.SetDictionary(FDictionary);
  FDialog.SetTableName(FTableCreator->NormalizeTableName(FHelper->TableName));
  FColumns = FHelper->FieldTypes.IsEmpty() ? ColumnsFromFieldNames() : FHelper->FieldTypes;
  // FColumns keeps the list handed over, so Columns() still reports it after the dialog closes.
  FDialog.SetFieldTypes(FColumns);
  return FDialog.ShowModal();
}

TDestTableCreator::TDestTableCreator(const QString& kind, TSqlExecutor* executor, TDBDictionary* dictionary)
    : FKind(DBKindOfProvider(kind)), FTableCreator(TDBObjectFactory::CreateTableCreator(FKind)) {
  FTableCreator->SetExecutor(executor);
  FCommand.SetDictionary(dictionary);
  // FCommand borrows this object's helper and table creator. It is declared after both, so it is
  // destroyed first.
  FCommand.SetHelper(&FHelper);
  FCommand.SetTableCreator(FTableCreator.get());
}

TDestTableCreator::TDestTableCreator(const TDBObjectFactory& factory)
    : TDestTableCreator(factory.GetDBType(), factory.GetSqlExecutor(), factory.GetDictionary()) {}

TDestTableCreator::~TDestTableCreator() = default;

void TDestTableCreator::SetView(TCreateTableView* view) { Dialog().SetView(view); }

bool TDestTableCreator::Execute() {
  Q_ASSERT(FSourceOptions);
  FHelper.Schema = FSchema;
  FHelper.TableName = FSourceOptions->SuggestedDestName;
  // Types are detected before they are read, so the table structure's list holds the sample rows'
  // types.
  FSourceOptions->DetectFieldTypes();
  FHelper.MapFieldTypes(FSourceOptions->TableStruct()->GetFieldTypeList(), FKind);
  return FCommand.ShowForFieldTypes();
}

QString TDestTableCreator::GetTableName() const { return Dialog().TableName(); }
