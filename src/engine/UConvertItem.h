#pragma once
// The unit one conversion run converts: one source (through its source options) into one
// destination (through its destination options), under the session's row-selection and misc
// options. The session owns the four options objects and hands them over before every run; the
// item owns its bad-rows file creator and the row-window reader it makes. The conversion loop asks
// the item to prepare itself, takes reader, writer and bad-rows file creator from it, and calls it
// again once the reader is open.
//
// Runs over several items share one writer. It is prepared and begun by the first item that gets
// that far, and ended once by the session executor after the item loop (FinishSharedWriter), so a
// first file that fails early, a last file that fails or a stop request never leave the records of
// the run uncommitted.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "engine/UBadFileCreator.h"

class TConvertMiscOptions;
class TConvertRowsSelectOptions;
class TDataReader;
class TDataWriter;
class TDestOptions;
class TPartRowDataReader;
class TReadAheadDataReader;
class TSourceOptions;

class TConvertItem {
 public:
  TConvertItem();
  TConvertItem(const TConvertItem&) = delete;
  TConvertItem& operator=(const TConvertItem&) = delete;
  virtual ~TConvertItem();

  // The parts of the next run (not owned).
  void SetOptions(TSourceOptions* source, TDestOptions* dest, TConvertRowsSelectOptions* rowsSelect,
                  TConvertMiscOptions* misc);
  void SetMultiItem(bool multiItem) { FMultiItem = multiItem; }

  // Prepares source and destination for a run and obtains reader and writer (each step logged
  // at debug level under its name). Throws when the item cannot run; nothing was written then.
  virtual void Prepare();
  // Binds the bad-rows file to the open reader and checks the column counts; throws
  // "ReadColumnCount: %d > WriteColumnCount: %d, SourceOptions.SelectedColumnCount: %d,
  // SourceOptions.OriginColumnCount: %d. " when the writer has fewer fields than the reader columns.
  virtual void DoAfterDataReaderOpen();
  virtual TDataReader* DataReader() const { return FDataReader; }
  virtual TDataWriter* DataWriter() const { return FDataWriter; }
  // Failed records allowed before the run stops; 0 or less: no limit. 50 without misc options.
  virtual int ErrorsToAllow() const;
  // Whether the item is converted at all (false for a structure-only destination).
  virtual bool NeedConvert() const;
  virtual bool IsMultiItem() const { return FMultiItem; }

  // Whether the converter still has to begin the writer (BeforeWork) in this session run.
  bool NeedsWriterBegin() const { return !IsMultiItem() || !FSharedWriterBegun; }
  void SetWriterBegun();
  // Whether the converter ends the writer (AfterWork) itself; in a multi-item run the executor does.
  bool EndsWriterAfterRun() const { return !IsMultiItem(); }
  // Called by the executor before and after the item loop of a session run. Finish ends a begun
  // shared writer (AfterWork) and throws what that throws.
  void StartSessionRun();
  void FinishSharedWriter();

  TBadFileCreator* BadFileCreator() const { return FBadFileCreator.get(); }

 protected:
  TDataReader* FDataReader = nullptr;  // the source options' reader, FRowWindow over it, FReadAhead over either
  TDataWriter* FDataWriter = nullptr;  // the destination options' writer

 private:
  void ApplyRowWindow();

  TSourceOptions* FSourceOptions = nullptr;               // not owned
  TDestOptions* FDestOptions = nullptr;                   // not owned
  TConvertRowsSelectOptions* FRowsSelect = nullptr;       // not owned
  TConvertMiscOptions* FMisc = nullptr;                   // not owned
  bool FMultiItem = false;
  bool FSharedWriterBegun = false;
  TDataWriter* FSharedWriter = nullptr;                    // the writer begun in this session run
  std::unique_ptr<TBadFileCreator> FBadFileCreator;
  std::unique_ptr<TPartRowDataReader> FRowWindow;
  std::unique_ptr<TReadAheadDataReader> FReadAhead;  // over FRowWindow or the source's reader
};
