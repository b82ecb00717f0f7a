#pragma once
// The folder of an N To 1 session: which folder, which file mask, whether sub-folders count, and
// where successfully imported files are moved. TFolderScanner lists the files.
//
// Keys (in this order): DataFolder, Recursive ("1"/"0"), Filter (when missing or empty, the older
// key "Ext": "json" gives "*.json", "all" or empty "*.*"), MoveFiles ("1"/"0"), MoveToFolder.

#include <QSet>
#include <QString>
#include <QStringList>

#include "model/UDataConvertModel.h"

class TSourceOptions;

// Lists the plain files of a folder that match one mask, files of a folder before those of its
// sub-folders, each folder in name order (letter case ignored), so runs are repeatable whatever
// order the file system keeps. The mask's extension must match exactly, letter case included
// ("*.json" takes a.json but not b.JSON or c.jsonl); names holding "DS_Store" are never listed.
class TFolderScanner {
 public:
  void Reset();
  // Throws EInOutError when a listed file cannot be opened for its size test.
  void Scan();

  QString Folder;          // ends with "/"
  QString Mask = QStringLiteral("*.*");
  bool Recursive = false;

  int Count = 0;
  QStringList Files;       // full paths
  QString SampleFile;      // the first listed file with content; empty when there is none

 private:
  void ScanFolder(const QString& folder);
  // The folders entered by this scan, as their real paths: a link to a folder is followed, but
  // a folder reached again (a link to a parent, two links to one folder) is not listed again:
  // its files would be imported twice, or the scan never end.
  QSet<QString> FEntered;
};

// Where the items of a source set come from.
class TSourceSetChoiceOptions : public TDataConvertModel {
 public:
  virtual QString GetRelativeName(const QString& fullName) const { return fullName; }
  virtual QString GetFullName(const QString& name) const { return name; }
  virtual QString GetSampleFile() const = 0;
  virtual int FileCount() const = 0;
  // Makes item index the source options' current item.
  virtual void ConfigSourceOptions(TSourceOptions& sourceOptions, int index) const = 0;
  virtual int IndexOfFile(const QString& name) const = 0;
  virtual QStringList RelativeNames() const = 0;
  virtual QString GetDataFolder() const = 0;
  virtual QString GetShortName(const QString& name) const { return name; }
  // Answers one text per file that could not be moved.
  virtual QStringList MoveFiles(const QStringList& files) const {
    Q_UNUSED(files);
    return {};
  }
};

class TFolderChoiceOptions : public TSourceSetChoiceOptions {
 public:
  QString DataFolder;        // as entered, normally without a trailing "/"
  bool Recursive = false;
  QString Filter = QStringLiteral("*.*");
  bool MoveFilesEnabled = false;  // key MoveFiles
  QString MoveToFolder;
  bool FileNameAsColumn = false;  // not saved: set by the folder step
  bool WithoutExt = false;        // not saved

  void SaveToIni(TIniFile& ini, const QString& section) const override;
  void LoadFromIni(const TIniFile& ini, const QString& section) override;
  // DataFolder, Filter and Recursive only: moving files is no part of what the session reads.
  bool IsSameAs(const TDataConvertModel& other) const override;
  // Scans the folder. A folder that does not exist, or none named (empty), gives no files.
  void Prepare() override;

  // The text after DataFolder (leading "/" removed) when the name holds it; otherwise the name.
  QString GetRelativeName(const QString& fullName) const override;
  // The name when it holds DataFolder; otherwise DataFolder + "/" + the name without leading "/".
  QString GetFullName(const QString& name) const override;
  QString GetSampleFile() const override { return FScanner.SampleFile; }
  int FileCount() const override { return FScanner.Count; }
  // Hands over the two column flags and makes the index-th scanned file the source item.
  void ConfigSourceOptions(TSourceOptions& sourceOptions, int index) const override;
  int IndexOfFile(const QString& name) const override;
  QStringList RelativeNames() const override { return FRelativeNames; }
  QString GetDataFolder() const override { return DataFolder; }
  // The relative name without leading "/" and without the first occurrence of its extension.
  QString GetShortName(const QString& name) const override;
  // With MoveFilesEnabled: each file to MoveToFolder, logged at debug level as "Move file <old> to <new>".
  // A file that cannot be moved (one of that name is already there, say) stays where it is, and
  // the answer says so: "Cannot move file \"<old>\" to \"<new>\": <reason>". A file imported and
  // left in the data folder would be imported again by the next run, so the caller must tell.
  QStringList MoveFiles(const QStringList& files) const override;

  const TFolderScanner& Scanner() const { return FScanner; }

 private:
  TFolderScanner FScanner;
  QStringList FRelativeNames;
};
