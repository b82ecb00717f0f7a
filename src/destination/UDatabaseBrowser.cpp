/*
 * Turns the dictionary of the borrowed object factory into tree nodes as they are opened, and
 * turns its connection into statements on one table or view. TopNodes starts the tree. Children
 * sends each node kind to the folder pair, RelationNodes or ColumnNodes. PathTo rebuilds a node's
 * ancestors from the node's own fields, without a catalogue query. Every statement names its table
 * through QualifiedName, so the kind's helper decides the quoting. The factory pointer is the only
 * state, and catalogue reads reach it through Dictionary, which asserts that the factory and its
 * dictionary are set.
 */
#include "destination/UDatabaseBrowser.h"

#include "access/UConnection.h"
#include "access/UUniQuery.h"
#include "catalogue/UDBDictionary.h"
#include "catalogue/UDBHelper.h"
#include "connection/UDBObjectFactory.h"
#include "destination/UDestTableCreator.h"
#include "platform/UException.h"
#include "platform/ULogger.h"

namespace {

// The column's line in a list that marks some columns "-1", found by its exact name: the
// catalogue may hold "id" and "ID" side by side, which the lists' own look-up would mix up.
bool Marked(const TNameValueList& list, const QString& column) {
  // This is a linear scan with a case-sensitive comparison. The first line with the exact name
  // decides, and a name that is not in the list counts as unmarked.
  for (qsizetype i = 0; i < list.Count(); ++i)
    if (list.Name(i) == column) return list.ValueFromIndex(i) == QStringLiteral("-1");
  return false;
}

// Used here only for message texts. Inner quotes are left as they are, and statements use
// QualifiedName instead.
QString Quoted(const QString& name) { return u'"' + name + u'"'; }

}  // namespace

QString TBrowserNode::Key() const {
  // For table "orders" in schema "sales", the key is "3", separator, "sales", separator, the empty
  // Table, separator, "orders". A column's key adds its table, so same-named columns of two tables
  // differ. The kind number keeps a table named "Tables" apart from the folder with that caption.
  return QString::number(Kind) + u'\x1f' + Schema + u'\x1f' + Table + u'\x1f' + Name;
}

TDatabaseBrowser::TDatabaseBrowser() = default;

TDatabaseBrowser::~TDatabaseBrowser() = default;

bool TDatabaseBrowser::IsLoggedOn() const {
  // Each test short-circuits, so a null factory or a null connection gives false before
  // IsConnected is called.
  return FFactory && FFactory->GetConnection() && FFactory->GetConnection()->IsConnected();
}

TDBDictionary* TDatabaseBrowser::Dictionary() const {
  // Callers that may run logged off test FFactory first, as TopNodes and SupportsSchemas do.
  Q_ASSERT(FFactory && FFactory->GetDictionary());
  return FFactory->GetDictionary();
}

const TDBHelper* TDatabaseBrowser::Helper() const { return Dictionary()->Helper(); }

// FFactory is tested first, so a logged-off browser answers false without reaching the assertion
// in Dictionary.
bool TDatabaseBrowser::SupportsSchemas() const { return FFactory && Dictionary()->SupportsSchemas(); }

QList<TBrowserNode> TDatabaseBrowser::TopNodes() const {
  QList<TBrowserNode> nodes;
  if (!FFactory) return nodes;
  // Without schemas, the top level is the children of a nameless schema node: the Tables and Views
  // folders with an empty Schema.
  if (!SupportsSchemas()) return Children(TBrowserNode{bnSchema, QString(), QString()});
  // The schema name fills both Schema and Name, as PathTo builds it, so their keys agree.
  for (const QString& schema : Dictionary()->GetSchemas()) nodes.append(TBrowserNode{bnSchema, schema, schema});
  return nodes;
}

QList<TBrowserNode> TDatabaseBrowser::Children(const TBrowserNode& node) const {
  // Only folders and relations query the catalogue. A schema's folders are built locally, and a
  // column falls through to the empty list.
  switch (node.Kind) {
    case bnSchema:
      return {TBrowserNode{bnTables, node.Schema, TDatabaseBrowserTexts::TablesFolder},
              TBrowserNode{bnViews, node.Schema, TDatabaseBrowserTexts::ViewsFolder}};
    case bnTables:
    case bnViews:
      return RelationNodes(node);
    case bnTable:
    case bnView:
      return ColumnNodes(node);
    case bnColumn:
      break;
  }
  return {};
}

QList<TBrowserNode> TDatabaseBrowser::RelationNodes(const TBrowserNode& folder) const {
  const bool views = folder.Kind == bnViews;
  // One catalogue call per folder. The folder's kind picks GetViews or GetTables, and also the
  // kind of every node made from the result.
  const QStringList names = views ? Dictionary()->GetViews(folder.Schema) : Dictionary()->GetTables(folder.Schema);
  QList<TBrowserNode> nodes;
  for (const QString& name : names) nodes.append(RelationNode(folder.Schema, name, views));
  return nodes;
}

QList<TBrowserNode> TDatabaseBrowser::ColumnNodes(const TBrowserNode& relation) const {
  const auto info = Dictionary()->GetTableInfo(relation.Schema, relation.Name);
  QList<TBrowserNode> nodes;
  for (qsizetype i = 0; i < info->FieldNames.size(); ++i) {
    TBrowserNode column{bnColumn, relation.Schema, info->FieldNames.at(i), relation.Name};
    // Every list holds one line per column, in the order of FieldNames.
    column.TypeText = info->FieldTypes.ValueFromIndex(i);
    // A true flag is the text "-1". Any other value, the empty one included, leaves NotNull false.
    column.NotNull = info->NotNulls.ValueFromIndex(i) == QStringLiteral("-1");
    // The name is looked up rather than the position, because PrimaryKeys follows key order (see
    // Structure), not the order of FieldNames.
    column.PrimaryKey = Marked(info->PrimaryKeys, column.Name);
    // Lets PathTo pick the Views folder for this column later without another query.
    column.OfView = relation.Kind == bnView;
    nodes.append(column);
  }
  return nodes;
}

QString TDatabaseBrowser::DefaultSchema() const { return SupportsSchemas() ? Dictionary()->GetDefaultSchema() : QString(); }

TBrowserNode TDatabaseBrowser::RelationNode(const QString& schema, const QString& name, bool isView) const {
  return TBrowserNode{isView ? bnView : bnTable, schema, name};
}

// For column "id" of view "v" in schema "s", the path is schema s, the Views folder, view v, then
// the column. Without schemas the schema entry is left out, so the path starts at a folder, as
// TopNodes does.
QList<TBrowserNode> TDatabaseBrowser::PathTo(const TBrowserNode& node) const {
  QList<TBrowserNode> path;
  const bool schemas = SupportsSchemas();
  // A schema node is its own last entry, so it is not added twice.
  if (schemas && node.Kind != bnSchema) path.append(TBrowserNode{bnSchema, node.Schema, node.Schema});
  const auto folder = [&](bool views) {
    return views ? TBrowserNode{bnViews, node.Schema, TDatabaseBrowserTexts::ViewsFolder}
                 : TBrowserNode{bnTables, node.Schema, TDatabaseBrowserTexts::TablesFolder};
  };
  if (node.IsRelation()) path.append(folder(node.Kind == bnView));
  if (node.Kind == bnColumn) {
    path.append(folder(node.OfView));
    // Built with the same fields RelationNodes gives the relation (empty Table), so the rebuilt
    // node's key matches the one in the tree.
    path.append(RelationNode(node.Schema, node.Table, node.OfView));
  }
  path.append(node);
  return path;
}

void TDatabaseBrowser::SetCurrentSchema(const QString& schema) const {
  // Ignored when logged off or without schemas. Otherwise it writes the dictionary's
  // CurrentSchema, which this const method can change only through the pointer.
  if (FFactory && SupportsSchemas()) Dictionary()->CurrentSchema = schema;
}

QString TDatabaseBrowser::QualifiedName(const QString& schema, const QString& name) const {
  return Helper()->GetExactQualifiedName(schema, name);
}

QString TDatabaseBrowser::SelectSql(const QString& schema, const QString& name) const {
  return QStringLiteral("select * from ") + QualifiedName(schema, name);
}

QString TDatabaseBrowser::FirstRowsSql(const QString& schema, const QString& name) const {
  // The helper wraps the plain select in the kind's row-limit syntax for FirstRowCount rows.
  return Helper()->LimitRows(SelectSql(schema, name), FirstRowCount);
}

QString TDatabaseBrowser::CountSql(const QString& schema, const QString& name) const {
  return QStringLiteral("select count(1) from ") + QualifiedName(schema, name);
}

QString TDatabaseBrowser::DropTableSql(const QString& schema, const QString& name) const {
  return QStringLiteral("drop table ") + QualifiedName(schema, name);
}

qint64 TDatabaseBrowser::RowCount(const QString& schema, const QString& name) const {
  // FFactory is not tested here, so callers must be logged on. Errors from Open propagate.
  TUniQuery query(FFactory->GetConnection());
  query.SetSQL(CountSql(schema, name));
  query.Open();
  // An empty result reads as 0. Otherwise the first field of the first row is returned as a 64-bit
  // integer.
  return query.Eof() ? 0 : query.Fields(0).AsLargeInt();
}

void TDatabaseBrowser::DropTable(const QString& schema, const QString& name) const {
  const QString sql = DropTableSql(schema, name);
  // The statement is logged before it runs, so the log shows the drop even when ExecSQL throws.
  TLog::GetLogger().Info(QStringLiteral("TDatabaseBrowser.DropTable: ") + sql);
  FFactory->GetConnection()->ExecSQL(sql);
}

TTableStructure TDatabaseBrowser::Structure(const QString& schema, const QString& name, bool isView) const {
  const auto info = Dictionary()->GetTableInfo(schema, name);
  TTableStructure structure;
  structure.Schema = schema;
  structure.Name = name;
  structure.IsView = isView;
  structure.QualifiedName = QualifiedName(schema, name);
  // Appended only when some column is marked, so when present it is the first index in the list.
  TTableStructure::TIndex primaryKey{QStringLiteral("PRIMARY KEY"), {}, true, true};
  for (qsizetype i = 0; i < info->FieldNames.size(); ++i) {
    TTableStructure::TColumn column;
    column.Name = info->FieldNames.at(i);
    column.TypeText = info->FieldTypes.ValueFromIndex(i);
    column.Nullable = info->NotNulls.ValueFromIndex(i) != QStringLiteral("-1");
    column.PrimaryKey = Marked(info->PrimaryKeys, column.Name);
    // AutoIncs is looked up by exact name, like PrimaryKeys.
    column.AutoInc = Marked(info->AutoIncs, column.Name);
    column.DefaultValue = info->DefaultValues.ValueFromIndex(i);
    structure.Columns.append(column);
  }
  // The primary key in key order, as the catalogue lists its columns.
  for (qsizetype i = 0; i < info->PrimaryKeys.Count(); ++i)
    if (info->PrimaryKeys.ValueFromIndex(i) == QStringLiteral("-1")) primaryKey.Columns.append(info->PrimaryKeys.Name(i));
  if (!primaryKey.Columns.isEmpty()) structure.Indexes.append(primaryKey);
  // Each line maps an index name to a comma-separated column list. For "ix_a" = "a,b", the index
  // gets columns a and b. It is unique only when IndexTypes holds exactly "UNIQUE" for that name.
  for (qsizetype i = 0; i < info->IndexColumns.Count(); ++i) {
    const QString index = info->IndexColumns.Name(i);
    structure.Indexes.append(TTableStructure::TIndex{index, info->IndexColumns.ValueFromIndex(i).split(u','),
                                                     info->IndexTypes.Value(index) == QStringLiteral("UNIQUE"), false});
  }
  return structure;
}

std::unique_ptr<TDestTableCreator> TDatabaseBrowser::NewTableCreator(const QString& schema) const {
  // No source options are set. The helper's name and columns are filled directly below instead of
  // by Execute.
  auto creator = std::make_unique<TDestTableCreator>(*FFactory);
  const QStringList tables = Dictionary()->GetTables(schema);
  QString name = TDatabaseBrowserTexts::NewTableName;
  // The comparison ignores case, so "New_Table" also counts as taken. With new_table and
  // new_table_2 present, the loop stops at new_table_3.
  for (int number = 2; tables.contains(name, Qt::CaseInsensitive); ++number)
    name = TDatabaseBrowserTexts::NewTableName + u'_' + QString::number(number);
  // Done before the creator is returned, so the dialog's schema list finds the schema as current
  // when it is filled.
  SetCurrentSchema(schema);
  creator->SetSchema(schema);
  creator->Helper().Schema = schema;
  creator->Helper().TableName = name;
  TNameValueList column;
  column.AddPair(TDatabaseBrowserTexts::NewTableColumn, QStringLiteral("ftInteger"));
  // Maps the one "id" = ftInteger line to the kind's SQL type. Because FieldTypes is now
  // non-empty, ShowForFieldTypes uses it instead of FieldNames.
  creator->Helper().MapFieldTypes(column, creator->Kind());
  return creator;
}

bool TDatabaseBrowser::ConnectionAlive() const {
  if (!IsLoggedOn()) return false;
  const QString sql = Helper()->GetTestSql();
  // A kind whose helper has no test statement counts as alive once IsLoggedOn holds.
  if (sql.isEmpty()) return true;
  try {
    TUniQuery query(FFactory->GetConnection());
    query.SetSQL(sql);
    query.Open();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

QString TDatabaseBrowser::FailureMessage(const QString& doing, const QString& error) const {
  // Runs the test statement again, so building each message costs one round trip to the server.
  if (!ConnectionAlive())
    return doing + QStringLiteral(": the connection to the database was lost. The tree keeps what it showed; log off "
                                  "and log on again to go on.\n\n") +
           error;
  return doing + QStringLiteral(":\n\n") + error;
}

// A null node means the top level was being read.
QString TDatabaseBrowser::ReadingText(const TBrowserNode* node) const {
  const auto of = [](const TBrowserNode& folder) {
    // An empty Schema, as in a kind without schemas, names the database instead.
    return folder.Schema.isEmpty() ? QStringLiteral("the database") : QStringLiteral("schema ") + Quoted(folder.Schema);
  };
  if (!node)
    return SupportsSchemas() ? QStringLiteral("Could not read the schemas of the database")
                             : QStringLiteral("Could not read the database");
  switch (node->Kind) {
    case bnTables:
      return QStringLiteral("Could not read the tables of ") + of(*node);
    case bnViews:
      return QStringLiteral("Could not read the views of ") + of(*node);
    case bnTable:
    case bnView:
      return QStringLiteral("Could not read the columns of ") + RelationText(node->Schema, node->Name, node->Kind == bnView);
    case bnSchema:
    // Schema and column nodes fall through to the general text. A schema's children are built
    // without the catalogue.
    case bnColumn:
      break;
  }
  return QStringLiteral("Could not read the database");
}

QString TDatabaseBrowser::RelationText(const QString& schema, const QString& name, bool isView) const {
  // Uses the helper's quoting, the same text that the statements contain.
  return (isView ? QStringLiteral("view ") : QStringLiteral("table ")) + QualifiedName(schema, name);
}
