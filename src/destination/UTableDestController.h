#pragma once
// The schema and table part of a wizard's target step: which schema and table receive the data,
// the load type and, for "Update" and "Upsert", the update key. The lists are filled from the
// destination's catalogue; "Create Table" proposes a table from the source and selects it once it
// exists. TTableDestController edits a TTableDestOptions through two sub-controllers, one for the
// schema (TDestSchemaController) and one for the table (TDestTableController); their views reach
// the step's controls through TTableDestControls, which the step's UI package implements.
//
//   TTableDestController controller;
//   controller.SetModel(&destOptions);   // bound to the destination factory; borrowed
//   controller.Init(&package);           // a TUIPackage that is also a TTableDestControls
//   controller.LoadSessionOptions();
//
// The views read the catalogue while they are made and whenever the schema or the table changes;
// catalogue errors are not caught here (the window's handler of unhandled errors shows them).
// Everything runs on the main thread.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "model/UControllerLinks.h"
#include "model/UDataConvertController.h"

class TCreateTableDlg;
class TCreateTableView;
class TDBDictionary;
class TDBObjectFactory;
class TDestSchemaOptions;
class TDestTableCreator;
class TDestTableOptions;
class TSourceOptions;
class TTableDestOptions;

// The named controls of the step, as the logic sees them. Lists show texts; an index of -1 means
// no item is selected (and the list's text is then empty). Setting a list from here never reports
// a user action; the On... callbacks are the user's actions only.
class TTableDestControls {
 public:
  enum TList : quint8 {
    tlSchema,     // "cbbDestSchema"
    tlTable,      // "cbbDestTable"
    tlLoadType,   // "cbbLoadType"
    tlUpdateKey,  // "cbbUpdateKey"
  };

  virtual ~TTableDestControls();

  // Replaces the items; nothing is selected afterwards.
  virtual void SetItems(TList list, const QStringList& items) = 0;
  virtual QStringList Items(TList list) const = 0;
  virtual int ItemIndex(TList list) const = 0;
  virtual void SetItemIndex(TList list, int index) = 0;
  // The selected item's text; empty when none is selected.
  virtual QString Text(TList list) const = 0;
  virtual void Focus(TList list) = 0;

  // "cbbDestSchema" with "lblDestSchema".
  virtual void SetSchemaVisible(bool visible) = 0;
  // "cbbUpdateKey" with "lblUpdateKey".
  virtual void SetUpdateKeyVisible(bool visible) = 0;
  virtual bool UpdateKeyVisible() const = 0;
  // The optional table grid "grdTableList".
  virtual bool HasTableGrid() const = 0;
  virtual void SetTableGrid(const QStringList& tables) = 0;
  // The optional buttons "btnShowTableData" and "btnShowTableCount".
  virtual bool HasShowButtons() const = 0;

  // A check's message (a message box in the window).
  virtual void ShowMessage(const QString& text) = 0;
  // The busy cursor while the catalogue is read; nests.
  virtual void BeginBusy() = 0;
  virtual void EndBusy() = 0;
  // The "Create Table" dialog's widgets, passing the user's actions to logic; owned by the
  // controls and valid while they live.
  virtual TCreateTableView* CreateTableView(TCreateTableDlg& logic) = 0;
  // A query window on the destination (factory, borrowed) running sql.
  virtual void OpenQuery(TDBObjectFactory* factory, const QString& sql) = 0;

  std::function<void()> OnSchemaChanged;
  std::function<void()> OnTableChanged;
  std::function<void()> OnLoadTypeChanged;
  std::function<void()> OnUpdateKeyChanged;
  std::function<void()> OnNewTable;        // "btnNewTable"
  std::function<void()> OnRefreshTables;   // "btnRefreshTables"
  std::function<void()> OnShowTableData;   // "btnShowTableData"
  std::function<void()> OnShowTableCount;  // "btnShowTableCount"
};

// The texts of the step, kept once: the widgets take names and captions from here.
struct TTableDestTexts {
  static inline const QString SchemaList = QStringLiteral("cbbDestSchema");
  static inline const QString SchemaLabel = QStringLiteral("lblDestSchema");
  static inline const QString TableGrid = QStringLiteral("grdTableList");
  static inline const QString TableList = QStringLiteral("cbbDestTable");
  static inline const QString NewTable = QStringLiteral("btnNewTable");
  static inline const QString NewTableHint = QStringLiteral("Create New Table");
  static inline const QString RefreshTables = QStringLiteral("btnRefreshTables");
  static inline const QString RefreshTablesHint = QStringLiteral("Refresh Tables");
  static inline const QString LoadTypeList = QStringLiteral("cbbLoadType");
  static inline const QString UpdateKeyLabel = QStringLiteral("lblUpdateKey");
  static inline const QString UpdateKeyCaption = QStringLiteral("Update Key");
  static inline const QString UpdateKeyList = QStringLiteral("cbbUpdateKey");
  static inline const QString ShowTableData = QStringLiteral("btnShowTableData");
  static inline const QString ShowTableCount = QStringLiteral("btnShowTableCount");
  static inline const QStringList LoadTypes = {QStringLiteral("Append"), QStringLiteral("Replace"),
                                               QStringLiteral("Update"), QStringLiteral("Upsert")};

  static inline const QString SelectTableName = QStringLiteral("select table name");
  static inline const QString SelectLoadType = QStringLiteral("select load type");
  static inline const QString SelectUpdateKey = QStringLiteral("select update key");
  // A reopened session names a table the catalogue no longer lists (dropped or renamed since).
  static QString TableGone(const QString& schema, const QString& table);
};

// Shows the busy cursor of the controls for a scope.
class TBusyScope {
 public:
  explicit TBusyScope(TTableDestControls& controls) : FControls(controls) { FControls.BeginBusy(); }
  ~TBusyScope() { FControls.EndBusy(); }
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;

 private:
  TTableDestControls& FControls;
};

class TDestSchemaView : public TDataConvertView {
 public:
  // Both borrowed. Hides the schema list where the kind has no schemas, fills it with the
  // dictionary's schemas and selects the default one. Throws the catalogue's errors.
  TDestSchemaView(TTableDestControls& controls, TDBDictionary& dictionary);

  // Selects the item equal to schema; when schema is not empty, none matched and the list has
  // items, the first. Then refreshes the table grid.
  void SelectSchema(const QString& schema);
  QString SchemaText() const;
  void RefreshTableGrid();

 private:
  void UserChangedSchema();

  TTableDestControls& FControls;
  TDBDictionary& FDictionary;
};

class TDestTableView : public TDataConvertView {
 public:
  // All borrowed. Creates the "Create Table" command for the destination, takes the default
  // schema and fills the table list. Throws the catalogue's errors and the class registry's
  // for a kind without a table creator.
  TDestTableView(TTableDestControls& controls, TDBObjectFactory& factory);
  ~TDestTableView() override;

  const QString& Schema() const { return FSchema; }
  TDestTableCreator& TableCreator() { return *FTableCreator; }

  void RefreshTables();
  // Selects the item equal to name (none when absent), then refreshes the update keys.
  void SelectTable(const QString& name);
  // A schema other than the current one: the table list is read for it, keeping the table of
  // the same name when it has one.
  void SchemaChanged(const QString& schema);
  // The table's single-column unique keys first, then its other columns, in table order.
  void RefreshUpdateKeys();
  void SelectLoadType(const QString& loadType);
  void SelectUpdateKey(const QString& name);
  // "btnNewTable": the "Create Table" dialog for the source (an empty proposal without one);
  // true when a table was created, which is then selected.
  bool NewTable();
  void RefreshTablesKeepingSelection();
  void SetSourceOptions(TSourceOptions* options);
  TSourceOptions* SourceOptions() const { return FSourceOptions; }

  // "select table name", "select load type", "select update key", in this order, with the focus
  // on the list named.
  bool Validate() override;

 private:
  void ApplyLoadTypeRule();
  void ShowQuery(bool count);

  TTableDestControls& FControls;
  TDBObjectFactory& FFactory;
  QString FSchema;
  std::unique_ptr<TDestTableCreator> FTableCreator;
  TSourceOptions* FSourceOptions = nullptr;  // not owned
};

class TDestSchemaController : public TDataConvertController {
 public:
  TDestSchemaOptions* SchemaOptions() const;
  TDestSchemaView* SchemaView() const;
  // The destination whose catalogue the view reads; borrowed, set before Init.
  void SetFactory(TDBObjectFactory* factory) { FFactory = factory; }

  void CreateView() override;
  void ModelToView() override;
  void ViewToModel() override;

 private:
  TDBObjectFactory* FFactory = nullptr;  // not owned
};

class TDestTableController : public TDataConvertController {
 public:
  TDestTableOptions* TableOptions() const;
  TDestTableView* TableView() const;
  void SetFactory(TDBObjectFactory* factory) { FFactory = factory; }

  void CreateView() override;
  void ModelToView() override;
  void ViewToModel() override;

  // Kept, and handed to the table creator for its proposal.
  void SetSourceOptions(TSourceOptions* options);
  TSourceOptions* SourceOptions() const { return FSourceOptions; }
  // Selects the table named like the source (its SuggestedDestName) and reports a change when
  // one is then selected.
  void SelectSuggestedTable();
  void SchemaChanged(const QString& schema);

  // Reports a change of the view as the user's.
  void ReportChange() { ViewChanged(); }

 private:
  TDBObjectFactory* FFactory = nullptr;      // not owned
  TSourceOptions* FSourceOptions = nullptr;  // not owned
};

// The controller of the destination options: the schema controller and the table controller, in
// this order, as its sub-controllers, both on the same UI package. A change in either is reported
// as a change of the destination options (which prepare again: the table's columns are read).
class TTableDestController : public TDataConvertController, public TControllerLinks {
 public:
  TTableDestController();
  ~TTableDestController() override;

  // Must be a TTableDestOptions bound to a destination factory (asserted).
  void SetModel(TDataConvertModel* model) override;
  TTableDestOptions* TableDestOptions() const;
  TDestSchemaController& SchemaController() { return *FSchemaController; }
  TDestTableController& TableController() { return *FTableController; }

  void InitUIForSubControllers() override;

  void SetSourceOptions(TSourceOptions* options) { FTableController->SetSourceOptions(options); }
  void SelectSuggestedTable() { FTableController->SelectSuggestedTable(); }
  // The session's source options go to the table creator's proposal.
  void SetSourceSet(TSourceSetOptions* sourceSet) override;
  // A new source proposes its table while none is chosen yet; a chosen table is kept.
  void RefreshForSource() override;
  // A query window on the destination with every row of the chosen table.
  void ShowDestData() override;

 private:
  std::unique_ptr<TDestSchemaController> FSchemaController;
  std::unique_ptr<TDestTableController> FTableController;
};
