#include "session/UConvertSessionObjectFactory.h"

#include "destination/UTableDestOptions.h"
#include "engine/UConvertOutputer.h"
#include "json/UJsonSourceOptions.h"
#include "mapping/UItemMapOptions.h"
#include "model/UConvertTypeOptions.h"
#include "model/UDestSetOptions.h"
#include "model/UFolderChoiceOptions.h"
#include "model/USourceSetOptions.h"
#include "platform/UException.h"
#include "platform/URttiUtil.h"
#include "session/UConvertSession.h"
#include "session/UConvertSessionExecutor.h"

namespace {

QString QualifiedName(const QString& baseName) { return u'U' + baseName + QStringLiteral(".T") + baseName; }

[[noreturn]] void ShapeError(const char* creator, const TConvertTypeOptions& options) {
  throw Exception(QStringLiteral("TConvertSessionObjectFactory.%1 Error ConvertTypeOptions: ").arg(QLatin1String(creator)) +
                  options.ConvertTypeText());
}

}  // namespace

void TConvertSessionObjectFactory::Initialize() {
  RegisterExtensions();
  RegisterFileSettings();
  RegisterRoleClasses();
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::LoadSession(const QString& fileName) {
  std::unique_ptr<TConvertSession> session = NewSession(FFileTypes.ConvertTypeOptionsOfFile(fileName));
  session->LoadFromFile(fileName);
  return session;
}

std::unique_ptr<TSessionExecutor> TConvertSessionObjectFactory::CreateExecutor(const QString&) {
  auto executor = std::make_unique<TConvertSessionExecutor>();
  executor->SetFeedback(Feedback());
  return executor;
}

std::unique_ptr<TOutputer> TConvertSessionObjectFactory::CreateOutputer(const QString&, const QString& logFile) {
  auto outputer = std::make_unique<TLogConvertOutputer>();
  outputer->SetLogFile(logFile);
  return outputer;
}

void TConvertSessionObjectFactory::RegisterRoleClass(TRoleClasses& classes, const QString& role, const QString& type,
                                                     const QString& baseName) {
  auto& list = classes[role];
  for (auto& entry : list) {
    if (entry.first == type) {
      entry.second = baseName;
      return;
    }
  }
  list.append({type, baseName});
}

void TConvertSessionObjectFactory::RegisterSourceRoleClass(const QString& role, const QString& sourceType, const QString& baseName) {
  RegisterRoleClass(FSourceRoleClasses, role, sourceType, baseName);
}

void TConvertSessionObjectFactory::RegisterDestRoleClass(const QString& role, const QString& destType, const QString& baseName) {
  RegisterRoleClass(FDestRoleClasses, role, destType, baseName);
}

QString TConvertSessionObjectFactory::TypeClass(const TRoleClasses& classes, const QString& type, const QString& role,
                                                const char* side, const char* typeWord) {
  const QString where = QStringLiteral("TConvertSessionObjectFactory.Get%1TypeClass ").arg(QLatin1String(side));
  const QString what = QStringLiteral(" Error %1/ClassType: ").arg(QLatin1String(typeWord)) + type + u'/' + role;
  const auto found = classes.constFind(role);
  if (found == classes.constEnd()) throw Exception(where + QStringLiteral("TryGetValue False") + what);
  const QString key = type == u"Csv" || type == u"Tsv" ? QStringLiteral("Txt") : type;
  for (const auto& entry : found.value())
    if (entry.first == key) return entry.second;
  throw Exception(where + QStringLiteral("Result Empty") + what);
}

QString TConvertSessionObjectFactory::GetSourceTypeClass(const QString& sourceType, const QString& role) const {
  return TypeClass(FSourceRoleClasses, sourceType, role, "Source", "SourceType");
}

QString TConvertSessionObjectFactory::GetDestTypeClass(const QString& destType, const QString& role) const {
  return TypeClass(FDestRoleClasses, destType, role, "Dest", "DestType");
}

std::unique_ptr<TSourceOptions> TConvertSessionObjectFactory::NewSourceOptions(const QString& sourceType) const {
  auto options =
      TRttiUtil::CreateObjectAs<TSourceOptions>(QualifiedName(GetSourceTypeClass(sourceType, QStringLiteral("SourceOptions"))));
  options->SetFeedback(Feedback());
  return options;
}

std::unique_ptr<TSourceSetChoiceOptions> TConvertSessionObjectFactory::NewSourceSetChoiceOptions(const QString& sourceType) const {
  return TRttiUtil::CreateObjectAs<TSourceSetChoiceOptions>(
      QualifiedName(GetSourceTypeClass(sourceType, QStringLiteral("SourceSetChoiceOptions"))));
}

std::unique_ptr<TDestOptions> TConvertSessionObjectFactory::NewDestOptions(const QString& destType) const {
  const QString baseName = GetDestTypeClass(destType, QStringLiteral("DestOptions"));
  // The registry creates with no arguments, and table options take their database at construction.
  if (baseName == u"TableDestOptions")
    return std::make_unique<TTableDestOptions>(DestDBObjectFactory(), DestDBConvertObjectFactory());
  return TRttiUtil::CreateObjectAs<TDestOptions>(QualifiedName(baseName));
}

std::unique_ptr<TSourceSetOptions> TConvertSessionObjectFactory::NewSourceSetOptions(const TConvertTypeOptions& options) const {
  if (options.Is1To1()) return std::make_unique<T1ItemSourceSetOptions>(options.SourceType, NewSourceOptions(options.SourceType));
  if (options.IsNTo1()) {
    const QString itemType = TConvertTypeOptions::SetItemType(options.SourceType);
    return std::make_unique<TNItemSourceSetOptions>(itemType, TSourceOptions::SetTypeNTo1, NewSourceOptions(itemType),
                                                    NewSourceSetChoiceOptions(itemType));
  }
  ShapeError("NewSourceSetOptions", options);
}

std::unique_ptr<TDestSetOptions> TConvertSessionObjectFactory::NewDestSetOptions(const TConvertTypeOptions& options) const {
  if (options.Is1To1() || options.IsNTo1())
    return std::make_unique<T1ItemDestSetOptions>(options.DestType, NewDestOptions(options.DestType));
  ShapeError("NewDestSetOptions", options);
}

std::unique_ptr<TItemMapOptions> TConvertSessionObjectFactory::NewItemMapOptions(const TConvertTypeOptions& options) const {
  if (options.Is1To1()) return std::make_unique<T1To1ItemMapOptions>();
  if (options.IsNTo1()) return std::make_unique<TNTo1ItemMapOptions>();
  ShapeError("NewItemMapOptions", options);
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::NewSession(std::unique_ptr<TConvertTypeOptions> options) {
  const QString convertType = options->ConvertType;
  auto session = std::make_unique<TConvertSession>(std::move(options), *this);
  session->SetFileSetting(GetFileSetting(convertType));
  return session;
}

bool TConvertSessionObjectFactory::IsFileType(const QString& type) {
  static const QStringList types{QStringLiteral("Txt"),   QStringLiteral("Csv"), QStringLiteral("Tsv"),  QStringLiteral("Ini"),
                                 QStringLiteral("Excel"), QStringLiteral("Xml"), QStringLiteral("Json"), QStringLiteral("Rdf")};
  return types.contains(type);
}

TJsonToDBSessionObjectFactory::TJsonToDBSessionObjectFactory() { Initialize(); }

void TJsonToDBSessionObjectFactory::RegisterExtensions() {
  FFileTypes.RegisterExtension(QStringLiteral(".jif"), QStringLiteral("JsonToTable"));
  FFileTypes.RegisterExtension(QStringLiteral(".jin"), QStringLiteral("JsonSetToTable"));
}

void TJsonToDBSessionObjectFactory::RegisterFileSettings() {
  FFileTypes.RegisterFileSetting(QStringLiteral("JsonToTable"), TSessionFileSetting::JsonToTable());
  FFileTypes.RegisterFileSetting(QStringLiteral("JsonSetToTable"), TSessionFileSetting::JsonSetToTable());
}

void TJsonToDBSessionObjectFactory::RegisterRoleClasses() {
  const QString json = QStringLiteral("Json");
  const QString table = QStringLiteral("Table");
  RegisterSourceRoleClass(QStringLiteral("SourceUIPackage"), json, QStringLiteral("JsonSourceUIPackage"));
  RegisterSourceRoleClass(QStringLiteral("SourceOptions"), json, QStringLiteral("JsonSourceOptions"));
  TRttiUtil::RegisterClass<TJsonSourceOptions>(QStringLiteral("UJsonSourceOptions.TJsonSourceOptions"));
  RegisterSourceRoleClass(QStringLiteral("SourceController"), json, QStringLiteral("JsonSourceController"));
  RegisterDestRoleClass(QStringLiteral("DestUIPackage"), table, QStringLiteral("TableDestUIPackage"));
  RegisterDestRoleClass(QStringLiteral("DestOptions"), table, QStringLiteral("TableDestOptions"));
  TRttiUtil::RegisterClass<TTableDestOptions>(QStringLiteral("UTableDestOptions.TTableDestOptions"));
  RegisterDestRoleClass(QStringLiteral("DestController"), table, QStringLiteral("TableDestController"));
  RegisterSourceRoleClass(QStringLiteral("SourceSetChoiceUIPackage"), json, QStringLiteral("FolderChoiceUIPackage"));
  RegisterSourceRoleClass(QStringLiteral("SourceSetChoiceOptions"), json, QStringLiteral("FolderChoiceOptions"));
  TRttiUtil::RegisterClass<TFolderChoiceOptions>(QStringLiteral("UFolderChoiceOptions.TFolderChoiceOptions"));
  RegisterSourceRoleClass(QStringLiteral("SourceSetChoiceController"), json, QStringLiteral("FolderChoiceController"));
}
