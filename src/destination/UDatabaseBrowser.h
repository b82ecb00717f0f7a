#pragma once
// The logic of the database browser: what the tree of the destination database shows, read from
// the catalogue when a node is opened (the schemas of a kind with schemas, each with a "Tables"
// and a "Views" folder; a kind without schemas shows the two folders at the top; the columns of a
// table or view), and the commands on a table or view: its structure, the statements that show
// its rows, its row count, dropping it, and creating a new table. The tree's widgets
// (ui/UDatabaseTree) only show the nodes and pass the user's commands on.
//
//   TDatabaseBrowser browser;
//   browser.SetFactory(factory);                       // borrowed; null after logoff
//   for (const TBrowserNode& node : browser.TopNodes()) ...
//   browser.Children(tablesFolder);                    // the tables, one catalogue query
//
// Names are used exactly as the catalogue lists them and quoted by the kind's helper, so a name
// holding quotes, blanks (even at either end) or semicolons reaches the right table. Catalogue
// and statement errors propagate as the access layer raises them; FailureMessage turns one into
// the text the user sees, saying so when the connection itself was lost.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TDBObjectFactory;
class TDBDictionary;
class TDBHelper;
class TDestTableCreator;

enum TBrowserNodeKind : quint8 { bnSchema, bnTables, bnViews, bnTable, bnView, bnColumn };

// The texts of the browser, kept here once.
struct TDatabaseBrowserTexts {
  static inline const QString TablesFolder = QStringLiteral("Tables");
  static inline const QString ViewsFolder = QStringLiteral("Views");
  // The name the create-table dialog proposes; "_2", "_3", ... when the schema has it already.
  static inline const QString NewTableName = QStringLiteral("new_table");
  // The one column of that proposal, of the kind's integer type.
  static inline const QString NewTableColumn = QStringLiteral("id");
};

// One node of the tree.
struct TBrowserNode {
  TBrowserNode() = default;
  TBrowserNode(TBrowserNodeKind kind, QString schema, QString name, QString table = QString())
      : Kind(kind), Schema(std::move(schema)), Name(std::move(name)), Table(std::move(table)) {}

  TBrowserNodeKind Kind = bnSchema;
  QString Schema;           // the schema it lies in (bnSchema: its own name); empty without schemas
  QString Name;             // the schema, table, view or column name; the caption of a folder
  QString Table;            // bnColumn: its table or view
  QString TypeText;         // bnColumn: the catalogue's SQL type text
  bool NotNull = false;     // bnColumn
  bool PrimaryKey = false;  // bnColumn
  bool OfView = false;      // bnColumn: its relation is a view

  // A table or a view.
  bool IsRelation() const { return Kind == bnTable || Kind == bnView; }
  // Whether the node has children to read (columns have none).
  bool CanExpand() const { return Kind != bnColumn; }
  // Tells the node from every other node of the same database, across refreshes.
  QString Key() const;
};

// A table or view as the structure window lists it.
struct TTableStructure {
  struct TColumn {
    QString Name;
    QString TypeText;
    bool Nullable = true;
    bool PrimaryKey = false;
    bool AutoInc = false;  // identity, serial or rowid alias
    QString DefaultValue;
  };
  struct TIndex {
    QString Name;
    QStringList Columns;  // in key order
    bool Unique = false;
    bool PrimaryKey = false;  // the primary key, listed first (named after it when it has no name)
  };

  QString Schema;
  QString Name;
  bool IsView = false;
  QString QualifiedName;  // quoted, as statements name it
  QList<TColumn> Columns;
  QList<TIndex> Indexes;
};

class TDatabaseBrowser {
 public:
  // "View First Rows" shows this many rows.
  static constexpr int FirstRowCount = 1000;

  TDatabaseBrowser();
  ~TDatabaseBrowser();

  // Borrowed; null when logged off.
  void SetFactory(TDBObjectFactory* factory) { FFactory = factory; }
  TDBObjectFactory* Factory() const { return FFactory; }
  // A factory whose connection is open.
  bool IsLoggedOn() const;
  bool SupportsSchemas() const;

  // The schemas, or without schemas the two folders. Throws what the catalogue throws.
  QList<TBrowserNode> TopNodes() const;
  // A schema: its two folders (no query). A folder: its tables or views. A table or view: its
  // columns in catalogue order. A column: none. Throws what the catalogue throws.
  QList<TBrowserNode> Children(const TBrowserNode& node) const;
  // The schema a first look opens ("dbo", "public"); empty without schemas.
  QString DefaultSchema() const;
  // The path from the top to the node: the schema (with schemas) and the folder of a table or
  // view, the table or view of a column, then the node itself.
  QList<TBrowserNode> PathTo(const TBrowserNode& node) const;
  // The node of a table (or view) in the tree.
  TBrowserNode RelationNode(const QString& schema, const QString& name, bool isView) const;

  // The schema the create-table dialog proposes first: the browser's current one.
  void SetCurrentSchema(const QString& schema) const;

  // Statements on a table or view, its name quoted by the kind's helper.
  QString QualifiedName(const QString& schema, const QString& name) const;
  // "select * from " + name.
  QString SelectSql(const QString& schema, const QString& name) const;
  // The select limited to FirstRowCount rows in the kind's syntax.
  QString FirstRowsSql(const QString& schema, const QString& name) const;
  // "select count(1) from " + name.
  QString CountSql(const QString& schema, const QString& name) const;
  // "drop table " + name.
  QString DropTableSql(const QString& schema, const QString& name) const;

  // Runs CountSql. Throws the server's error.
  qint64 RowCount(const QString& schema, const QString& name) const;
  // Runs DropTableSql. Throws the server's error.
  void DropTable(const QString& schema, const QString& name) const;
  // Columns, primary key and indexes from the catalogue. Throws what the catalogue throws.
  TTableStructure Structure(const QString& schema, const QString& name, bool isView) const;

  // A creator of a new table without a source: the proposal is a table named
  // TDatabaseBrowserTexts::NewTableName (made unique within the schema) with one column "id" of
  // the kind's integer type, to be created in the schema (the dialog's schema list starts on it).
  // The caller gives it the dialog's widgets and shows it (Command().ShowForFieldTypes()).
  // Throws what the catalogue throws.
  std::unique_ptr<TDestTableCreator> NewTableCreator(const QString& schema) const;

  // Whether the connection still answers the kind's test statement.
  bool ConnectionAlive() const;
  // The text for an error of what the browser was doing ("Could not read the tables of ..."):
  // when the connection no longer answers, a text that says it was lost and that the tree keeps
  // what it showed; otherwise doing + ":" + the error. Both end with the error's text.
  QString FailureMessage(const QString& doing, const QString& error) const;
  // What reading the node's children is called in a message: "Could not read the tables of
  // schema \"sales\"".
  QString ReadingText(const TBrowserNode* node) const;
  // "table \"sales\".\"orders\"" or "view ...", for messages.
  QString RelationText(const QString& schema, const QString& name, bool isView) const;

 private:
  TDBDictionary* Dictionary() const;
  const TDBHelper* Helper() const;
  QList<TBrowserNode> RelationNodes(const TBrowserNode& folder) const;
  QList<TBrowserNode> ColumnNodes(const TBrowserNode& relation) const;

  TDBObjectFactory* FFactory = nullptr;  // not owned
};
