#pragma once
// The rows of a query window's result for its grid. The model holds only the rows fetched so far
// and asks for the next ones when the grid scrolls near its end (canFetchMore/fetchMore); they
// arrive later, from the runner's thread, through AddRows. So a result of a million rows shows at
// once and costs the memory of what the user scrolled through.

#include <QAbstractTableModel>
#include <functional>
#include <vector>

#include "access/UUniScriptRunner.h"

class TSqlResultModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Asks for count more rows; the answer comes through AddRows.
  using TFetcher = std::function<void(int count)>;
  // Rows asked for at a time.
  static constexpr int FetchRows = 256;

  explicit TSqlResultModel(TFetcher fetcher, QObject* parent = nullptr);

  // A new result with these columns and no rows yet.
  void SetColumns(const std::vector<TField>& columns);
  // No result.
  void Clear();
  // Rows of the result; atEnd: there are no more.
  void AddRows(const TResultRows& rows, bool atEnd);
  // While a run goes on the runner is busy: no fetch is asked for.
  void SetFetchAllowed(bool allowed) { FFetchAllowed = allowed; }

  bool HasResult() const { return !FColumns.empty(); }
  bool AtEnd() const { return FAtEnd; }
  bool Fetching() const { return FFetching; }
  // The rows fetched so far.
  int FetchedRows() const { return static_cast<int>(FRows.size()); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // A value as the grid shows it: NULL as "NULL", binary data in hex, one line of text.
  static QString DisplayText(const QVariant& value);

 private:
  TFetcher FFetcher;
  std::vector<TField> FColumns;
  TResultRows FRows;
  bool FAtEnd = true;
  bool FFetching = false;
  bool FFetchAllowed = true;
};
