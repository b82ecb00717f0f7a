#include "session/USessionFileTypes.h"

#include <QFileInfo>

#include "model/UConvertTypeOptions.h"

void TSessionFileTypes::RegisterExtension(const QString& extension, const QString& sessionType) {
  for (auto& entry : FExtensionMap)
    if (entry.first == extension) {
      entry.second = sessionType;
      return;
    }
  FExtensionMap.append({extension, sessionType});
}

void TSessionFileTypes::RegisterFileSetting(const QString& sessionType, const TSessionFileSetting& setting) {
  FFileSettings.insert(sessionType, setting);
}

void TSessionFileTypes::RegisterJsonSessionTypes() {
  RegisterExtension(QStringLiteral(".jif"), QStringLiteral("JsonToTable"));
  RegisterExtension(QStringLiteral(".jin"), QStringLiteral("JsonSetToTable"));
  RegisterFileSetting(QStringLiteral("JsonToTable"), TSessionFileSetting::JsonToTable());
  RegisterFileSetting(QStringLiteral("JsonSetToTable"), TSessionFileSetting::JsonSetToTable());
}

QString TSessionFileTypes::ExtensionOf(const QString& fileName) {
  const QString name = QFileInfo(fileName).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot);
}

bool TSessionFileTypes::IsSessionFile(const QString& fileName) const {
  const QString extension = ExtensionOf(fileName);
  for (const auto& entry : FExtensionMap)
    if (!extension.isEmpty() && entry.first == extension) return true;
  return false;
}

QString TSessionFileTypes::GetConvertTypeOfExtension(const QString& extension) const {
  for (const auto& entry : FExtensionMap)
    if (entry.first == extension) return entry.second;
  return QString();
}

TSessionFileSetting TSessionFileTypes::GetFileSetting(const QString& sessionType) const {
  return FFileSettings.value(sessionType);
}

std::unique_ptr<TConvertTypeOptions> TSessionFileTypes::ConvertTypeOptionsOfFile(const QString& fileName) const {
  const QString typeOfExtension = GetConvertTypeOfExtension(ExtensionOf(fileName));
  auto options = TConvertTypeOptions::LoadConvertTypeOptions(fileName);
  if (!options) return TConvertTypeOptions::CreateConvertTypeOptions(typeOfExtension);
  // The session's file setting, and so the section it is read from, follows ConvertType: a
  // section without it would otherwise be read as "Convert" and load nothing.
  if (!options->ConvertType.isEmpty()) return options;
  // The session is made in the shape its source and destination types give: its convert type is
  // theirs, not the extension's, or it would be saved as a session of another shape.
  const QString named = options->SourceType + QStringLiteral("To") + options->DestType;
  options->ConvertType = FFileSettings.contains(named) ? named : typeOfExtension;
  return options;
}
