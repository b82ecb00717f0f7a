#pragma once
// The column map of a session's target step: which source columns are read, in which order, and
// which destination field each one feeds. The controller holds the rules; the view is the small
// surface the wizard's grid implements (and tests implement in memory). Neither owns the options:
// the session does.

#include <QList>
#include <QString>
#include <QStringList>

class TSourceOptions;
class TDestOptions;

// One grid row: one source column.
struct TFieldMapRow {
  bool Include = true;
  QString FileColumn;  // the source column's name
  QString TableField;  // the destination column fed by it; empty for none
  QString Format;      // date/number format; empty for none
  QString NullIf;      // a value written as null

  bool operator==(const TFieldMapRow&) const = default;
};

// The grid access. Rows are numbered from 0 in source column order.
class TFieldMapView {
 public:
  virtual ~TFieldMapView();

  virtual int RowCount() const = 0;
  virtual TFieldMapRow Row(int i) const = 0;
  virtual void SetRow(int i, const TFieldMapRow& row) = 0;
  // Replaces every row.
  virtual void SetRows(const QList<TFieldMapRow>& rows) = 0;

  // Shows a validation message to the user (a message box in the window).
  virtual void ShowMessage(const QString& text) = 0;
  // Puts the focus on the grid.
  virtual void FocusGrid() = 0;
  // Selects row i and makes it visible.
  virtual void SelectRow(int i) = 0;
};

class TFieldMapController {
 public:
  TFieldMapController() = default;
  TFieldMapController(const TFieldMapController&) = delete;
  TFieldMapController& operator=(const TFieldMapController&) = delete;
  virtual ~TFieldMapController();

  // All three are borrowed and must be set before any other call; the view may be replaced.
  void SetSourceOptions(TSourceOptions* options) { FSourceOptions = options; }
  void SetDestOptions(TDestOptions* options) { FDestOptions = options; }
  virtual void SetView(TFieldMapView* view) { FView = view; }
  TSourceOptions* SourceOptions() const { return FSourceOptions; }
  TDestOptions* DestOptions() const { return FDestOptions; }
  TFieldMapView* View() const { return FView; }

  // The source changed (another file, data item or sub-level).
  virtual void RefreshForSource() = 0;
  // The destination table changed.
  virtual void RefreshForTable() = 0;
  // Session options into the grid.
  virtual void LoadMap() = 0;
  // The grid into the session options.
  virtual void SaveMap() = 0;
  // True when the step may be left; otherwise a message was shown.
  virtual bool Validate() = 0;

 protected:
  void AssertReady() const { Q_ASSERT(FSourceOptions && FDestOptions && FView); }

  TSourceOptions* FSourceOptions = nullptr;  // not owned
  TDestOptions* FDestOptions = nullptr;      // not owned
  TFieldMapView* FView = nullptr;            // not owned
};
