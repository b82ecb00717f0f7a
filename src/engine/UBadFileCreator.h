#pragma once
// The bad-rows file of one convert item: records the writer rejected, copied as the reader
// delivered them, into a UTF-8 file (with byte order mark) beside the source, named by the
// reader's BadFileName. The file is made when the first bad record arrives; a run without bad
// records deletes any file of that name. When the source's folder cannot be written to, the file
// goes to the folder "Quillmarrow" of the user's documents. Nothing here ever stops a conversion:
// failures are logged at debug level and the run goes on.

#include <QString>
#include <memory>

class TDataReader;
class TTxtWriter;

class TBadFileCreator {
 public:
  TBadFileCreator();
  ~TBadFileCreator();

  // Takes the reader's bad-rows file name, column names and whether it has names. The reader is
  // borrowed for the run.
  void Init(TDataReader* reader);
  // Called at the start of every run.
  void StartCreate() { FHasRows = false; }
  // Appends the reader's current record.
  void WriteBadRow();
  // Closes the file; deletes it when this run wrote no row.
  void Finish();

  bool HasBadRows() const { return FHasRows; }
  const QString& FileName() const { return FFileName; }

 private:
  void OpenFile();

  QString FFileName;
  bool FHasRows = false;
  bool FOpened = false;
  TDataReader* FReader = nullptr;  // not owned
  int FColumnCount = 0;
  std::unique_ptr<TTxtWriter> FWriter;
};
