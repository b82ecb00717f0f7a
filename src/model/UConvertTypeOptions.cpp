/*
 * Holds the session's conversion type and its source and destination kinds as four text keys, and
 * derives the session's shape from whether each kind contains "Set". The factories build options
 * in three ways. One splits a type name at "To". Another reads the convert-kind section of a
 * session file: ReadConvertKind finds the section name, then LoadFromFile reads it. The third
 * copies existing options and fills blanks from ConvertType. File names are expanded first, so
 * relative names resolve against the current directory.
 */
#include "model/UConvertTypeOptions.h"

#include <QFile>

#include "platform/UIniFile.h"
#include "platform/UStringUtils.h"
#include "platform/UTextCodec.h"

namespace {

const QString ConvertTypeKey = QStringLiteral("ConvertType");
const QString SourceTypeKey = QStringLiteral("SourceType");
const QString DestTypeKey = QStringLiteral("DestType");
const QString SourceStoreTypeKey = QStringLiteral("SourceStoreType");
const QString SetWord = QStringLiteral("Set");
const QString ToWord = QStringLiteral("To");

}  // namespace

void TConvertTypeOptions::SaveToIni(TIniFile& ini, const QString& section) const {
  ini.WriteString(section, ConvertTypeKey, ConvertType);
  ini.WriteString(section, SourceTypeKey, SourceType);
  ini.WriteString(section, DestTypeKey, DestType);
  ini.WriteString(section, SourceStoreTypeKey, SourceStoreType);
}

void TConvertTypeOptions::LoadFromIni(const TIniFile& ini, const QString& section) {
  ConvertType = ini.ReadString(section, ConvertTypeKey);
  SourceType = ini.ReadString(section, SourceTypeKey);
  DestType = ini.ReadString(section, DestTypeKey);
  SourceStoreType = ini.ReadString(section, SourceStoreTypeKey);
}

bool TConvertTypeOptions::IsSameAs(const TDataConvertModel& other) const {
  const auto* options = dynamic_cast<const TConvertTypeOptions*>(&other);
  return options && ConvertType == options->ConvertType && SourceType == options->SourceType &&
         DestType == options->DestType && SourceStoreType == options->SourceStoreType;
}

void TConvertTypeOptions::ReadSourceStoreType(const QString& fileName) {
  const QString kind = ReadConvertKind(fileName);
  // Only this one key is read from the kind's section. A file without a kind clears
  // SourceStoreType rather than keeping its old value.
  SourceStoreType = kind.isEmpty() ? QString() : TIniFile(ExpandFileName(fileName)).ReadString(kind, SourceStoreTypeKey);
}

// The three shapes test the same two flags; a plain source with a set destination matches none of
// them.
bool TConvertTypeOptions::Is1To1() const { return !IsSetType(SourceType) && !IsSetType(DestType); }

bool TConvertTypeOptions::IsNTo1() const { return IsSetType(SourceType) && !IsSetType(DestType); }

bool TConvertTypeOptions::IsNToN() const { return IsSetType(SourceType) && IsSetType(DestType); }

QString TConvertTypeOptions::ConvertTypeText() const {
  return QStringLiteral("ConvertType: %1, SourceType: %2, DestType: %3, SourceStoreType: %4")
      .arg(ConvertType, SourceType, DestType, SourceStoreType);
}

QString TConvertTypeOptions::ReadConvertKind(const QString& fileName) {
  static const struct {
    const char16_t* Marker;
    const char16_t* Kind;
  } kinds[] = {{u"[load]", u"Load"},
               {u"[unload]", u"Unload"},
               {u"[import]", u"Import"},
               {u"[export]", u"Export"},
               {u"[convert]", u"Convert"}};
  QFile file(ExpandFileName(fileName));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  // The whole file is decoded, honouring a byte-order mark, and lower-cased, so "[Load]" and
  // "[LOAD]" both match. A marker counts wherever it appears in the text.
  const QString text = TTextCodec::DecodeWithBom(file.readAll()).toLower();
  // Table order decides. A file containing both "[export]" and "[load]" gives "Load", even when
  // "[export]" comes first in the file.
  for (const auto& kind : kinds)
    if (text.contains(QStringView(kind.Marker))) return QString::fromUtf16(kind.Kind);
  return QString();
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CreateConvertTypeOptions(const QString& convertType) {
  auto options = std::make_unique<TConvertTypeOptions>();
  options->ConvertType = convertType;
  // For "JsonSetToTable", SourceType becomes "JsonSet" and DestType becomes "Table".
  options->SourceType = TextBefore(convertType, ToWord);
  options->DestType = TextAfter(convertType, ToWord);
  return options;
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::LoadConvertTypeOptions(const QString& fileName) {
  const QString kind = ReadConvertKind(fileName);
  if (kind.isEmpty()) return nullptr;
  auto options = std::make_unique<TConvertTypeOptions>();
  // The kind text is used as the section name, so a file found to be "Load" is read from its Load
  // section.
  options->LoadFromFile(fileName, kind);
  // A section lacking either kind yields no options, and the partly filled object is dropped.
  if (options->SourceType.isEmpty() || options->DestType.isEmpty()) return nullptr;
  return options;
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CopyConvertTypeOptions(const TConvertTypeOptions& options) {
  auto copy = std::make_unique<TConvertTypeOptions>();
  copy->ConvertType = options.ConvertType;
  copy->SourceType = options.SourceType;
  copy->DestType = options.DestType;
  copy->SourceStoreType = options.SourceStoreType;
  // Only empty parts are derived; a non-empty SourceType is kept even when it disagrees with
  // ConvertType.
  if (copy->SourceType.isEmpty()) copy->SourceType = TextBefore(copy->ConvertType, ToWord);
  if (copy->DestType.isEmpty()) copy->DestType = TextAfter(copy->ConvertType, ToWord);
  return copy;
}

// The match is case-sensitive and can fall anywhere in the name: "JsonSet" is a set type,
// "Jsonset" is not.
bool TConvertTypeOptions::IsSetType(const QString& name) { return name.contains(SetWord); }

QString TConvertTypeOptions::SetItemType(const QString& name) { return TextBefore(name, SetWord); }

QString TConvertTypeOptions::SetItemsWord(const QString& setType) {
  // Names are compared exactly, so "tableset" falls through to "files".
  if (setType == u"TableSet") return QStringLiteral("tables");
  if (setType == u"MongoCollectionSet") return QStringLiteral("collections");
  return QStringLiteral("files");
}
