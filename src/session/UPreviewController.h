#pragma once
// The preview of the summary step: the first rows of the source as they will be written, one
// column per destination field of the map, headed by the field's name. Built from the source
// options' sample rows (the first ten records) and the destination field list; into an existing
// table the values pass through the loads' converter, for which the table's columns are read.

#include <QList>
#include <QString>
#include <QStringList>

#include "model/UControllerLinks.h"
#include "model/UDataConvertController.h"

class TDestOptions;
class TSourceOptions;

// The preview grid, implemented by the step's UI package.
class TPreviewControls {
 public:
  virtual ~TPreviewControls() = default;
  // headers[i] heads column i; each row has one text per header.
  virtual void SetPreview(const QStringList& headers, const QList<QStringList>& rows) = 0;
};

class TNullPreviewController : public TDataConvertController, public TControllerLinks {
 public:
  // Both borrowed; the session's.
  void SetOptions(TSourceOptions* source, TDestOptions* dest) {
    FSource = source;
    FDest = dest;
  }

 protected:
  TSourceOptions* FSource = nullptr;  // not owned
  TDestOptions* FDest = nullptr;      // not owned
};

class TGridPreviewController : public TNullPreviewController {
 public:
  void CreateView() override;
  void ModelToView() override { Refresh(); }
  void RefreshForSource() override { Refresh(); }
  void RefreshForTable() override { Refresh(); }

  // Headers: "<source column> -> <destination field>" for each selected source column (all
  // columns when none is selected; the field is the one at the same place of the field list, or
  // the source column's name when the list is shorter). Rows: the selected sample values, as
  // written into an existing table ("Refused: <reason>" for a value the load would refuse).
  void Refresh();
  static void BuildPreview(const TSourceOptions& source, const TDestOptions* dest, QStringList* headers,
                           QList<QStringList>* rows);

 private:
  TPreviewControls* FControls = nullptr;  // not owned
};
