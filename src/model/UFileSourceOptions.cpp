/*
 * Holds the path and URL of a file source and saves them after the TSourceOptions keys.
 * LoadFromIni sets the path through SetSourceFile, which also derives ItemName and
 * SuggestedDestName, and then decides whether to fetch the file. The two reader flags and the
 * column detection go to the TFileReader and TableStruct that TSourceOptions provides.
 */
#include "model/UFileSourceOptions.h"

#include <QFileInfo>

#include "model/UConvertFeedback.h"
#include "model/UFileDownloader.h"
#include "platform/UException.h"
#include "platform/UIniFile.h"
#include "platform/ULogger.h"
#include "reading/UFileReader.h"
#include "typing/UTableStruct.h"

namespace {

const QString SourceFileKey = QStringLiteral("SourceFile");
const QString DataFileKey = QStringLiteral("DataFile");
const QString SourceUrlKey = QStringLiteral("SourceUrl");

}  // namespace

void TFileSourceOptions::SaveToIni(TIniFile& ini, const QString& section) const {
  TSourceOptions::SaveToIni(ini, section);
  ini.WriteString(section, SourceFileKey, SourceFile);
  ini.WriteString(section, SourceUrlKey, SourceUrl);
}

void TFileSourceOptions::LoadFromIni(const TIniFile& ini, const QString& section) {
  TSourceOptions::LoadFromIni(ini, section);
  QString file = ini.ReadString(section, SourceFileKey);
  if (file.isEmpty()) file = ini.ReadString(section, DataFileKey);
  SetSourceFile(file);
  SourceUrl = ini.ReadString(section, SourceUrlKey);
  // A command-line run always fetches the current data; the window keeps a copy it already has.
  const bool fetchAgain = !Feedback() || Feedback()->FetchesSourceAgain();
  // A missing local copy is fetched whatever the feedback says, such as a window session whose
  // downloaded file was deleted.
  if (!SourceUrl.isEmpty() && (fetchAgain || !QFileInfo::exists(SourceFile))) DownloadSource();
}

void TFileSourceOptions::DownloadSource() {
  TLogger& log = TLog::GetLogger(QStringLiteral("cmdline"));
  log.Info(QStringLiteral("Start download"));
  log.Info(QStringLiteral("From ") + SourceUrl);
  log.Info(QStringLiteral("To ") + SourceFile);
  // The failure is caught so that "End download" is logged for a failed transfer too; it is thrown
  // again after that line, with the prefix.
  bool failed = false;
  QString failure;
  try {
    TFileDownloader::Download(SourceUrl, SourceFile);
  } catch (const Exception& error) {
    failed = true;
    failure = error.Message();
  }
  log.Info(QStringLiteral("End download"));
  if (failed) throw Exception(QStringLiteral("Download exception: ") + failure);
}

bool TFileSourceOptions::IsSameAs(const TDataConvertModel& other) const {
  const auto* options = dynamic_cast<const TFileSourceOptions*>(&other);
  if (!options) return false;
  if (SetType != SetType1To1) return TSourceOptions::IsSameAs(other);
  // Either side having a URL makes the URL the source; comparing files then would call a local
  // source and a downloaded one the same.
  if (!SourceUrl.isEmpty() || !options->SourceUrl.isEmpty()) {
    if (SourceUrl != options->SourceUrl) return false;
  } else if (SourceFile != options->SourceFile) {
    return false;
  }
  return TSourceOptions::IsSameAs(other);
}

void TFileSourceOptions::ConfigDataReader() {
  // A reader of any other class gets no flags, and the call does nothing.
  if (auto* reader = dynamic_cast<TFileReader*>(Reader())) {
    reader->AddFileNameColumn = AddFileNameColumn;
    reader->FileNameWithoutExt = FileNameWithoutExt;
  }
}

void TFileSourceOptions::DetectFieldTypes() {
  SelectAllColumns();
  // The column names are given to TableStruct before the sample rows are read for their types.
  TableStruct()->SetFieldNames(OriginColumns);
  TableStruct()->ReadSourceSampleForFieldTypes(SampleRows);
}

QString TFileSourceOptions::GetLocation() const { return SourceUrl.isEmpty() ? SourceFile : SourceUrl; }

QString TFileSourceOptions::GetItemDisplayName() const { return QFileInfo(SourceFile).fileName(); }

void TFileSourceOptions::SetParameter(const QString& name, const QString& value) {
  // The name is matched without letter case, so "URL" sets it too. Any other name is ignored,
  // "datafile" included, although GetParameter answers it.
  if (name.toLower() == u"url") SourceUrl = value;
}

QString TFileSourceOptions::GetParameter(const QString& name) const {
  const QString lower = name.toLower();
  if (lower == u"url") return SourceUrl;
  if (lower == u"datafile") return SourceFile;
  return QString();
}

void TFileSourceOptions::SetSourceFile(const QString& path) {
  SourceFile = path;
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  ItemName = name;
  // Example: "in/a.b.csv" gives the item name "a.b"; a name without a dot, such as "README", stays
  // whole.
  if (dot >= 0) ItemName.remove(name.indexOf(name.mid(dot)), name.size() - dot);
  SuggestedDestName = ItemName;
}
