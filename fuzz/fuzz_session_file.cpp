// A session file as the command line loads it, and the INI reader and config.ini beneath it. The
// bytes are:
// - read by the INI reader, which must give every key the value the section listing gives it, and
//   keep every other line when one key is written and the file written again;
// - config.ini: the settings are read; each value the "Options" dialog is handed is one its own
//   checks accept (the code page aside: an unknown one is kept and logged by design), and saved
//   and read again it stays the same;
// - the "TargetDB" logon section, read by each database kind's logon option; saved and read
//   again, it gives the same logon;
// - a session file (.jif or .jin, by the last byte) loaded through the session factory, every
//   model's LoadFromFile: convert type, source set and source, destination and its field list,
//   item map, rows, misc. Saved, it loads again; saved and loaded once more, it is the same session
//   (when it is of a session type this program has).
// Paths in the session are pointed at small data files of the run's own folder first, and a
// source URL is dropped: loading would otherwise read whatever the file names, or download.
//
// Exceptions (the program's refusals of a file) are expected; anything else escaping, a
// sanitizer report, or a property above broken is a finding.

#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "connection/UDBLogon.h"
#include "connection/UDBObjectFactory.h"
#include "connection/ULogonOption.h"
#include "platform/UAppSettings.h"
#include "platform/UException.h"
#include "platform/UIniFile.h"
#include "platform/UTextCodec.h"
#include "platform/UUserFolders.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionObjectFactory.h"

namespace {

using fuzz::Check;
using fuzz::HomeFile;

const QString TargetDB = QStringLiteral("TargetDB");

TJsonToDBSessionObjectFactory& Factory() {
  static TJsonToDBSessionObjectFactory factory;
  return factory;
}

void WriteDataFiles() {
  const QByteArray orders = R"({"data":{"orders":[{"id":1,"customer":{"name":"Ann","city":"Oslo"},"amount":"9.50",)"
                            R"("ordered":"2024-03-01 10:00:00"},{"id":2,"customer":{"name":"Bo"},"amount":"3,25"}]}})";
  fuzz::WriteFile(HomeFile(QStringLiteral("orders.json")), orders);
  QDir().mkpath(HomeFile(QStringLiteral("folder/sub")));
  fuzz::WriteFile(HomeFile(QStringLiteral("folder/a.json")), orders);
  fuzz::WriteFile(HomeFile(QStringLiteral("folder/b.jsonl")), "{\"id\":3}\n{\"id\":4,\"note\":\"x\"}\n");
  fuzz::WriteFile(HomeFile(QStringLiteral("folder/sub/c.json")), "[{\"id\":5}]");
}

void CheckIniReader(const QString& fileName, const QString& written) {
  const TIniFile ini(fileName);
  const QStringList sections = ini.ReadSections();
  for (const QString& section : sections) {
    Check(ini.SectionExists(section), "a listed section exists");
    const TNameValueList values = ini.ReadSectionValues(section);
    for (const QString& key : ini.ReadSection(section)) {
      Check(ini.ValueExists(section, key), "a listed key exists");
      Check(ini.ReadString(section, key) == values.Value(key), "a key reads as the section listing gives it");
      ini.ReadInteger(section, key, 0);
    }
  }

  // One key written: every other key keeps its value, the written one reads back.
  const QString copy = HomeFile(QStringLiteral("copy.ini"));
  QFile::remove(copy);
  if (!QFile::copy(fileName, copy)) return;
  const QString section = sections.isEmpty() ? QStringLiteral("Load") : sections.first();
  const QString key = QStringLiteral("FuzzWritten");
  {
    TIniFile target(copy);
    target.WriteString(section, key, written);
    target.UpdateFile();
  }
  const TIniFile back(copy);
  Check(back.ReadString(section, key) == written.trimmed(), "a written value reads back");
  for (const QString& name : sections) {
    for (const QString& other : ini.ReadSection(name)) {
      if (name.compare(section, Qt::CaseInsensitive) == 0 && other.compare(key, Qt::CaseInsensitive) == 0) continue;
      Check(back.ReadString(name, other) == ini.ReadString(name, other), "writing one key keeps every other");
    }
  }
}

void CheckConfigIni(QByteArrayView bytes) {
  const QString configFile = TAppSettings::ConfigFileName();
  fuzz::WriteFile(configFile, bytes);
  TAppSettings::Load();
  const QStringList values = TAppSettings::ReadConfigValues();
  std::vector<std::pair<TConfigKey, QString>> pairs;
  bool saveable = true;
  for (const TSettingDeclaration& setting : ConfigIniSettings) {
    const QString& value = values.at(int(setting.Id));
    const bool accepted = TAppSettings::CheckValue(setting.Id, value).isEmpty();
    if (setting.Choices != TSettingChoices::CodePages) Check(accepted, "a setting's value as read is one the Options dialog accepts");
    saveable = saveable && accepted;
    pairs.emplace_back(setting.Id, value);
  }
  if (saveable) {
    try {
      TAppSettings::SaveConfigValues(pairs);
      Check(TAppSettings::ReadConfigValues() == values, "settings saved as read read the same");
    } catch (const Exception&) {
    }
  }
  QFile::remove(configFile);
  TTextCodec::SetAnsiCodePage(QString());
  TAppSettings::Current() = TAppSettings();
}

QString LogonText(const TDBLogonOption& option) {
  const TSSHConnectionOption& ssh = option.SSHOption;
  return option.GetParamString() + u'\n' + option.Password + u'\n' + option.GetDescription() + u'\n' + ssh.SSHHost + u'\n' +
         QString::number(ssh.SSHPort) + u'\n' + ssh.SSHUserName + u'\n' + ssh.SSHPassword;
}

void CheckLogons(const QString& fileName) {
  try {
    TDBLogon::KindOfSection(fileName, TargetDB);
  } catch (const Exception&) {
  }
  const QString saved = HomeFile(QStringLiteral("logon.ini"));
  for (const QString& kind : {QStringLiteral("MsSql"), QStringLiteral("Sqlite"), QStringLiteral("Postgres")}) {
    const std::unique_ptr<TDBLogonOption> option = TDBObjectFactory::CreateDBLogonOption(kind);
    try {
      option->LoadFromFile(fileName, TargetDB);
      option->Validate();
      QFile::remove(saved);
      option->SaveToFile(saved, TargetDB);
    } catch (const Exception&) {
      continue;
    }
    const std::unique_ptr<TDBLogonOption> again = TDBObjectFactory::CreateDBLogonOption(kind);
    again->LoadFromFile(saved, TargetDB);
    Check(LogonText(*again) == LogonText(*option), "a logon saved and read again is the same logon");
  }
}

// Every path the session names is one of the run's own, and nothing is downloaded.
void PointPathsHome(const QString& fileName) {
  TIniFile ini(fileName);
  for (const QString& section : ini.ReadSections()) {
    if (ini.ValueExists(section, QStringLiteral("SourceFile")) || ini.ValueExists(section, QStringLiteral("DataFile")))
      ini.WriteString(section, QStringLiteral("SourceFile"), HomeFile(QStringLiteral("orders.json")));
    ini.DeleteKey(section, QStringLiteral("DataFile"));
    ini.DeleteKey(section, QStringLiteral("SourceUrl"));
    if (ini.ValueExists(section, QStringLiteral("DataFolder")))
      ini.WriteString(section, QStringLiteral("DataFolder"), HomeFile(QStringLiteral("folder")));
    ini.DeleteKey(section, QStringLiteral("MoveToFolder"));
  }
  ini.UpdateFile();
}

// The session written to a file of the run's own and loaded from it; none when it cannot be
// written.
std::unique_ptr<TConvertSession> SavedAndLoaded(const TConvertSession& session, const QString& name) {
  const QString fileName = HomeFile(name + TSessionFileTypes::ExtensionOf(session.FileName));
  QFile::remove(fileName);
  try {
    session.WriteToFile(fileName);
  } catch (const Exception&) {
    return nullptr;
  }
  try {
    return Factory().LoadSession(fileName);
  } catch (const Exception& error) {
    std::fprintf(stderr, "%s\n", qPrintable(error.Message()));
    Check(false, "a session as saved loads again");
  }
  return nullptr;
}

void CheckSession(const QString& fileName) {
  PointPathsHome(fileName);
  std::unique_ptr<TConvertSession> session;
  try {
    session = Factory().LoadSession(fileName);
  } catch (const Exception&) {
    return;
  }
  session->GetSummary();
  session->IsBlank();
  session->ItemCount();
  // A convert type this program has no session type for reads as a blank session from the
  // default section; saved, that is no session of any type.
  if (session->SectionName.isEmpty()) return;
  // Saving settles what loading leaves open (an update key without an update load type is not
  // written, say), so the session as saved is the one that must read back the same.
  std::unique_ptr<TConvertSession> saved = SavedAndLoaded(*session, QStringLiteral("again"));
  if (!saved) return;
  const std::unique_ptr<TConvertSession> again = SavedAndLoaded(*saved, QStringLiteral("again2"));
  Check(again && again->IsSameAs(*saved), "a session saved and loaded again is the same session");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartProcess(argc, argv);
  WriteDataFiles();
  Factory();
  GetUserDataFolder(TAppSettings::ProductName());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const bool folderSession = size > 0 && (data[size - 1] & 1) != 0;
  const QString fileName = HomeFile(folderSession ? QStringLiteral("input.jin") : QStringLiteral("input.jif"));
  fuzz::WriteFile(fileName, bytes);

  // A value the program could write: printable ASCII taken from the input.
  QString written;
  for (size_t i = 0; i < size && written.size() < 16; ++i)
    if (data[i] >= 0x20 && data[i] < 0x7f) written.append(QChar(data[i]));
  CheckIniReader(fileName, written);
  CheckConfigIni(bytes);
  CheckLogons(fileName);
  CheckSession(fileName);
  return 0;
}
