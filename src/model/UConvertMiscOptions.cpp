/*
 * Stores the error limit and the log file under two fixed keys of a session section and compares
 * two option sets field by field. It also builds and checks the log file name the wizard proposes.
 */
#include "model/UConvertMiscOptions.h"

#include <QFile>

#include "platform/UAppSettings.h"
#include "platform/UIniFile.h"
#include "platform/UUserFolders.h"

namespace {

const QString ErrorsToAllowKey = QStringLiteral("ErrorsToAllow");
const QString LogFileKey = QStringLiteral("LogFile");

}  // namespace

void TConvertMiscOptions::SaveToIni(TIniFile& ini, const QString& section) const {
  ini.WriteInteger(section, ErrorsToAllowKey, ErrorsToAllow);
  ini.WriteString(section, LogFileKey, LogFile);
}

void TConvertMiscOptions::LoadFromIni(const TIniFile& ini, const QString& section) {
  ErrorsToAllow = ini.ReadInteger(section, ErrorsToAllowKey, DefaultErrorsToAllow);
  // An empty LogFile leaves the view's proposed file in place, as ModelToView only overwrites it
  // with a non-empty name.
  LogFile = ini.ReadString(section, LogFileKey);
}

bool TConvertMiscOptions::IsSameAs(const TDataConvertModel& other) const {
  const auto* options = dynamic_cast<const TConvertMiscOptions*>(&other);
  return options && ErrorsToAllow == options->ErrorsToAllow && LogFile == options->LogFile;
}

QString TConvertMiscOptions::DefaultLogFileName(const QDate& day) {
  // No separator is added here: the folder text is joined directly to the yyyyMMdd name.
  return GetUserDataFolder(TAppSettings::ProductName()) + day.toString(QStringLiteral("yyyyMMdd")) +
         QStringLiteral(".log");
}

QString TConvertMiscOptions::CheckLogFileWritable(const QString& fileName) {
  QFile file(fileName);
  // Append mode creates a missing file and never truncates an existing one.
  if (file.open(QIODevice::WriteOnly | QIODevice::Append)) return QString();
  // The file closes when the QFile leaves scope, and a file this check created stays on disk,
  // empty.
  return QStringLiteral("Can not create log file \"%1\": %2, please select another file.")
      .arg(fileName, file.errorString());
}
