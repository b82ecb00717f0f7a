/*
 * Lists the files of a folder source and saves the folder choice. Prepare fills a TFolderScanner
 * from DataFolder, Filter and Recursive. The scanner's Files list, in scan order, is the index
 * space that ConfigSourceOptions and IndexOfFile use, and FRelativeNames follows it entry for
 * entry. GetRelativeName, GetFullName and GetShortName turn full paths under DataFolder into
 * shorter names and back. MoveFiles moves imported files into MoveToFolder and reports each
 * failure as text instead of throwing.
 */
#include "model/UFolderChoiceOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "model/UFileSourceOptions.h"
#include "platform/UException.h"
#include "platform/UIniFile.h"
#include "platform/ULogger.h"
#include "platform/UStringUtils.h"

namespace {

const QString DataFolderKey = QStringLiteral("DataFolder");
const QString RecursiveKey = QStringLiteral("Recursive");
const QString FilterKey = QStringLiteral("Filter");
const QString MoveFilesKey = QStringLiteral("MoveFiles");
const QString MoveToFolderKey = QStringLiteral("MoveToFolder");

// The text from the last full stop: ".json", ".*"; empty when there is none.
QString ExtensionOf(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot);
}

// Strips every leading "/": "//a/b.json" gives "a/b.json".
QString WithoutLeadingSeparators(QString name) {
  while (name.startsWith(u'/')) name.remove(0, 1);
  return name;
}

}  // namespace

void TFolderScanner::Reset() {
  Count = 0;
  Files.clear();
  SampleFile.clear();
}

// FEntered is emptied before and after the scan, so each scan starts fresh and no folder names are
// kept between calls.
void TFolderScanner::Scan() {
  FEntered.clear();
  ScanFolder(Folder);
  FEntered.clear();
}

void TFolderScanner::ScanFolder(const QString& folder) {
  // The mask "*.json" gives ".json"; "*.*" gives ".*", which accepts any extension.
  const QString maskExtension = ExtensionOf(Mask);
  QDir dir(folder);
  const QString real = dir.canonicalPath();
  // The canonical path is recorded so that a link leading back to a folder already entered is not
  // scanned twice. A folder with no canonical path (a missing one) is still scanned and lists
  // nothing.
  if (!real.isEmpty()) {
    if (FEntered.contains(real)) return;
    FEntered.insert(real);
  }
  // Matched without regard to case like the original file system, then the extension exactly.
  const QFileInfoList entries = dir.entryInfoList({Mask}, QDir::Files | QDir::Hidden | QDir::System,
                                                  QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& entry : entries) {
    const QString name = entry.fileName();
    // Any name that contains "DS_Store" is skipped and not counted.
    if (name.contains(QStringLiteral("DS_Store"))) continue;
    // Example: the mask "*.json" matches "a.JSON" without regard to case, but ".JSON" is not
    // ".json", so that file is dropped.
    if (maskExtension != u".*" && ExtensionOf(name) != maskExtension) continue;
    // The path is built from the folder text as given, not the canonical one, so each name starts
    // with DataFolder as typed; GetRelativeName relies on that.
    const QString path = folder + name;
    ++Count;
    Files.append(path);
    if (SampleFile.isEmpty()) {
      // A file that cannot be opened (a dangling link, no right to read it) is no sample; it stays
      // listed and fails on its own as an item of the run, wherever it sorts.
      QFile file(path);
      // The sample is the first listed file that opens and is not empty; a zero-byte file stays
      // listed.
      if (file.open(QIODevice::ReadOnly) && file.size() > 0) SampleFile = path;
    }
  }
  // The files of a folder come before those of its sub-folders, and each level is in name order
  // without regard to case.
  if (!Recursive) return;
  const QFileInfoList folders =
      dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& sub : folders)
    if (sub.isDir()) ScanFolder(folder + sub.fileName() + u'/');
}

void TFolderChoiceOptions::SaveToIni(TIniFile& ini, const QString& section) const {
  ini.WriteString(section, DataFolderKey, DataFolder);
  ini.WriteBool(section, RecursiveKey, Recursive);
  ini.WriteString(section, FilterKey, Filter);
  ini.WriteBool(section, MoveFilesKey, MoveFilesEnabled);
  ini.WriteString(section, MoveToFolderKey, MoveToFolder);
}

void TFolderChoiceOptions::LoadFromIni(const TIniFile& ini, const QString& section) {
  DataFolder = ini.ReadString(section, DataFolderKey);
  Recursive = ini.ReadBool(section, RecursiveKey, false);
  Filter = ini.ReadString(section, FilterKey);
  if (Filter.isEmpty()) {
    const QString extension = ini.ReadString(section, QStringLiteral("Ext"));
    // For older sessions that only have "Ext": "csv" becomes "*.csv", while "all" or no value
    // becomes "*.*".
    Filter = !extension.isEmpty() && extension != u"all" ? QStringLiteral("*.") + extension : QStringLiteral("*.*");
  }
  MoveFilesEnabled = ini.ReadBool(section, MoveFilesKey, false);
  MoveToFolder = ini.ReadString(section, MoveToFolderKey);
}

bool TFolderChoiceOptions::IsSameAs(const TDataConvertModel& other) const {
  const auto* options = dynamic_cast<const TFolderChoiceOptions*>(&other);
  // Only the folder, the mask and the sub-folder choice count; the column flags and the move
  // settings do not.
  return options && DataFolder == options->DataFolder && Filter == options->Filter && Recursive == options->Recursive;
}

void TFolderChoiceOptions::Prepare() {
  FScanner.Reset();
  FRelativeNames.clear();
  // No folder named is no folder: "" + "/" would list the root of the file system, recursively
  // with Recursive set.
  if (DataFolder.trimmed().isEmpty()) return;
  // The trailing "/" lets the scanner append names directly: DataFolder "/in" and "a.json" give
  // "/in/a.json".
  FScanner.Folder = DataFolder + u'/';
  FScanner.Mask = Filter;
  FScanner.Recursive = Recursive;
  FScanner.Scan();
  for (const QString& file : std::as_const(FScanner.Files)) FRelativeNames.append(GetRelativeName(file));
}

QString TFolderChoiceOptions::GetRelativeName(const QString& fullName) const {
  // Cuts at the first place DataFolder occurs: with "/in", "/in/sub/a.json" gives "sub/a.json". A
  // name that does not contain it comes back whole.
  const qsizetype at = DataFolder.isEmpty() ? -1 : fullName.indexOf(DataFolder);
  return at < 0 ? fullName : WithoutLeadingSeparators(fullName.mid(at + DataFolder.size()));
}

QString TFolderChoiceOptions::GetFullName(const QString& name) const {
  // A name that already contains DataFolder is taken as full; otherwise a single "/" joins the
  // two: "sub/a.json" under "/in" gives "/in/sub/a.json".
  if (!DataFolder.isEmpty() && name.contains(DataFolder)) return name;
  const QString separator = DataFolder.endsWith(u'/') ? QString() : QStringLiteral("/");
  return DataFolder + separator + WithoutLeadingSeparators(name);
}

void TFolderChoiceOptions::ConfigSourceOptions(TSourceOptions& sourceOptions, int index) const {
  if (auto* fileOptions = dynamic_cast<TFileSourceOptions*>(&sourceOptions)) {
    fileOptions->AddFileNameColumn = FileNameAsColumn;
    fileOptions->FileNameWithoutExt = WithoutExt;
  }
  // index counts in the file list of the last Prepare, so Prepare must run first.
  sourceOptions.SetSourceItem(FScanner.Files.at(index));
}

int TFolderChoiceOptions::IndexOfFile(const QString& name) const {
  // -1 when the full form of the name is not in the last scan; the text must match exactly.
  return static_cast<int>(FScanner.Files.indexOf(GetFullName(name)));
}

QString TFolderChoiceOptions::GetShortName(const QString& name) const {
  QString shortName = WithoutLeadingSeparators(GetRelativeName(name));
  const QString extension = ExtensionOf(QFileInfo(shortName).fileName());
  // Example: "/in/sub/a.json" under "/in" gives "sub/a".
  if (!extension.isEmpty()) shortName.remove(shortName.indexOf(extension), extension.size());
  return shortName;
}

QStringList TFolderChoiceOptions::MoveFiles(const QStringList& files) const {
  QStringList failures;
  // When moving is off, nothing is moved and no failure is reported.
  if (!MoveFilesEnabled) return failures;
  for (const QString& file : files) {
    // Only the file name is kept, so files from different sub-folders end up side by side in
    // MoveToFolder.
    const QString target = MoveToFolder + u'/' + QFileInfo(file).fileName();
    TLog::GetLogger().Debug(QStringLiteral("Move file ") + EscapeControlChars(file) + QStringLiteral(" to ") +
                            EscapeControlChars(target));
    QFile source(file);
    // rename would replace nothing here, but says only "Destination file exists"; the text names
    // the real reason.
    QString reason;
    // isSymLink catches a dangling link at the target, since exists follows links and answers
    // false for one.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
      reason = QStringLiteral("a file of that name is already there");
    else if (!source.rename(target))
      reason = source.errorString();
    // A failure is recorded and the loop goes on with the next file.
    if (!reason.isEmpty())
      failures.append(QStringLiteral("Cannot move file \"%1\" to \"%2\": %3")
                          .arg(EscapeControlChars(file), EscapeControlChars(target), reason));
  }
  return failures;
}
