#pragma once
// Source options of a file: the data file's path, the URL it is downloaded from (empty for a local
// file) and the two flags for the reader's "FileName" column.
//
// Keys (after those of TSourceOptions, in this order):
//   SourceFile  path of the data file; when empty, the older key "DataFile" is read instead
//   SourceUrl   where the data file is downloaded from; empty for a local file
//
// Download on load: when SourceUrl is set and the feedback fetches sources again (an unattended
// run, the command line), or the file does not exist, the file is downloaded from SourceUrl to
// SourceFile. The "cmdline" log gets, at
// info level, "Start download", "From <url>", "To <file>" and, after the transfer, "End download".

#include <QString>

#include "model/USourceOptions.h"

class TFileSourceOptions : public TSourceOptions {
 public:
  QString SourceFile;
  QString SourceUrl;
  bool AddFileNameColumn = false;   // handed to the reader; set by a folder source set
  bool FileNameWithoutExt = false;  // handed to the reader; set by a folder source set

  void SaveToIni(TIniFile& ini, const QString& section) const override;
  // Throws "Download exception: <message>" when the download fails, and what TSourceOptions throws.
  void LoadFromIni(const TIniFile& ini, const QString& section) override;
  // For a single-file source: the same URL when either has one, otherwise the same file; then the
  // TSourceOptions comparison. For files of a folder set only the TSourceOptions comparison.
  bool IsSameAs(const TDataConvertModel& other) const override;

  // Hands the two flags to the reader.
  void ConfigDataReader() override;
  // Does nothing: a folder set keeps one selection for files whose columns differ.
  void ValidateSelection() override {}
  // Selects every column, names them in TableStruct and infers their types from SampleRows.
  void DetectFieldTypes() override;
  // SourceUrl when set, otherwise SourceFile.
  QString GetLocation() const override;
  // The file name of SourceFile without folder.
  QString GetItemDisplayName() const override;
  void SetSourceItem(const QString& item) override { SetSourceFile(item); }
  // "url" sets SourceUrl.
  void SetParameter(const QString& name, const QString& value) override;
  // "url": SourceUrl; "datafile": SourceFile.
  QString GetParameter(const QString& name) const override;

  virtual QString GetSourceFile() const { return SourceFile; }
  // SourceFile := path; ItemName := its file name without folder and with the first occurrence of
  // its extension removed; SuggestedDestName := ItemName.
  virtual void SetSourceFile(const QString& path);

  // Downloads SourceUrl to SourceFile with the log lines above. Throws "Download exception: <message>".
  void DownloadSource();
};
