#include "session/USessionFileTypes.h"

#include <QFileInfo>

#include "session/UConvertTypeOptions.h"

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
  return !extension.isEmpty() && !GetConvertTypeOfExtension(extension).isEmpty();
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
  if (auto options = TConvertTypeOptions::LoadConvertTypeOptions(fileName)) return options;
  return TConvertTypeOptions::CreateConvertTypeOptions(GetConvertTypeOfExtension(ExtensionOf(fileName)));
}
