/*
 * Implements the destination step's schema and table views and the controllers that bind them to
 * TTableDestOptions. The schema view fills the schema list (and the optional grid) from the
 * dictionary. The table view keeps its own current schema, fills the table, load type and update
 * key lists, and turns the controls' user callbacks into refreshes that end by calling Changed.
 * TTableDestController drives both sub-controllers on one UI package. When the schema changes, it
 * pushes the new schema into the table view, copies the view into the table options, then reports
 * the change.
 */
#include "destination/UTableDestController.h"

#include "catalogue/UDBDictionary.h"
#include "connection/UDBObjectFactory.h"
#include "destination/UDestTableCreator.h"
#include "destination/UTableDestOptions.h"
#include "model/UDestSchemaOptions.h"
#include "model/UDestTableOptions.h"
#include "model/USourceOptions.h"
#include "model/USourceSetOptions.h"

TTableDestControls::~TTableDestControls() = default;

// The dot is added only for a non-empty schema: ("dbo", "Orders") gives "dbo.Orders", while ("",
// "Orders") gives "Orders".
QString TTableDestTexts::TableGone(const QString& schema, const QString& table) {
  const QString name = schema.isEmpty() ? table : schema + u'.' + table;
  return QStringLiteral("The table \"%1\" no longer exists in the database. Choose another table or create it "
                        "with \"Create New Table\".")
      .arg(name);
}

namespace {

void SelectText(TTableDestControls& controls, TTableDestControls::TList list, const QString& text) {
  // indexOf gives -1 for a text not in the list, so an absent text clears the selection instead of
  // keeping the previous one.
  controls.SetItemIndex(list, int(controls.Items(list).indexOf(text)));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Schema view

TDestSchemaView::TDestSchemaView(TTableDestControls& controls, TDBDictionary& dictionary)
    : FControls(controls), FDictionary(dictionary) {
  TBusyScope busy(FControls);
  const bool hasSchemas = FDictionary.SupportsSchemas();
  FControls.SetSchemaVisible(hasSchemas);
  // Without schemas the list is emptied, so SchemaText stays empty and every catalogue call below
  // gets an empty schema.
  FControls.SetItems(TTableDestControls::tlSchema, hasSchemas ? FDictionary.GetSchemas() : QStringList());
  SelectSchema(hasSchemas ? FDictionary.GetDefaultSchema() : QString());
  FControls.OnSchemaChanged = [this] { UserChangedSchema(); };
}

void TDestSchemaView::SelectSchema(const QString& schema) {
  SelectText(FControls, TTableDestControls::tlSchema, schema);
  // A saved schema that is no longer listed falls back to the first item, e.g. "sales" against
  // ["dbo", "hr"] selects "dbo"; an empty schema stays unselected.
  if (!schema.isEmpty() && FControls.ItemIndex(TTableDestControls::tlSchema) < 0 &&
      !FControls.Items(TTableDestControls::tlSchema).isEmpty())
    FControls.SetItemIndex(TTableDestControls::tlSchema, 0);
  RefreshTableGrid();
}

QString TDestSchemaView::SchemaText() const { return FControls.Text(TTableDestControls::tlSchema); }

void TDestSchemaView::RefreshTableGrid() {
  // Without the grid there is nothing to show, so the catalogue is not read.
  if (!FControls.HasTableGrid()) return;
  FControls.SetTableGrid(FDictionary.GetTables(SchemaText()));
}

// The inner block ends the busy cursor before Changed, so whatever the change triggers runs with
// the cursor already released.
void TDestSchemaView::UserChangedSchema() {
  {
    TBusyScope busy(FControls);
    RefreshTableGrid();
  }
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Table view

TDestTableView::TDestTableView(TTableDestControls& controls, TDBObjectFactory& factory)
    : FControls(controls), FFactory(factory), FTableCreator(std::make_unique<TDestTableCreator>(factory)) {
  // The dialog's widgets come from the controls, which own them; the creator only receives the
  // view.
  FTableCreator->SetView(FControls.CreateTableView(FTableCreator->Dialog()));
  FControls.SetItems(TTableDestControls::tlLoadType, TTableDestTexts::LoadTypes);
  // Append is the starting load type, which also hides the update key list through
  // ApplyLoadTypeRule.
  SelectLoadType(TDestTableOptions::Append);
  {
    TBusyScope busy(FControls);
    TDBDictionary& dictionary = *FFactory.GetDictionary();
    // This default only seeds the list; ModelToView later switches to the saved schema through
    // SchemaChanged.
    FSchema = dictionary.SupportsSchemas() ? dictionary.GetDefaultSchema() : QString();
    RefreshTables();
  }
  // The update keys are the selected table's columns, so they are rebuilt on every table change
  // before the change is reported.
  FControls.OnTableChanged = [this] {
    {
      TBusyScope busy(FControls);
      RefreshUpdateKeys();
    }
    Changed();
  };
  FControls.OnLoadTypeChanged = [this] {
    ApplyLoadTypeRule();
    Changed();
  };
  FControls.OnUpdateKeyChanged = [this] { Changed(); };
  FControls.OnNewTable = [this] {
    // A cancelled dialog reports nothing.
    if (NewTable()) Changed();
  };
  FControls.OnRefreshTables = [this] { RefreshTablesKeepingSelection(); };
  FControls.OnShowTableData = [this] { ShowQuery(false); };
  FControls.OnShowTableCount = [this] { ShowQuery(true); };
}

TDestTableView::~TDestTableView() = default;

void TDestTableView::RefreshTables() {
  FControls.SetItems(TTableDestControls::tlTable, FFactory.GetDictionary()->GetTables(FSchema));
}

void TDestTableView::SelectTable(const QString& name) {
  SelectText(FControls, TTableDestControls::tlTable, name);
  RefreshUpdateKeys();
}

void TDestTableView::SchemaChanged(const QString& schema) {
  // Returning early on the same schema skips the catalogue read and leaves the table and update
  // key selections as they are.
  if (schema == FSchema) return;
  TBusyScope busy(FControls);
  FSchema = schema;
  // Read before RefreshTables, because SetItems clears the selection; the same name is reselected
  // if the new schema has it, otherwise nothing is selected.
  const QString table = FControls.Text(TTableDestControls::tlTable);
  RefreshTables();
  SelectTable(table);
}

void TDestTableView::RefreshUpdateKeys() {
  // Cleared first, so the key list is empty whenever no table is selected.
  FControls.SetItems(TTableDestControls::tlUpdateKey, {});
  const QString table = FControls.Text(TTableDestControls::tlTable);
  if (FControls.ItemIndex(TTableDestControls::tlTable) < 0) return;
  TDBDictionary& dictionary = *FFactory.GetDictionary();
  // Example: unique keys ["id"] and fields ["id", "name", "code"] give ["id", "name", "code"]; key
  // columns lead and are not repeated.
  QStringList keys = dictionary.GetUniqueKeyColumns(FSchema, table);
  for (const QString& name : dictionary.GetFieldNames(FSchema, table))
    if (!keys.contains(name)) keys.append(name);
  FControls.SetItems(TTableDestControls::tlUpdateKey, keys);
}

void TDestTableView::ApplyLoadTypeRule() {
  const QString loadType = FControls.Text(TTableDestControls::tlLoadType);
  // Any other text, including an unknown load type that SelectText left unselected, hides the
  // update key list.
  FControls.SetUpdateKeyVisible(loadType == TDestTableOptions::Update || loadType == TDestTableOptions::Upsert);
}

void TDestTableView::SelectLoadType(const QString& loadType) {
  SelectText(FControls, TTableDestControls::tlLoadType, loadType);
  ApplyLoadTypeRule();
}

void TDestTableView::SelectUpdateKey(const QString& name) { SelectText(FControls, TTableDestControls::tlUpdateKey, name); }

bool TDestTableView::NewTable() {
  FTableCreator->SetSchema(FSchema);
  bool created = false;
  // The source options are handed to the creator again before each dialog, under the busy cursor.
  if (FSourceOptions) {
    TBusyScope busy(FControls);
    FTableCreator->SetSourceOptions(FSourceOptions);
  }
  if (FSourceOptions) {
    created = FTableCreator->Execute();
  } else {
    // Without a source there is nothing to propose: the user adds the columns.
    TTableCreateHelper& helper = FTableCreator->Helper();
    // Resetting the helper keeps a previous dialog's name and fields out of the empty proposal.
    helper.Schema = FSchema;
    helper.TableName.clear();
    helper.FieldTypes.Clear();
    helper.FieldNames.clear();
    created = FTableCreator->Command().ShowForFieldTypes();
  }
  // On cancel the lists are left untouched.
  if (!created) return false;
  TBusyScope busy(FControls);
  RefreshTables();
  // Selecting by the creator's name after the refresh also rebuilds the update keys for the new
  // table.
  SelectTable(FTableCreator->GetTableName());
  return true;
}

void TDestTableView::RefreshTablesKeepingSelection() {
  TBusyScope busy(FControls);
  const QString table = FControls.Text(TTableDestControls::tlTable);
  RefreshTables();
  SelectTable(table);
}

void TDestTableView::SetSourceOptions(TSourceOptions* options) {
  FSourceOptions = options;
  FTableCreator->SetSourceOptions(options);
}

bool TDestTableView::Validate() {
  auto fail = [this](TTableDestControls::TList list, const QString& message) {
    FControls.ShowMessage(message);
    FControls.Focus(list);
    return false;
  };
  // The first failing check shows its message, moves the focus to that list and returns false;
  // later checks are not run.
  if (FControls.Text(TTableDestControls::tlTable).trimmed().isEmpty())
    return fail(TTableDestControls::tlTable, TTableDestTexts::SelectTableName);
  const QString loadType = FControls.Text(TTableDestControls::tlLoadType);
  if (loadType.trimmed().isEmpty()) return fail(TTableDestControls::tlLoadType, TTableDestTexts::SelectLoadType);
  if ((loadType == TDestTableOptions::Update || loadType == TDestTableOptions::Upsert) &&
      FControls.Text(TTableDestControls::tlUpdateKey).isEmpty())
    return fail(TTableDestControls::tlUpdateKey, TTableDestTexts::SelectUpdateKey);
  return true;
}

void TDestTableView::ShowQuery(bool count) {
  // With no table selected, no query window opens.
  if (FControls.ItemIndex(TTableDestControls::tlTable) < 0) return;
  const QString table = FControls.Text(TTableDestControls::tlTable);
  TDBDictionary& dictionary = *FFactory.GetDictionary();
  FControls.OpenQuery(&FFactory, count ? dictionary.GetCountSql(FSchema, table) : dictionary.GetSelectAllSql(FSchema, table));
}

// ---------------------------------------------------------------------------------------------
// Controllers

namespace {

// Every UI package given to these controllers must also implement TTableDestControls; Q_ASSERT
// checks this only in debug builds.
TTableDestControls& ControlsOf(TUIPackage* package) {
  auto* controls = dynamic_cast<TTableDestControls*>(package);
  Q_ASSERT(controls);
  return *controls;
}

}  // namespace

// dynamic_cast gives null when the model is not a TDestSchemaOptions.
TDestSchemaOptions* TDestSchemaController::SchemaOptions() const { return dynamic_cast<TDestSchemaOptions*>(Model()); }

// static_cast relies on CreateView having installed a TDestSchemaView.
TDestSchemaView* TDestSchemaController::SchemaView() const { return static_cast<TDestSchemaView*>(View()); }

void TDestSchemaController::CreateView() {
  Q_ASSERT(FFactory && FFactory->GetDictionary());
  SetView(std::make_unique<TDestSchemaView>(ControlsOf(UIPackage()), *FFactory->GetDictionary()));
}

void TDestSchemaController::ModelToView() {
  TViewUpdate update(View());
  SchemaView()->SelectSchema(SchemaOptions()->DestSchema);
}

void TDestSchemaController::ViewToModel() { SchemaOptions()->DestSchema = SchemaView()->SchemaText(); }

TDestTableOptions* TDestTableController::TableOptions() const { return dynamic_cast<TDestTableOptions*>(Model()); }

TDestTableView* TDestTableController::TableView() const { return static_cast<TDestTableView*>(View()); }

void TDestTableController::CreateView() {
  Q_ASSERT(FFactory);
  // SetSourceOptions only stores the options while no view exists, so the new view gets them here.
  SetView(std::make_unique<TDestTableView>(ControlsOf(UIPackage()), *FFactory));
  TableView()->SetSourceOptions(FSourceOptions);
}

void TDestTableController::ModelToView() {
  TViewUpdate update(View());
  TDestTableOptions& options = *TableOptions();
  TDestTableView& view = *TableView();
  // The schema comes first so that the table list belongs to the saved schema. The table comes
  // before the update key, because selecting it rebuilds the key list.
  view.SchemaChanged(options.Schema);
  view.SelectTable(options.DestTable);
  view.SelectLoadType(options.LoadType);
  view.SelectUpdateKey(options.UpdateKey);
  TTableDestControls& controls = ControlsOf(UIPackage());
  // A non-blank saved name that matched no listed table is reported, qualified with the view's
  // schema.
  if (!options.DestTable.trimmed().isEmpty() && controls.ItemIndex(TTableDestControls::tlTable) < 0)
    controls.ShowMessage(TTableDestTexts::TableGone(view.Schema(), options.DestTable.trimmed()));
}

void TDestTableController::ViewToModel() {
  TTableDestControls& controls = ControlsOf(UIPackage());
  TDestTableOptions& options = *TableOptions();
  options.DestTable = controls.Text(TTableDestControls::tlTable);
  options.LoadType = controls.Text(TTableDestControls::tlLoadType);
  options.UpdateKey = controls.Text(TTableDestControls::tlUpdateKey);
  // The schema comes from the table view's own FSchema, which SchemaChanged keeps in step with the
  // schema list.
  options.Schema = TableView()->Schema();
}

void TDestTableController::SetSourceOptions(TSourceOptions* options) {
  FSourceOptions = options;
  if (View()) TableView()->SetSourceOptions(options);
}

void TDestTableController::SelectSuggestedTable() {
  if (!FSourceOptions) return;
  {
    TViewUpdate update(View());
    TableView()->SelectTable(FSourceOptions->SuggestedDestName);
  }
  // A change is reported only when the suggested name was found in the list.
  if (ControlsOf(UIPackage()).ItemIndex(TTableDestControls::tlTable) >= 0) ReportChange();
}

void TDestTableController::SchemaChanged(const QString& schema) {
  TViewUpdate update(View());
  TableView()->SchemaChanged(schema);
}

TTableDestController::TTableDestController()
    : FSchemaController(std::make_unique<TDestSchemaController>()),
      FTableController(std::make_unique<TDestTableController>()) {
  AddSubController(FSchemaController.get());
  AddSubController(FTableController.get());
  // The table view is switched to the new schema before ViewToModel, so the table options record
  // the table selection that survived the switch.
  FSchemaController->OnChange = [this] {
    FTableController->SchemaChanged(FSchemaController->SchemaView()->SchemaText());
    // The table list now belongs to the new schema: the table options follow it before the
    // destination options are prepared again.
    FTableController->ViewToModel();
    ViewChanged();
  };
  FTableController->OnChange = [this] { ViewChanged(); };
}

TTableDestController::~TTableDestController() = default;

void TTableDestController::SetModel(TDataConvertModel* model) {
  TDataConvertController::SetModel(model);
  TTableDestOptions* options = TableDestOptions();
  Q_ASSERT(!model || options);
  // Both sub-controllers edit parts of the same options and share its factory; a null model clears
  // all four.
  FSchemaController->SetModel(options ? &options->SchemaOptions() : nullptr);
  FTableController->SetModel(options ? &options->TableOptions() : nullptr);
  FSchemaController->SetFactory(options ? options->Factory() : nullptr);
  FTableController->SetFactory(options ? options->Factory() : nullptr);
}

TTableDestOptions* TTableDestController::TableDestOptions() const { return dynamic_cast<TTableDestOptions*>(Model()); }

void TTableDestController::InitUIForSubControllers() {
  FSchemaController->Init(UIPackage());
  FTableController->Init(UIPackage());
}

void TTableDestController::SetSourceSet(TSourceSetOptions* sourceSet) {
  SetSourceOptions(sourceSet ? &sourceSet->SourceOptions() : nullptr);
}

void TTableDestController::RefreshForSource() {
  if (!FTableController->View() || !UIPackage()) return;
  // A table the user already chose is never replaced by the suggestion.
  if (ControlsOf(UIPackage()).Text(TTableDestControls::tlTable).trimmed().isEmpty()) SelectSuggestedTable();
}

void TTableDestController::ShowDestData() {
  TTableDestOptions& options = *TableDestOptions();
  // Unlike ShowQuery, this reads the table and schema from the options rather than the view; a
  // blank table opens nothing.
  const QString table = options.GetTable().trimmed();
  if (table.isEmpty()) return;
  ControlsOf(UIPackage()).OpenQuery(options.Factory(),
                                    options.Factory()->GetDictionary()->GetSelectAllSql(options.GetSchema(), table));
}
