#pragma once
// The bad-rows file of one convert item: the records that did not reach the table, into a UTF-8
// file (with byte order mark) beside the source, named by the reader's BadFileName. The file is
// made when the first bad record arrives; a run without bad records deletes any file of that
// name. When the source's folder cannot be written to, the file goes to the folder "Quillmarrow"
// of the user's documents. Nothing here ever stops a conversion: failures are logged at debug
// level, counted for the run to report, and the run goes on. The file is written through, a record
// at a time, so that a full disk leaves it with whole records and fails the record that did not fit.
//
// What a line holds depends on the reader. A reader whose records have a source text of their own
// (a JSON record) gets each bad record's text exactly as the source had it, one record after the
// other with no header: the file is then itself a source that loads those records again, and no
// value is cut, escaped away or changed on the way (a line break, a NUL, a lone surrogate written
// as \ud800 in the source). Other readers get a header of quoted column names and one line of
// quoted values per record, line breaks inside values replaced.

#include <QString>
#include <memory>

class TDataReader;
class TTxtWriter;
struct TRecordCopy;

class TBadFileCreator {
 public:
  TBadFileCreator();
  ~TBadFileCreator();

  // Takes the reader's bad-rows file name, column names and whether it has names. The reader is
  // borrowed for the run.
  void Init(TDataReader* reader);
  // Called at the start of every run.
  void StartCreate() {
    FHasRows = false;
    FMissedRows = 0;
    FMissReason.clear();
  }
  // Appends the reader's current record.
  void WriteBadRow();
  // Appends a record copied earlier from the reader (which must still be open).
  void WriteRecord(const TRecordCopy& record);
  // Closes the file; deletes it when this run wrote no row.
  void Finish();

  bool HasBadRows() const { return FHasRows; }
  const QString& FileName() const { return FFileName; }
  // The records of this run that could not be written to the file (a full disk), and why the
  // first of them could not: the run reports them, as the file does not hold them.
  int MissedRows() const { return FMissedRows; }
  const QString& MissReason() const { return FMissReason; }

 private:
  void OpenFile();
  void Missed(const QString& what, const std::exception& error);

  QString FFileName;
  bool FHasRows = false;
  bool FOpened = false;
  int FMissedRows = 0;
  QString FMissReason;
  TDataReader* FReader = nullptr;  // not owned
  int FColumnCount = 0;
  bool FRecordTexts = false;       // the reader's records have source texts
  std::unique_ptr<TTxtWriter> FWriter;
};
