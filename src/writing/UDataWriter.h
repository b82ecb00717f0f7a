#pragma once
// The row destination contract. Writers are positional: the value of reader column i goes to
// destination field i of FieldNames. Calling order: BeforeWork once; per record StartRecord,
// SetValue for every field index from 0 in order, Write; AfterWork once. In a run over several
// items one writer serves them all: BeforeWork belongs to the first item, AfterWork to the last.

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/UObject.h"
#include "platform/UChildRows.h"

class TConnection;
class TDBTableStruct;
class TTableStruct;
using TSampleRows = QList<QStringList>;

// A record a writer passed as written that the destination did not keep in the end. Number is the
// writer's record number: how many Writes had succeeded before it in this run (0-based).
enum class TLostKind : quint8 {
  RolledBack,  // the server rolled its transaction back and writing it again failed
  Refused,     // held for a batch, then refused on its own: as if its Write had failed
  Unwritten    // held for a batch and never written: the run reached its error limit before it
};
struct TLostRecord {
  int Number;
  QString Reason;  // for Refused the message its Write would have thrown
  TLostKind Kind = TLostKind::RolledBack;
  QString LogLine;  // Refused: an error line its Write would have logged first; empty: none
};

class TDataWriter : public TObject {
 public:
  virtual QStringList FieldNames() const = 0;
  virtual void BeforeWork() {}
  virtual void AfterWork() {}
  virtual void StartRecord() {}
  virtual void SetValue(int index, const QString& value) {
    Q_UNUSED(index);
    Q_UNUSED(value);
  }
  virtual void Write() {}
  virtual QString Description() const { return QString(); }
  virtual bool NeedInitBySourceTableStruct() const { return true; }
  virtual void InitBySourceTableStruct(const TTableStruct& source) { Q_UNUSED(source); }
  virtual bool NeedReadSourceSample() const { return false; }
  virtual void ReadSourceSample(const TSampleRows& samples) { Q_UNUSED(samples); }
  // Whether the writer writes the rows of child tables with each record (see TDataReader's
  // ChildTables). A reader with child tables is refused by a writer that does not: their rows
  // would be lost.
  virtual bool WritesChildTables() const { return false; }
  // The reader's child tables, before BeforeWork; the rows of the current record, before Write
  // (throws the conversion failure of a value, the record then fails).
  virtual void SetChildTables(const QList<TChildTable>& tables) { Q_UNUSED(tables); }
  virtual void SetChildRows(const TChildRows& rows) { Q_UNUSED(rows); }

  // Records that succeeded in Write so far in this run (BeforeWork starts again at 0).
  virtual int WrittenRecordCount() const { return 0; }
  // Records below this writer record number are kept for good (committed); nothing before it can
  // be lost any more. Writers without transactions keep every record at once.
  virtual int KeptRecordCount() const { return WrittenRecordCount(); }
  // The records found lost since the last call (then forgotten): the caller reports and files them.
  virtual QList<TLostRecord> TakeLostRecords() { return {}; }
  // Commits what was written so far; writing goes on in a new transaction. A run over several
  // items ends each item so, so that its records are kept or found lost while it is current.
  virtual void CommitWork() {}
  // Writers that send records in batches hold the last records a Write accepted until the batch
  // goes; the server's verdict on each comes later, through TakeLostRecords. HeldRecordCount
  // tells how many are held; SendHeldRecords sends them now, so that a record's failure can be
  // reported after the verdicts on the records before it. Writers that send every record at once
  // hold none (SendsInBatches false).
  virtual bool SendsInBatches() const { return false; }
  virtual int HeldRecordCount() const { return 0; }
  virtual void SendHeldRecords() {}
  // How many more failed records stop the run (0: no limit). A batch written again record by
  // record stops there, and its records after that failure come back as Unwritten.
  virtual void SetFailuresToStop(int count) { Q_UNUSED(count); }

  // The number of FieldNames, compared with the reader's column count.
  int WriteColumnCount() const { return static_cast<int>(FieldNames().size()); }
  // "DataWriter class <class>" CR LF " Desc: " + Description.
  QString DebugInfo() const;
};

// A writer into a database table. The class of a kind is found by name through the class
// registry ("U" + kind + "Writer.T" + kind + "Writer") and bound to the destination connection.
class TDBWriter : public TDataWriter {
 public:
  virtual void SetConnection(TConnection* connection) { FConnection = connection; }
  TConnection* Connection() const { return FConnection; }
  // The destination structure (not owned); its FieldNames are the writer's.
  virtual void SetTableStruct(TDBTableStruct* tableStruct) { FTableStruct = tableStruct; }
  TDBTableStruct* TableStruct() const { return FTableStruct; }

  QStringList FieldNames() const override;
  bool NeedInitBySourceTableStruct() const override { return false; }
  // True when some per-field date format is "auto detect" (any case).
  bool NeedReadSourceSample() const override;
  // Replaces every "auto detect" format by the one detected in the field's sample column. Throws
  // "TTableStruct.ReadSourceSample, FieldName: ..." when the samples have too few columns.
  void ReadSourceSample(const TSampleRows& samples) override;

 private:
  TConnection* FConnection = nullptr;       // not owned
  TDBTableStruct* FTableStruct = nullptr;   // not owned
};
