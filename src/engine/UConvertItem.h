#pragma once
// The unit one conversion run converts: one source into one destination. The conversion loop
// asks the item to prepare itself, takes the reader, the writer and the bad-rows file creator from
// it, and calls it again once the reader is open. The item owns its bad-rows file creator; reader
// and writer belong to its options.

#include <memory>

#include "engine/UBadFileCreator.h"

class TDataReader;
class TDataWriter;

class TConvertItem {
 public:
  TConvertItem() : FBadFileCreator(std::make_unique<TBadFileCreator>()) {}
  TConvertItem(const TConvertItem&) = delete;
  TConvertItem& operator=(const TConvertItem&) = delete;
  virtual ~TConvertItem() = default;

  // Prepares source and destination for a run and obtains reader and writer. Throws when the
  // item cannot run; nothing has been written then.
  virtual void Prepare() = 0;
  // Binds the bad-rows file to the open reader and checks the column counts; throws on a mismatch.
  virtual void DoAfterDataReaderOpen() = 0;
  virtual TDataReader* DataReader() const = 0;
  virtual TDataWriter* DataWriter() const = 0;
  // Failed records allowed before the run stops; 0 or less: no limit.
  virtual int ErrorsToAllow() const = 0;
  // Whether the item is converted at all.
  virtual bool NeedConvert() const { return true; }
  // The destination's flags for runs over several items sharing one writer: BeforeWork belongs
  // to the first item, AfterWork to the last.
  virtual bool IsMultiItem() const { return false; }
  virtual bool IsFirstItem() const { return true; }
  virtual bool IsLastItem() const { return true; }

  TBadFileCreator* BadFileCreator() const { return FBadFileCreator.get(); }

 private:
  std::unique_ptr<TBadFileCreator> FBadFileCreator;
};
