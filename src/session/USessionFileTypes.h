#pragma once
// The session file types a program knows: extension (with the dot) -> session type name, and
// session type name -> file setting. The session object factory fills one in its registration
// steps; RegisterJsonSessionTypes gives this application's two types (".jif" "JsonToTable",
// ".jin" "JsonSetToTable").

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <memory>

#include "session/USessionFileSetting.h"

class TConvertTypeOptions;

class TSessionFileTypes {
 public:
  // A second registration of the same extension or type replaces the first.
  void RegisterExtension(const QString& extension, const QString& sessionType);
  void RegisterFileSetting(const QString& sessionType, const TSessionFileSetting& setting);
  void RegisterJsonSessionTypes();

  // The file's extension (with the dot) equals a registered one exactly: "a.JIF" is no session file.
  bool IsSessionFile(const QString& fileName) const;
  // Empty when the extension is not registered (exact comparison).
  QString GetConvertTypeOfExtension(const QString& extension) const;
  // An unknown type gets an empty setting (no recent list, section "Convert" when saved).
  TSessionFileSetting GetFileSetting(const QString& sessionType) const;

  // The convert type options a session file is opened with: those of its convert-kind section (an
  // empty ConvertType there is taken from the extension), or, when it has none usable, those of the
  // session type of its extension (empty types for an unknown extension; creating the session then
  // fails). Never null.
  std::unique_ptr<TConvertTypeOptions> ConvertTypeOptionsOfFile(const QString& fileName) const;

  // The extension of the file name part, from its last "." and with the dot; empty without one.
  static QString ExtensionOf(const QString& fileName);

 private:
  QList<QPair<QString, QString>> FExtensionMap;  // ordered: extension -> session type
  QMap<QString, TSessionFileSetting> FFileSettings;
};
